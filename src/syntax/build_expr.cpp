/*
 * Turns expression parse nodes into Expr trees without evaluating them. build_expr dispatches on
 * the node's rule. Additive and multiplicative chains go through fold_chain, which builds operands
 * with build_mul_expr and build_unary_expr. Unary nodes add at most one Neg, and primary nodes
 * unwrap their first child. Absent children and numbers that do not parse become Integer or Float
 * 0, never a finding. Parameter declarations reuse build_expression for their defaults.
 */
#include "syntax/build_expr.hpp"

#include <string>

#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"

namespace vorn {

namespace {

// Where a node lacks the child the grammar always gives it.
constexpr Span kMissingChildSpan{0, 0, 1, 1};

// The placeholder for any operand or node that is not there, so callers always get a complete
// tree.
Expr zero(Span span) { return Expr::Integer{0, span}; }

// The left fold of an operand chain: operand (operator operand)*. An operator without an operand
// after it ends the chain.
template <typename BuildOperand, typename PickOp>
Expr fold_chain(ParseNode node, const LineIndex& lines, BuildOperand build_operand, PickOp pick_op) {
  auto children = node.children();
  auto it = children.begin();
  // An empty chain node gives 0 with the node's own span, not kMissingChildSpan.
  if (it == children.end()) return zero(span_of(node, lines));
  ParseNode first = *it;
  ++it;
  // A chain of one operand returns that operand unwrapped, so a lone term gets no BinOp and keeps
  // its own span.
  if (it == children.end()) return build_operand(first, lines);
  // Computed once, so every BinOp of this chain shares the whole chain's span rather than its own
  // subrange.
  Span span = span_of(node, lines);
  Expr left = build_operand(first, lines);
  while (it != children.end()) {
    ParseNode op = *it;
    ++it;
    // A trailing operator is dropped: children "a", "+" give just a.
    if (it == children.end()) break;
    ParseNode operand = *it;
    ++it;
    // Folding to the left: children a, "-", b, "+", c give Add(Sub(a, b), c).
    left = Expr::BinOp{pick_op(op.text()), std::move(left), build_operand(operand, lines), span};
  }
  return left;
}

Expr build_si_value(ParseNode node, const LineIndex& lines) {
  Expr::SiValue si{0.0, {}, span_of(node, lines)};
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      // A combined unit sets the prefix to "m" whatever its text. A later si_prefix child
      // overwrites it, and the last numeric child sets the value.
      case Rule::si_unit_combined:
        si.prefix = "m";
        break;
      case Rule::si_prefix:
        si.prefix = child.text();
        break;
      case Rule::integer:
      case Rule::float_literal:
        si.value = parse_f64(child.text()).value_or(0.0);
        break;
      default:
        break;
    }
  }
  return si;
}

}  // namespace

Expr build_expression(ParseNode node, const LineIndex& lines) {
  auto children = node.children();
  // An expression with no child falls back to the fixed kMissingChildSpan.
  if (children.empty()) return zero(kMissingChildSpan);
  ParseNode first = *children.begin();
  if (first.rule() == Rule::add_expr) return build_add_expr(first, lines);
  return build_expr(first, lines);
}

Expr build_expr(ParseNode node, const LineIndex& lines) {
  switch (node.rule()) {
    case Rule::expression:
      return build_expression(node, lines);
    case Rule::add_expr:
      return build_add_expr(node, lines);
    case Rule::mul_expr:
      return build_mul_expr(node, lines);
    case Rule::unary_expr:
      return build_unary_expr(node, lines);
    case Rule::primary_expr:
      return build_primary_expr(node, lines);
    case Rule::si_value_:
      return build_si_value(node, lines);
    case Rule::identifier:
      return Expr::Ident{std::string(node.text()), span_of(node, lines)};
    case Rule::integer:
      // An integer that parse_i64 rejects, including one out of range, becomes 0.
      return Expr::Integer{parse_i64(node.text()).value_or(0), span_of(node, lines)};
    case Rule::float_literal:
      return Expr::Float{parse_f64(node.text()).value_or(0.0), span_of(node, lines)};
    case Rule::string_literal:
      return Expr::Str{std::string(strip_quotes(node.text())), span_of(node, lines)};
    default:
      return zero(span_of(node, lines));
  }
}

Expr build_add_expr(ParseNode node, const LineIndex& lines) {
  return fold_chain(node, lines, build_mul_expr,
                    [](std::string_view op) { return op == "-" ? BinOpKind::Sub : BinOpKind::Add; });
}

Expr build_mul_expr(ParseNode node, const LineIndex& lines) {
  // A non-mul_expr operand is passed down to unary building, so an add chain whose operands are
  // plain terms still builds.
  if (node.rule() != Rule::mul_expr) return build_unary_expr(node, lines);
  return fold_chain(node, lines, build_unary_expr,
                    [](std::string_view op) { return op == "/" ? BinOpKind::Div : BinOpKind::Mul; });
}

Expr build_unary_expr(ParseNode node, const LineIndex& lines) {
  if (node.rule() != Rule::unary_expr) return build_expr(node, lines);
  bool negated = false;
  std::optional<Expr> operand;
  // Any number of neg_op children sets one flag, so two of them still give a single Neg. The last
  // other child becomes the operand.
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::neg_op) {
      negated = true;
    } else if (child.rule() == Rule::primary_expr) {
      operand = build_primary_expr(child, lines);
    } else {
      operand = build_expr(child, lines);
    }
  }
  Span span = span_of(node, lines);
  if (!operand) operand = zero(span);
  if (negated) return Expr::Neg{std::move(*operand), span};
  return std::move(*operand);
}

Expr build_primary_expr(ParseNode node, const LineIndex& lines) {
  auto children = node.children();
  if (children.empty()) return zero(kMissingChildSpan);
  return build_expr(*children.begin(), lines);
}

// For each kind of child the last one wins. default_ is only set when an expression child exists.
ParamDef build_param_def(ParseNode node, const LineIndex& lines) {
  ParamDef param;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::param_name:
        param.name = first_child_text(child);
        break;
      case Rule::param_type:
        param.type_name = child.text();
        break;
      case Rule::expression:
        param.default_ = build_expression(child, lines);
        break;
      default:
        break;
    }
  }
  param.span = span_of(node, lines);
  return param;
}

std::vector<ParamDef> build_params_block(ParseNode node, const LineIndex& lines) {
  std::vector<ParamDef> params;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::param_def) params.push_back(build_param_def(child, lines));
  }
  return params;
}

}  // namespace vorn
