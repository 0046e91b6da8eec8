// The names a note or figure may be anchored to: the module's lowered instances and net taps.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/ir_instance.hpp"
#include "model/ir_net.hpp"

namespace vorn {

// Views into the names of `instances` and the ids of `net_taps`; valid while both live.
using AnchorNames = std::unordered_set<std::string_view>;

AnchorNames anchor_names(const std::vector<IrInstance>& instances, const std::vector<IrNetTap>& net_taps);

}  // namespace vorn
