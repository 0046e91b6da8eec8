// Bundle definitions: parameters, signals, style and metadata blocks.
#include <gtest/gtest.h>

#include <string>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// Four elements in the order metadata, style, signals, signals, so the shape tests below can pick
// the third element or the fourth signal by index. The first signal block puts two signals on one
// line with no separator between them, and the second block has a space before the colon.
const char* const kSpi =
    "bundle Spi {\n"
    "    metadata { description: \"SPI bus\" }\n"
    "    style { stroke_color: #0000ff; }\n"
    "    signals {\n"
    "        sck: output mosi: output\n"
    "        miso: input\n"
    "    }\n"
    "    signals { cs : output }\n"
    "}\n";

TEST(DeclBundles, Shapes) {
  // The Bare shape of one signal, a name and an electrical type. It is repeated three times for
  // the first signals block of kSpi (sck, mosi, miso) and used once for its second block (cs).
  const std::string signal = "bundle_signal_def(identifier electrical_type)";
  expect_shapes(
      Rule::file,
      {
          {"empty bundle", "bundle Empty {}\n", Rule::bundle_def, 0,
           "bundle_def[0..15](type_name[7..12])", NodeStyle::Offsets},
          {"keyword against the name", "bundleSpi{}\n", Rule::bundle_def, 0,
           "bundle_def'bundleSpi{}'(type_name'Spi')"},
          {"doc comment first", "/// SPI bus\nbundle Spi {}\n", Rule::bundle_def, 0,
           "bundle_def[0..25](doc_comment[0..12] type_name[19..22])", NodeStyle::Offsets},
          {"parameters sit between the name and the elements",
           "bundle Bus(width: Integer = 8, depth: Integer,) { signals { d: bidirectional } }\n",
           Rule::bundle_def, 0,
           "bundle_def(type_name bundle_params(param_def(param_name(identifier) param_type "
           "expression(add_expr(mul_expr(unary_expr(primary_expr(integer)))))) "
           "param_def(param_name(identifier) param_type)) bundle_element(bundle_signals_block(" +
               signal + ")))",
           NodeStyle::Bare},
          {"a trailing comma ends the list", "bundle Bus(width: Integer = 8, depth: Integer,) {}\n",
           Rule::bundle_params, 0,
           "bundle_params'width: Integer = 8, depth: Integer,'(param_def'width: Integer = 8'("
           "param_name'width'(identifier'width') param_type'Integer' expression'8'(add_expr'8'("
           "mul_expr'8'(unary_expr'8'(primary_expr'8'(integer'8')))))) "
           "param_def'depth: Integer'(param_name'depth'(identifier'depth') param_type'Integer'))"},
          {"without trailing comma the list keeps the spaces", "bundle B(w: Integer = 4 ) {}\n",
           Rule::bundle_params, 0,
           "bundle_params'w: Integer = 4 '(param_def'w: Integer = 4 '(param_name'w'(identifier'w') "
           "param_type'Integer' expression'4 '(add_expr'4 '(mul_expr'4 '(unary_expr'4'("
           "primary_expr'4'(integer'4')))))))"},
          {"elements in source order, two signal blocks", kSpi, Rule::bundle_def, 0,
           "bundle_def(type_name bundle_element(metadata_block(metadata_field(identifier "
           "string_literal))) "
           "bundle_element(bundle_style_block(inline_style_decl(inline_style_name(identifier) "
           "inline_style_value(style_color_value)))) "
           "bundle_element(bundle_signals_block(" +
               repeat(signal, 3) +
               ")) "
               "bundle_element(bundle_signals_block(" +
               signal + ")))",
           NodeStyle::Bare},
          {"signal block ends at its brace", kSpi, Rule::bundle_element, 2,
           "bundle_element'signals {\\n        sck: output mosi: output\\n        miso: input\\n   "
           " }'("
           "bundle_signals_block'signals {\\n        sck: output mosi: output\\n        miso: "
           "input\\n    }'("
           "bundle_signal_def'sck: output'(identifier'sck' electrical_type'output') "
           "bundle_signal_def'mosi: output'(identifier'mosi' electrical_type'output') "
           "bundle_signal_def'miso: input'(identifier'miso' electrical_type'input')))"},
          {"style block", kSpi, Rule::bundle_style_block, 0,
           "bundle_style_block'style { stroke_color: #0000ff; }'(inline_style_decl'stroke_color: "
           "#0000ff;'("
           "inline_style_name'stroke_color'(identifier'stroke_color') "
           "inline_style_value'#0000ff'(style_color_value'#0000ff')))"},
          {"space before the colon of a signal", kSpi, Rule::bundle_signal_def, 3,
           "bundle_signal_def'cs : output'(identifier'cs' electrical_type'output')"},
      });
}

// In each text, ¦ marks where the error is expected, and the last field lists the rules expected
// there. With the brace on the next line, the error sits at the start of the declaration, not at
// the line break. A doc comment must be followed directly by another doc comment or by the
// declaration; a blank line or a plain comment line between them fails.
TEST(DeclBundles, Failures) {
  expect_failures(
      Rule::file,
      {
          {"lower-case name", "bundle ¦spi {}\n", "type_name"},
          {"brace on the next line", "part A {}\n¦bundle Spi\n{\n}\n",
           "EOI, use_stmt, doc_comment"},
          {"brace on the next line after doc comments", "part A {}\n/// doc\n¦bundle Spi\n{}\n",
           "doc_comment"},
          {"empty parentheses", "bundle B(¦) {}\n", "identifier"},
          {"two commas in a row", "bundle B(a: Integer,¦, b: Integer) {}\n", "identifier"},
          {"unknown element", "bundle B {\n    ¦wires { a: input }\n}\n", "bundle_element"},
          {"unknown signal type", "bundle B {\n    signals { a: ¦analog }\n}\n", "electrical_type"},
          {"blank line after doc comment", "/// doc\n¦\nbundle B {}\n", "doc_comment"},
          {"comment line after doc comment", "/// doc\n// plain¦\nbundle B {}\n", "doc_comment"},
      });
}

TEST(DeclBundles, StandardTextAfterACommentLine) {
  EXPECT_EQ(error_text(Rule::file, "/// doc\n// plain\nbundle B {}\n"),
            " --> 2:9\n"
            "  |\n"
            "2 | // plain␊\n"
            "  |         ^---\n"
            "  |\n"
            "  = expected doc_comment");
}

}  // namespace
}  // namespace vorn::test
