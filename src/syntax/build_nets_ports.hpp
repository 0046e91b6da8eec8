// Builders of a module's ports, nets, style and flow blocks. None of them reports anything.
#pragma once

#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// The elements of one `ports_block` (of a module or a block primitive), `nets_block`,
// `module_style_block` or `flow_block`, in source order.
std::vector<PortDef> build_ports(ParseNode block, const LineIndex& lines);
std::vector<NetDef> build_nets(ParseNode block, const LineIndex& lines);
std::vector<ModuleStyleRule> build_module_style(ParseNode block, const LineIndex& lines);
std::vector<FlowEdge> build_flow(ParseNode block, const LineIndex& lines);

}  // namespace vorn
