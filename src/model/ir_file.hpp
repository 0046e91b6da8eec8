// The design model of one source or library file.
#pragma once

#include <vector>

#include "model/ir_module.hpp"
#include "model/part.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct IrFile {
  std::vector<IrPart> parts;
  std::vector<IrModule> modules;
  std::vector<SourceDiagnostic> diagnostics;

  bool operator==(const IrFile&) const = default;
};

}  // namespace vorn
