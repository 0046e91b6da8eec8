// Custom symbol declarations: every field from a real text, and every finding, first one only,
// from hand-built trees (the grammar itself never produces a malformed symbol).
#include <functional>
#include <string>

#include "hand_tree.hpp"
#include "syntax/build_file.hpp"
#include "syntax/build_symbol.hpp"
#include "syntax/parse_source.hpp"
#include "parse_support.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::span_for;
using test::HandNode;

// Doc lines are stripped of "///" and trimmed, so "///  Op amp. " becomes "Op amp.". Spaces around
// colons and inside coordinate parentheses are accepted in pin lines.
TEST(BuildSymbol, EveryField) {
  constexpr std::string_view text =
      "///  Op amp. \n"
      "/// Drawn.\n"
      "symbol Tri {\n"
      "  pins {\n"
      "    in: (-2, 1) direction: left\n"
      "    out: (2.5, 0) direction: right pin_length: 0.5 show_label: false\n"
      "    v: ( 0 , 2 ) direction : up show_label: true\n"
      "    g: (0, -2) direction: down pin_length : 1\n"
      "  }\n"
      "  draw {\n"
      "    line (0, 0) -> (1, 1)\n"
      "    rect (-1, -1) width 2 height 3\n"
      "    rect (0, 0) width 1 height 1 stroke_width 0.25\n"
      "    circle center (0, 0) radius 1.5 filled\n"
      "    circle center (1, 1) radius 2\n"
      "    arc center (0, 0) radius 1 start 90 sweep -180\n"
      "    polyline (0, 0) (1, 0) (1, 1)\n"
      "    filled_polygon (0, 0) (1, 0) (0, 1)\n"
      "    text \"+\" at (0.5, 0.5) size 1.2 anchor left }\n"
      "  label_anchor: (0, -3) anchor: right\n"
      "}\n";
  ParseResult result = parse_source(text);
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  ASSERT_EQ(result.ast.symbols.size(), 1u);
  const SymbolDef& symbol = result.ast.symbols[0];

  using enum PinDirection;
  std::vector<SymbolPinDef> pins{
      {"in", -2, 1, Left, std::nullopt, std::nullopt, span_for(text, "in: (-2, 1) direction: left")},
      {"out", 2.5, 0, Right, 0.5, false, span_for(text, "out: (2.5, 0) direction: right pin_length: 0.5 show_label: false")},
      {"v", 0, 2, Up, std::nullopt, true, span_for(text, "v: ( 0 , 2 ) direction : up show_label: true")},
      {"g", 0, -2, Down, 1.0, std::nullopt, span_for(text, "g: (0, -2) direction: down pin_length : 1")},
  };
  using D = DrawCommand;
  // A rect without stroke_width has none, and a circle is filled only when the "filled" word is
  // present.
  std::vector<DrawCommand> draw{
      {D::Line{{0, 0}, {1, 1}}},
      {D::Rect{{-1, -1}, 2, 3, std::nullopt}},
      {D::Rect{{0, 0}, 1, 1, 0.25}},
      {D::Circle{{0, 0}, 1.5, true}},
      {D::Circle{{1, 1}, 2, false}},
      {D::Arc{{0, 0}, 1, 90, -180}},
      {D::Polyline{{{0, 0}, {1, 0}, {1, 1}}}},
      {D::FilledPolygon{{{0, 0}, {1, 0}, {0, 1}}}},
      {D::Text{"+", {0.5, 0.5}, 1.2, TextAnchor::Left}},
  };
  // The expected symbol is built whole but compared field by field, so a failure names the field
  // that differs.
  SymbolDef expected{"Tri", {"Op amp.", "Drawn."}, pins, draw, LabelAnchor{0, -3, TextAnchor::Right},
                     Span{0, text.size() - 1, 1, 1}};
  EXPECT_EQ(symbol.name, expected.name);
  EXPECT_EQ(symbol.doc, expected.doc);
  EXPECT_EQ(symbol.pins, expected.pins);
  EXPECT_EQ(symbol.draw, expected.draw);
  EXPECT_EQ(symbol.label_anchor, expected.label_anchor);
  EXPECT_EQ(symbol.span, expected.span);
}

