// Library headers, use statements, and a library file shaped like the built-in part libraries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// Each case names a rule and an occurrence index to pick from a parse of the whole text as
// Rule::file, then the expected rendering: rule name, the quoted source slice it covers with line
// ends escaped, and its children in parentheses. In the first case a header field ends at its last
// token, so the trailing "// one author" comment lies inside the header slice but outside the
// authors field.
TEST(DeclLibrary, HeaderShapes) {
  // A key such as homepage parses like any other field, and string lists accept being empty, a
  // trailing comma, and blank or comment lines between items. Cases given NodeStyle::Bare compare
  // rule names only, without slices.
  expect_shapes(
      Rule::file,
      {
          {"string and list fields, each ending at its last token",
           "library {\n"
           "    name: \"@vorn/stdlib-passive\"\n"
           "    authors: [\"Vorn Contributors\"]  // one author\n"
           "}\n",
           Rule::library_header, 0,
           "library_header'library {\\n    name: \"@vorn/stdlib-passive\"\\n"
           "    authors: [\"Vorn Contributors\"]  // one author\\n}'("
           "library_field'name: \"@vorn/stdlib-passive\"'(identifier'name' "
           "string_literal'\"@vorn/stdlib-passive\"') "
           "library_field'authors: [\"Vorn Contributors\"]'(identifier'authors' "
           "library_string_array'[\"Vorn Contributors\"]'(string_literal'\"Vorn "
           "Contributors\"')))"},
          {"no fields", "library {}\n", Rule::library_header, 0, "library_header'library {}'"},
          {"fields sharing a line, a key nobody reads", "library { name: \"a\" homepage: \"b\" }\n",
           Rule::library_header, 0,
           "library_header(library_field(identifier string_literal) library_field(identifier "
           "string_literal))",
           NodeStyle::Bare},
          {"empty list", "library { authors: [] }\n", Rule::library_string_array, 0,
           "library_string_array'[]'"},
          {"trailing comma", "library { authors: [\"a\", \"b\",] }\n", Rule::library_string_array,
           0, "library_string_array'[\"a\", \"b\",]'(string_literal'\"a\"' string_literal'\"b\"')"},
          {"one string per line with blank and comment lines",
           "library {\n"
           "    authors: [\n"
           "        \"a\",\n"
           "\n"
           "        // second\n"
           "        \"b\"\n"
           "    ]\n"
           "}\n",
           Rule::library_string_array, 0,
           "library_string_array'[\\n        \"a\",\\n\\n        // second\\n        \"b\"\\n    "
           "]'("
           "string_literal'\"a\"' string_literal'\"b\"')"},
      });
}

// A use_path slice swallows a trailing comment when it has no import list, but stops at the
// closing brace when it has one. A quoted path keeps its blanks in use_string_path, while
// use_string_inner drops those next to the quotes, so "  lib/my parts.vlib\t " yields the inner
// text lib/my parts.vlib.
TEST(DeclLibrary, UseStatementShapes) {
  // Keywords match as prefixes, so usestd parses as use followed by the segment std. The last case
  // shows use statements standing between part definitions, even on the same line as a part.
  expect_shapes(
      Rule::file,
      {
          {"one segment", "use lib\n", Rule::use_stmt, 0,
           "use_stmt'use lib\\n'(use_path'lib'(use_segment'lib'(identifier'lib')))"},
          {"two segments", "use std::passive\n", Rule::use_stmt, 0,
           "use_stmt'use std::passive\\n'(use_path'std::passive'(use_segment'std'(identifier'std') "
           "use_segment'passive'(identifier'passive')))"},
          {"a path without import list keeps the trailing comment", "use std::passive  // parts\n",
           Rule::use_stmt, 0,
           "use_stmt'use std::passive  // parts\\n'(use_path'std::passive  // parts'("
           "use_segment'std'(identifier'std') use_segment'passive'(identifier'passive')))"},
          {"spaces around :: and an import list with trailing comma",
           "use a :: b :: {X, Y,}  // two\n", Rule::use_stmt, 0,
           "use_stmt'use a :: b :: {X, Y,}  // two\\n'(use_path'a :: b :: {X, Y,}'("
           "use_segment'a'(identifier'a') use_segment'b'(identifier'b') "
           "use_import_list'{X, Y,}'(identifier'X' identifier'Y')))"},
          {"quoted path loses the blanks next to the quotes", "use \"  lib/my parts.vlib\t \"\n",
           Rule::use_stmt, 0,
           "use_stmt'use \"  lib/my parts.vlib\\t \"\\n'(use_string_path'\"  lib/my parts.vlib\\t "
           "\"'("
           "use_string_inner'lib/my parts.vlib'))"},
          {"empty quoted path", "use \"\"\n", Rule::use_string_path, 0,
           "use_string_path'\"\"'(use_string_inner'')"},
          {"a quoted path may hold a line break", "use \"a\nb\"\n", Rule::use_string_inner, 0,
           "use_string_inner'a\\nb'"},
          {"a statement takes a carriage return and line feed", "use a\r\n", Rule::use_stmt, 0,
           "use_stmt'use a\\r\\n'(use_path'a'(use_segment'a'(identifier'a')))"},
          {"keyword against the first segment", "usestd\n", Rule::use_stmt, 0,
           "use_stmt'usestd\\n'(use_path'std'(use_segment'std'(identifier'std')))"},
          {"keyword against a quoted path", "use\"x\"\n", Rule::use_stmt, 0,
           "use_stmt'use\"x\"\\n'(use_string_path'\"x\"'(use_string_inner'x'))"},
          {"use statements stand between declarations", "part A {}\nuse b\npart C {} use d\n",
           Rule::file, 0,
           "file(part_def(type_name) use_stmt(use_path(use_segment(identifier))) "
           "part_def(type_name) "
           "use_stmt(use_path(use_segment(identifier))) EOI)",
           NodeStyle::Bare},
      });
}

