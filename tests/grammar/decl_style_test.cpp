// Inline style declarations and values: read inside a bundle's style block, and inline style
// blocks as properties of an instance.
#include <gtest/gtest.h>

#include <string>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// A bundle whose style block holds `decl` on its own line.
std::string in_style(const std::string& decl) {
  // Wraps `decl` so it stands alone on the third line, after eight spaces of indent. For example,
  // in_style("z: 3;") gives a bundle B whose style block holds only that line, with the closing
  // braces on the lines after it.
  return "bundle B {\n    style {\n        " + decl + "\n    }\n}\n";
}

// A module with one instance that carries `hint`.
std::string on_instance(const std::string& hint) {
  // Puts `hint` after the type R of an instance r1, with one space between them, so a block such
  // as style {} is read as a property of that instance.
  return "module M {\n    instances {\n        r1: R " + hint + "\n    }\n}\n";
}

// Each case parses the whole text from Rule::file, then renders the first node (index 0) of the
// named rule: its matched text in quotes, its children in parentheses. The cases fix where a value
// ends. A six-digit colour keeps the space before ;, while an eight-digit one stops at its last
// digit. A string's inner node drops the blanks next to its quotes.
TEST(DeclStyle, ValueShapes) {
  // Most cases render only the value node, which shows where the value ends without the name and
  // the ;.
  const Rule value = Rule::inline_style_value;
  expect_shapes(
      Rule::file,
      {
          {"six-digit colour", in_style("color: #ff0000;"), Rule::inline_style_decl, 0,
           "inline_style_decl'color: #ff0000;'(inline_style_name'color'(identifier'color') "
           "inline_style_value'#ff0000'(style_color_value'#ff0000'))"},
          {"a short colour takes the space before ;", in_style("color: #ff0000 ;"), value, 0,
           "inline_style_value'#ff0000 '(style_color_value'#ff0000 ')"},
          {"seven digits", in_style("color: #aBc123f;"), value, 0,
           "inline_style_value'#aBc123f'(style_color_value'#aBc123f')"},
          {"eight digits end at the eighth", in_style("color: #FF000080 ;"), value, 0,
           "inline_style_value'#FF000080'(style_color_value'#FF000080')"},
          {"spaces between the digits", in_style("color: # ff 00 00;"), value, 0,
           "inline_style_value'# ff 00 00'(style_color_value'# ff 00 00')"},
          {"length", in_style("width: 0.25mm;"), value, 0,
           "inline_style_value'0.25mm'(style_length_value'0.25mm'(style_number'0.25'(style_signed_"
           "float'0.25')))"},
          {"length with a space", in_style("width: 2 mm;"), value, 0,
           "inline_style_value'2 mm'(style_length_value'2 "
           "mm'(style_number'2'(style_signed_int'2')))"},
          {"negative length", in_style("width: -1.5mm;"), value, 0,
           "inline_style_value'-1.5mm'(style_length_value'-1.5mm'(style_number'-1.5'(style_signed_"
           "float'-1.5')))"},
          {"pair of negative decimals", in_style("offset: (-1.5, -2.0);"), value, 0,
           "inline_style_value'(-1.5, -2.0)'(style_tuple_value'(-1.5, -2.0)'("
           "style_number'-1.5'(style_signed_float'-1.5') "
           "style_number'-2.0'(style_signed_float'-2.0')))"},
          {"pair of integers with spaces", in_style("offset: ( 3 , -4 );"), value, 0,
           "inline_style_value'( 3 , -4 )'(style_tuple_value'( 3 , -4 )'("
           "style_number'3'(style_signed_int'3') style_number'-4'(style_signed_int'-4')))"},
          {"string loses the blanks next to its quotes", in_style("font: \"  Mono  Sans \";"),
           value, 0,
           "inline_style_value'\"  Mono  Sans \"'(style_string_literal'\"  Mono  Sans \"'("
           "style_string_inner'Mono  Sans'))"},
          {"empty string", in_style("label: \"\";"), value, 0,
           "inline_style_value'\"\"'(style_string_literal'\"\"'(style_string_inner''))"},
          {"a backslash does not escape the quote", in_style("label: \"a\\\";"), value, 0,
           "inline_style_value'\"a\\\"'(style_string_literal'\"a\\\"'(style_string_inner'a\\'))"},
          {"a comment inside a string runs over its quote",
           in_style("label: \"a // b\";\n        more\";"), Rule::style_string_literal, 0,
           "style_string_literal'\"a // b\";\\n        more\"'(style_string_inner'a // b\";\\n     "
           "   more')"},
          {"true", in_style("visible: true;"), value, 0,
           "inline_style_value'true'(style_bool_value'true')"},
          {"false", in_style("visible: false;"), value, 0,
           "inline_style_value'false'(style_bool_value'false')"},
          {"decimal", in_style("opacity: 1.0;"), value, 0,
           "inline_style_value'1.0'(style_float_value'1.0')"},
          {"integer", in_style("z: 3;"), value, 0, "inline_style_value'3'(style_int_value'3')"},
          {"keyword", in_style("align: center;"), value, 0,
           "inline_style_value'center'(style_keyword_value'center'(identifier'center'))"},
          {"a keyword shorter than true", in_style("align: tru;"), value, 0,
           "inline_style_value'tru'(style_keyword_value'tru'(identifier'tru'))"},
          {"spaces around the colon and before ;", in_style("width : 2mm ;"),
           Rule::inline_style_decl, 0,
           "inline_style_decl'width : 2mm ;'(inline_style_name'width'(identifier'width') "
           "inline_style_value'2mm'(style_length_value'2mm'(style_number'2'(style_signed_int'2')))"
           ")"},
      });
}

