// Lowered notes of a module.
#pragma once

namespace vorn {

struct IrNote {
  bool operator==(const IrNote&) const = default;
};

}  // namespace vorn
