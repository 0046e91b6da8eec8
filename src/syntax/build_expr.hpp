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

// Number readers shared by the declaration builders.

// A signed 64-bit decimal with an optional leading sign; nothing when empty, malformed or out
// of range.
std::optional<std::int64_t> parse_i64(std::string_view text);

// As parse_i64, within the signed 32-bit range.
std::optional<std::int32_t> parse_i32(std::string_view text);

// A 64-bit float; nothing when the text is not a number. Magnitudes beyond the range read as
// infinity or zero.
std::optional<double> parse_f64(std::string_view text);

// An unsigned 32-bit decimal with an optional leading "+"; nothing for the empty text, a lone
// sign, any other character or a value above 4294967295.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace vorn
