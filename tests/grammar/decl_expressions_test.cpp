// Expressions and SI values, read as the default of a part parameter standing alone on its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// A part whose one parameter has `expr` as its default, the line ending right after it.
std::string in_param(const std::string& expr) {
  return "part P {\n  params {\n    v: Float = " + expr + "\n  }\n}\n";
}

// A run of operators of one level gives one node, with operands and operators side by side: '1 - 2
// - 3' is a single add_expr holding three mul_expr and two add_op. The space after an operand
// belongs to the innermost node that took it, so mul_expr'1 ' has it while its unary_expr'1' does
// not. The last operand on the line ends at its last character unless a trailing comment follows,
// which the value then spans.
TEST(DeclExpressions, OperandListsAreFlatAndKeepTheirTrailingSkip) {
  expect_shapes(
      Rule::file,
      {
          {"sum; the first operand keeps the space before +", in_param("1 + 2"), Rule::add_expr, 0,
           "add_expr'1 + 2'(mul_expr'1 '(unary_expr'1'(primary_expr'1'(integer'1'))) add_op'+' "
           "mul_expr'2'(unary_expr'2'(primary_expr'2'(integer'2'))))"},
          {"a chain of subtractions is one add_expr", in_param("1 - 2 - 3"), Rule::add_expr, 0,
           "add_expr'1 - 2 - 3'(mul_expr'1 '(unary_expr'1'(primary_expr'1'(integer'1'))) add_op'-' "
           "mul_expr'2 '(unary_expr'2'(primary_expr'2'(integer'2'))) add_op'-' "
           "mul_expr'3'(unary_expr'3'(primary_expr'3'(integer'3'))))"},
          {"products are operands of sums", in_param("2 * 3 / 4 + 1"), Rule::add_expr, 0,
           "add_expr(mul_expr(unary_expr(primary_expr(integer)) mul_op "
           "unary_expr(primary_expr(integer)) "
           "mul_op unary_expr(primary_expr(integer))) add_op "
           "mul_expr(unary_expr(primary_expr(integer))))",
           NodeStyle::Bare},
          {"SI value with a trailing comment reaches to the end of the comment",
           in_param("10k // ohms"), Rule::expression, 0,
           "expression'10k // ohms'(add_expr'10k // ohms'(mul_expr'10k // ohms'(unary_expr'10k // "
           "ohms'("
           "primary_expr'10k // ohms'(si_value'10k // ohms'(integer'10' si_prefix'k'))))))"},
          {"parenthesised operand", in_param("2*(3+4)"), Rule::mul_expr, 0,
           "mul_expr'2*(3+4)'(unary_expr'2'(primary_expr'2'(integer'2')) mul_op'*' "
           "unary_expr'(3+4)'(primary_expr'(3+4)'(expression'3+4'(add_expr'3+4'("
           "mul_expr'3'(unary_expr'3'(primary_expr'3'(integer'3'))) add_op'+' "
           "mul_expr'4'(unary_expr'4'(primary_expr'4'(integer'4'))))))))"},
          {"spaces inside parentheses", in_param("( 1 )"), Rule::primary_expr, 0,
           "primary_expr'( 1 )'(expression'1 '(add_expr'1 '(mul_expr'1 '(unary_expr'1'("
           "primary_expr'1'(integer'1'))))))"},
          {"negation", in_param("-5"), Rule::unary_expr, 0,
           "unary_expr'-5'(neg_op'-' primary_expr'5'(integer'5'))"},
          {"space after the minus sign", in_param("- 5"), Rule::unary_expr, 0,
           "unary_expr'- 5'(neg_op'-' primary_expr'5'(integer'5'))"},
          {"subtraction of a negation", in_param("1 - -2"), Rule::add_expr, 0,
           "add_expr'1 - -2'(mul_expr'1 '(unary_expr'1'(primary_expr'1'(integer'1'))) add_op'-' "
           "mul_expr'-2'(unary_expr'-2'(neg_op'-' primary_expr'2'(integer'2'))))"},
          {"decimal without suffix", in_param("3.3"), Rule::primary_expr, 0,
           "primary_expr'3.3'(float_literal'3.3')"},
          {"a lone prefix letter is a name", in_param("k"), Rule::primary_expr, 0,
           "primary_expr'k'(identifier'k')"},
          {"string operand", in_param("\"K\""), Rule::primary_expr, 0,
           "primary_expr'\"K\"'(string_literal'\"K\"')"},
          {"names and strings stand where numbers may", in_param("width * \"x\""), Rule::mul_expr,
           0,
           "mul_expr'width * \"x\"'(unary_expr'width'(primary_expr'width'(identifier'width')) "
           "mul_op'*' "
           "unary_expr'\"x\"'(primary_expr'\"x\"'(string_literal'\"x\"')))"},
      });
}

