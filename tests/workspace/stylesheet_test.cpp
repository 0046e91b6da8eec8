/*
 * Tests for the style grammar and the stylesheet reader. `parse_style_text` returns either a
 * `StyleParseTree` or a `peg::Error`, and the grammar tests check its rule table, which texts it
 * accepts, and the node texts that include the implicit skip. They also check the formatted syntax
 * messages. `parse_stylesheet` builds on it and returns a `Stylesheet` with findings, and the
 * reader tests check values, selectors, finding codes and spans, and the two helpers.
 * `first_node_text` scans a tree's node array by index to pick out a node's text.
 */
#include "workspace/stylesheet.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

namespace vorn {
namespace {

using R = StyleGrammarRule;

// The text of the first node of `rule` in a successful parse, or "<none>".
std::string first_node_text(std::string_view text, R rule) {
  auto parsed = parse_style_text(text);
  if (!std::holds_alternative<StyleParseTree>(parsed)) return "<syntax error>";
  const auto& tree = std::get<StyleParseTree>(parsed);
  // Nodes are visited in index order, so "first" means the lowest index in tree.tree.nodes that
  // carries the rule.
  for (std::uint32_t i = 0; i < tree.tree.nodes.size(); ++i) {
    // The node holds a pointer to `tree`, which refers into `parsed`, so it must not outlive this
    // function's locals.
    StyleParseNode node(&tree, i);
    if (node.rule() == rule) return std::string(node.text());
  }
  return "<none>";
}

TEST(StyleGrammar, RuleTableMatchesTheEnumeration) {
  const peg::Grammar& grammar = style_grammar();
  // Rule ids and StyleGrammarRule enumerators are cast into each other index for index, so the
  // counts must agree before the loop runs.
  ASSERT_EQ(grammar.rule_count(), style_rule_count);
  for (std::size_t i = 0; i < style_rule_count; ++i) {
    auto rule = static_cast<R>(i);
    EXPECT_EQ(grammar.rule_name(static_cast<peg::RuleId>(i)), style_rule_name(rule)) << i;
  }
  EXPECT_EQ(style_rule_name(R::EOI), "EOI");
  EXPECT_EQ(style_rule_name(R::universal_selector), "universal_selector");
  EXPECT_EQ(style_rule_name(R::identifier), "identifier");
  // Kinds are checked by raw rule id: ids 1 and 2 are silent atomic, ids 3 and 4 are silent, and
  // ids 26 through 30 are atomic.
  EXPECT_EQ(grammar.rule_kind(1), peg::RuleKind::SilentAtomic);
  EXPECT_EQ(grammar.rule_kind(2), peg::RuleKind::SilentAtomic);
  EXPECT_EQ(grammar.rule_kind(3), peg::RuleKind::Silent);
  EXPECT_EQ(grammar.rule_kind(4), peg::RuleKind::Silent);
  for (int atomic = 26; atomic <= 30; ++atomic) {
    EXPECT_EQ(grammar.rule_kind(static_cast<peg::RuleId>(atomic)), peg::RuleKind::Atomic);
  }
  // color_value is a Normal rule, which is why the skip can run inside it, as
  // SkipInsideCharacterRules shows.
  EXPECT_EQ(grammar.rule_kind(static_cast<peg::RuleId>(R::color_value)), peg::RuleKind::Normal);
}

TEST(StyleGrammar, AcceptsAndRejects) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // A colour needs six or eight hex digits, so "#fff" and a seven-digit colour fail. Type names
  // start uppercase, and lowercase words only pass as known pseudo elements. A bare negative
  // number fails but a negative length passes. A missing ';' or '}', or an unclosed trailing
  // comment, rejects the text. @import needs a string and a ';'. Rules may follow each other with
  // no blank between them.
  const Case cases[] = {
      {"", true},
      {"  \n\r\n\t// only a comment\n/* and\nanother */\r", true},
      {"wire { stroke: #fff; }", false},
      {"wire { stroke: #ffffff80; }", true},
      {"wire { stroke: #ffffff8; }", false},
      {"textbox { a: 1; }", false},
      {"Textbox { a: 1; }", true},
      {"wires { a: 1; }", false},
      {"widget { a: 1; }", false},
      {"wire { width: -2; }", false},
      {"wire { width: -2mm; offset: (-1, 2.5); }", true},
      {"wire { visible: truex; }", false},
      {"wire { width: 2 }", false},
      {"wire { width: 2;", false},
      {"wire { width: 2; } /* unclosed", false},
      {"@import;", false},
      {"@import \"a.vstyle\"", false},
      {"@import \"a.vstyle\"; * { a: b; }", true},
      {"#R1{a:b;}#R2{}", true},
  };
  for (const Case& c : cases) {
    auto parsed = parse_style_text(c.text);
    // Only acceptance is checked here; the reader tests cover the values themselves.
    EXPECT_EQ(std::holds_alternative<StyleParseTree>(parsed), c.accepted) << c.text;
  }
}

// The implicit skip runs inside colours, type selectors and strings; the node texts show it.
TEST(StyleGrammar, SkipInsideCharacterRules) {
  struct Case {
    const char* text;
    R rule;
    const char* node_text;
  };
  // Blanks between colour digit pairs and after the last digit stay in the colour node's text. "#
  // R1" yields identifier text "R1" without the blank. string_inner drops leading and trailing
  // blanks and comments but keeps those between words. A "//" inside quotes comments out the rest
  // of its line, so the quote on the next line closes the string.
  const Case cases[] = {
      {"wire { c: #ff 00 00; }", R::color_value, "#ff 00 00"},
      {"wire { c: #ff0000 ; }", R::color_value, "#ff0000 "},
      {"Text box { }", R::type_selector, "Text box"},
      {"grid { }", R::pseudo_selector, "grid"},
      {"# R1 { }", R::identifier, "R1"},
      {"wire { s: \"  two  words  \"; }", R::string_inner, "two  words"},
      {"wire { s: \"/* lead */x /* mid */ y\"; }", R::string_inner, "x /* mid */ y"},
      {"wire { s: \"a // the quote is swallowed\n\"; }", R::string_inner, "a"},
      {"wire { w: 2.5 mm; }", R::length_value, "2.5 mm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_node_text(c.text, c.rule), c.node_text) << c.text;
  }
}

TEST(StyleGrammar, SyntaxErrorText) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"wire {\n  width 2;\n}",
       " --> 2:3\n"
       "  |\n"
       "2 |   width 2;\n"
       "  |   ^---\n"
       "  |\n"
       "  = expected property_decl"},
      {"wire { visible: truex; }",
       " --> 1:17\n"
       "  |\n"
       "1 | wire { visible: truex; }\n"
       "  |                 ^---\n"
       "  |\n"
       "  = expected color_value, tuple_value, string_literal, or number"},
      {"wire { /* open",
       " --> 1:8\n"
       "  |\n"
       "1 | wire { /* open\n"
       "  |        ^---\n"
       "  |\n"
       "  = expected identifier"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_style_text(c.text);
    // ASSERT ends the case on an unexpected success, so std::get below never sees the wrong
    // alternative.
    ASSERT_TRUE(std::holds_alternative<peg::Error>(parsed)) << c.text;
    EXPECT_EQ(format_style_syntax_error(std::get<peg::Error>(parsed)), c.message) << c.text;
  }
}

