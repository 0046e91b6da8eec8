/*
 * Evaluates parameter expressions to typed values: SI quantities, floats, 64-bit integers and
 * texts. Leaves are literals or names looked up in the parameter values. eval_typed_value walks
 * the operators with its own stack and hands each one to apply, whose helpers pick the result kind
 * from the two operand kinds. Quantities are computed in base units and given a fresh prefix by
 * si_choose_prefix, so a result never keeps an operand's prefix; integers wrap, and division
 * always gives a float.
 */
#include "model/eval_typed_value.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "syntax/span.hpp"

namespace vorn {

namespace {

using Quantity = TypedValue::Quantity;
using Float = TypedValue::Float;
using Int = TypedValue::Int;
using String = TypedValue::String;
using Result = std::variant<TypedValue, SourceDiagnostic>;

// Integer arithmetic wraps at 64 bits; unsigned arithmetic gives that without undefined behaviour.
std::int64_t wrap(std::uint64_t bits) { return static_cast<std::int64_t>(bits); }
// The signed-to-unsigned conversion is defined modulo 2^64, so the integer operators below work on
// unsigned bits and never overflow a signed value.
std::uint64_t bits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// Re-prefixes a number in base units: 1500 becomes 1.5 with prefix k, and 0.0047 becomes 4.7 with
// prefix m.
TypedValue quantity_of(double magnitude) {
  auto [prefix, mantissa] = si_choose_prefix(magnitude);
  return TypedValue{Quantity{mantissa, prefix}};
}

// Converts back to base units: 4.7 with prefix k gives 4700.
double scaled(const Quantity& q) { return si_scale(q.prefix, q.value); }

// The numeric alternative an operand holds; all null for a text.
struct Numeric {
  const Quantity* q;
  const Float* f;
  const Int* i;
};

// Fills each pointer with get_if, so the branches below test which kind each side holds by null
// checks alone.
Numeric numeric(const TypedValue& value) {
  return {std::get_if<Quantity>(&value.value), std::get_if<Float>(&value.value),
          std::get_if<Int>(&value.value)};
}

std::variant<SiPrefix, SourceDiagnostic> si_prefix_of(const Expr::SiValue& si) {
  // A letter's index is the prefix value si_scale uses: p is 0 (10^-12), the empty letter is 4
  // (10^0), and G is 7 (10^9).
  static constexpr std::array<std::pair<std::string_view, SiPrefix>, 8> kPrefixes{{
      {"p", 0}, {"n", 1}, {"u", 2}, {"m", 3}, {"k", 5}, {"M", 6}, {"G", 7}, {"", 4}}};
  for (const auto& [letter, index] : kPrefixes) {
    if (si.prefix == letter) return index;
  }
  // Any other letter, such as T, fails with E304 and the letter in the message.
  return diagnostic_error_owned("unknown SI prefix: " + si.prefix, si.span, "E304");
}

// Addition, or subtraction of right from left.
Result add_sub(const TypedValue& left, const TypedValue& right, bool subtract, Span span) {
  auto combine = [subtract](double l, double r) { return subtract ? l - r : l + r; };
  const auto [lq, lf, li] = numeric(left);
  const auto [rq, rf, ri] = numeric(right);
  // Any quantity side makes a quantity, and a float side is taken as already in base units: 1 with
  // prefix k plus the float 500 gives 1500, returned as 1.5 k.
  if (lq && rq) return quantity_of(combine(scaled(*lq), scaled(*rq)));
  if (lq && rf) return quantity_of(combine(scaled(*lq), rf->value));
  if (lf && rq) return quantity_of(combine(lf->value, scaled(*rq)));
  if (lf && rf) return TypedValue{Float{combine(lf->value, rf->value)}};
  if (lf && ri) return TypedValue{Float{combine(lf->value, static_cast<double>(ri->value))}};
  if (li && rf) return TypedValue{Float{combine(static_cast<double>(li->value), rf->value)}};
  if (li && ri) {
    // Wraps around: INT64_MAX plus 1 gives INT64_MIN rather than undefined behaviour.
    std::uint64_t sum = subtract ? bits(li->value) - bits(ri->value) : bits(li->value) + bits(ri->value);
    return TypedValue{Int{wrap(sum)}};
  }
  // Reached for a text on either side, and for a quantity paired with an integer, which addition
  // does not combine.
  return diagnostic_error("incompatible types for addition/subtraction", span, "E302");
}

Result multiply(const TypedValue& left, const TypedValue& right, Span span) {
  const auto [lq, lf, li] = numeric(left);
  const auto [rq, rf, ri] = numeric(right);
  // Unlike addition, an integer may scale a quantity; two quantities are not multiplied, so that
  // pair and any text end in E302.
  if (lq && rf) return quantity_of(scaled(*lq) * rf->value);
  if (lq && ri) return quantity_of(scaled(*lq) * static_cast<double>(ri->value));
  if (lf && rq) return quantity_of(lf->value * scaled(*rq));
  if (li && rq) return quantity_of(static_cast<double>(li->value) * scaled(*rq));
  if (lf && rf) return TypedValue{Float{lf->value * rf->value}};
  if (lf && ri) return TypedValue{Float{lf->value * static_cast<double>(ri->value)}};
  if (li && rf) return TypedValue{Float{static_cast<double>(li->value) * rf->value}};
  // The product wraps in the same way: 2^62 times 4 gives 0.
  if (li && ri) return TypedValue{Int{wrap(bits(li->value) * bits(ri->value))}};
  return diagnostic_error("incompatible types for multiplication", span, "E302");
}

// The number a division operand stands for; nothing for a text.
std::optional<double> division_operand(const TypedValue& value) {
  // A quantity is divided in base units and the result carries no prefix, so 1 k divided by 2
  // gives the float 500.
  if (const auto* q = std::get_if<Quantity>(&value.value)) return scaled(*q);
  if (const auto* f = std::get_if<Float>(&value.value)) return f->value;
  if (const auto* i = std::get_if<Int>(&value.value)) return static_cast<double>(i->value);
  return std::nullopt;
}

// Always a Float; the divisor is checked before the dividend.
Result divide(const TypedValue& left, const TypedValue& right, Span span) {
  std::optional<double> divisor = division_operand(right);
  if (!divisor) return diagnostic_error("cannot divide by a string value", span, "E302");
  // Tested on the converted number, so a zero quantity, 0.0, -0.0 and the integer 0 all give E303;
  // a text divisor is reported even when the dividend is a text too.
  if (*divisor == 0.0) return diagnostic_error("division by zero", span, "E303");
  std::optional<double> dividend = division_operand(left);
  if (!dividend) return diagnostic_error("cannot divide a string value", span, "E302");
  return TypedValue{Float{*dividend / *divisor}};
}

Result negate(const TypedValue& operand, Span span) {
  return std::visit(
      [span](const auto& v) -> Result {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Quantity>) {
          // Only the mantissa changes sign; the prefix stays as written.
          return TypedValue{Quantity{-v.value, v.prefix}};
        } else if constexpr (std::is_same_v<V, Float>) {
          return TypedValue{Float{-v.value}};
        } else if constexpr (std::is_same_v<V, Int>) {
          // Subtracting from zero in unsigned form leaves INT64_MIN negated to itself.
          return TypedValue{Int{wrap(std::uint64_t{0} - bits(v.value))}};
        } else {
          return diagnostic_error("cannot negate a string value", span, "E301");
        }
      },
      operand.value);
}

// Sends each of the four operator kinds to its helper, with the operands in left-then-right order.
Result apply(BinOpKind op, const TypedValue& left, const TypedValue& right, Span span) {
  switch (op) {
    case BinOpKind::Add:
      return add_sub(left, right, false, span);
    case BinOpKind::Sub:
      return add_sub(left, right, true, span);
    case BinOpKind::Mul:
      return multiply(left, right, span);
    case BinOpKind::Div:
      return divide(left, right, span);
  }
  return diagnostic_error("incompatible types for addition/subtraction", span, "E302");
}

// A leaf's value, or its failure.
Result eval_leaf(const Expr& expr, const ParamValues& values) {
  // Literals become typed values directly; an SI literal keeps its written mantissa and prefix
  // rather than being re-prefixed.
  return std::visit(
      [&values](const auto& node) -> Result {
        using N = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<N, Expr::Float>) {
          return TypedValue{Float{node.value}};
        } else if constexpr (std::is_same_v<N, Expr::Integer>) {
          return TypedValue{Int{node.value}};
        } else if constexpr (std::is_same_v<N, Expr::Str>) {
          return TypedValue{String{node.text}};
        } else if constexpr (std::is_same_v<N, Expr::SiValue>) {
          auto prefix = si_prefix_of(node);
          if (auto* error = std::get_if<SourceDiagnostic>(&prefix)) return std::move(*error);
          return TypedValue{Quantity{node.value, std::get<SiPrefix>(prefix)}};
        } else if constexpr (std::is_same_v<N, Expr::Ident>) {
          // A name is looked up whole, and a hit yields a copy of the stored value, whatever its
          // kind.
          auto found = values.find(node.name);
          if (found == values.end()) {
            return diagnostic_error_owned("undefined parameter reference: " + node.name, node.span, "E300");
          }
          return found->second;
        } else {
          // BinOp and Neg are walked by eval_typed_value itself.
          return TypedValue{};
        }
      },
      expr.node);
}

}  // namespace

