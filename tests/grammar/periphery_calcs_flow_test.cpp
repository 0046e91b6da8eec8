// The "calcs" block, the stereotype declaration and the "flow" block: entry shapes, hints, node
// extents and the positions and expected lists of their failures. Each text stands inside a module.
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// Places the element on the module's second line with a two-space indent; the columns in
// StandardTexts depend on this layout.
std::string in_module(const std::string& element) {
  return "module M {\n  " + element + "\n}\n";
}

// A calcs block holding `entries` on their own lines.
std::string in_calcs(const std::string& entries) {
  // Entries start on the module's third line after four spaces, so in "r: var 5V" the V stands at
  // column 13.
  return in_module("calcs {\n    " + entries + "\n  }");
}

// A flow block holding `edges` on their own lines.
std::string in_flow(const std::string& edges) {
  return in_module("flow {\n    " + edges + "\n  }");
}

// A variable's hints may stand on later lines, with blank and comment lines between them, and a
// hint may repeat. In "r: var 1\n    type: var 2" the second line is a new entry named type,
// because var is not a calc type name; the lower-case failure case shows that such a word is
// rejected as calc_type_name.
TEST(PeripheryCalcs, EntriesAndHints) {
  // Bare rendering of an inline style hint, shared by the variable case and the formula case.
  const std::string style =
      "inline_style_block(inline_style_decl(inline_style_name(identifier) "
      "inline_style_value(style_color_value)))";
  // Each case gives a label, the module text, the target rule, the node index, the wanted
  // rendering and, where set, the style.
  expect_shapes(
      Rule::file,
      {
          {"variable with hints on the following lines",
           in_calcs("r: var 10k\n      type: Ohm\n\n      // position\n      label_pos: above"),
           Rule::calc_entry, 0,
           "calc_entry(calc_var_def(calc_id(identifier) calc_default_value(si_value(integer "
           "si_prefix)) "
           "calc_var_hint(calc_type_prop(calc_type_name)) "
           "calc_var_hint(calc_label_pos_prop(calc_label_pos_value))))",
           NodeStyle::Bare},
          {"every variable hint, repeated ones too",
           in_calcs("r: var 1.5 label_pos: left type: Float place: (10, -20) lock: unlocked "
                    "visible: true "
                    "style { color: #112233; } type: Volt"),
           Rule::calc_var_def, 0,
           "calc_var_def(calc_id(identifier) calc_default_value(float_literal) "
           "calc_var_hint(calc_label_pos_prop(calc_label_pos_value)) "
           "calc_var_hint(calc_type_prop(calc_type_name)) "
           "calc_var_hint(place_prop(abs_anchor(signed_integer signed_integer))) "
           "calc_var_hint(lock_prop(lock_value)) calc_var_hint(visible_prop(visible_value)) "
           "calc_var_hint(" +
               style + ") calc_var_hint(calc_type_prop(calc_type_name)))",
           NodeStyle::Bare},
          {"formula with every hint",
           in_calcs("g: formula \"1 / r\" display: \"G = {}\"\n      place: U1.a(0, 5) lock: "
                    "full_locked\n"
                    "      visible: false style { color: #112233; }"),
           Rule::calc_formula_def, 0,
           "calc_formula_def(calc_id(identifier) string_literal "
           "calc_formula_hint(calc_display_prop(string_literal)) "
           "calc_formula_hint(place_prop(pin_anchor(identifier identifier signed_integer "
           "signed_integer))) "
           "calc_formula_hint(lock_prop(lock_value)) "
           "calc_formula_hint(visible_prop(visible_value)) "
           "calc_formula_hint(" +
               style + "))",
           NodeStyle::Bare},
          {"type and var as the next entry's name and keyword",
           in_calcs("r: var 1\n    type: var 2"), Rule::calcs_block, 0,
           "calcs_block(calc_entry(calc_var_def(calc_id(identifier) calc_default_value(integer))) "
           "calc_entry(calc_var_def(calc_id(identifier) calc_default_value(integer))))",
           NodeStyle::Bare},
          {"Float is a unit keyword", in_calcs("k: var 2 type: Float"), Rule::calc_type_name, 0,
           "calc_type_name'Float'"},
          {"empty calcs block", in_module("calcs {}"), Rule::calcs_block, 0,
           "calcs_block'calcs {}'"},
          {"empty calcs block over lines", in_module("calcs {\n\n  }"), Rule::module_element, 0,
           "module_element'calcs {\\n\\n  }'(calcs_block'calcs {\\n\\n  }')"},
          {"two entries on one line, the block closed on it",
           in_module("calcs { a: var 1 b: formula \"a\" }"), Rule::calcs_block, 0,
           "calcs_block(calc_entry(calc_var_def(calc_id(identifier) calc_default_value(integer))) "
           "calc_entry(calc_formula_def(calc_id(identifier) string_literal)))",
           NodeStyle::Bare},
      });
}