TEST(StyleReader, EmptyTextsGiveNothing) {
  // Input that holds only blanks and comments yields a default Stylesheet and no findings.
  for (const char* text : {"", " \n// comment\n/* c */ "}) {
    auto [sheet, findings] = parse_stylesheet(text);
    EXPECT_EQ(sheet, Stylesheet{});
    EXPECT_TRUE(findings.empty());
  }
}

TEST(StyleReader, ReadsImportsSelectorsAndDeclarations) {
  // Imports are gathered in text order wherever they appear among rules. The blank inside "
  // base.vstyle" is dropped. Two `bus` rules stay separate, and the empty `bundle` block is kept
  // as a rule with no declarations.
  const char* text =
      "@import \" base.vstyle\";\n"
      "* { font: \"Inter\"; }\n"
      "Resistor { stroke: #112233; }\n"
      "#U1 { width: 0.25mm; }\n"
      "bundle { }\n"
      "bus { visible: false; }\n"
      "@import \"second\";\n"
      "bus { count: 3; }\n";
  auto [sheet, findings] = parse_stylesheet(text);
  EXPECT_TRUE(findings.empty());
  // #112233 packs to 0xFF332211: red 0x11 in the lowest byte, blue 0x33 above green, and alpha
  // 0xFF on top. "0.25mm" becomes Number 0.25 with the unit dropped.
  Stylesheet expected;
  expected.imports = {"base.vstyle", "second"};
  expected.rules = {
      {{StyleSelector::Universal{}}, {{"font", {StyleValue::String{"Inter"}}}}},
      {{StyleSelector::Type{"Resistor"}}, {{"stroke", {StyleValue::Color{0xFF332211u}}}}},
      {{StyleSelector::Id{"U1"}}, {{"width", {StyleValue::Number{0.25}}}}},
      {{StyleSelector::Pseudo{PseudoElement::Bundle}}, {}},
      {{StyleSelector::Pseudo{PseudoElement::Bus}}, {{"visible", {StyleValue::Bool{false}}}}},
      {{StyleSelector::Pseudo{PseudoElement::Bus}}, {{"count", {StyleValue::Int{3}}}}},
  };
  EXPECT_EQ(sheet, expected);
}

