/*
 * Turns one `module_def` parse node into a ModuleDef. build_module reads the doc comments and the
 * name itself, and passes the first child of each `module_element` to build_block. build_block
 * dispatches on the block's rule to the block builders and appends their results to the module's
 * lists. Because lists are appended, not assigned, a block kind written twice adds to what came
 * before, while the stereotype keeps only the last declaration. Diagnostics come only from the
 * connection and bundle builders, in block order.
 */
#include "syntax/build_module.hpp"

#include <iterator>
#include <utility>

#include "syntax/build_connection.hpp"
#include "syntax/build_expr.hpp"
#include "syntax/build_instance.hpp"
#include "syntax/build_nets_ports.hpp"
#include "syntax/build_notes_figures.hpp"
#include "syntax/build_plots_calcs.hpp"
#include "syntax/node_text.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// 0 circuit, 1 block diagram, 2 flow chart, 3 none (also for a declaration without a value).
std::uint8_t read_stereotype(ParseNode decl) {
  // Only the first `stereotype_value` child is read; an unrecognised word returns 3 at once
  // without looking at later children.
  for (ParseNode child : decl.children()) {
    if (child.rule() != Rule::stereotype_value) continue;
    std::string_view value = child.text();
    if (value == "circuit") return 0;
    if (value == "block_diagram") return 1;
    if (value == "flow_chart") return 2;
    return 3;
  }
  return 3;
}

void build_block(ParseNode block, const LineIndex& lines, ModuleDef& module,
                 std::vector<SourceDiagnostic>& diagnostics) {
  switch (block.rule()) {
    case Rule::params_block:
      // Every list-valued block goes through append, so two params blocks yield their entries in
      // source order, the first block's before the second's.
      append(module.params, build_params_block(block, lines));
      break;
    case Rule::stereotype_decl:
      // Unlike the lists, the stereotype is assigned, so a later declaration overwrites an earlier
      // one.
      module.stereotype = read_stereotype(block);
      break;
    case Rule::flow_block:
      append(module.flow_edges, build_flow(block, lines));
      break;
    case Rule::module_style_block:
      append(module.style_rules, build_module_style(block, lines));
      break;
    case Rule::ports_block:
      append(module.ports, build_ports(block, lines));
      break;
    case Rule::instances_block:
      // Instances fill several module lists at once, so this builder takes the whole module
      // instead of returning one vector.
      build_instances_block(block, lines, module);
      break;
    case Rule::nets_block:
      append(module.nets, build_nets(block, lines));
      break;
    case Rule::connections_block:
      build_connections(block, lines, module.connections, diagnostics);
      break;
    case Rule::bundles_block:
      // Bundles use the same builder and diagnostics list as connections but land in their own
      // list.
      build_connections(block, lines, module.bundle_connections, diagnostics);
      break;
    case Rule::notes_block:
      append(module.notes, build_notes(block, lines));
      break;
    case Rule::figures_block:
      append(module.figures, build_figures(block, lines));
      break;
    case Rule::plots_block:
      append(module.plots, build_plots(block, lines));
      break;
    case Rule::calcs_block: {
      // One calcs block yields two lists, which are moved here into the variables and the
      // formulas.
      CalcEntries entries = build_calcs(block, lines);
      append(module.calc_vars, std::move(entries.vars));
      append(module.calc_formulas, std::move(entries.formulas));
      break;
    }
    default:
      break;
  }
}

}  // namespace

ModuleDef build_module(ParseNode node, const LineIndex& lines, std::vector<SourceDiagnostic>& diagnostics) {
  ModuleDef module;
  module.span = span_of(node, lines);
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::doc_comment:
        // Doc lines accumulate in source order, whereas the name is overwritten, so a second
        // `type_name` would win.
        module.doc.emplace_back(doc_line(child.text()));
        break;
      case Rule::type_name:
        module.name = child.text();
        break;
      case Rule::module_element: {
        auto blocks = child.children();
        // Only the first child of a `module_element` is built; an element without children is
        // skipped.
        if (!blocks.empty()) build_block(*blocks.begin(), lines, module, diagnostics);
        break;
      }
      default:
        break;
    }
  }
  return module;
}

}  // namespace vorn
