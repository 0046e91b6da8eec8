// The entry of the design model: one file's syntax tree to its lowered parts and modules.
#pragma once

#include <string_view>
#include <vector>

#include "model/ir_file.hpp"
#include "model/lower_module.hpp"
#include "model/lowering_budget.hpp"
#include "syntax/ast.hpp"

namespace vorn {

// Lowers parts, then modules, then renames connection endpoints that name a pin alias. `source` is
// the file's text, read only for "// drc-ignore:" comments; pass it empty for imported files.
IrFile build_ir(const AstFile& file, std::string_view source);

// The same for a tree whose connections (plain and bundle), its largest part, are no longer read:
// each module's are freed once the module is lowered, so the tree and the model hold them together
// for one module only. The rest of `file` stays as it was.
IrFile build_ir_releasing_connections(AstFile& file, std::string_view source);

// The same with each module's `lower_statements` made beforehand, in module order, with `budget`
// (as the parse built the modules): they are taken, not made again.
IrFile build_ir_releasing_connections(AstFile& file, std::string_view source,
                                      std::vector<LoweredStatements>&& statements, LoweringBudget& budget);

}  // namespace vorn