// A number followed by a prefix, a unit or a combined unit becomes an si_value. A bare number
// stays an integer or float_literal with no si_value node. A blank may stand between the number
// and the prefix, as in "2.2 k".
TEST(PeripheryCalcs, DefaultValues) {
  const struct {
    const char* value;
    const char* want;
  } cases[] = {
      {"10k", "calc_default_value'10k'(si_value'10k'(integer'10' si_prefix'k'))"},
      {"4.7uV",
       "calc_default_value'4.7uV'(si_value'4.7uV'(float_literal'4.7' si_prefix'u' "
       "unit_suffix'V'))"},
      {"3mm", "calc_default_value'3mm'(si_value'3mm'(integer'3' si_unit_combined'mm'))"},
      {"2.2 k", "calc_default_value'2.2 k'(si_value'2.2 k'(float_literal'2.2' si_prefix'k'))"},
      {"1.5", "calc_default_value'1.5'(float_literal'1.5')"},
      {"42", "calc_default_value'42'(integer'42')"},
  };
  // Each text holds a single default value, so the first calc_default_value node is the one under
  // test.
  for (const auto& c : cases) {
    EXPECT_EQ(render_node(Rule::file, in_calcs(std::string("v: var ") + c.value),
                          Rule::calc_default_value),
              c.want)
        << c.value;
  }
  // "var" matches as a prefix: a value may follow it directly.
  EXPECT_EQ(render_node(Rule::file, in_calcs("v: var5"), Rule::calc_default_value),
            "calc_default_value'5'(integer'5')");
  // A placement hint after a value that cannot continue into an SI value.
  for (const char* text : {"v: var 1k place: (0, 0)", "v: var 1mm place: (0, 0)",
                           "v: var 1kV place: (0, 0)", "v: var 1\n      place: (0, 0)"}) {
    // Each value stops where it can extend no further, and the place hint after it, on the same
    // line or the next, still parses as a calc_var_hint.
    EXPECT_EQ(render_node(Rule::file, in_calcs(text), Rule::calc_var_hint, 0, NodeStyle::Bare),
              "calc_var_hint(place_prop(abs_anchor(signed_integer signed_integer)))")
        << text;
  }
}

// Entries without a hint (a and c) run through their comment, blank lines and comment lines up to
// the next entry's first character, including its indentation. Entries ending in a hint (b and d)
// stop after the line breaks and leave the following indentation out. The hint node itself, 'type:
// Volt', excludes the comment.
TEST(PeripheryCalcs, NodeExtents) {
  const std::string text = in_calcs(
      "a: var 1 // one\n"
      "\n"
      "    // a comment line\n"
      "    b: var 2 type: Volt // two\n"
      "\n"
      "    c: formula \"a + b\"\n"
      "    d: formula \"a\" display: \"D\"\n");
  const struct {
    Rule rule;
    std::size_t nth;
    const char* want;
  } cases[] = {
      {Rule::calc_var_def, 0, "calc_var_def'a: var 1 // one\\n\\n    // a comment line\\n    '"},
      {Rule::calc_entry, 0, "calc_entry'a: var 1 // one\\n\\n    // a comment line\\n    '"},
      {Rule::calc_var_def, 1, "calc_var_def'b: var 2 type: Volt // two\\n\\n'"},
      {Rule::calc_formula_def, 0, "calc_formula_def'c: formula \"a + b\"\\n    '"},
      {Rule::calc_formula_def, 1, "calc_formula_def'd: formula \"a\" display: \"D\"\\n\\n'"},
      {Rule::calc_var_hint, 0, "calc_var_hint'type: Volt'"},
  };
  // Streaming the expected text names the case that fails.
  for (const auto& c : cases) EXPECT_EQ(extent(text, c.rule, c.nth), c.want) << c.want;
}

