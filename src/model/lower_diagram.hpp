// Block-diagram primitives, flow-chart nodes and transitions, and the checks that keep them apart
// from the electrical circuit.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/ir_diagram.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// The values of the last "shape" and the last "label" argument; the shape is empty without one.
std::pair<std::string, std::optional<std::string>> primitive_args(
    const std::vector<BlockArg>& args);

// "E_BD_003" for a missing or unknown shape (judged by the first "shape" argument; a missing one
// skips the other checks of the block), then "E_BD_005" for "rot:" and for "mirror:".
void check_blocks(const std::vector<BlockInstance>& blocks,
                  std::vector<SourceDiagnostic>& diagnostics);

// As check_blocks for flow nodes and the flow vocabulary, with "E_BD_004" for the shape.
void check_flow_nodes(const std::vector<FlowNodeInstance>& nodes,
                      std::vector<SourceDiagnostic>& diagnostics);

// "E_BD_001" for every bare endpoint of `connections` that names a flow node.
void check_flow_nodes_in_connections(const std::vector<FlowNodeInstance>& nodes,
                                     const std::vector<Connection>& connections,
                                     std::vector<SourceDiagnostic>& diagnostics);

// "E_BD_002" for every dotted (electrical pin) name in a flow chain.
void check_pins_in_flow(const std::vector<FlowEdge>& edges,
                        std::vector<SourceDiagnostic>& diagnostics);

std::vector<IrBlock> lower_blocks(const std::vector<BlockInstance>& blocks,
                                  const std::set<std::string>& bundle_names);

std::vector<IrFlowNode> lower_flow_nodes(const std::vector<FlowNodeInstance>& nodes);

// One transition per arrow between neighbouring refs of a chain, named as written.
std::vector<IrFlowEdge> lower_flow_edges(const std::vector<FlowEdge>& edges);

}  // namespace vorn
