/*
 * Lowers one module declaration into an IrModule plus its findings, running ports, params,
 * instances, connections, nets, style, blocks and flow, net taps, then notes, figures, plots,
 * calcs and last the bundle connections. Defaults from the lowered params feed instance
 * assignments; the lowered instances and net taps give the anchor names that notes, figures and
 * plots resolve against; the lowered instances also feed calcs. lower_module and
 * lower_module_releasing share one body and differ only in whether statement lists are freed.
 */
#include "model/lower_module.hpp"

#include <tuple>
#include <utility>

#include "model/lower_calcs.hpp"
#include "model/lower_connections.hpp"
#include "model/lower_diagram.hpp"
#include "model/lower_figures.hpp"
#include "model/lower_instances.hpp"
#include "model/lower_nets.hpp"
#include "model/lower_notes.hpp"
#include "model/lower_params.hpp"
#include "model/lower_plots.hpp"
#include "model/lower_ports.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// The steps run in a fixed order, each appending its findings to the one list, so the findings
// follow this order. With `spent` (then `module` itself) the statements are freed as they are
// lowered: the steps that only read them run first, their findings kept for their places.
std::pair<IrModule, std::vector<SourceDiagnostic>> lower(const ModuleDef& module,
                                                         std::string_view source,
                                                         const std::set<std::string>& bundle_names,
                                                         const std::vector<IrPart>& parts,
                                                         LoweringBudget& budget, ModuleDef* spent) {
  // Done first because both this check and the connection notes read module.connections, which the
  // releasing path empties at the first statements() call; the findings are held back and appended
  // later in their place.
  std::vector<SourceDiagnostic> flow_findings;  // flow nodes named in a connection statement
  check_flow_nodes_in_connections(module.flow_nodes, module.connections, flow_findings);
  std::vector<SourceDiagnostic> note_findings;
  std::vector<IrNote> statement_notes = lower_connection_notes(module.connections, note_findings);
  // A pointer to member lets one helper serve both statement lists; with `spent` set it hands
  // spent's list, the same object as `module`, to the releasing variant.
  auto statements = [&](std::vector<Connection> ModuleDef::*list,
                        std::vector<SourceDiagnostic>& diagnostics) {
    return spent != nullptr
               ? lower_connections_releasing(spent->*list, module.ports, module.nets, budget,
                                             diagnostics)
               : lower_connections(module.*list, module.ports, module.nets, budget, diagnostics);
  };

  std::vector<SourceDiagnostic> diagnostics;
  IrModule lowered;
  lowered.name = module.name;

  lowered.ports = lower_ports(module.ports, bundle_names, diagnostics);
  lowered.params = lower_params(module.params, diagnostics);
  // Built from the lowered parameters rather than the declarations, so only defaults that
  // lower_params kept are in scope for instance assignments.
  const ParamValues values = module_param_values(lowered.params);
  lowered.instances = lower_instances(module.instances, values, source, module.span, diagnostics);
  lowered.connections = statements(&ModuleDef::connections, diagnostics);
  lowered.nets = lower_nets(module.nets, diagnostics);
  lowered.style = lower_module_style(module.style_rules);

  check_blocks(module.block_instances, diagnostics);
  check_flow_nodes(module.flow_nodes, diagnostics);
  // Placed here so these findings follow check_flow_nodes' findings and precede
  // check_pins_in_flow's.
  append(diagnostics, std::move(flow_findings));
  check_pins_in_flow(module.flow_edges, diagnostics);
  lowered.blocks = lower_blocks(module.block_instances, bundle_names);
  lowered.flow_nodes = lower_flow_nodes(module.flow_nodes);
  lowered.flow_edges = lower_flow_edges(module.flow_edges);

  lowered.net_taps = lower_net_taps(module.net_taps, module.nets, diagnostics);

  // Notes, figures, plots and calcs, in that order.
  const AnchorNames anchors = anchor_names(lowered.instances, lowered.net_taps);
  lowered.notes = lower_declared_notes(module, anchors, diagnostics);
  append(lowered.notes, std::move(statement_notes));
  append(diagnostics, std::move(note_findings));
  // `budget` carries the totals of the file's earlier modules, so figure expansion here counts
  // against what they already generated.
  lowered.figures = lower_figures(module, anchors, budget, diagnostics);
  lowered.plots = lower_plots(module.plots, anchors, diagnostics);
  std::tie(lowered.calc_vars, lowered.calc_formulas) =
      lower_calcs(module.calc_vars, module.calc_formulas, lowered.instances, parts, diagnostics);

  // With `spent` set this empties module.bundle_connections; nothing after this line reads it.
  lowered.bundle_connections = statements(&ModuleDef::bundle_connections, diagnostics);
  lowered.stereotype = module.stereotype;
  return {std::move(lowered), std::move(diagnostics)};
}

}  // namespace

std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module(
    const ModuleDef& module, std::string_view source, const std::set<std::string>& bundle_names,
    const std::vector<IrPart>& parts, LoweringBudget& budget) {
  return lower(module, source, bundle_names, parts, budget, nullptr);
}

std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module_releasing(
    ModuleDef& module, std::string_view source, const std::set<std::string>& bundle_names,
    const std::vector<IrPart>& parts, LoweringBudget& budget) {
  // Passing `module` as `spent` makes the const reference and `spent` one object, so any read
  // through `module` after a release sees the emptied list.
  return lower(module, source, bundle_names, parts, budget, &module);
}

}  // namespace vorn
