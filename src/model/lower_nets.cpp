/*
 * Lowers declared nets, net taps and the module's own style rules to their IR forms. Nets whose
 * electrical type fails to parse are reported and dropped; taps are checked against every declared
 * net name, including nets dropped for a bad type, before their rotation, mirror, placement, style
 * and symbol template are lowered. lower_symbol_template serves both nets and taps.
 */
#include "model/lower_nets.hpp"

#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "model/inline_style.hpp"
#include "model/lower_part.hpp"
#include "model/placement.hpp"
#include "syntax/span.hpp"

namespace vorn {
namespace {

// Universal and Type map to the same-shaped StyleSelector; any other alternative is lowered as an
// Id carrying its name.
StyleSelector selector_of(const ModuleStyleSelector& selector) {
  return std::visit(
      [](const auto& s) -> StyleSelector {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, ModuleStyleSelector::Universal>) {
          return StyleSelector{StyleSelector::Universal{}};
        } else if constexpr (std::is_same_v<S, ModuleStyleSelector::Type>) {
          return StyleSelector{StyleSelector::Type{s.name}};
        } else {
          return StyleSelector{StyleSelector::Id{s.name}};
        }
      },
      selector.value);
}

}  // namespace

std::optional<SymbolRef> lower_symbol_template(const std::optional<SymbolTemplateRef>& symbol) {
  // No template gives nullopt; a template with no parameters gives a ref with empty args.
  if (!symbol) return std::nullopt;
  SymbolRef ref{symbol->name, {}};
  ref.args.reserve(symbol->params.size());
  for (const SymbolTemplateParam& param : symbol->params)
    ref.args.emplace_back(param.name, param.value);
  return ref;
}

std::vector<IrNet> lower_nets(const std::vector<NetDef>& nets,
                              std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<IrNet> lowered;
  for (const NetDef& net : nets) {
    // The net's span goes to the parser so a failed type's finding points at that net.
    auto pin_type = parse_pin_type(net.electrical_type, net.span);
    if (auto* finding = std::get_if<SourceDiagnostic>(&pin_type)) {
      diagnostics.push_back(std::move(*finding));
      continue;
    }
    // Surviving nets keep their source order; a failed net leaves no gap and no placeholder.
    lowered.push_back(IrNet{net.name, std::get<PinType>(pin_type),
                            lower_symbol_template(net.symbol), net.label_only});
  }
  return lowered;
}

std::optional<Stylesheet> lower_module_style(const std::vector<ModuleStyleRule>& rules) {
  if (rules.empty()) return std::nullopt;
  Stylesheet style;
  style.rules.reserve(rules.size());
  for (const ModuleStyleRule& rule : rules) {
    style.rules.push_back(
        StyleRule{selector_of(rule.selector), collect_inline_style(rule.declarations)});
  }
  return style;
}

std::vector<IrNetTap> lower_net_taps(const std::vector<NetTapInstance>& taps,
                                     const std::vector<NetDef>& nets,
                                     std::vector<SourceDiagnostic>& diagnostics) {
  // The views point into the names held by `nets`, which outlives this set.
  std::unordered_set<std::string_view> declared;
  for (const NetDef& net : nets) declared.insert(net.name);
  std::vector<IrNetTap> lowered;
  for (const NetTapInstance& tap : taps) {
    // Checked against every declaration, so a tap of a net that lower_nets dropped for its type
    // still lowers here.
    if (!declared.contains(tap.net)) {
      diagnostics.push_back(diagnostic_error_owned("net tap `" + tap.id + "` references net `" +
                                                       tap.net +
                                                       "` which is not declared in nets { }",
                                                   tap.span, "E_NET_TAP_UNKNOWN_NET"));
      continue;
    }
    IrNetTap ir;
    ir.id = tap.id;
    ir.net = tap.net;
    ir.span = tap.span;
    // Rotation and mirror are set before the placement because lower_placement takes both.
    ir.rotation = rotation_from_degrees(tap.rot);
    ir.mirror = parse_mirror_mode(tap.mirror);
    ir.lock = parse_lock_level(tap.lock);
    ir.placement = lower_placement(tap.placement, ir.rotation, ir.mirror);
    ir.style = collect_inline_style(tap.style);
    ir.symbol = lower_symbol_template(tap.symbol);
    ir.label_offset = tap.label_offset;
    lowered.push_back(std::move(ir));
  }
  return lowered;
}

}  // namespace vorn