TEST(StyleReader, EveryPseudoElement) {
  // All thirteen pseudo element names are listed, each read alone as "name {}" and checked to give
  // a one-rule sheet with that selector.
  const std::pair<const char*, PseudoElement> names[] = {
      {"background", PseudoElement::Background}, {"grid", PseudoElement::Grid},
      {"wire", PseudoElement::Wire},             {"bus", PseudoElement::Bus},
      {"text", PseudoElement::Text},             {"net_label", PseudoElement::NetLabel},
      {"pin", PseudoElement::Pin},               {"error", PseudoElement::Error},
      {"bundle", PseudoElement::Bundle},         {"flow", PseudoElement::Flow},
      {"note", PseudoElement::Note},             {"plot", PseudoElement::Plot},
      {"figure", PseudoElement::Figure},
  };
  for (const auto& [name, element] : names) {
    auto [sheet, findings] = parse_stylesheet(std::string(name) + " {}");
    ASSERT_EQ(sheet.rules.size(), 1u) << name;
    EXPECT_EQ(sheet.rules[0].selector, StyleSelector{StyleSelector::Pseudo{element}}) << name;
  }
}

// One declaration "p: VALUE;" in a rule block: its value, or dropped with an optional finding.
TEST(StyleReader, Values) {
  // `expected` empty means the declaration is dropped; `code` null means no finding at all. So
  // "#ff 00 00" and the int64-overflowing "12345678901234567890" vanish silently, while "#f f0000"
  // is dropped with E051.
  struct Case {
    std::string value;
    std::optional<StyleValue> expected;
    const char* code;  // finding, or nullptr
    const char* message;
  };
  using V = StyleValue;
  const Case cases[] = {
      // Pure red: red in the lowest byte, alpha 255 in the highest.
      {"#ff0000", V{V::Color{0xFF0000FFu}}, nullptr, nullptr},
      {"#FF0000", V{V::Color{0xFF0000FFu}}, nullptr, nullptr},
      {"#00ff0080", V{V::Color{0x8000FF00u}}, nullptr, nullptr},
      {"#ff 00 00", std::nullopt, nullptr, nullptr},
      {"#f f0000", std::nullopt, "E051", "invalid color literal: #f f0000"},
      {"# ff0000", std::nullopt, "E051", "invalid color literal: # ff0000"},
      // The blanks and comments the node takes in after its last digit are not read.
      {"#ff0000 ", V{V::Color{0xFF0000FFu}}, nullptr, nullptr},
      {"#ff0000\t/* x */ // y\n", V{V::Color{0xFF0000FFu}}, nullptr, nullptr},
      {"#ff 00 00 ", std::nullopt, nullptr, nullptr},
      {"#f f0000 ", std::nullopt, "E051", "invalid color literal: #f f0000"},
      {"#ff0000ff", V{V::Color{0xFF0000FFu}}, nullptr, nullptr},
      {"2.5mm", V{V::Number{2.5}}, nullptr, nullptr},
      {"2.5 mm", V{V::Number{2.5}}, nullptr, nullptr},
      {"-1.5mm", V{V::Number{-1.5}}, nullptr, nullptr},
      {"3mm", V{V::Number{3.0}}, nullptr, nullptr},
      {"(1, -2.5)", V{V::Tuple{1.0, -2.5}}, nullptr, nullptr},
      {"2.5", V{V::Number{2.5}}, nullptr, nullptr},
      {"2", V{V::Int{2}}, nullptr, nullptr},
      {"9223372036854775807", V{V::Int{std::numeric_limits<std::int64_t>::max()}}, nullptr,
       nullptr},
      {"12345678901234567890", std::nullopt, nullptr, nullptr},
      {"true", V{V::Bool{true}}, nullptr, nullptr},
      {"false", V{V::Bool{false}}, nullptr, nullptr},
      {"auto", V{V::Keyword{"auto"}}, nullptr, nullptr},
      {"\" a b \"", V{V::String{"a b"}}, nullptr, nullptr},
      {"\"\"", V{V::String{""}}, nullptr, nullptr},
      {"\"x\\n\"", V{V::String{"x\\n"}}, nullptr, nullptr},
      {"\"/* c */x /* d */ y\"", V{V::String{"x /* d */ y"}}, nullptr, nullptr},
      {"\"a // rest\n\"", V{V::String{"a"}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = "wire {\n  p: " + c.value + ";\n}";
    auto [sheet, findings] = parse_stylesheet(text);
    ASSERT_EQ(sheet.rules.size(), 1u) << c.value;
    const auto& decls = sheet.rules[0].declarations;
    if (c.expected) {
      ASSERT_EQ(decls.size(), 1u) << c.value;
      EXPECT_EQ(decls[0].name, "p");
      EXPECT_EQ(decls[0].value, *c.expected) << c.value;
    } else {
      EXPECT_TRUE(decls.empty()) << c.value;
    }
    if (c.code) {
      ASSERT_EQ(findings.size(), 1u) << c.value;
      EXPECT_EQ(findings[0].code, c.code);
      EXPECT_EQ(findings[0].message, c.message);
      EXPECT_EQ(findings[0].severity, severity_error);
      EXPECT_EQ(findings[0].kind, FindingKind::Other);
      // The span runs from the value's byte offset over its full length, trailing blanks included.
      // For "#f f0000 " the span covers nine bytes, while the message quotes only "#f f0000".
      std::uint64_t at = text.find(c.value);
      EXPECT_EQ(findings[0].span, (Span{at, at + c.value.size(), 2, 6})) << c.value;
    } else {
      EXPECT_TRUE(findings.empty()) << c.value;
    }
  }
}

TEST(StyleReader, DeprecatedPropertiesOnIdSelectors) {
  // `position` and `lock_level` on an id selector are kept as declarations but raise W051 and
  // W052. The same properties under the type selector `Resistor` raise nothing. The invalid colour
  // is dropped with E051.
  const std::string text =
      "#R1 {\n"
      "  position: (10, 20);\n"
      "  stroke: #f f0000;\n"
      "  lock_level: full;\n"
      "}\n"
      "Resistor { position: (1, 2); lock_level: full; }\n";
  auto [sheet, findings] = parse_stylesheet(text);
  ASSERT_EQ(sheet.rules.size(), 2u);
  EXPECT_EQ(sheet.rules[0].declarations,
            (std::vector<StyleDeclaration>{{"position", {StyleValue::Tuple{10, 20}}},
                                           {"lock_level", {StyleValue::Keyword{"full"}}}}));
  EXPECT_EQ(sheet.rules[1].declarations.size(), 2u);

  ASSERT_EQ(findings.size(), 3u);
  // The block's colour error comes before its deprecation warnings.
  EXPECT_EQ(findings[0].code, "E051");
  EXPECT_EQ(findings[0].span.line, 3u);
  EXPECT_EQ(findings[0].span.column, 11u);

  const std::uint64_t position_at = text.find("position");
  EXPECT_EQ(findings[1].code, "W051");
  EXPECT_EQ(findings[1].message,
            "`position:` on `#R1` is deprecated; use the `place:` inline hint in .vorn instead");
  EXPECT_EQ(findings[1].severity, severity_warning);
  EXPECT_EQ(findings[1].kind, FindingKind::Other);
  EXPECT_EQ(findings[1].span, (Span{position_at, position_at + 8, 2, 3}));

  const std::uint64_t lock_at = text.find("lock_level");
  EXPECT_EQ(findings[2].code, "W052");
  EXPECT_EQ(findings[2].message,
            "`lock_level:` on `#R1` is deprecated; use the `lock:` inline hint in .vorn instead");
  EXPECT_EQ(findings[2].severity, severity_warning);
  EXPECT_EQ(findings[2].span, (Span{lock_at, lock_at + 10, 4, 3}));
}

TEST(StyleReader, FindingColumnsCountCharacters) {
  // "é" is two bytes but one column.
  const std::string text = "note { a: \"é\"; b: #f f0000; }\nwire { c: #1 23456; }";
  auto [sheet, findings] = parse_stylesheet(text);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].span.start, text.find("#f f"));
  EXPECT_EQ(findings[0].span.line, 1u);
  // Eighteen characters precede '#' but nineteen bytes do, so the byte start is 19 while the
  // column is 19.
  EXPECT_EQ(findings[0].span.column, 19u);
  EXPECT_EQ(findings[1].span.line, 2u);
  // Columns restart after the newline: "wire { c: " puts the colour at column 11.
  EXPECT_EQ(findings[1].span.column, 11u);
}

