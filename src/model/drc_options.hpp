// Switches for the groups of design-rule checks. A project file's `drc` block sets them, and
// run_drc honours them; the document analysis always runs every group, whatever the project says.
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
