// The entry of the design model: one file's syntax tree to its lowered parts and modules.
#pragma once

#include <string_view>

#include "model/ir_file.hpp"
#include "syntax/ast.hpp"

namespace vorn {

// Lowers parts, then modules, then renames connection endpoints that name a pin alias. `source` is
// the file's text, read only for "// drc-ignore:" comments; pass it empty for imported files.
IrFile build_ir(const AstFile& file, std::string_view source);

}  // namespace vorn