TEST(StyleReader, SyntaxErrorGivesOnlyE050) {
  const std::string text = "wire { stroke: #ff0000; }\n#R1 { position: (1, 2); }\nwire {\n  width 2;\n}";
  auto [sheet, findings] = parse_stylesheet(text);
  EXPECT_EQ(sheet, Stylesheet{});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].code, "E050");
  // The message is "vstyle parse error: " followed by the formatted error, which itself begins
  // with a blank, hence the double space.
  EXPECT_EQ(findings[0].message,
            "vstyle parse error:  --> 4:3\n"
            "  |\n"
            "4 |   width 2;\n"
            "  |   ^---\n"
            "  |\n"
            "  = expected property_decl");
  // The span covers the whole text from byte 0, while line and column come from the error
  // position, 4:3.
  EXPECT_EQ(findings[0].span, (Span{0, text.size(), 4, 3}));
  EXPECT_EQ(findings[0].severity, severity_error);
  EXPECT_EQ(findings[0].kind, FindingKind::Other);
}

TEST(StyleReader, SelectorTexts) {
  struct Case {
    const char* text;
    StyleSelector selector;
  };
  const Case cases[] = {
      {"# R1 {}", {StyleSelector::Id{"R1"}}},
      {"Textbox {}", {StyleSelector::Type{"Textbox"}}},
      // The skip between the first letter and the rest stays in a one-letter type name.
      {"R {}", {StyleSelector::Type{"R "}}},
      {"*{}", {StyleSelector::Universal{}}},
  };
  for (const Case& c : cases) {
    auto [sheet, findings] = parse_stylesheet(c.text);
    ASSERT_EQ(sheet.rules.size(), 1u) << c.text;
    EXPECT_EQ(sheet.rules[0].selector, c.selector) << c.text;
  }
}