// Hand-built nodes over a text that grows with every leaf.
struct Maker {
  std::string text;
  // Appends t and a separating space, and returns a node spanning exactly t, so each leaf's
  // offsets follow those of earlier leaves.
  HandNode leaf(Rule rule, std::string_view t) {
    std::uint64_t start = text.size();
    text += t;
    text += ' ';
    return {rule, start, start + t.size(), {}};
  }
  // A point node with an empty range whose children are number leaves, one for each given text.
  HandNode point(std::initializer_list<std::string_view> numbers) {
    HandNode p{Rule::point, 0, 0, {}};
    for (auto n : numbers) p.children.push_back(leaf(Rule::number, n));
    return p;
  }
};

// Inner nodes get an empty range; only the leaves made by Maker point into the text.
HandNode node(Rule rule, std::vector<HandNode> children) { return {rule, 0, 0, std::move(children)}; }
HandNode pins(std::vector<HandNode> defs) { return node(Rule::sym_pins_block, std::move(defs)); }
// Wraps each command in its own draw_command node, as the grammar nests commands inside a draw
// block.
HandNode draw(std::vector<HandNode> commands) {
  std::vector<HandNode> wrapped;
  for (auto& c : commands) wrapped.push_back(node(Rule::draw_command, {std::move(c)}));
  return node(Rule::sym_draw_block, std::move(wrapped));
}