// Each text carries a ¦ where parsing is expected to fail, paired with the comma-separated rules
// the parser reports as expected there.
TEST(DeclLibrary, Failures) {
  // These are what may follow a finished declaration. The same set is reported for stray text
  // after a quoted path, since no module path is tried there, and for a second or late library
  // header, so a header is accepted only once and only before any part.
  const std::string after_declaration = "EOI, use_stmt, doc_comment";
  expect_failures(
      Rule::file,
      {
          {"module path followed by a word", "use ¦a::b c\n", "use_string_path"},
          {"module path at the end of the text", "use ¦a::b", "use_string_path"},
          {"no module path is tried after a quoted path", "part A {}\n¦use \"x\" y\n",
           after_declaration},
          {"keyword followed by a line end", "use¦\n", "use_string_path, identifier"},
          {"empty import list", "use a::{¦}\n", "identifier"},
          {"import list over two lines", "use a::{X,¦\nY}\n", "identifier"},
          {"two slashes inside a quoted path", "use ¦\"a//b\"\n", "use_string_path, identifier"},
          {":: at the end of the path", "use a::¦\n", "use_import_list, identifier"},
          {"field without colon", "library {\n    ¦name \"x\"\n}\n", "library_field"},
          {"value neither string nor list", "library { name: ¦5 }\n",
           "library_string_array, string_literal"},
          {"second header", "library {}\n¦library {}\n", after_declaration},
          {"header after a declaration", "part A {}\n¦library {}\n", after_declaration},
      });
}

// The position counts lines and columns from 1. "use a::{X," is ten characters long, so column 11
// is the line end, which is drawn as ␊ with the caret beneath it.
TEST(DeclLibrary, StandardTextOfAnImportListOverTwoLines) {
  EXPECT_EQ(error_text(Rule::file, "use a::{X,\nY}\n"),
            " --> 1:11\n"
            "  |\n"
            "1 | use a::{X,␊\n"
            "  |           ^---\n"
            "  |\n"
            "  = expected identifier");
}

// The sample library as written on disk, and with its version header line blanked the way the
// source reader does it (spaces of the same length, the line end kept).
struct LibrarySample {
  // The fixture bytes exactly as read.
  std::string raw;
  // The same text with the version line overwritten by spaces when present. Its length and every
  // offset after that line match raw.
  std::string blanked;
};

