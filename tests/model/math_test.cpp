/*
 * Tests parse_math, which turns text into either a MathExpr tree or a MathError, and the two
 * walkers that collect names from a tree. The local render prints a tree in prefix form, and
 * parse_ok and parse_err turn either outcome into one comparable string. Together they let each
 * case state the expected tree or error message as plain text. The cases cover precedence, number
 * forms, the pi and e constants, dotted references, calls, white space, error offsets, the
 * 64-level nesting limit, very long chains, saturating numbers and the name walkers.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "model/math.hpp"

namespace vorn {
namespace {

// Prefix form of a (small) tree, numbers in shortest round-trip form.
std::string render(const MathExpr& e) {
  // Indexed by the operator's enum value, so this table must list the operators in the same order
  // as that enum.
  static const char* const ops[] = {"+", "-", "*", "/", "^"};
  return std::visit(
      [](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MathExpr::Number>) {
          char buf[64];
          // With no precision given, to_chars writes the shortest text that reads back to the same
          // double, so 0.5 prints as "0.5" and pi as all seventeen digits.
          auto r = std::to_chars(buf, buf + sizeof buf, n.value);
          return std::string(buf, r.ptr);
        } else if constexpr (std::is_same_v<T, MathExpr::Variable>) {
          return n.name;
        } else if constexpr (std::is_same_v<T, MathExpr::Qualified>) {
          return n.object + "." + n.field;
        } else if constexpr (std::is_same_v<T, MathExpr::Binary>) {
          return std::string("(") + ops[static_cast<int>(n.op)] + " " + render(*n.left) + " " + render(*n.right) + ")";
        } else if constexpr (std::is_same_v<T, MathExpr::Neg>) {
          return "(neg " + render(*n.operand) + ")";
        } else if constexpr (std::is_same_v<T, MathExpr::Call1>) {
          return "(" + n.name + " " + render(*n.arg) + ")";
        } else {
          return "(" + n.name + " " + render(*n.first) + " " + render(*n.second) + ")";
        }
      },
      e.value);
}

// An error comes back prefixed with "error: ", so a failed case shows the message next to the tree
// it expected; parse_err below does the same the other way round.
std::string parse_ok(std::string_view text) {
  auto result = parse_math(text);
  if (auto* err = std::get_if<MathError>(&result)) return "error: " + format_math_error(*err);
  return render(std::get<MathExpr>(result));
}

std::string parse_err(std::string_view text) {
  auto result = parse_math(text);
  if (auto* err = std::get_if<MathError>(&result)) return format_math_error(*err);
  return "parsed: " + render(std::get<MathExpr>(result));
}

// In these cases minus and slash associate to the left and caret to the right. Caret binds tighter
// than a leading minus ("-2^2" negates the power), yet its right operand may itself start with a
// minus. pi and e become numbers only as whole names, so "pix" and "e2" stay variables. A blank
// may come before the dot of a reference but not after it.
TEST(ParseMath, ValidFormsAndPrecedence) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"a-b-c", "(- (- a b) c)"},
      {"a/b*c", "(* (/ a b) c)"},
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"(1+2)*3", "(* (+ 1 2) 3)"},
      {"-2^2", "(neg (^ 2 2))"},
      {"-a*b", "(* (neg a) b)"},
      {"2^3^2", "(^ 2 (^ 3 2))"},
      {"2^-1", "(^ 2 (neg 1))"},
      {"a^b*c", "(* (^ a b) c)"},
      {"--x", "(neg (neg x))"},
      {"5.", "5"},
      {".5", "0.5"},
      {"1e3", "1000"},
      {"2.5E-3", "0.0025"},
      {"007", "7"},
      {"pi", "3.141592653589793"},
      {"e", "2.718281828459045"},
      {"\xCF\x80*r", "(* 3.141592653589793 r)"},
      {"pix + e2 + _a1", "(+ (+ pix e2) _a1)"},
      {"R1.value", "R1.value"},
      {"R1 .value", "R1.value"},
      {"R1.1", "error: unexpected token at 2: expected end of expression"},
      {"sin(t)", "(sin t)"},
      {"atan2 ( y , x )", "(atan2 y x)"},
      {"f(g(1), -x)", "(f (g 1) (neg x))"},
      {"x*sin(t) + R1.r", "(+ (* x (sin t)) R1.r)"},
      {" \t1\r\n+\f2 ", "(+ 1 2)"},
      // Unicode white space is trimmed at both ends only.
      {"\xC2\xA0\xE3\x80\x80x\xE2\x80\xA9\x0B", "x"},
  };
  // The text is streamed after each failure so that a failing row can be identified.
  for (const auto& c : cases) EXPECT_EQ(parse_ok(c.text), c.tree) << c.text;
}

// Offsets count bytes in the text after trimming, so "  2 3 " reports at 2. An unclosed delimiter
// is reported at the token where ")" was expected: in "f(1,2,3)" that is the second comma at 5,
// which shows that calls take at most two arguments. A bad number is reported from its start
// together with its whole text. Vertical tab and non-ASCII blanks are accepted only at the ends.
TEST(ParseMath, ErrorsWithPositions) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "math expression is empty"},
      {" \t\n ", "math expression is empty"},
      {"\xE2\x80\x83", "math expression is empty"},
      {"1 +", "unexpected token at 3: expected expression"},
      {"  2 3 ", "unexpected token at 2: expected end of expression"},
      {"(1+2", "unclosed delimiter at 4"},
      {"(1+2 ", "unclosed delimiter at 4"},
      {"( 1 ,", "unclosed delimiter at 4"},
      {"f(1,2,3)", "unclosed delimiter at 5"},
      {"f(1", "unclosed delimiter at 3"},
      {"f()", "unexpected token at 2: expected expression"},
      {"f(1,)", "unexpected token at 4: expected expression"},
      {"1.2.3", "unexpected token at 0: expected valid number (got '1.2.3')"},
      {".", "unexpected token at 0: expected valid number (got '.')"},
      {"1e+", "unexpected token at 0: expected valid number (got '1e+')"},
      {"2*.e5", "unexpected token at 2: expected valid number (got '.e5')"},
      {"1.5e", "unexpected token at 3: expected end of expression"},
      {"1.5ex", "unexpected token at 3: expected end of expression"},
      {"+1", "unexpected token at 0: expected expression"},
      {")", "unexpected token at 0: expected expression"},
      {"1*,", "unexpected token at 2: expected expression"},
      {"pi(2)", "unexpected token at 2: expected end of expression"},
      {"e.x", "unexpected token at 1: expected end of expression"},
      {"R1. value", "unexpected token at 2: expected end of expression"},
      {"a.b.c", "unexpected token at 3: expected end of expression"},
      {"2 x", "unexpected token at 2: expected end of expression"},
      {"1\x0B+2", "unexpected token at 1: expected end of expression"},
      {"x\xC2\xA0+1", "unexpected token at 1: expected end of expression"},
      {"\xCF\x81", "unexpected token at 0: expected expression"},
      {"1+\xCF", "unexpected token at 2: expected expression"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_err(c.text), c.message) << c.text;
}

// "  (1" gives UnclosedDelimiter{2}: once the two leading blanks are trimmed, the missing ")"
// falls at offset 2.
TEST(ParseMath, ErrorVariantsCarryTheirFields) {
  auto result = parse_math("  (1");
  ASSERT_TRUE(std::holds_alternative<MathError>(result));
  EXPECT_EQ(std::get<MathError>(result), (MathError{MathError::UnclosedDelimiter{2}}));
  result = parse_math("1 +");
  EXPECT_EQ(std::get<MathError>(result), (MathError{MathError::UnexpectedToken{"expression", 3}}));
}

// Sixty-three parentheses parse, but the 64th level fails at offset 64, where its inner expression
// would begin. With 64 copies of "2^" the failing operand starts at 128 (2 × 64). Each "f(" is
// also two bytes, so 64 calls fail at 128. A million open parentheses must fail at the limit
// rather than overflow the stack.
TEST(ParseMath, NestingLimitIsSixtyFourLevels) {
  const std::string limit = "unexpected token at 64: expected expression (recursion limit exceeded)";
  auto wrap = [](std::size_t n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
  EXPECT_EQ(parse_ok(wrap(63)), "1");
  EXPECT_EQ(parse_err(wrap(64)), limit);
  // The refused level reports where it was entered, before the blanks it would have skipped.
  std::string spaced;
  for (int i = 0; i < 64; ++i) spaced += "( ";
  EXPECT_EQ(parse_err(spaced + "1"), "unexpected token at 127: expected expression (recursion limit exceeded)");
  // Unary minus, right operands of `^` and call arguments open levels too.
  EXPECT_EQ(parse_ok(std::string(63, '-') + "1").substr(0, 5), "(neg ");
  EXPECT_EQ(parse_err(std::string(64, '-') + "1"), limit);
  std::string power;
  for (int i = 0; i < 63; ++i) power += "2^";
  EXPECT_NE(parse_ok(power + "2").rfind("error", 0), 0u);
  EXPECT_EQ(parse_err(power + "2^2"),
            "unexpected token at 128: expected expression (recursion limit exceeded)");
  std::string calls;
  for (int i = 0; i < 64; ++i) calls += "f(";
  EXPECT_EQ(parse_err(calls + "1" + std::string(64, ')')),
            "unexpected token at 128: expected expression (recursion limit exceeded)");
  // A huge nesting fails at the limit instead of recursing.
  EXPECT_EQ(parse_err(std::string(1'000'000, '(')), limit);
}

// The 100,000-term sums and products build trees that are very deep on their left side. The sum
// uses only x0 to x6, so 7 free variables are expected. The product refers to R0.a, R1.a and R2.a,
// so 3 references are expected.
TEST(ParseMath, LongChainsParseWalkAndDropWithoutRecursion) {
  constexpr int terms = 100'000;
  std::string sum = "x0";
  std::string product = "R1.a";
  for (int i = 1; i < terms; ++i) {
    sum += "+x" + std::to_string(i % 7);
    product += " * R" + std::to_string(i % 3) + ".a";
  }
  auto parsed = parse_math(sum);
  ASSERT_TRUE(std::holds_alternative<MathExpr>(parsed));
  EXPECT_EQ(math_free_variables(std::get<MathExpr>(parsed)).size(), 7u);

  auto parsed_product = parse_math(product);
  ASSERT_TRUE(std::holds_alternative<MathExpr>(parsed_product));
  std::set<std::pair<std::string, std::string>> refs;
  math_qualified_refs(std::get<MathExpr>(parsed_product), refs);
  EXPECT_EQ(refs.size(), 3u);

  // Moving a deep tree into a box and assigning over it drops the old tree iteratively too.
  MathExpr tree = std::get<MathExpr>(std::move(parsed));
  // Assigning over the tree destroys the deep sum tree, and the new Neg holds the deep product
  // tree; both must be freed without recursion.
  tree = MathExpr{MathExpr::Neg{std::make_unique<MathExpr>(std::get<MathExpr>(std::move(parsed_product)))}};
  EXPECT_TRUE(std::holds_alternative<MathExpr::Neg>(tree.value));
}

// Exponents that overflow give infinity and exponents that underflow give zero, instead of an
// error. 4.9e-324 is kept because it is still representable as a subnormal double, and a zero
// mantissa stays zero whatever the exponent.
TEST(ParseMath, OutOfRangeNumbersSaturate) {
  auto value = [](const char* text) {
    auto r = parse_math(text);
    return std::get<MathExpr::Number>(std::get<MathExpr>(r).value).value;
  };
  EXPECT_TRUE(std::isinf(value("1e400")));
  EXPECT_TRUE(std::isinf(value("123456789e99999999999999999999")));
  EXPECT_EQ(value("1e-400"), 0.0);
  EXPECT_EQ(value("0.000001e-320"), 0.0);
  EXPECT_EQ(value("4.9e-324"), 4.9e-324);
  EXPECT_EQ(value("0e999999"), 0.0);
}

// Results are std::set, so names come back sorted and each appears once. Constants are not
// variables, which is why "2*e" has none.
TEST(MathNames, FreeVariablesAndQualifiedRefs) {
  auto tree = [](const char* text) { return std::get<MathExpr>(parse_math(text)); };

  EXPECT_EQ(math_free_variables(tree("x*sin(t) + R1.r")), (std::set<std::string>{"t", "x"}));
  // Call names and both parts of references are not variables; repeated names appear once.
  EXPECT_EQ(math_free_variables(tree("f(a, b.c) - -a ^ g(pi)")), (std::set<std::string>{"a"}));
  EXPECT_TRUE(math_free_variables(tree("2*e")).empty());

  std::set<std::pair<std::string, std::string>> refs{{"R1", "r"}, {"old", "entry"}};
  // math_qualified_refs adds to the set it is given and never clears it, so the entries already
  // present survive each call.
  math_qualified_refs(tree("x*sin(t) + R1.r"), refs);
  EXPECT_EQ(refs, (std::set<std::pair<std::string, std::string>>{{"R1", "r"}, {"old", "entry"}}));
  math_qualified_refs(tree("atan2(U1.gain, -C2 .cap) / U1.gain + v"), refs);
  EXPECT_EQ(refs, (std::set<std::pair<std::string, std::string>>{
                      {"C2", "cap"}, {"R1", "r"}, {"U1", "gain"}, {"old", "entry"}}));
}

}  // namespace
}  // namespace vorn