// Every finding, alone: the symbol is dropped, the one diagnostic has no location, and the part
// after it is built.
TEST(BuildSymbol, FirstFindingOnly) {
  struct Case {
    std::string message;
    std::function<std::vector<HandNode>(Maker&)> children;
  } cases[] = {
      {"label_anchor missing position",
       [](Maker& m) { return std::vector{node(Rule::sym_label_anchor, {m.leaf(Rule::text_anchor_kw, "left")})}; }},
      {"missing number",
       [](Maker& m) {
         // A pin_length node without a number leaf gives the "missing number" finding.
         return std::vector{pins({node(Rule::sym_pin_def, {m.leaf(Rule::identifier, "p"), node(Rule::sym_pin_length, {})})})};
       }},
      {"missing boolean literal",
       [](Maker&) { return std::vector{pins({node(Rule::sym_pin_def, {node(Rule::sym_pin_show_label, {})})})}; }},
      {"unknown pin direction: sideways",
       [](Maker& m) { return std::vector{pins({node(Rule::sym_pin_def, {m.leaf(Rule::pin_direction, "sideways")})})}; }},
      {"empty draw command",
       [](Maker&) { return std::vector{node(Rule::sym_draw_block, {node(Rule::draw_command, {})})}; }},
      {"line requires exactly 2 points",
       [](Maker& m) { return std::vector{draw({node(Rule::draw_line, {m.point({"0", "0"})})})}; }},
      // The checks of one command come in a fixed order: here the origin before the sizes.
      {"rect missing origin",
       [](Maker& m) { return std::vector{draw({node(Rule::draw_rect, {m.leaf(Rule::number, "1")})})}; }},
      {"rect requires width and height",
       [](Maker& m) {
         // The rect has its origin but only one size number, so it fails on width and height.
         return std::vector{draw({node(Rule::draw_rect, {m.point({"0", "0"}), m.leaf(Rule::number, "1")})})};
       }},
      {"circle missing center", [](Maker&) { return std::vector{draw({node(Rule::draw_circle, {})})}; }},
      {"circle missing radius",
       [](Maker& m) { return std::vector{draw({node(Rule::draw_circle, {m.point({"0", "0"})})})}; }},
      // Here the numbers before the center.
      {"arc requires radius, start, and sweep",
       [](Maker& m) {
         // Two numbers are too few for an arc, and this check comes before the center check.
         return std::vector{draw({node(Rule::draw_arc, {m.leaf(Rule::number, "1"), m.leaf(Rule::number, "2")})})};
       }},
      {"arc missing center",
       [](Maker& m) {
         // With three numbers the count passes, so the absent center point is reported.
         return std::vector{draw({node(Rule::draw_arc, {m.leaf(Rule::number, "1"), m.leaf(Rule::number, "2"),
                                                        m.leaf(Rule::number, "3")})})};
       }},
      {"polyline requires at least 2 points",
       [](Maker& m) { return std::vector{draw({node(Rule::draw_polyline, {m.point({"0", "0"})})})}; }},
      {"filled_polygon requires at least 3 points",
       [](Maker& m) {
         return std::vector{draw({node(Rule::draw_filled_polygon, {m.point({"0", "0"}), m.point({"1", "0"})})})};
       }},
      {"text missing at", [](Maker&) { return std::vector{draw({node(Rule::draw_text, {})})}; }},
      {"text missing size",
       [](Maker& m) { return std::vector{draw({node(Rule::draw_text, {m.point({"0", "0"})})})}; }},
      {"unknown draw command rule: sym_name",
       [](Maker& m) { return std::vector{draw({m.leaf(Rule::sym_name, "x")})}; }},
      // A point of three numbers fails before the line counts its points.
      {"point requires exactly 2 numbers",
       [](Maker& m) { return std::vector{draw({node(Rule::draw_line, {m.point({"0", "0", "0"})})})}; }},
      {"unknown text anchor: middle",
       [](Maker& m) {
         return std::vector{draw({node(Rule::draw_text, {m.point({"0", "0"}), m.leaf(Rule::number, "1"),
                                                         m.leaf(Rule::text_anchor_kw, "middle")})})};
       }},
      // A number that does not read fails before its point counts the numbers.
      {"invalid number literal: 1.2.3",
       [](Maker& m) {
         // "1.2.3" fails to read before the point's count of one number is checked, and the pin
         // direction "x" is never reached.
         return std::vector{pins({node(Rule::sym_pin_def, {m.point({"1.2.3"}), m.leaf(Rule::pin_direction, "x")})})};
       }},
      // Two problems: the pin comes first, so the draw block is never read.
      {"unknown pin direction: x",
       [](Maker& m) {
         return std::vector{pins({node(Rule::sym_pin_def, {m.leaf(Rule::pin_direction, "x")})}),
                            draw({node(Rule::draw_line, {})})};
       }},
  };
  // Each case builds a fresh text, puts the symbol before a plain part P and EOI, and runs
  // build_file. It expects the symbol dropped, exactly one E_SYM_GRAMMAR diagnostic with an empty
  // span, and part P still built.
  for (const Case& c : cases) {
    Maker m;
    HandNode symbol{Rule::symbol_def, 0, 0, c.children(m)};
    HandNode part{Rule::part_def, 0, 0, {m.leaf(Rule::type_name, "P")}};
    ParseTree tree = test::hand_tree(m.text, {{Rule::file, 0, 0, {symbol, part, {Rule::EOI, 0, 0, {}}}}});
    LineIndex lines = LineIndex::build(m.text);
    AstFile ast;
    std::vector<SourceDiagnostic> diagnostics;
    build_file(ParseNode(&tree, 0).children(), lines, ast, diagnostics);
    EXPECT_TRUE(ast.symbols.empty()) << c.message;
    EXPECT_EQ(diagnostics, (std::vector<SourceDiagnostic>{{c.message, "E_SYM_GRAMMAR", Span{}, 0, FindingKind::Other}}));
    ASSERT_EQ(ast.parts.size(), 1u) << c.message;
    EXPECT_EQ(ast.parts[0].name, "P");
  }
}

