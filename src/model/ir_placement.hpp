// Where and how a placed element (instance, block, flow node, net tap, note) sits on the sheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "syntax/ast.hpp"

namespace vorn {

enum class Rotation : std::uint8_t { Deg0 = 0, Deg90 = 1, Deg180 = 2, Deg270 = 3, Absent = 4 };

enum class MirrorMode : std::uint8_t {
  None = 0,
  Horizontal = 1,
  Vertical = 2,
  Both = 3,
  Absent = 4
};

enum class LockLevel : std::uint8_t {
  Unlocked = 0,
  GroupLocked = 1,
  LayoutLocked = 2,
  RouteLocked = 3,
  FullLocked = 4,
  Absent = 5,
};

struct IrPlacement {
  PlaceTarget target;
  std::int32_t x = 0;  // the position for an absolute target, else the offset from the target
  std::int32_t y = 0;
  Rotation rotation = Rotation::Absent;
  MirrorMode mirror = MirrorMode::Absent;
  std::optional<std::string> anchor;

  bool operator==(const IrPlacement&) const = default;
};

}  // namespace vorn