// Post-order walk with an explicit stack: a chain of n terms nests n deep, and the stack of the
// thread must not grow with it. Every failure travels up unchanged, so the first one met (left
// before right) is the result.
std::variant<TypedValue, SourceDiagnostic> eval_typed_value(const Expr& expr, const ParamValues& values) {
  // Most values are a single literal: no walk, no allocation.
  if (!std::holds_alternative<Expr::BinOp>(expr.node) && !std::holds_alternative<Expr::Neg>(expr.node)) {
    return eval_leaf(expr, values);
  }
  struct Frame {
    const Expr* expr;
    // Ranges over 0 to 2: a binary operator pushes its left operand, then its right, then combines
    // them, while a negation pushes one operand.
    std::uint8_t visited;  // operands already pushed
  };
  // `results` holds one value per finished operand, so when a binary frame is back on top, its
  // right value is last and its left value is just below it.
  std::vector<Frame> frames{{&expr, 0}};
  std::vector<TypedValue> results;
  // For 1 + 2 * 3, the + frame pushes 1, which leaves Int 1; the * frame's operands leave 2 and 3;
  // * replaces 2 with 6; then + replaces 1 with 7.
  while (!frames.empty()) {
    // The reference is not used after push_back, which may move the frames.
    Frame& frame = frames.back();
    if (const auto* bin = std::get_if<Expr::BinOp>(&frame.expr->node)) {
      if (frame.visited < 2) {
        const Expr* next = frame.visited == 0 ? bin->left.get() : bin->right.get();
        ++frame.visited;
        frames.push_back({next, 0});
        continue;
      }
      TypedValue right = std::move(results.back());
      results.pop_back();
      // The left value is replaced in place, so `results` shrinks by one for each binary operator.
      Result combined = apply(bin->op, results.back(), right, bin->span);
      // The first failure returns at once and drops the pending frames, so a failing left operand
      // stops the walk before the right one is evaluated.
      if (auto* error = std::get_if<SourceDiagnostic>(&combined)) return std::move(*error);
      results.back() = std::move(std::get<TypedValue>(combined));
    } else if (const auto* neg = std::get_if<Expr::Neg>(&frame.expr->node)) {
      if (frame.visited == 0) {
        frame.visited = 1;
        frames.push_back({neg->operand.get(), 0});
        continue;
      }
      // A negation rewrites its single operand's result in place.
      Result negated = negate(results.back(), neg->span);
      if (auto* error = std::get_if<SourceDiagnostic>(&negated)) return std::move(*error);
      results.back() = std::move(std::get<TypedValue>(negated));
    } else {
      Result leaf = eval_leaf(*frame.expr, values);
      if (auto* error = std::get_if<SourceDiagnostic>(&leaf)) return std::move(*error);
      results.push_back(std::move(std::get<TypedValue>(leaf)));
    }
    frames.pop_back();
  }
  // Exactly one value is left: the root's.
  return std::move(results.back());
}