// Because a blank may precede an SI prefix, in "r: var 1 place: (0, 0)" the p is taken as a
// prefix, and the error falls after it expecting unit_suffix. An error at a line after a finished
// entry lists calc_entry together with that entry's hint rule, since hints may continue on later
// lines.
TEST(PeripheryCalcs, Failures) {
  const std::vector<FailureCase> cases = {
      {"var without a value", in_calcs("r: var¦"), "calc_default_value"},
      {"var without a value, blanks before the line end", in_calcs("r: var  ¦"),
       "calc_default_value"},
      {"a unit keyword of parts only", in_calcs("r: var 1k type: ¦Percent"), "calc_type_name"},
      {"lower-case unit", in_calcs("r: var 1k type: ¦ohm"), "calc_type_name"},
      {"unknown label position", in_calcs("r: var 1k label_pos: ¦middle"), "calc_label_pos_value"},
      {"unquoted formula", in_calcs("g: formula ¦1 / r"), "string_literal"},
      {"neither var nor formula", in_calcs("¦r: val 1"), "calc_entry"},
      {"no colon", in_calcs("¦r var 1"), "calc_entry"},
      {"bad entry after a variable", in_calcs("a: var 1\n    ¦r: val 1"),
       "calc_entry, calc_var_hint"},
      {"bad entry after a formula", in_calcs("f: formula \"x\"\n    ¦r: val 1"),
       "calc_entry, calc_formula_hint"},
      {"blank before a hint's colon, next line", in_calcs("a: var 10k\n      ¦type : Ohm"),
       "calc_entry, calc_var_hint"},
      {"blank before a hint's colon after a bare number", in_calcs("a: var 1 ¦type : Ohm"),
       "calc_entry, calc_var_hint, si_unit_combined, si_prefix"},
      {"blank before a hint's colon after an SI prefix", in_calcs("a: var 10k ¦type : Ohm"),
       "calc_entry, calc_var_hint, unit_suffix"},
      {"unit keyword followed by letters", in_calcs("r: var 1k type: Ohm¦s"),
       "calc_entry, calc_var_hint"},
      {"place: after a bare number reads p as a prefix", in_calcs("r: var 1 p¦lace: (0, 0)"),
       "calc_entry, calc_var_hint, unit_suffix"},
      {"a unit without a prefix", in_calcs("r: var 5¦V"),
       "calc_entry, calc_var_hint, si_unit_combined, si_prefix"},
      {"a formula takes no type:", in_calcs("g: formula \"x\" ¦type: Ohm"),
       "calc_entry, calc_formula_hint"},
      {"a variable takes no display:", in_calcs("r: var 1kV ¦display: \"x\""),
       "calc_entry, calc_var_hint"},
      {"block left open", "module M {\n  calcs {\n    r: var 1kV\n¦", "calc_entry, calc_var_hint"},
  };
  expect_failures(Rule::file, cases);
}

// The value must be one of the lower-case words on the same line as the colon; blanks and tabs may
// surround the colon.
TEST(PeripheryStereotype, ValuesAndFailures) {
  expect_shapes(
      Rule::file,
      {
          {"blanks on both sides of the colon", in_module("stereotype \t:  block_diagram"),
           Rule::stereotype_decl, 0,
           "stereotype_decl'stereotype \\t:  block_diagram'(stereotype_value'block_diagram')"},
          {"circuit", in_module("stereotype: circuit"), Rule::stereotype_value, 0,
           "stereotype_value'circuit'"},
          {"flow_chart", in_module("stereotype:flow_chart"), Rule::stereotype_value, 0,
           "stereotype_value'flow_chart'"},
      });
  expect_failures(
      Rule::file,
      {
          {"unknown value", in_module("stereotype: ¦network"), "stereotype_value"},
          {"capitalised value", in_module("stereotype: ¦Circuit"), "stereotype_value"},
          {"value on the next line", in_module("stereotype:¦\n  circuit"), "stereotype_value"},
      });
}

