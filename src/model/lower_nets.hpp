// Declared nets, net taps and the module's own style rules.
#pragma once

#include <optional>
#include <vector>

#include "model/ir_net.hpp"
#include "model/part.hpp"
#include "model/stylesheet.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// The template's name and its parameters in order; nothing without a template.
std::optional<SymbolRef> lower_symbol_template(const std::optional<SymbolTemplateRef>& symbol);

// Nets whose electrical type is known; the others are reported ("E100") and left out.
std::vector<IrNet> lower_nets(const std::vector<NetDef>& nets,
                              std::vector<SourceDiagnostic>& diagnostics);

// Nothing without rules; otherwise one rule per style rule, with the entries whose values
// classify, and no imports.
std::optional<Stylesheet> lower_module_style(const std::vector<ModuleStyleRule>& rules);

// Taps of declared nets (`nets`: every declaration, also those left out for a bad type); a tap of
// an undeclared net is reported ("E_NET_TAP_UNKNOWN_NET") and left out.
std::vector<IrNetTap> lower_net_taps(const std::vector<NetTapInstance>& taps,
                                     const std::vector<NetDef>& nets,
                                     std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
