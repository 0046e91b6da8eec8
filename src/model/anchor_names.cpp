/*
 * Collects the instance names and net tap ids into one set of views, so a name used by both
 * appears once.
 */
#include "model/anchor_names.hpp"

namespace vorn {

AnchorNames anchor_names(const std::vector<IrInstance>& instances, const std::vector<IrNetTap>& net_taps) {
  AnchorNames names;
  names.reserve(instances.size() + net_taps.size());
  for (const IrInstance& instance : instances) names.insert(instance.name);
  for (const IrNetTap& tap : net_taps) names.insert(tap.id);
  return names;
}

}  // namespace vorn
