// Readers of the placement settings shared by instances, blocks, flow nodes, net taps and notes.
// Words outside their keyword lists fall back silently; nothing here reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ir_placement.hpp"
#include "syntax/ast.hpp"

namespace vorn {

// 90, 180 and 270 degrees give their quarter turns; any other angle no turn; no angle Absent.
Rotation rotation_from_degrees(std::optional<std::uint16_t> degrees);

// "horizontal", "vertical", "both"; any other word None; no word Absent.
MirrorMode parse_mirror_mode(const std::optional<std::string>& text);

// The five lock keywords; any other word or none Absent.
LockLevel parse_lock_level(const std::optional<std::string>& text);

IrPlacement lower_placement(const Placement& placement, Rotation rotation, MirrorMode mirror);

// As above; nothing without a placement.
std::optional<IrPlacement> lower_placement(const std::optional<Placement>& placement,
                                           Rotation rotation, MirrorMode mirror);

}  // namespace vorn