// Shapes only hand-built trees have that still make a symbol.
TEST(BuildSymbol, HandBuiltShapesThatBuild) {
  Maker m;
  HandNode symbol{
      Rule::symbol_def, 0, 0,
      {m.leaf(Rule::sym_name, "S"),
       draw({node(Rule::draw_line, {m.point({"0", "0"}), m.point({"1", "1"})})}),
       // Blocks accumulate; extra numbers are ignored; the last point of a circle is its center.
       draw({node(Rule::draw_circle, {m.point({"9", "9"}), m.point({"2", "2"}), m.leaf(Rule::number, "3"),
                                       m.leaf(Rule::number, "4")}),
             node(Rule::draw_arc, {m.point({"0", "0"}), m.leaf(Rule::number, "1"), m.leaf(Rule::number, "2"),
                                   m.leaf(Rule::number, "3"), m.leaf(Rule::number, "4")}),
             // Without an anchor keyword or a string: Center and the empty text.
             node(Rule::draw_text, {m.point({"0", "0"}), m.leaf(Rule::number, "1")}),
             node(Rule::draw_text, {m.leaf(Rule::string_literal, "\"\"q\"\""), m.point({"0", "0"}),
                                    m.leaf(Rule::number, "1")})}),
       pins({node(Rule::sym_pin_def, {m.leaf(Rule::identifier, "a")})}),
       node(Rule::sym_label_anchor, {m.point({"1", "2"})}),
       node(Rule::sym_label_anchor, {m.leaf(Rule::text_anchor_kw, "left"), m.point({"3", "4"})})}};
  ParseTree tree = test::hand_tree(m.text, {symbol});
  LineIndex lines = LineIndex::build(m.text);
  // build_symbol returns either the symbol or the one diagnostic that stopped it.
  auto built = build_symbol(ParseNode(&tree, 0), lines);
  // The diagnostic is read only when the assertion fails, that is, only when the variant holds
  // one.
  ASSERT_TRUE(std::holds_alternative<SymbolDef>(built)) << std::get<SourceDiagnostic>(built).message;
  const SymbolDef& s = std::get<SymbolDef>(built);
  using D = DrawCommand;
  // The circle takes its last point and last number, (2, 2) and 4; the arc takes the first three
  // numbers, so 4 is ignored. The doubled-quote text loses every quote.
  EXPECT_EQ(s.draw, (std::vector<DrawCommand>{
                        {D::Line{{0, 0}, {1, 1}}},
                        {D::Circle{{2, 2}, 4, false}},
                        {D::Arc{{0, 0}, 1, 2, 3}},
                        {D::Text{"", {0, 0}, 1, TextAnchor::Center}},
                        {D::Text{"q", {0, 0}, 1, TextAnchor::Center}},
                    }));
  // A pin with nothing but a name sits at the origin, pointing right.
  EXPECT_EQ(s.pins, (std::vector<SymbolPinDef>{{"a", 0, 0, PinDirection::Right, std::nullopt, std::nullopt, Span{0, 0, 1, 1}}}));
  // The second label anchor line replaces the first.
  EXPECT_EQ(s.label_anchor, (LabelAnchor{3, 4, TextAnchor::Left}));

  // The first label anchor line alone: no anchor keyword gives Center.
  Maker m2;
  HandNode lone{Rule::symbol_def, 0, 0, {node(Rule::sym_label_anchor, {m2.point({"1", "2"})})}};
  ParseTree tree2 = test::hand_tree(m2.text, {lone});
  auto built2 = build_symbol(ParseNode(&tree2, 0), LineIndex::build(m2.text));
  ASSERT_TRUE(std::holds_alternative<SymbolDef>(built2));
  // A label anchor line with a point but no anchor keyword gets Center.
  EXPECT_EQ(std::get<SymbolDef>(built2).label_anchor, (LabelAnchor{1, 2, TextAnchor::Center}));
}

}  // namespace
}  // namespace vorn