double si_scale(SiPrefix prefix, double x) {
  // Each step of the prefix is a factor of 1000: prefix 2 scales by 10^-6, and prefix 4 by 1.
  return x * std::pow(10.0, 3 * static_cast<int>(prefix) - 12);
}

std::pair<SiPrefix, double> si_choose_prefix(double x) {
  // Zero has no magnitude to choose by, so it gets no prefix.
  if (x == 0.0) return {si_prefix_none, 0.0};
  static constexpr std::array<std::pair<double, SiPrefix>, 8> kThresholds{{
      {1e9, 7}, {1e6, 6}, {1e3, 5}, {1.0, 4}, {1e-3, 3}, {1e-6, 2}, {1e-9, 1}, {1e-12, 0}}};
  double magnitude = std::fabs(x);
  // The thresholds run from largest to smallest, and the first one the magnitude reaches wins. The
  // sign stays on the mantissa, so -4700 gives -4.7 with prefix k, and 2.5e12 stays in G as 2500.
  for (const auto& [threshold, prefix] : kThresholds) {
    if (magnitude >= threshold) return {prefix, x / threshold};
  }
  // Magnitudes below 10^-12, and NaN, which fails every comparison, fall to prefix p; 5e-13 gives
  // 0.5.
  return {0, x / 1e-12};
}

}  // namespace vorn