// Covers a block of declarations read as an instance property: empty, on one line, spread over
// lines with blank and comment lines between, and where the block ends.
TEST(DeclStyle, BlockShapes) {
  // The bare rendering, without matched text, of a declaration whose value is a colour. It is
  // spelt once and repeated for each colour declaration in a block.
  const std::string color_decl =
      "inline_style_decl(inline_style_name(identifier) inline_style_value(style_color_value))";
  // Cases given NodeStyle::Bare compare structure only, and the others compare matched text too.
  // The last case shows that a comment after the closing brace is not part of the block.
  expect_shapes(
      Rule::file,
      {
          {"empty block", on_instance("style {}"), Rule::inline_style_block, 0,
           "inline_style_block'style {}'"},
          {"declarations on one line", on_instance("style { color: #ff0000; width: 0.5mm; }"),
           Rule::inline_style_block, 0,
           "inline_style_block(" + color_decl +
               " inline_style_decl(inline_style_name(identifier) "
               "inline_style_value(style_length_value("
               "style_number(style_signed_float)))))",
           NodeStyle::Bare},
          {"blank and comment lines between declarations",
           on_instance(
               "style {\n\n            // colours\n            color: #ff0000; fill: #00ff00;\n"
               "            z: 2;\n        }"),
           Rule::inline_style_block, 0,
           "inline_style_block(" + color_decl + " " + color_decl +
               " inline_style_decl(inline_style_name(identifier) "
               "inline_style_value(style_int_value)))",
           NodeStyle::Bare},
          {"a block ends at its brace", on_instance("style { z: 1; }  // c"),
           Rule::inline_style_block, 0,
           "inline_style_block'style { z: 1; }'(inline_style_decl'z: "
           "1;'(inline_style_name'z'(identifier'z') "
           "inline_style_value'1'(style_int_value'1')))"},
      });
}

// The ¦ in each text marks where the failure must be reported, and the last field lists the rules
// expected there. A single name means the whole rule failed at that point. A comma list names the
// alternatives that failed there.
TEST(DeclStyle, Failures) {
  expect_failures(
      Rule::file,
      {
          {"bare negative number", in_style("width: ¦-5;"), "inline_style_value"},
          {"number beginning with a point", in_style("width: ¦.5;"), "inline_style_value"},
          {"digits and a point", in_style("width: ¦5.;"),
           "style_color_value, style_tuple_value, style_string_literal, style_bool_value, "
           "style_float_value, "
           "style_signed_float"},
          {"minus sign apart from its digits", in_style("width: ¦- 5mm;"), "inline_style_value"},
          {"too few hex digits", in_style("color: ¦#fff;"), "inline_style_value"},
          {"missing ; after a colour", in_style("¦color: #ff0000"), "inline_style_decl"},
          {"ninth hex digit", in_style("¦color: #ff00000000;"), "inline_style_decl"},
          {"word beginning with true", in_style("visible: ¦trueish;"),
           "style_color_value, style_tuple_value, style_string_literal, style_number"},
          {"letters after mm", in_style("width: ¦1mmx;"),
           "style_color_value, style_tuple_value, style_signed_float"},
          {"missing ; after a keyword", in_style("align: ¦center left;"),
           "style_color_value, style_tuple_value, style_string_literal, style_bool_value, "
           "style_float_value, "
           "style_int_value, style_number"},
          {"hyphen in the name", in_style("¦stroke-width: 1mm;"), "inline_style_decl"},
          {"missing ; inside an inline block", on_instance("style { ¦color: #ff0000 }"),
           "inline_style_decl"},
      });
}

// The text is indented with tabs. Column 12 counts characters: the two tabs and the nine
// characters of "visible: " come before trueish. The underline line repeats the two tabs and then
// adds nine spaces, so the caret stays under the t whatever the tab width.
TEST(DeclStyle, StandardTextWithTabs) {
  EXPECT_EQ(
      error_text(Rule::file, "bundle B {\n\tstyle {\n\t\tvisible: trueish;\n\t}\n}\n"),
      " --> 3:12\n"
      "  |\n"
      "3 | \t\tvisible: trueish;\n"
      "  | \t\t         ^---\n"
      "  |\n"
      "  = expected style_color_value, style_tuple_value, style_string_literal, or style_number");
}

}  // namespace
}  // namespace vorn::test
