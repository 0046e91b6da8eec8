// The evaluator of parameter expressions, and the SI prefix arithmetic it rests on.
#pragma once

#include <utility>
#include <variant>

#include "model/typed_value.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Evaluates `expr`, looking identifiers up in `values`. Fails with one finding (E300-E304).
std::variant<TypedValue, SourceDiagnostic> eval_typed_value(const Expr& expr, const ParamValues& values);

// x scaled by the prefix's factor 10^(3i - 12).
double si_scale(SiPrefix prefix, double x);

// The prefix and mantissa for showing magnitude x: the largest prefix whose factor |x| reaches;
// (none, 0) for 0; pico for anything smaller (or not a number).
std::pair<SiPrefix, double> si_choose_prefix(double x);

}  // namespace vorn
