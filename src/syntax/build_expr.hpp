// Expression trees and parameter declarations from their parse nodes. Nothing is evaluated here
// and nothing is reported: a number that does not read becomes 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// An `expression` node.
Expr build_expression(ParseNode node, const LineIndex& lines);

// Any expression-related node, dispatched on its rule; an unknown rule gives Integer 0.
Expr build_expr(ParseNode node, const LineIndex& lines);

// Chains fold to the left, and every BinOp of one chain carries the span of the whole chain.
Expr build_add_expr(ParseNode node, const LineIndex& lines);
Expr build_mul_expr(ParseNode node, const LineIndex& lines);
Expr build_unary_expr(ParseNode node, const LineIndex& lines);
Expr build_primary_expr(ParseNode node, const LineIndex& lines);

ParamDef build_param_def(ParseNode node, const LineIndex& lines);

// One ParamDef per `param_def` child of a `params_block`, in order.
std::vector<ParamDef> build_params_block(ParseNode node, const LineIndex& lines);

}  // namespace vorn