// Block comments opened inside strings and never closed: each opener fails to find "*/", and the
// strings read whole. (Their cost is measured in bench_stylesheet.)
TEST(StyleReader, UnclosedCommentOpenersInStrings) {
  std::string opener_run;
  for (int i = 0; i < 128 * 1024 / 3; ++i) opener_run += "/* ";
  {
    auto [sheet, findings] = parse_stylesheet("wire { s: \"" + opener_run + "\"; }");
    EXPECT_TRUE(findings.empty());
    ASSERT_EQ(sheet.rules.size(), 1u);
    ASSERT_EQ(sheet.rules[0].declarations.size(), 1u);
    // The blank before the closing quote is skipped, not read.
    EXPECT_EQ(sheet.rules[0].declarations[0].value,
              StyleValue{StyleValue::String{opener_run.substr(0, opener_run.size() - 1)}});
  }
  {
    std::string text = "@import \"icons/*\";\n";
    for (int i = 0; i < 10000; ++i) text += "#R" + std::to_string(i) + " { label: \"a /* b\"; }\n";
    auto [sheet, findings] = parse_stylesheet(text);
    EXPECT_TRUE(findings.empty());
    EXPECT_EQ(sheet.imports, std::vector<std::string>{"icons/*"});
    ASSERT_EQ(sheet.rules.size(), 10000u);
    for (const StyleRule& rule : sheet.rules) {
      ASSERT_EQ(rule.declarations.size(), 1u);
      EXPECT_EQ(rule.declarations[0].value, StyleValue{StyleValue::String{"a /* b"}});
    }
  }
  // A closer further on still ends the first comment opened before it.
  auto [sheet, findings] = parse_stylesheet("wire { a: \"x /* y\"; b: \"z */ w\"; }");
  EXPECT_TRUE(findings.empty());
  ASSERT_EQ(sheet.rules.size(), 1u);
  ASSERT_EQ(sheet.rules[0].declarations.size(), 1u);
  EXPECT_EQ(sheet.rules[0].declarations[0].value,
            StyleValue{StyleValue::String{"x /* y\"; b: \"z */ w"}});
}

