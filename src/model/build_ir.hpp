// The entry of the design model: one file's syntax tree to its lowered parts and modules.
#pragma once

#include <string_view>
#include <vector>

#include "model/ir_file.hpp"
#include "model/lower_module.hpp"
#include "model/lowering_budget.hpp"
#include "syntax/ast.hpp"

namespace vorn {

// Lowers parts, then each module, renaming last its connection endpoints that name a pin alias.
// `source` is the file's text, read only for "// drc-ignore:" comments; pass it empty for imported
// files.
IrFile build_ir(const AstFile& file, std::string_view source);

// The same for a tree whose statements (plain and bundle connections), its largest part, were
// lowered with `lower_statements` as the parse built each module, in module order and with
// `budget`: they are taken, not made again, and each module's statements in `file` are freed once
// the module is lowered. The rest of `file` stays as it was.
IrFile build_ir_releasing_connections(AstFile& file, std::string_view source,
                                      std::vector<LoweredStatements>&& statements, LoweringBudget& budget);

}  // namespace vorn
