/*
 * Checks block-diagram primitives and flow charts, then lowers them into IR blocks, flow nodes and
 * flow transitions. The check functions only append diagnostics; the lower functions build IR from
 * every element they are given and report nothing. Blocks and flow nodes share one checking
 * routine, driven by a PrimitiveChecks table that holds the accepted shapes, the code for shape
 * findings and the message builders. The cross checks keep flow nodes out of electrical
 * connections and dotted pin names out of flow chains.
 */
#include "model/lower_diagram.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "model/lower_ports.hpp"
#include "model/placement.hpp"
#include "syntax/span.hpp"

namespace vorn {
namespace {

// Joins names with ", " for the expected-shape lists in messages; an empty span gives an empty
// string.
std::string joined(std::span<const std::string_view> names) {
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// The findings of one kind of primitive, each a message around the element's name (or shape).
struct PrimitiveChecks {
  // The accepted shapes, compared byte for byte with the value of the first "shape" argument.
  std::span<const std::string_view> shapes;
  // Code for a missing or unknown shape only; rotation and mirror findings always use "E_BD_005".
  std::string_view shape_code;
  // Captureless lambdas convert to these plain function pointers, so one table serves each kind of
  // element.
  std::string (*missing_shape)(const std::string& name);
  std::string (*unknown_shape)(const std::string& shape, const std::string& name);
  std::string (*rotation)(const std::string& name);
  std::string (*mirror)(const std::string& name);
};

// Works for any element type with args, name, span, rot and mirror members. An unknown shape does
// not stop the rotation and mirror checks, so one element can get up to three findings.
template <typename Element>
void check_primitive(const Element& element, const PrimitiveChecks& checks,
                     std::vector<SourceDiagnostic>& diagnostics) {
  const auto shape = std::find_if(element.args.begin(), element.args.end(),
                                  [](const BlockArg& arg) { return arg.key == "shape"; });
  if (shape == element.args.end()) {
    diagnostics.push_back(diagnostic_error_owned(checks.missing_shape(element.name), element.span,
                                                 checks.shape_code));
    return;
  }
  if (std::find(checks.shapes.begin(), checks.shapes.end(), shape->value) == checks.shapes.end()) {
    // This finding points at the shape argument's span rather than the whole element.
    diagnostics.push_back(diagnostic_error_owned(checks.unknown_shape(shape->value, element.name),
                                                 shape->span, checks.shape_code));
  }
  if (element.rot) {
    diagnostics.push_back(
        diagnostic_error_owned(checks.rotation(element.name), element.span, "E_BD_005"));
  }
  if (element.mirror) {
    diagnostics.push_back(
        diagnostic_error_owned(checks.mirror(element.name), element.span, "E_BD_005"));
  }
}

const PrimitiveChecks block_checks{
    block_shapes,
    "E_BD_003",
    [](const std::string& name) {
      return "block `" + name + "` requires a `shape:` argument (e.g. `shape: rect`)";
    },
    [](const std::string& shape, const std::string& name) {
      return "unknown block shape `" + shape + "` for instance `" + name +
             "`; expected one of: " + joined(block_shapes);
    },
    [](const std::string& name) {
      return "block `" + name +
             "` does not support `rot:`; block primitives are orientation-fixed at the "
             "block-diagram "
             "abstraction. Use `place:` to move it instead.";
    },
    [](const std::string& name) {
      return "block `" + name +
             "` does not support `mirror:`; block primitives are symmetric at the block-diagram "
             "abstraction.";
    },
};

// Its unknown-shape message ignores the instance name and names only the shape.
const PrimitiveChecks flow_checks{
    flow_shapes,
    "E_BD_004",
    [](const std::string& name) {
      return "flow_node `" + name + "` requires a `shape:` argument (e.g. `shape: start`)";
    },
    [](const std::string& shape, const std::string&) {
      return "flow_node shape `" + shape +
             "` is not part of the flow vocabulary; expected one of: " + joined(flow_shapes);
    },
    [](const std::string& name) {
      return "flow_node `" + name +
             "` does not support `rot:`; flow shapes are orientation-fixed. Use `place:` to move "
             "it instead.";
    },
    [](const std::string& name) {
      return "flow_node `" + name +
             "` does not support `mirror:`; flow shapes are symmetric / directionally fixed.";
    },
};

}  // namespace

// Keys other than "shape" and "label" are ignored, and a later argument overwrites an earlier one:
// "shape: rect" then "shape: circle" lowers as circle, although check_primitive judges the first.
std::pair<std::string, std::optional<std::string>> primitive_args(
    const std::vector<BlockArg>& args) {
  std::pair<std::string, std::optional<std::string>> result;
  for (const BlockArg& arg : args) {
    if (arg.key == "shape") {
      result.first = arg.value;
    } else if (arg.key == "label") {
      result.second = arg.value;
    }
  }
  return result;
}

void check_blocks(const std::vector<BlockInstance>& blocks,
                  std::vector<SourceDiagnostic>& diagnostics) {
  for (const BlockInstance& block : blocks) check_primitive(block, block_checks, diagnostics);
}

void check_flow_nodes(const std::vector<FlowNodeInstance>& nodes,
                      std::vector<SourceDiagnostic>& diagnostics) {
  for (const FlowNodeInstance& node : nodes) check_primitive(node, flow_checks, diagnostics);
}

void check_flow_nodes_in_connections(const std::vector<FlowNodeInstance>& nodes,
                                     const std::vector<Connection>& connections,
                                     std::vector<SourceDiagnostic>& diagnostics) {
  // No flow nodes means no endpoint can match, so the set is not built.
  if (nodes.empty()) return;
  // The views point into `nodes`, which outlives the set.
  std::unordered_set<std::string_view> names;
  for (const FlowNodeInstance& node : nodes) names.insert(node.name);
  for (const Connection& connection : connections) {
    for (const ConnectionEndpoint& endpoint : connection.endpoints) {
      // Only bare-name endpoints are matched; other endpoint forms are never checked against flow
      // nodes.
      const auto* bare = std::get_if<BareName>(&endpoint);
      if (bare == nullptr || !names.contains(bare->name)) continue;
      // Each offending endpoint is reported, so a node named twice in one statement gets two
      // findings.
      diagnostics.push_back(diagnostic_error_owned(
          "flow_node `" + bare->name +
              "` cannot appear in a connections block; use `flow { ... }` for flow transitions",
          bare->span, "E_BD_001"));
    }
  }
}

void check_pins_in_flow(const std::vector<FlowEdge>& edges,
                        std::vector<SourceDiagnostic>& diagnostics) {
  for (const FlowEdge& edge : edges) {
    for (const FlowRef& ref : edge.refs) {
      // Any dot anywhere in the name counts as a pin reference.
      if (ref.name.find('.') == std::string::npos) continue;
      diagnostics.push_back(
          diagnostic_error_owned("electrical pin `" + ref.name +
                                     "` cannot appear in a flow block; use `connections { ... }` "
                                     "for electrical connections",
                                 ref.span, "E_BD_002"));
    }
  }
}

// Each block is lowered whether or not check_blocks reported it; a missing shape lowers as an
// empty string.
std::vector<IrBlock> lower_blocks(const std::vector<BlockInstance>& blocks,
                                  const std::set<std::string>& bundle_names) {
  std::vector<IrBlock> lowered;
  lowered.reserve(blocks.size());
  for (const BlockInstance& block : blocks) {
    auto [shape, label] = primitive_args(block.args);
    // The placement is lowered with rotation and mirror Absent, so a block's rot and mirror are
    // never carried into the IR.
    lowered.push_back(IrBlock{block.name, std::move(shape), std::move(label),
                              convert_ports(block.ports, bundle_names), block.span,
                              lower_placement(block.placement, Rotation::Absent, MirrorMode::Absent),
                              parse_lock_level(block.lock)});
  }
  return lowered;
}

std::vector<IrFlowNode> lower_flow_nodes(const std::vector<FlowNodeInstance>& nodes) {
  std::vector<IrFlowNode> lowered;
  lowered.reserve(nodes.size());
  for (const FlowNodeInstance& node : nodes) {
    auto [shape, label] = primitive_args(node.args);
    lowered.push_back(IrFlowNode{
        node.name, std::move(shape), std::move(label), node.span,
        lower_placement(node.placement, Rotation::Absent, MirrorMode::Absent),
        parse_lock_level(node.lock)});
  }
  return lowered;
}

// Pairs ref i with ref i+1 through arrow i. Refs A, B, C with two arrows give A→B and B→C, each
// with its arrow's label and span. If the counts disagree, the extra refs or arrows are dropped.
std::vector<IrFlowEdge> lower_flow_edges(const std::vector<FlowEdge>& edges) {
  std::vector<IrFlowEdge> lowered;
  for (const FlowEdge& edge : edges) {
    const std::size_t steps =
        std::min(edge.refs.empty() ? 0 : edge.refs.size() - 1, edge.arrows.size());
    for (std::size_t i = 0; i < steps; ++i) {
      lowered.push_back(IrFlowEdge{edge.refs[i].name, edge.refs[i + 1].name, edge.arrows[i].label,
                                   edge.arrows[i].span});
    }
  }
  return lowered;
}

}  // namespace vorn