TEST(StyleReader, Helpers) {
  // parse_hex_byte takes exactly two hex digits in either case; a blank, a non-hex letter or a
  // third digit gives nullopt.
  EXPECT_EQ(parse_hex_byte("ff"), 255);
  EXPECT_EQ(parse_hex_byte("0A"), 10);
  EXPECT_EQ(parse_hex_byte("00"), 0);
  EXPECT_EQ(parse_hex_byte(" 0"), std::nullopt);
  EXPECT_EQ(parse_hex_byte("g0"), std::nullopt);
  EXPECT_EQ(parse_hex_byte("fff"), std::nullopt);

  auto parsed = parse_style_text("wire { a: (-1.5, 2); b: 2.5 mm; s: \"\"; }");
  ASSERT_TRUE(std::holds_alternative<StyleParseTree>(parsed));
  const auto& tree = std::get<StyleParseTree>(parsed);
  std::vector<double> numbers;
  std::vector<std::optional<double>> lengths;
  for (std::uint32_t i = 0; i < tree.tree.nodes.size(); ++i) {
    StyleParseNode node(&tree, i);
    // value_or(-99) makes a number node that failed to convert show up as -99 in the vector
    // comparison.
    if (node.rule() == R::number) numbers.push_back(style_number_value(node).value_or(-99));
    if (node.rule() == R::length_value) lengths.push_back(style_number_value(node));
    if (node.rule() == R::string_literal) {
      EXPECT_EQ(style_string_value(node), "");
    }
  }
  // The number nodes are the tuple's -1.5 and 2 and the 2.5 inside the length, and the sign stays
  // part of the number's text.
  EXPECT_EQ(numbers, (std::vector<double>{-1.5, 2.0, 2.5}));
  // A length node's own text holds "mm", so it is no number.
  EXPECT_EQ(lengths, (std::vector<std::optional<double>>{std::nullopt}));
}

}  // namespace
}  // namespace vorn
