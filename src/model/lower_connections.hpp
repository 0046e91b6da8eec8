// Connection statements of a module lowered to electrical connections: one connection per pair of
// neighbouring endpoints, bus ranges and bracketed instance lists expanded element by element.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/net_node.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Bus ranges longer than this make no connection ("E202"): expanding them would exhaust memory.
inline constexpr std::uint64_t max_bus_range_elements = 65536;

// Declared names of a module, looked up byte for byte; the views point into the declarations.
using DeclaredNames = std::unordered_set<std::string_view>;

// The connections of `statements` in statement order; "E201" (bus widths differ) and "E202" (bus
// range too wide) are appended to `diagnostics`. A bare name is a port when `ports` declares it,
// else a net when `nets` does, else a port.
std::vector<IrConnection> lower_connections(const std::vector<Connection>& statements,
                                            const std::vector<PortDef>& ports,
                                            const std::vector<NetDef>& nets,
                                            std::vector<SourceDiagnostic>& diagnostics);

// The nodes one endpoint stands for. A bus range lists its indices from `start` towards `end`,
// downwards when written from the high index; its width is not limited here.
std::vector<NetNode> lower_endpoint(const ConnectionEndpoint& endpoint, const DeclaredNames& ports,
                                    const DeclaredNames& nets);

}  // namespace vorn