// The fixture is opened in binary mode, so \r\n and all other bytes reach the parser unchanged. If
// the file can't be opened, both strings come out empty, and the ASSERT in
// SampleLibraryNeedsItsVersionLineBlanked then fails.
LibrarySample read_sample() {
  std::ifstream in(VORN_SOURCE_DIR "/tests/grammar/fixtures/decl/stdlib_sample.vlib",
                   std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  LibrarySample sample{buffer.str(), buffer.str()};
  std::size_t line_end = sample.blanked.find('\n');
  // rfind(prefix, 0) == 0 is a starts-with test, since a backward search from position 0 can match
  // only at 0. Text with no '\n' is left as it is.
  if (sample.blanked.rfind("# vorn-version:", 0) == 0 && line_end != std::string::npos) {
    // This replaces the first line_end characters with line_end spaces. For a first line of 21
    // characters, '\n' sits at index 21; the line becomes 21 spaces followed by the same '\n', so
    // no later offset moves.
    sample.blanked.replace(0, line_end, line_end, ' ');
  }
  return sample;
}

// Only direct children of each top-level node are searched, so only file-level parts are found.
// Returns the first part_def whose type_name child text equals name, or nullopt when no part has
// that name.
std::optional<ParseNode> part_named(const ParseTree& tree, std::string_view name) {
  for (ParseNode file : top_nodes(tree)) {
    for (ParseNode child : file.children()) {
      if (child.rule() != Rule::part_def) continue;
      for (ParseNode part_child : child.children()) {
        // Returns the part_def itself rather than its type_name, so callers can check the whole
        // part's start offset and shape.
        if (part_child.rule() == Rule::type_name && part_child.text() == name) return child;
      }
    }
  }
  return std::nullopt;
}

// The raw text, version line intact, must fail at its very first character with file as the
// expected rule. The ¦ placed before the text marks that offset 0.
TEST(DeclLibrary, SampleLibraryNeedsItsVersionLineBlanked) {
  LibrarySample sample = read_sample();
  ASSERT_EQ(sample.raw.rfind("# vorn-version: 0.2.1\n", 0), 0u);
  std::string want;
  EXPECT_EQ(failure_of(Rule::file, "¦" + sample.raw, "file", want), want);
}

TEST(DeclLibrary, SampleLibraryYieldsTheNodesTheBuildersWalk) {
  LibrarySample sample = read_sample();
  // The result holds either a ParseTree or a SyntaxError. If parsing fails, the streamed formatted
  // error explains the failed ASSERT.
  auto result = GrammarParser::parse(Rule::file, sample.blanked);
  ASSERT_TRUE(std::holds_alternative<ParseTree>(result))
      << format_syntax_error(std::get<SyntaxError>(result));
  const ParseTree& tree = std::get<ParseTree>(result);
  const std::string& text = sample.blanked;

  // The first top-level node is taken as the file node. It must span from 0 to the end of the
  // text, including the blanked first line.
  ParseNode file = *top_nodes(tree).begin();
  EXPECT_EQ(file.start(), 0u);
  EXPECT_EQ(file.end(), text.size());
  std::string child_rules;
  // Each rule name is followed by a space, which is why the expected string ends with one.
  for (ParseNode child : file.children()) child_rules += std::string(rule_name(child.rule())) + " ";
  EXPECT_EQ(child_rules, "library_header " + repeat("part_def", 7) + " EOI ");

  auto header = find_node(tree, Rule::library_header);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->start(), text.find("library {"));
  // The header ends one past the first "}\n" after its start: its slice includes the closing brace
  // but not the line end.
  EXPECT_EQ(header->end(), text.find("}\n", header->start()) + 1);
  EXPECT_EQ(tree_text(*header, NodeStyle::Bare),
            "library_header(" + repeat("library_field(identifier string_literal)", 3) +
                " library_field(identifier library_string_array(string_literal))"
                " library_field(identifier string_literal))");

  const std::string pin = "pin_def(pin_name(identifier) electrical_type pad_number(integer))";
  const std::string plain_symbol = "symbol_decl(symbol_ref(symbol_name(identifier)))";
  // Resistor's single default, 10k, still passes through add_expr, mul_expr, unary_expr and
  // primary_expr before reaching si_value. Its footprints have four alternatives, and its metadata
  // has one string field and one list field.
  auto resistor = part_named(tree, "Resistor");
  ASSERT_TRUE(resistor);
  EXPECT_EQ(resistor->start(), text.find("part Resistor"));
  EXPECT_EQ(
      tree_text(*resistor, NodeStyle::Bare),
      "part_def(type_name "
      "part_element(params_block(param_def(param_name(identifier) param_type "
      "expression(add_expr(mul_expr(unary_expr(primary_expr(si_value(integer si_prefix))))))))) "
      "part_element(pins_block(" +
          repeat(pin, 2) +
          ")) "
          "part_element(" +
          plain_symbol +
          ") "
          "part_element(footprints_block(footprint_default(string_literal) "
          "footprint_alternatives(string_list(" +
          repeat("string_literal", 4) +
          ")))) "
          "part_element(metadata_block(metadata_field(identifier string_literal) "
          "metadata_field(identifier string_array(string_list(string_literal string_literal))))))");
  // This renders the first param_def with its slices. Here 10k splits into integer 10 and SI
  // prefix k.
  EXPECT_EQ(render_node(Rule::file, text, Rule::param_def, 0),
            "param_def'value: Ohm = 10k'(param_name'value'(identifier'value') param_type'Ohm' "
            "expression'10k'(add_expr'10k'(mul_expr'10k'(unary_expr'10k'(primary_expr'10k'("
            "si_value'10k'(integer'10' si_prefix'k')))))))");
  // Both footprint fields take the line end after them, while the string_list inside the
  // alternatives stops at its last string.
  EXPECT_EQ(render_node(Rule::file, text, Rule::footprints_block, 0),
            "footprints_block'footprints {\\n        default: \"0603\"\\n"
            "        alternatives: [\"0402\", \"0805\", \"1206\", \"2512\"]\\n    }'("
            "footprint_default'default: \"0603\"\\n'(string_literal'\"0603\"') "
            "footprint_alternatives'alternatives: [\"0402\", \"0805\", \"1206\", \"2512\"]\\n'("
            "string_list'\"0402\", \"0805\", \"1206\", \"2512\"'(string_literal'\"0402\"' "
            "string_literal'\"0805\"' string_literal'\"1206\"' string_literal'\"2512\"')))");

  // Every kind of parameter default the libraries use, in file order.
  std::vector<std::string> defaults;
  // find_node(tree, rule, i) yields the i-th node of that rule. The loop stops at the first index
  // with no node, so it collects every primary_expr in document order.
  for (std::size_t i = 0; auto node = find_node(tree, Rule::primary_expr, i); ++i) {
    defaults.push_back(tree_text(*node, NodeStyle::Slices));
  }
  EXPECT_EQ(defaults, (std::vector<std::string>{
                          "primary_expr'10k'(si_value'10k'(integer'10' si_prefix'k'))",
                          "primary_expr'100n'(si_value'100n'(integer'100' si_prefix'n'))",
                          "primary_expr'10u'(si_value'10u'(integer'10' si_prefix'u'))",
                          "primary_expr'1.0'(float_literal'1.0')",
                          "primary_expr'5.0'(float_literal'5.0')",
                          "primary_expr'60'(integer'60')",
                          "primary_expr'\"K\"'(string_literal'\"K\"')",
                      }));

  auto lm358 = part_named(tree, "LM358");
  ASSERT_TRUE(lm358);
  const std::string binding = "unit_pin_binding(identifier identifier)";
  // Builds the shape of a unit whose pins are a map with the given number of bindings and whose
  // symbol takes no parameters.
  auto unit = [&](int bindings) {
    return "unit_def(identifier unit_pins(unit_pins_map(" + repeat(binding, bindings) + ")) " +
           plain_symbol + ")";
  };
  // LM358 has eight pins, a symbol with two integer parameters, one alternative footprint, four
  // metadata categories and three units. The units hold 3, 3 and 2 bindings.
  EXPECT_EQ(
      tree_text(*lm358, NodeStyle::Bare),
      "part_def(type_name "
      "part_element(pins_block(" +
          repeat(pin, 8) +
          ")) "
          "part_element(symbol_decl(symbol_ref(symbol_name(identifier) "
          "symbol_params(symbol_param(identifier integer) symbol_param(identifier integer))))) "
          "part_element(footprints_block(footprint_default(string_literal) "
          "footprint_alternatives(string_list(string_literal)))) "
          "part_element(metadata_block(metadata_field(identifier string_literal) "
          "metadata_field(identifier string_array(string_list(" +
          repeat("string_literal", 4) +
          "))))) "
          "part_element(units_block(" +
          unit(3) + " " + unit(3) + " " + unit(2) + ")))");

  std::size_t ic_symbol = 0;
  // Each match overwrites ic_symbol, so it ends as the index of the last symbol_decl containing
  // "ic(". If none matches, it stays 0.
  for (std::size_t i = 0; auto node = find_node(tree, Rule::symbol_decl, i); ++i) {
    if (node->text().find("ic(") != std::string_view::npos) ic_symbol = i;
  }
  EXPECT_EQ(render_node(Rule::file, text, Rule::symbol_decl, ic_symbol),
            "symbol_decl'symbol: ic(left: 4, right: 4)'(symbol_ref'ic(left: 4, right: 4)'("
            "symbol_name'ic'(identifier'ic') symbol_params'left: 4, right: 4'("
            "symbol_param'left: 4'(identifier'left' integer'4') "
            "symbol_param'right: 4'(identifier'right' integer'4'))))");
  // Index 2 is the third unit_def, the one built by unit(2). Its slice keeps the inner line ends
  // and indentation and ends at its closing brace.
  EXPECT_EQ(render_node(Rule::file, text, Rule::unit_def, 2),
            "unit_def'_PWR {\\n            pins: { vcc: vcc, vee: gnd }\\n"
            "            symbol: op_amp_power\\n        }'(identifier'_PWR' "
            "unit_pins'pins: { vcc: vcc, vee: gnd }'(unit_pins_map'{ vcc: vcc, vee: gnd }'("
            "unit_pin_binding'vcc: vcc'(identifier'vcc' identifier'vcc') "
            "unit_pin_binding'vee: gnd'(identifier'vee' identifier'gnd'))) "
            "symbol_decl'symbol: op_amp_power'(symbol_ref'op_amp_power'("
            "symbol_name'op_amp_power'(identifier'op_amp_power'))))");
}

}  // namespace
}  // namespace vorn::test
