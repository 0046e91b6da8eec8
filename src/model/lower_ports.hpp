// Ports of a module and of a block primitive.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/ir_port.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// "in", "out" or "inout" (exact), or "E101" at `span`.
std::variant<PortDirection, SourceDiagnostic> parse_port_direction(std::string_view text,
                                                                   Span span);

// The side and slot of a side written as "left", "right", "top" or "bottom" (exact);
// nothing without one or for any other side word.
std::optional<IrPortSide> parse_port_side(const std::optional<PortSide>& side);

// A module's ports. A type naming a bundle of the file makes a Bidirectional bundle port;
// otherwise the type must be an electrical type. A port with a bad type ("E100", which hides a
// bad direction) or a bad direction ("E101") is left out.
std::vector<IrPort> lower_ports(const std::vector<PortDef>& ports,
                                const std::set<std::string>& bundle_names,
                                std::vector<SourceDiagnostic>& diagnostics);

// A block primitive's ports: directions other than "in" and "out" give InOut, a port whose type
// is neither a bundle nor an electrical type is dropped without a finding, and no port has a side.
std::vector<IrPort> convert_ports(const std::vector<PortDef>& ports,
                                  const std::set<std::string>& bundle_names);

}  // namespace vorn