// An edge is a chain of refs joined by arrows, so two arrows give five children. A braced label
// holds a string or a single identifier, with blanks around it allowed. With one arrow, the edge
// keeps the blanks and comment after a dotted last ref; with two arrows, it ends at the last ref.
TEST(PeripheryFlow, EdgesArrowsAndRefs) {
  expect_shapes(
      Rule::file,
      {
          {"two arrows: five children", in_flow("a -> b -> c"), Rule::flow_edge, 0,
           "flow_edge(flow_ref(identifier) flow_arrow flow_ref(identifier) flow_arrow "
           "flow_ref(identifier))",
           NodeStyle::Bare},
          {"string label", in_flow("a ->{\"yes\"} b"), Rule::flow_arrow, 0,
           "flow_arrow'->{\"yes\"}'(flow_arrow_label'{\"yes\"}'(flow_label_content'\"yes\"'(string_"
           "literal'\"yes\"')))"},
          {"name label with blanks in the braces", in_flow("a -> {  no\t} b"), Rule::flow_arrow, 0,
           "flow_arrow'-> {  no\\t}'(flow_arrow_label'{  "
           "no\\t}'(flow_label_content'no'(identifier'no')))"},
          {"an unlabelled arrow keeps its blanks", in_flow("a ->   b"), Rule::flow_arrow, 0,
           "flow_arrow'->   '"},
          {"a ref with a dot", in_flow("blk . out -> x"), Rule::flow_ref, 0,
           "flow_ref'blk . out'(identifier'blk' identifier'out')"},
          {"a ref without a dot keeps its blanks", in_flow("a  -> b"), Rule::flow_ref, 0,
           "flow_ref'a  '(identifier'a')"},
          {"one arrow: the edge keeps the blanks after its dotted last ref",
           in_flow("x -> a.b  // end"), Rule::flow_edge, 0,
           "flow_edge'x -> a.b  // end'(flow_ref'x '(identifier'x') flow_arrow'-> ' "
           "flow_ref'a.b'(identifier'a' identifier'b'))"},
          {"two arrows: the edge ends with its last ref", in_flow("x -> y -> a.b  // end"),
           Rule::flow_edge, 0,
           "flow_edge'x -> y -> a.b'(flow_ref'x '(identifier'x') flow_arrow'-> ' flow_ref'y "
           "'(identifier'y') "
           "flow_arrow'-> ' flow_ref'a.b'(identifier'a' identifier'b'))"},
          {"edges on one line and lines of their own", in_flow("a -> b c -> d\n\n    e ->{go} f"),
           Rule::flow_block, 0,
           "flow_block(flow_edge(flow_ref(identifier) flow_arrow flow_ref(identifier)) "
           "flow_edge(flow_ref(identifier) flow_arrow flow_ref(identifier)) "
           "flow_edge(flow_ref(identifier) "
           "flow_arrow(flow_arrow_label(flow_label_content(identifier))) "
           "flow_ref(identifier)))",
           NodeStyle::Bare},
          {"empty flow block", in_module("flow {}"), Rule::flow_block, 0, "flow_block'flow {}'"},
      });
}

// Two words in braces fail at the opening brace rather than inside it. The label rule fails as a
// whole, and the position falls back to where a label or an identifier was expected.
TEST(PeripheryFlow, Failures) {
  expect_failures(
      Rule::file,
      {
          {"a node without an arrow", in_flow("a¦"), "flow_arrow"},
          {"two nodes without an arrow", in_flow("a ¦b"), "flow_arrow"},
          {"a wrong arrow", in_flow("a ¦=> b"), "flow_arrow"},
          {"a one-sided arrow", in_flow("a ¦- b"), "flow_arrow"},
          {"nothing after the arrow", in_flow("a ->¦"), "flow_arrow_label, identifier"},
          {"blanks after the arrow", in_flow("a -> ¦"), "flow_arrow_label, identifier"},
          {"empty label", in_flow("a -> {¦} b"), "flow_label_content"},
          {"blank label", in_flow("a -> { ¦} b"), "flow_label_content"},
          {"two words in a label", in_flow("a -> ¦{yes no} b"), "flow_arrow_label, identifier"},
          {"nothing after the dot", in_flow("a. ¦-> b"), "identifier"},
      });
}

// error_text renders the whole report: line and column, the source line, a caret under the error,
// and the expected rules joined by commas and a final "or". For "r: var 5V", four spaces plus "r:
// var 5" make twelve characters, giving 3:13.
TEST(PeripheryCalcsFlow, StandardTexts) {
  EXPECT_EQ(error_text(Rule::file, in_calcs("r: var 5V")),
            " --> 3:13\n"
            "  |\n"
            "3 |     r: var 5V\n"
            "  |             ^---\n"
            "  |\n"
            "  = expected calc_entry, calc_var_hint, si_unit_combined, or si_prefix");
  // Column 9 lies just past "    a ->", at the line's end; with only two expected rules, the list
  // is joined by "or" alone.
  EXPECT_EQ(error_text(Rule::file, in_flow("a ->")),
            " --> 3:9\n"
            "  |\n"
            "3 |     a ->\xE2\x90\x8A\n"
            "  |         ^---\n"
            "  |\n"
            "  = expected flow_arrow_label or identifier");
  EXPECT_EQ(error_text(Rule::file, in_module("stereotype: network")),
            " --> 2:15\n"
            "  |\n"
            "2 |   stereotype: network\n"
            "  |               ^---\n"
            "  |\n"
            "  = expected stereotype_value");
}

}  // namespace
}  // namespace vorn::test
