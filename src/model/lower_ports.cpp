/*
 * Lowers port declarations into IrPorts. Each port type is resolved first against the file's
 * bundle names and then against the electrical-type keywords. lower_ports reports bad types and
 * directions and drops those ports. convert_ports takes the same declarations without reporting
 * anything, falling back instead of failing where it can.
 */
#include "model/lower_ports.hpp"

#include <utility>

#include "model/lower_part.hpp"
#include "syntax/span.hpp"

namespace vorn {

std::variant<PortDirection, SourceDiagnostic> parse_port_direction(std::string_view text,
                                                                   Span span) {
  if (text == "in") return PortDirection::In;
  if (text == "out") return PortDirection::Out;
  if (text == "inout") return PortDirection::InOut;
  return diagnostic_error_owned("unknown port direction: " + std::string(text), span, "E101");
}

std::optional<IrPortSide> parse_port_side(const std::optional<PortSide>& side) {
  if (!side) return std::nullopt;
  // Side words go through the pin-side parser. Its None for an unknown word makes the whole side
  // absent, slot included.
  const PinSide pin_side = parse_pin_side(side->side_name);
  if (pin_side == PinSide::None) return std::nullopt;
  return IrPortSide{pin_side, side->slot};
}

std::vector<IrPort> lower_ports(const std::vector<PortDef>& ports,
                                const std::set<std::string>& bundle_names,
                                std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<IrPort> lowered;
  for (const PortDef& port : ports) {
    PinType pin_type = PinType::Bidirectional;
    std::optional<std::string> bundle;
    // Bundle names are checked first, so a bundle that shares its name with an electrical keyword
    // makes a bundle port.
    if (bundle_names.contains(port.port_type)) {
      bundle = port.port_type;
    } else {
      auto type = parse_pin_type(port.port_type, port.span);
      if (auto* finding = std::get_if<SourceDiagnostic>(&type)) {
        diagnostics.push_back(std::move(*finding));
        continue;
      }
      pin_type = std::get<PinType>(type);
    }
    // Reached only for a known type or a bundle. A direction such as "both" gives E101 and drops
    // the port.
    auto direction = parse_port_direction(port.direction, port.span);
    if (auto* finding = std::get_if<SourceDiagnostic>(&direction)) {
      diagnostics.push_back(std::move(*finding));
      continue;
    }
    lowered.push_back(IrPort{port.name, std::get<PortDirection>(direction), pin_type,
                             std::move(bundle), parse_port_side(port.side)});
  }
  return lowered;
}

std::vector<IrPort> convert_ports(const std::vector<PortDef>& ports,
                                  const std::set<std::string>& bundle_names) {
  std::vector<IrPort> lowered;
  for (const PortDef& port : ports) {
    // For example, "inout", an empty text and a misspelt "ouy" all become InOut.
    const PortDirection direction = port.direction == "in"    ? PortDirection::In
                                    : port.direction == "out" ? PortDirection::Out
                                                              : PortDirection::InOut;
    if (bundle_names.contains(port.port_type)) {
      lowered.push_back(
          IrPort{port.name, direction, PinType::Bidirectional, port.port_type, std::nullopt});
      continue;
    }
    // The E100 finding made for an unknown type is discarded along with the port.
    auto pin_type = parse_pin_type(port.port_type, port.span);
    if (const auto* type = std::get_if<PinType>(&pin_type)) {
      lowered.push_back(IrPort{port.name, direction, *type, std::nullopt, std::nullopt});
    }
  }
  return lowered;
}

}  // namespace vorn
