// Switches for the groups of design-rule checks: set by a project file, read by the rule check.
#pragma once

namespace vorn {

struct DrcOptions {
  bool check_unconnected = true;
  bool check_power = true;
  bool check_type_mismatch = true;
  bool check_naming = true;
  bool check_params = true;

  bool operator==(const DrcOptions&) const = default;
};

}  // namespace vorn
