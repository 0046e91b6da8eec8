// Lowering of parameter declarations (of parts, modules and bundles) into typed parameters.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "model/typed_value.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Types each parameter and evaluates its default with no parameter in scope. A parameter of unknown
// type is dropped; a default that fails to evaluate is left absent. Findings go to `diagnostics`.
std::vector<IrParam> lower_params(const std::vector<ParamDef>& params, std::vector<SourceDiagnostic>& diagnostics);

// The type named by `keyword` (exact), or "E102" at `span`.
std::variant<ParamType, SourceDiagnostic> parse_param_type(std::string_view keyword, Span span);

}  // namespace vorn
