// The entry of the design model: one file's syntax tree to its lowered parts and modules.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "model/ir_file.hpp"
#include "model/ir_module.hpp"
#include "syntax/ast.hpp"

namespace vorn {

// Lowers parts, then each module, renaming last its connection endpoints that name a pin alias.
// `source` is the file's text, read only for "// drc-ignore:" comments; pass it empty for imported
// files.
IrFile build_ir(const AstFile& file, std::string_view source);

// Shown each module of the model, with its index, as soon as it is lowered.
using ModuleLowered = std::function<void(IrModule& module, std::size_t index)>;

// The same for a caller done with the tree's statements (plain and bundle connections), its largest
// part: each is freed as soon as it is lowered (lower_module_releasing), and each module of the
// model is shown to `lowered` before the next is lowered, so that the caller can let go of what it
// will not read. The rest of `file` stays as it was.
IrFile build_ir_releasing_statements(AstFile& file, std::string_view source,
                                     const ModuleLowered& lowered);

}  // namespace vorn
