// Lowered calculation variables and formulas of a module.
#pragma once

namespace vorn {

struct IrCalcVar {
  bool operator==(const IrCalcVar&) const = default;
};

struct IrCalcFormula {
  bool operator==(const IrCalcFormula&) const = default;
};

}  // namespace vorn
