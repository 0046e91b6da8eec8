/*
 * Turns parsed placement settings into lowered values: an optional angle or keyword text becomes
 * an enum value, and a placement's target, coordinates and anchor are copied into an IrPlacement
 * along with a rotation and mirror that the caller has already resolved.
 */
#include "model/placement.hpp"

namespace vorn {

Rotation rotation_from_degrees(std::optional<std::uint16_t> degrees) {
  if (!degrees) return Rotation::Absent;
  switch (*degrees) {
    case 90:
      return Rotation::Deg90;
    case 180:
      return Rotation::Deg180;
    case 270:
      return Rotation::Deg270;
    // 0 also lands here, as does 45 or 360, so any angle that is present gives Deg0 rather than
    // Absent.
    default:
      return Rotation::Deg0;
  }
}

MirrorMode parse_mirror_mode(const std::optional<std::string>& text) {
  if (!text) return MirrorMode::Absent;
  if (*text == "horizontal") return MirrorMode::Horizontal;
  if (*text == "vertical") return MirrorMode::Vertical;
  if (*text == "both") return MirrorMode::Both;
  // An unknown word gives None, unlike an unknown lock word, so a mirror text that was written but
  // not recognised stays distinct from no text.
  return MirrorMode::None;
}

LockLevel parse_lock_level(const std::optional<std::string>& text) {
  if (!text) return LockLevel::Absent;
  if (*text == "unlocked") return LockLevel::Unlocked;
  if (*text == "group_locked") return LockLevel::GroupLocked;
  if (*text == "layout_locked") return LockLevel::LayoutLocked;
  if (*text == "route_locked") return LockLevel::RouteLocked;
  if (*text == "full_locked") return LockLevel::FullLocked;
  // An unknown word and no word both give Absent, so the two cannot be told apart afterwards.
  return LockLevel::Absent;
}

// Rotation and mirror are taken as arguments and are not read from the placement.
IrPlacement lower_placement(const Placement& placement, Rotation rotation, MirrorMode mirror) {
  return IrPlacement{placement.target, placement.x, placement.y,
                     rotation,         mirror,      placement.anchor};
}

std::optional<IrPlacement> lower_placement(const std::optional<Placement>& placement,
                                           Rotation rotation, MirrorMode mirror) {
  if (!placement) return std::nullopt;
  return lower_placement(*placement, rotation, mirror);
}

}  // namespace vorn
