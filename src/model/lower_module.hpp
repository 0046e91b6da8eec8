// Lowering of one module declaration.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ir_module.hpp"
#include "model/lowering_budget.hpp"
#include "model/part.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// `source` is the module's file text, read only for "// drc-ignore:" comments (empty: none are
// read); `bundle_names` are the bundles of the file; `parts` all parts of the file; `budget` what
// the file's earlier modules have generated.
std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module(const ModuleDef& module, std::string_view source,
                                                                const std::set<std::string>& bundle_names,
                                                                const std::vector<IrPart>& parts,
                                                                LoweringBudget& budget);

// The same for a caller done with the module's statements (plain and bundle connections), its
// largest part: each is freed as soon as it is lowered, and both lists are left empty.
std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module_releasing(
    ModuleDef& module, std::string_view source, const std::set<std::string>& bundle_names,
    const std::vector<IrPart>& parts, LoweringBudget& budget);

}  // namespace vorn
