// Lowered plots of a module.
#pragma once

namespace vorn {

struct IrPlot {
  bool operator==(const IrPlot&) const = default;
};

}  // namespace vorn
