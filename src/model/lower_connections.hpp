// Connection statements of a module lowered to electrical connections: one connection per pair of
// neighbouring endpoints, bus ranges and bracketed instance lists expanded element by element.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/lowering_budget.hpp"
#include "model/net_node.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Bus ranges longer than this make no connection ("E202"): expanding them would exhaust memory.
inline constexpr std::uint64_t max_bus_range_elements = 65536;

// At most this many endpoint nodes in all the connections of one file; a statement that would pass
// it makes no connection ("E203").
inline constexpr std::uint64_t max_file_endpoint_nodes = 1000000;

// Declared names of a module, looked up byte for byte; the views point into the declarations.
using DeclaredNames = std::unordered_set<std::string_view>;

// The connections of `statements` in statement order; "E201" (bus widths differ), "E202" (bus
// range too wide) and "E203" (the file's endpoint budget would be passed) are appended to
// `diagnostics`. A bare name is a port when `ports` declares it, else a net when `nets` does, else
// a port. The nodes made are added to `budget.endpoint_nodes`. The nodes' equal names share one
// text, so a node costs the same whatever the length of its names, and equal long names compare
// equal without being read.
std::vector<IrConnection> lower_connections(const std::vector<Connection>& statements,
                                            const std::vector<PortDef>& ports,
                                            const std::vector<NetDef>& nets,
                                            LoweringBudget& budget,
                                            std::vector<SourceDiagnostic>& diagnostics);

// The same for a caller done with `statements`: each statement is freed as soon as its connections
// are made, and the list is left empty, so that a large module's statements and its connections are
// not all held at once.
std::vector<IrConnection> lower_connections_releasing(std::vector<Connection>& statements,
                                                      const std::vector<PortDef>& ports,
                                                      const std::vector<NetDef>& nets,
                                                      LoweringBudget& budget,
                                                      std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
