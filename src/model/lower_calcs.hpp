// The calcs step of module lowering: calc variables with their evaluated defaults, and formulas
// checked for syntax, the names they use and circular dependencies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ir_calc.hpp"
#include "model/ir_instance.hpp"
#include "model/part.hpp"
#include "model/typed_value.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// "above", "below", "left", "right"; any other word or none None.
LabelPos parse_label_pos(const std::optional<std::string>& text);

// Nothing for no declarations; shared by variables and formulas.
std::optional<CalcStyle> build_calc_style(const std::vector<InlineStyleDecl>& declarations);

// The type's keyword, except "Text" for String.
std::string_view param_type_name(ParamType type);

// Accepted variables and every formula with an id, both in source order. Variables and formulas
// share one id namespace, variables taking theirs first. `parts` are the parts of the module's
// file: instance parameters written instance.parameter are known from the instance's own
// assignments and from the part of its type, when that part is in this file.
std::pair<std::vector<IrCalcVar>, std::vector<IrCalcFormula>> lower_calcs(
    const std::vector<CalcVarDef>& vars, const std::vector<CalcFormulaDef>& formulas,
    const std::vector<IrInstance>& instances, const std::vector<IrPart>& parts,
    std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
