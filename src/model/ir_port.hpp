// Ports of a module or of a block primitive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/part.hpp"

namespace vorn {

enum class PortDirection : std::uint8_t { In = 0, Out = 1, InOut = 2 };

// The side of the module's symbol a port sits on, with its slot along that side.
struct IrPortSide {
  PinSide side = PinSide::Left;  // never the "no side" value
  std::uint32_t slot = 0;

  bool operator==(const IrPortSide&) const = default;
};

struct IrPort {
  std::string name;
  PortDirection direction = PortDirection::In;
  PinType pin_type = PinType::Bidirectional;  // always Bidirectional for a bundle-typed port
  std::optional<std::string> bundle_type;     // the bundle's name when the type names one
  std::optional<IrPortSide> side;

  bool operator==(const IrPort&) const = default;
};

}  // namespace vorn
