/*
 * Tests that evaluate expression trees into typed values: Quantity (a number kept with an SI
 * prefix index), Float, Int or String, or else a SourceDiagnostic. It also tests the SI prefix
 * helpers and the lowering of parameter definitions. The builders below give every leaf kLeafSpan
 * and every binary operation kChainSpan. Because the two spans differ, a failure's span shows
 * whether the operator or an operand produced it. A parameterised table checks each operator
 * against each pair of operand kinds. Separate tests cover prefixes, identifier lookup, which
 * failure wins, negation, 64-bit wrapping, very deep trees and parameter lowering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "model/eval_typed_value.hpp"
#include "model/lower_params.hpp"
#include "syntax/parse_source.hpp"
#include "syntax/span.hpp"

namespace vorn {
namespace {

using Quantity = TypedValue::Quantity;
using Float = TypedValue::Float;
using Int = TypedValue::Int;
using String = TypedValue::String;

// Default span of every operation node. The operator's own failures are expected here, while leaf
// failures carry kLeafSpan.
constexpr Span kChainSpan{10, 30, 2, 5};
constexpr Span kLeafSpan{40, 41, 3, 1};

// The number stays unscaled next to its prefix letter. Evaluation maps the letter to an index, as
// LeavesAndPrefixes checks.
Expr si(double value, std::string prefix) { return Expr::SiValue{value, std::move(prefix), kLeafSpan}; }
Expr flt(double value) { return Expr::Float{value, kLeafSpan}; }
Expr integer(std::int64_t value) { return Expr::Integer{value, kLeafSpan}; }
Expr str(std::string text) { return Expr::Str{std::move(text), kLeafSpan}; }
Expr ident(std::string name, Span span = kLeafSpan) { return Expr::Ident{std::move(name), span}; }
Expr bin(BinOpKind op, Expr left, Expr right, Span span = kChainSpan) {
  return Expr::BinOp{op, std::move(left), std::move(right), span};
}

// Renders a value for failure messages only. std::to_string prints six decimals, so two values
// that differ in far digits may print alike.
std::string describe(const TypedValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Quantity>) {
          return "Quantity{" + std::to_string(v.value) + ", " + std::to_string(v.prefix) + "}";
        } else if constexpr (std::is_same_v<V, Float>) {
          return "Float " + std::to_string(v.value);
        } else if constexpr (std::is_same_v<V, Int>) {
          return "Int " + std::to_string(v.value);
        } else {
          return "String \"" + v.value + "\"";
        }
      },
      value.value);
}

// Same variant, same prefix and text, numbers equal up to rounding of the last bits.
::testing::AssertionResult same_value(const TypedValue& actual, const TypedValue& expected) {
  // Exact equality is tried first because the relative bound is zero when b is zero; NaN is never
  // close, so the table checks NaN on its own.
  auto close = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::fabs(b); };
  // A different alternative fails at once. Int and String fall through to operator== below, with
  // no tolerance.
  bool equal = actual.value.index() == expected.value.index();
  if (equal) {
    if (const auto* q = std::get_if<Quantity>(&actual.value)) {
      const auto& e = std::get<Quantity>(expected.value);
      equal = q->prefix == e.prefix && close(q->value, e.value);
    } else if (const auto* f = std::get_if<Float>(&actual.value)) {
      equal = close(f->value, std::get<Float>(expected.value).value);
    } else {
      equal = actual == expected;
    }
  }
  if (equal) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

// Expected message and code of a diagnostic that an evaluation should return instead of a value.
struct Failure {
  std::string message;
  std::string code;
};

// The name becomes the test name through the generator at INSTANTIATE_TEST_SUITE_P, so each name
// must be unique and alphanumeric.
struct OperatorCase {
  const char* name;
  Expr expr;
  std::variant<TypedValue, Failure> expected;
};

// gtest calls this to print a parameter, which shows the case name instead of the raw bytes of the
// expression.
void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

// Left operands of each kind, and right operands chosen so that left and right differ.
Expr lq() { return si(2, "k"); }  // 2000
Expr lf() { return flt(0.5); }
Expr li() { return integer(3); }
Expr ls() { return str("a"); }
Expr rq() { return si(4, "m"); }  // 0.004
Expr rf() { return flt(0.25); }
Expr ri() { return integer(2); }
Expr rs() { return str("b"); }

// The value is the mantissa under the given prefix index; index 4 means no prefix, as in the
// prefix table of LeavesAndPrefixes.
TypedValue q(double value, SiPrefix prefix) { return TypedValue{Quantity{value, prefix}}; }
TypedValue f(double value) { return TypedValue{Float{value}}; }
TypedValue i(std::int64_t value) { return TypedValue{Int{value}}; }

// Type mismatches share code E302 and differ only in message; E303 is kept for a zero divisor.
const Failure kAddSub{"incompatible types for addition/subtraction", "E302"};
const Failure kMul{"incompatible types for multiplication", "E302"};
const Failure kDivBy{"cannot divide by a string value", "E302"};
const Failure kDivA{"cannot divide a string value", "E302"};
const Failure kZero{"division by zero", "E303"};

// Short aliases so that each table row fits on one line.
constexpr BinOpKind Add = BinOpKind::Add;
constexpr BinOpKind Sub = BinOpKind::Sub;
constexpr BinOpKind Mul = BinOpKind::Mul;
constexpr BinOpKind Div = BinOpKind::Div;

// Quantity mixes with Float in every operator, but with Int only in multiplication and division.
// Two Quantities can be added, subtracted and divided, but not multiplied. A Quantity result gets
// its prefix chosen again from the scaled value.
std::vector<OperatorCase> operator_cases() {
  // For example, QuantityPlusQuantity is 2000 + 0.004 = 2000.004, which gives prefix 5 and
  // mantissa 2.000004. FloatPlusQuantity is 0.5 + 0.004 = 0.504, which gives prefix 3 and mantissa
  // 504. StringByInt(0) gives kZero, so a zero divisor is found before a string dividend.
  return {
      // Addition.
      {"QuantityPlusQuantity", bin(Add, lq(), rq()), q(2.000004, 5)},
      {"QuantityPlusFloat", bin(Add, lq(), rf()), q(2.00025, 5)},
      {"QuantityPlusInt", bin(Add, lq(), ri()), kAddSub},
      {"QuantityPlusString", bin(Add, lq(), rs()), kAddSub},
      {"FloatPlusQuantity", bin(Add, lf(), rq()), q(504, 3)},
      {"FloatPlusFloat", bin(Add, lf(), rf()), f(0.75)},
      {"FloatPlusInt", bin(Add, lf(), ri()), f(2.5)},
      {"FloatPlusString", bin(Add, lf(), rs()), kAddSub},
      {"IntPlusQuantity", bin(Add, li(), rq()), kAddSub},
      {"IntPlusFloat", bin(Add, li(), rf()), f(3.25)},
      {"IntPlusInt", bin(Add, li(), ri()), i(5)},
      {"IntPlusString", bin(Add, li(), rs()), kAddSub},
      {"StringPlusQuantity", bin(Add, ls(), rq()), kAddSub},
      {"StringPlusFloat", bin(Add, ls(), rf()), kAddSub},
      {"StringPlusInt", bin(Add, ls(), ri()), kAddSub},
      {"StringPlusString", bin(Add, ls(), rs()), kAddSub},
      // Subtraction: always left minus right.
      {"QuantityMinusQuantity", bin(Sub, lq(), rq()), q(1.999996, 5)},
      {"QuantityMinusFloat", bin(Sub, lq(), rf()), q(1.99975, 5)},
      {"QuantityMinusInt", bin(Sub, lq(), ri()), kAddSub},
      {"QuantityMinusString", bin(Sub, lq(), rs()), kAddSub},
      {"FloatMinusQuantity", bin(Sub, lf(), rq()), q(496, 3)},
      {"FloatMinusFloat", bin(Sub, lf(), rf()), f(0.25)},
      {"FloatMinusInt", bin(Sub, lf(), ri()), f(-1.5)},
      {"FloatMinusString", bin(Sub, lf(), rs()), kAddSub},
      {"IntMinusQuantity", bin(Sub, li(), rq()), kAddSub},
      {"IntMinusFloat", bin(Sub, li(), rf()), f(2.75)},
      {"IntMinusInt", bin(Sub, li(), ri()), i(1)},
      {"IntMinusString", bin(Sub, li(), rs()), kAddSub},
      {"StringMinusQuantity", bin(Sub, ls(), rq()), kAddSub},
      {"StringMinusFloat", bin(Sub, ls(), rf()), kAddSub},
      {"StringMinusInt", bin(Sub, ls(), ri()), kAddSub},
      {"StringMinusString", bin(Sub, ls(), rs()), kAddSub},
      {"QuantityMinusItselfIsZeroWithoutPrefix", bin(Sub, lq(), lq()), q(0, 4)},
      {"FloatMinusQuantityChoosesPrefixAnew", bin(Sub, flt(2.0), si(1, "k")), q(-998, 4)},
      // Multiplication.
      {"QuantityTimesQuantity", bin(Mul, lq(), rq()), kMul},
      {"QuantityTimesFloat", bin(Mul, lq(), rf()), q(500, 4)},
      {"QuantityTimesInt", bin(Mul, lq(), ri()), q(4, 5)},
      {"QuantityTimesString", bin(Mul, lq(), rs()), kMul},
      {"FloatTimesQuantity", bin(Mul, lf(), rq()), q(2, 3)},
      {"FloatTimesFloat", bin(Mul, lf(), rf()), f(0.125)},
      {"FloatTimesInt", bin(Mul, lf(), ri()), f(1.0)},
      {"FloatTimesString", bin(Mul, lf(), rs()), kMul},
      {"IntTimesQuantity", bin(Mul, li(), rq()), q(12, 3)},
      {"IntTimesFloat", bin(Mul, li(), rf()), f(0.75)},
      {"IntTimesInt", bin(Mul, li(), ri()), i(6)},
      {"IntTimesString", bin(Mul, li(), rs()), kMul},
      {"StringTimesQuantity", bin(Mul, ls(), rq()), kMul},
      {"StringTimesFloat", bin(Mul, ls(), rf()), kMul},
      {"StringTimesInt", bin(Mul, ls(), ri()), kMul},
      {"StringTimesString", bin(Mul, ls(), rs()), kMul},
      // Division: always a Float; the divisor is looked at first.
      {"QuantityByQuantity", bin(Div, lq(), rq()), f(500000)},
      {"QuantityByFloat", bin(Div, lq(), rf()), f(8000)},
      {"QuantityByInt", bin(Div, lq(), ri()), f(1000)},
      {"QuantityByString", bin(Div, lq(), rs()), kDivBy},
      {"FloatByQuantity", bin(Div, lf(), rq()), f(125)},
      {"FloatByFloat", bin(Div, lf(), rf()), f(2)},
      {"FloatByInt", bin(Div, lf(), ri()), f(0.25)},
      {"FloatByString", bin(Div, lf(), rs()), kDivBy},
      {"IntByQuantity", bin(Div, li(), rq()), f(750)},
      {"IntByFloat", bin(Div, li(), rf()), f(12)},
      {"IntByInt", bin(Div, li(), ri()), f(1.5)},
      {"IntByString", bin(Div, li(), rs()), kDivBy},
      {"StringByQuantity", bin(Div, ls(), rq()), kDivA},
      {"StringByFloat", bin(Div, ls(), rf()), kDivA},
      {"StringByInt", bin(Div, ls(), ri()), kDivA},
      {"StringByString", bin(Div, ls(), rs()), kDivBy},
      {"IntByIntZero", bin(Div, li(), integer(0)), kZero},
      {"FloatByFloatZero", bin(Div, lf(), flt(0.0)), kZero},
      {"FloatByNegativeZero", bin(Div, lf(), flt(-0.0)), kZero},
      {"QuantityByQuantityZero", bin(Div, lq(), si(0, "k")), kZero},
      {"StringByZero", bin(Div, ls(), integer(0)), kZero},
      {"ByNotANumberIsNotZero", bin(Div, li(), flt(std::nan(""))), f(std::nan(""))},
  };
}

// Parameterised fixture with no state of its own; each case comes from operator_cases.
class OperatorTable : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorTable, GivesValueOrFailureAtTheOperationSpan) {
  const OperatorCase& c = GetParam();
  // The empty parameter table is enough because no case in the table uses an identifier.
  auto result = eval_typed_value(c.expr, {});
  if (const auto* expected = std::get_if<TypedValue>(&c.expected)) {
    // gtest builds the streamed text only when the assertion fails, so std::get reads the
    // alternative that is actually held.
    ASSERT_TRUE(std::holds_alternative<TypedValue>(result)) << std::get<SourceDiagnostic>(result).message;
    const TypedValue& actual = std::get<TypedValue>(result);
    // NaN never compares equal, so the ByNotANumberIsNotZero case is checked with isnan instead of
    // same_value.
    if (const auto* e = std::get_if<Float>(&expected->value); e && std::isnan(e->value)) {
      ASSERT_TRUE(std::holds_alternative<Float>(actual.value));
      EXPECT_TRUE(std::isnan(std::get<Float>(actual.value).value));
    } else {
      EXPECT_TRUE(same_value(actual, *expected));
    }
  } else {
    const Failure& failure = std::get<Failure>(c.expected);
    ASSERT_TRUE(std::holds_alternative<SourceDiagnostic>(result)) << describe(std::get<TypedValue>(result));
    const SourceDiagnostic& d = std::get<SourceDiagnostic>(result);
    EXPECT_EQ(d.message, failure.message);
    EXPECT_EQ(d.code, failure.code);
    // Every operator failure points at the whole operation, not at the operand that had the wrong
    // kind.
    EXPECT_EQ(d.span, kChainSpan);
    EXPECT_EQ(d.severity, severity_error);
    EXPECT_EQ(d.kind, FindingKind::Other);
  }
}

// The generator turns each case's name into the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Cells, OperatorTable, ::testing::ValuesIn(operator_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// When evaluation succeeds, this records a failure and returns a default diagnostic, so the
// caller's checks still run and fail instead of throwing from std::get.
SourceDiagnostic failure_of(const Expr& expr, const ParamValues& values = {}) {
  auto result = eval_typed_value(expr, values);
  EXPECT_TRUE(std::holds_alternative<SourceDiagnostic>(result));
  if (!std::holds_alternative<SourceDiagnostic>(result)) return {};
  return std::get<SourceDiagnostic>(result);
}

// Mirror of failure_of. It returns a default value when evaluation fails, so later EXPECT_EQ calls
// report the mismatch.
TypedValue value_of(const Expr& expr, const ParamValues& values = {}) {
  auto result = eval_typed_value(expr, values);
  EXPECT_TRUE(std::holds_alternative<TypedValue>(result));
  if (!std::holds_alternative<TypedValue>(result)) return {};
  return std::get<TypedValue>(result);
}

TEST(EvalTypedValue, LeavesAndPrefixes) {
  EXPECT_EQ(value_of(flt(1.5)), f(1.5));
  EXPECT_EQ(value_of(integer(-7)), i(-7));
  EXPECT_EQ(value_of(str("x y")), TypedValue{String{"x y"}});
  // Prefix indices run from 0 for "p" to 7 for "G", and the empty letter is 4. The value 4.7 stays
  // unscaled under each of them.
  const std::pair<const char*, SiPrefix> prefixes[] = {{"p", 0}, {"n", 1}, {"u", 2}, {"m", 3},
                                                       {"", 4},  {"k", 5}, {"M", 6}, {"G", 7}};
  for (const auto& [letter, index] : prefixes) {
    EXPECT_EQ(value_of(si(4.7, letter)), q(4.7, index)) << letter;
  }
  // Prefix letters are case-sensitive: "K" is not "k", so the leaf fails with E304 at its own
  // span.
  SourceDiagnostic unknown = failure_of(si(1, "K"));
  EXPECT_EQ(unknown.message, "unknown SI prefix: K");
  EXPECT_EQ(unknown.code, "E304");
  EXPECT_EQ(unknown.span, kLeafSpan);
}

TEST(EvalTypedValue, IdentifiersLookUpTheTable) {
  // Lookup is by exact name. n * R1 is 4 times 10 under prefix 5, which is 40 under prefix 5.
  ParamValues values{{"R1", q(10, 5)}, {"n", i(4)}};
  EXPECT_EQ(value_of(ident("R1"), values), q(10, 5));
  EXPECT_TRUE(same_value(value_of(bin(Mul, ident("n"), ident("R1")), values), q(40, 5)));

  constexpr Span kNameSpan{50, 52, 4, 3};
  // "r1" differs from "R1" only in case and is not found. The E300 failure points at the
  // identifier's own span, not at the addition.
  SourceDiagnostic missing = failure_of(bin(Add, integer(1), ident("r1", kNameSpan)), values);
  EXPECT_EQ(missing.message, "undefined parameter reference: r1");
  EXPECT_EQ(missing.code, "E300");
  EXPECT_EQ(missing.span, kNameSpan);
}

TEST(EvalTypedValue, FirstFailureFromTheLeftIsReturnedUnchanged) {
  constexpr Span kA{1, 2, 1, 2};
  constexpr Span kB{5, 6, 1, 6};
  // The right operand is not evaluated once the left has failed.
  EXPECT_EQ(failure_of(bin(Div, ident("a", kA), ident("b", kB))).span, kA);
  // Inside the product, the undefined b fails before the Mul mismatch with the string could be
  // reported, and the outer addition passes that failure on with its span kB.
  EXPECT_EQ(failure_of(bin(Add, integer(1), bin(Mul, ident("b", kB), str("s"), kLeafSpan))).span, kB);
  // An operand's failure wins over the operator's own.
  EXPECT_EQ(failure_of(bin(Add, str("s"), si(1, "q"))).code, "E304");
}

TEST(EvalTypedValue, Negation) {
  constexpr Span kNegSpan{3, 9, 1, 4};
  // Negating a Quantity keeps its prefix, so 1 under "k" becomes -1 under index 5.
  EXPECT_EQ(value_of(Expr::Neg{si(1, "k"), kNegSpan}), q(-1, 5));
  EXPECT_EQ(value_of(Expr::Neg{flt(2.5), kNegSpan}), f(-2.5));
  EXPECT_EQ(value_of(Expr::Neg{Expr(Expr::Neg{integer(4), kNegSpan}), kNegSpan}), i(4));
  SourceDiagnostic text = failure_of(Expr::Neg{str("x"), kNegSpan});
  EXPECT_EQ(text.message, "cannot negate a string value");
  EXPECT_EQ(text.code, "E301");
  EXPECT_EQ(text.span, kNegSpan);
  // An operand's failure passes through negation with its own code.
  EXPECT_EQ(failure_of(Expr::Neg{ident("x"), kNegSpan}).code, "E300");
}

TEST(EvalTypedValue, IntegerArithmeticWrapsAt64Bits) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Int arithmetic wraps like two's complement: max + 1 gives min, max * 2 gives -2, and both min
  // * -1 and -min give min again.
  EXPECT_EQ(value_of(bin(Add, integer(kMax), integer(1))), i(kMin));
  EXPECT_EQ(value_of(bin(Sub, integer(kMin), integer(1))), i(kMax));
  EXPECT_EQ(value_of(bin(Mul, integer(kMax), integer(2))), i(-2));
  EXPECT_EQ(value_of(bin(Mul, integer(kMin), integer(-1))), i(kMin));
  EXPECT_EQ(value_of(Expr::Neg{integer(kMin), kLeafSpan}), i(kMin));
}

TEST(EvalTypedValue, LongChainsNeedNoDeepStack) {
  constexpr int kTerms = 100000;
  // The parser builds a chain of 100000 additions, and lowering evaluates it as a default value.
  // The four nested negations of 2.0 give 2.0 back.
  std::string text = "part P {\n params {\n  n: Integer = 1";
  for (int k = 1; k < kTerms; ++k) text += " + 1";
  text += "\n  x: Float = -(-(-(-(2.0))))";
  text += "\n }\n}\n";
  ParseResult parsed = parse_source(text);
  ASSERT_TRUE(parsed.diagnostics.empty());
  ASSERT_EQ(parsed.ast.parts.size(), 1u);
  std::vector<SourceDiagnostic> diagnostics;
  // Lowering reports problems through the diagnostics vector and returns the parameters with their
  // evaluated defaults.
  std::vector<IrParam> params = lower_params(parsed.ast.parts[0].params, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  ASSERT_EQ(params.size(), 2u);
  ASSERT_TRUE(params[0].default_);
  EXPECT_EQ(params[0].default_->value, i(kTerms));
  ASSERT_TRUE(params[1].default_);
  EXPECT_EQ(params[1].default_->value, f(2.0));

  // Right-nested too: 1 - (1 - (1 - ...)) built directly.
  Expr nested = integer(1);
  // Each pass makes the previous tree the right operand, so the tree ends up 100000 levels deep.
  // With n ones the result is 1 for odd n and 0 for even n: 1, then 1-1=0, then 1-0=1, so 100000
  // gives 0.
  for (int k = 1; k < kTerms; ++k) nested = bin(Sub, integer(1), std::move(nested));
  EXPECT_EQ(value_of(nested), i(0));
}

TEST(SiPrefixes, ScaleAndChoose) {
  // si_scale takes a prefix index and a mantissa. Index 5 multiplies by 1000, so 10 gives 10000;
  // index 4 leaves the value unchanged; index 0 multiplies by 1e-12.
  EXPECT_EQ(si_scale(5, 10), 10000.0);
  EXPECT_EQ(si_scale(4, 3.5), 3.5);
  EXPECT_DOUBLE_EQ(si_scale(0, 2), 2e-12);

  struct Choice {
    double x;
    SiPrefix prefix;
    double mantissa;
  };
  // Prefixes are clamped at both ends: 1e-15 gets index 0 with mantissa 0.001, and 2.5e12 gets
  // index 7 with 2500. A negative value is placed by its magnitude, so -4700 gives -4.7 under
  // index 5. Both zeros get index 4.
  const Choice choices[] = {
      {0.0, 4, 0.0},      {0.0005, 2, 500.0},  {1e-15, 0, 0.001}, {2.5e12, 7, 2500.0}, {1e9, 7, 1.0},
      {999.0, 4, 999.0},  {-4700.0, 5, -4.7},  {1e-12, 0, 1.0},   {0.001, 3, 1.0},     {-0.0, 4, 0.0},
  };
  for (const Choice& c : choices) {
    auto [prefix, mantissa] = si_choose_prefix(c.x);
    EXPECT_EQ(prefix, c.prefix) << c.x;
    // The tolerance scales with the mantissa, so a zero mantissa must come back exactly zero.
    EXPECT_NEAR(mantissa, c.mantissa, 1e-12 * std::fabs(c.mantissa)) << c.x;
  }
  // NaN gets prefix index 0 and stays NaN.
  auto [nan_prefix, nan_mantissa] = si_choose_prefix(std::nan(""));
  EXPECT_EQ(nan_prefix, 0);
  EXPECT_TRUE(std::isnan(nan_mantissa));
}

TEST(LowerParams, TypesAndDefaults) {
  constexpr Span kP1{1, 5, 1, 2};
  constexpr Span kP2{6, 9, 2, 2};
  constexpr Span kP3{10, 19, 3, 2};
  // A parameter's default cannot refer to its siblings, and a String default is kept under a unit
  // type without any check.
  std::vector<ParamDef> params{
      {"R1", "Ohm", si(10, "k"), kP1},
      {"label", "Text", str("x"), kP2},       // the display text is no keyword
      {"twice", "Ohm", bin(Mul, ident("R1", kP3), integer(2)), kP3},  // siblings are not in scope
      {"C", "Farad", si(4.7, "u"), kP1},
      {"name", "String", std::nullopt, kP2},
      {"v", "Volt", str("not checked against the type"), kP1},
  };
  std::vector<SourceDiagnostic> diagnostics;
  // "label" has an unknown type and is left out of the result entirely. "twice" stays, with no
  // default, because its reference fails.
  std::vector<IrParam> lowered = lower_params(params, diagnostics);
  std::vector<IrParam> expected{
      {"R1", NamedValue{"R1", q(10, 5)}, ParamType::Ohm},
      {"twice", std::nullopt, ParamType::Ohm},
      {"C", NamedValue{"C", q(4.7, 2)}, ParamType::Farad},
      {"name", std::nullopt, ParamType::String},
      {"v", NamedValue{"v", TypedValue{String{"not checked against the type"}}}, ParamType::Volt},
  };
  EXPECT_EQ(lowered, expected);
  // Diagnostics come in parameter order: the unknown type (E102) at the label's span, then the
  // failed reference (E300) at the span of "twice".
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0], diagnostic_error("unknown parameter type: Text", kP2, "E102"));
  EXPECT_EQ(diagnostics[1], diagnostic_error("undefined parameter reference: R1", kP3, "E300"));
}

TEST(LowerParams, EveryTypeKeyword) {
  const char* keywords[] = {"Ohm",   "Farad",   "Henry",  "Hertz",   "Volt",    "Ampere",
                            "Watt",  "Float",   "Percent", "Length", "Integer", "String"};
  // A keyword's position in the list is the numeric value of its ParamType, so the list and the
  // enum must stay in the same order.
  for (std::uint8_t k = 0; k < 12; ++k) {
    auto type = parse_param_type(keywords[k], {});
    ASSERT_TRUE(std::holds_alternative<ParamType>(type)) << keywords[k];
    EXPECT_EQ(static_cast<std::uint8_t>(std::get<ParamType>(type)), k);
  }
  // Type keywords are case-sensitive.
  EXPECT_TRUE(std::holds_alternative<SourceDiagnostic>(parse_param_type("ohm", {})));
}

}  // namespace
}  // namespace vorn