// An SI value is a number with a prefix, a prefix and a unit, or mm. 'mm' is read whole as
// si_unit_combined rather than as milli plus a unit, while 5m is a prefix alone and 5mV is a
// prefix and a unit. Spaces may come before the prefix and before the unit. A value that ends in a
// prefix keeps the space after it ('10k ' in '10k + 4.7k'), while one that ends in a unit stops
// right after the unit.
TEST(DeclExpressions, SiValues) {
  expect_shapes(
      Rule::file,
      {
          {"decimal with prefix", in_param("4.7u"), Rule::si_value_, 0,
           "si_value'4.7u'(float_literal'4.7' si_prefix'u')"},
          {"integer with prefix", in_param("100n"), Rule::si_value_, 0,
           "si_value'100n'(integer'100' si_prefix'n')"},
          {"mega", in_param("16M"), Rule::si_value_, 0, "si_value'16M'(integer'16' si_prefix'M')"},
          {"giga and pico", in_param("2G * 3p"), Rule::mul_expr, 0,
           "mul_expr'2G * 3p'(unary_expr'2G '(primary_expr'2G '(si_value'2G '(integer'2' "
           "si_prefix'G'))) "
           "mul_op'*' unary_expr'3p'(primary_expr'3p'(si_value'3p'(integer'3' si_prefix'p'))))"},
          {"millimetres", in_param("5mm"), Rule::si_value_, 0,
           "si_value'5mm'(integer'5' si_unit_combined'mm')"},
          {"milli", in_param("5m"), Rule::si_value_, 0, "si_value'5m'(integer'5' si_prefix'm')"},
          {"milli with unit", in_param("5mV"), Rule::si_value_, 0,
           "si_value'5mV'(integer'5' si_prefix'm' unit_suffix'V')"},
          {"kilo hertz", in_param("10kHz"), Rule::si_value_, 0,
           "si_value'10kHz'(integer'10' si_prefix'k' unit_suffix'Hz')"},
          {"micro ampere and milli watt", in_param("1uA + 3mW"), Rule::add_expr, 0,
           "add_expr(mul_expr(unary_expr(primary_expr(si_value(integer si_prefix unit_suffix)))) "
           "add_op "
           "mul_expr(unary_expr(primary_expr(si_value(integer si_prefix unit_suffix)))))",
           NodeStyle::Bare},
          {"space before the prefix", in_param("10 k"), Rule::si_value_, 0,
           "si_value'10 k'(integer'10' si_prefix'k')"},
          {"space before mm", in_param("5 mm"), Rule::si_value_, 0,
           "si_value'5 mm'(integer'5' si_unit_combined'mm')"},
          {"space before the unit", in_param("10k Hz"), Rule::si_value_, 0,
           "si_value'10k Hz'(integer'10' si_prefix'k' unit_suffix'Hz')"},
          {"a prefix without unit keeps the following space", in_param("10k + 4.7k"),
           Rule::si_value_, 0, "si_value'10k '(integer'10' si_prefix'k')"},
          {"a unit ends the value exactly", in_param("10kHz + 1"), Rule::si_value_, 0,
           "si_value'10kHz'(integer'10' si_prefix'k' unit_suffix'Hz')"},
      });
}

TEST(DeclExpressions, Failures) {
  // What may follow a bare number on this line: another parameter, an operator, or the start of a
  // unit. A unit letter straight after a number, such as the V in 3.3V or the A in 5A, is
  // therefore refused at that letter.
  const std::string after_number = "param_def, add_op, mul_op, si_unit_combined, si_prefix";
  // Once a prefix has been taken, unit_suffix replaces si_unit_combined and si_prefix in the list,
  // and after mm only another parameter or an operator can follow. An exponent, a leading point
  // and a second minus sign are not accepted. In '1.5Meg' the value stops after the M.
  expect_failures(
      Rule::file,
      {
          {"empty default", in_param("¦"), "unary_expr"},
          {"open parenthesis at the end of the line", in_param("(¦"), "unary_expr"},
          {"minus sign without operand", in_param("-¦"), "primary_expr"},
          {"two minus signs", in_param("-¦-5"), "primary_expr"},
          {"operator without operand", in_param("1 +¦"), "unary_expr"},
          {"unit without prefix after a decimal", in_param("3.3¦V"), after_number},
          {"unit without prefix after an integer", in_param("5¦A"), after_number},
          {"unknown unit after a prefix", in_param("100n¦F"),
           "param_def, add_op, mul_op, unit_suffix"},
          {"Meg reads as M", in_param("1.5M¦eg"), "param_def, add_op, mul_op, unit_suffix"},
          {"no unit after mm", in_param("5mm¦V"), "param_def, add_op, mul_op"},
          {"no exponent", in_param("1¦e3"), after_number},
          {"no leading point", in_param("¦.5"), "unary_expr"},
          {"unclosed parenthesis", in_param("(1 + 2¦"),
           "add_op, mul_op, si_unit_combined, si_prefix"},
      });
}

TEST(DeclExpressions, StandardTextOfAnUnacceptedUnit) {
  EXPECT_EQ(error_text(Rule::file, in_param("3.3V")),
            " --> 3:19\n"
            "  |\n"
            "3 |     v: Float = 3.3V\n"
            "  |                   ^---\n"
            "  |\n"
            "  = expected param_def, add_op, mul_op, si_unit_combined, or si_prefix");
}

}  // namespace
}  // namespace vorn::test
