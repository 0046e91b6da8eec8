// Notes and figures: the note body rules, every figure primitive's defaults and the hints, through
// the whole parse where a text can show them and through hand-laid trees where none can.
#include <string>
#include <string_view>

#include "hand_tree.hpp"
#include "parse_support.hpp"
#include "syntax/ast.hpp"
#include "syntax/build_notes_figures.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::Laid;
using test::laid_tree;
using test::module_of;
using R = Rule;

// Shorthand for an absolute figure coordinate.
FigureCoord abs(double x, double y) { return FigureCoord::Absolute{x, y}; }

// Wraps the line in a figures block; any count other than one records a failure and returns a
// default FigureDef.
FigureDef figure_of(std::string_view line) {
  ModuleDef module = module_of("module M {\n  figures {\n    " + std::string(line) + "\n  }\n}\n");
  if (module.figures.size() != 1) {
    ADD_FAILURE() << "expected one figure in: " << line;
    return {};
  }
  return module.figures.front();
}

// The one figure of a hand-laid `figure_def`.
FigureDef laid_figure(std::vector<Laid> children) {
  // The line index is built from the text that laid_tree leaves in text for the laid pieces.
  std::string text;
  ParseTree tree = laid_tree({R::figures_block, "", {{R::figure_def, "", std::move(children)}}}, text);
  std::vector<FigureDef> figures = build_figures(ParseNode(&tree, 0), LineIndex::build(text));
  // Any count other than one returns a default FigureDef, without recording a failure.
  if (figures.size() != 1) return {};
  return figures.front();
}

// Wraps a primitive's rule in the figure_primitive node that build_figures reads.
Laid primitive(Rule rule, std::vector<Laid> children) {
  return {R::figure_primitive, "", {{rule, "", std::move(children)}}};
}
Laid number(std::string_view text) { return {R::figure_float, text}; }
// An absolute anchor holds two number leaves; coord adds the figure_coord node around it that the
// primitives read.
Laid anchor(std::string_view x, std::string_view y) { return {R::figure_abs_anchor, "", {number(x), number(y)}}; }
Laid coord(std::string_view x, std::string_view y) { return {R::figure_coord, "", {anchor(x, y)}}; }
// A hint node holding one property rule, whose only child is a value leaf with the given text.
Laid hint(Rule rule, Rule value_rule, std::string_view value) {
  return {R::figure_hint, "", {{rule, "", {{value_rule, value}}}}};
}

// raw_note_body drops the brackets, the blank lines before and after the text and the blanks
// around each line, keeps blank lines inside it, reads only "\]" as an escape and turns CRLF into
// LF; text without brackets is only trimmed, and a lone "[" is returned unchanged.
TEST(BuildNotes, RawBodyRules) {
  struct Case {
    std::string_view raw;
    std::string_view body;
  } cases[] = {
      {"[\n      first line\n\n      second\n    ]", "first line\n\nsecond"},
      {"[\n\n  only\n\n\n]", "only"},
      {"[a\n\n\nb]", "a\n\n\nb"},
      {"[  a \\] b \\]]", "a ] b ]"},
      {"[a\\nb \\x]", "a\\nb \\x"},  // no other escape
      {"[x\r\n  y\r\n]", "x\ny"},
      {"[\xE3\x80\x80wide\xC2\xA0]", "wide"},  // Unicode blanks trimmed
      {"[\n   \n\t\n]", ""},
      {"[]", ""},
      {"  no brackets ", "no brackets"},
      {"[", "["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // raw_note_body is called on the raw text directly, with no parse.
    EXPECT_EQ(raw_note_body(c.raw), c.body);
  }
}

TEST(BuildNotes, EveryFieldThroughTheParse) {
  // n1's bracketed body holds an escaped bracket, and its hints continue on the next line.
  constexpr std::string_view text =
      "module M {\n"
      "  notes {\n"
      "    n1: note [\n"
      "      Keep \\] clear\n"
      "    ] place: U1.A(3, -4) rot: 270\n"
      "      lock: full_locked visible: false style { color: red; }\n"
      "    n2: note \"plain text\"\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);
  ASSERT_EQ(module.notes.size(), 2u);
  const NoteDef& n1 = module.notes[0];
  EXPECT_EQ(n1.id, "n1");
  // "\]" becomes "]", and the lines and blanks around the text are dropped.
  EXPECT_EQ(n1.body, "Keep ] clear");
  EXPECT_EQ(n1.placement, (Placement{PlaceTarget{PlaceTarget::Pin{"U1", "A"}}, std::nullopt, 3, -4}));
  EXPECT_EQ(n1.rot, std::optional<std::uint16_t>(270));
  EXPECT_EQ(n1.lock, "full_locked");
  EXPECT_EQ(n1.visible, std::optional<bool>(false));
  ASSERT_EQ(n1.style.size(), 1u);
  EXPECT_EQ(n1.style[0].value, "red");
  // The note span starts at its id.
  EXPECT_EQ(test::text_at(text, n1.span).substr(0, 9), "n1: note ");
  EXPECT_EQ(n1.span.line, 3u);

  const NoteDef& n2 = module.notes[1];
  // A quoted body loses its quotes.
  EXPECT_EQ(n2.body, "plain text");
  EXPECT_FALSE(n2.placement || n2.rot || n2.lock || n2.visible);
  EXPECT_TRUE(n2.style.empty());
}

TEST(BuildNotes, HandShapes) {
  // A string body loses every surrounding quote; a body without literal, and a placement that
  // does not build, leave their fields empty.
  std::string text;
  // Note a has a doubly quoted string body; note b has an identifier body, an unknown visibility
  // word and a placement holding only an identifier.
  ParseTree tree = laid_tree(
      {R::notes_block, "",
       {{R::note_def, "", {{R::note_id, "a"}, {R::note_body, "", {{R::string_literal, "\"\"x\"\""}}}}},
        {R::note_def, "",
         {{R::note_id, "b"},
          {R::note_body, "", {{R::identifier, "word"}}},
          {R::note_hint, "", {{R::visible_prop, "", {{R::visible_value, "maybe"}}}}},
          {R::note_hint, "", {{R::place_prop, "", {{R::identifier, "U1"}}}}}}}}},
      text);
  std::vector<NoteDef> notes = build_notes(ParseNode(&tree, 0), LineIndex::build(text));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].body, "x");
  EXPECT_EQ(notes[1].body, "");
  EXPECT_EQ(notes[1].visible, std::optional<bool>(false));  // a note reads only "true" as true
  EXPECT_EQ(notes[1].placement, std::nullopt);
}

// Each case gives the shape a whole primitive line builds; points take parenthesised and bare
// pairs, skip the empty entry between ",," and a trailing comma, and may be split over lines.
TEST(BuildFigures, PrimitivesThroughTheParse) {
  struct Case {
    std::string_view line;
    FigureShape shape;
  } cases[] = {
      {"a: line from: (1, 2) to: U1.p(-0.5, 3)",
       FigureShape::Line{abs(1, 2), FigureCoord::PinAnchor{"U1", "p", -0.5, 3}}},
      {"a: figure_rect place: (1, 2) size: (3.5, 4)", FigureShape::Rect{abs(1, 2), {3.5, 4}}},
      {"a: circle place: (1, 2) radius: 2.25", FigureShape::Circle{abs(1, 2), 2.25}},
      {"a: ellipse place: (1, 2) radius: (5, 6)", FigureShape::Ellipse{abs(1, 2), {5, 6}}},
      {"a: arc center: (1, 2) radius: 3 from_deg: -90 sweep_deg: 180",
       FigureShape::Arc{abs(1, 2), 3, -90, 180}},
      // An angle beyond i32 does not read; the next one takes its place.
      {"a: arc center: (1, 2) radius: 3 from_deg: 2147483648 sweep_deg: 45", FigureShape::Arc{abs(1, 2), 3, 45, 0}},
      {"a: arrow from: (1, 2) to: (3, 4)", FigureShape::Arrow{abs(1, 2), abs(3, 4)}},
      {"a: figure_text \"Hi there\" place: (1, 2)", FigureShape::Text{"Hi there", abs(1, 2)}},
      {"a: triangle place: (1, 2) size: (3, 4)", FigureShape::Triangle{abs(1, 2), {3, 4}}},
      {"a: polygon place: (1, 2) points: [(0, 0) 1, 2,, (3, -4),]",
       FigureShape::Polygon{abs(1, 2), {{0, 0}, {1, 2}, {3, -4}}}},
      {"a: polyline from: (1, 2) points: [\n      (0, 0)\n      5, 6\n    ]",
       FigureShape::Polyline{abs(1, 2), {{0, 0}, {5, 6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Comparing whole FigureShape values checks both the variant and every field.
    EXPECT_EQ(figure_of(c.line).shape, c.shape);
  }
}

// connect falls back to "line" when not given.
TEST(BuildFigures, Parametric) {
  using P = FigureShape::Parametric;
  struct Case {
    std::string_view line;
    P shape;
  } cases[] = {
      {"a: parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.28, 0.5) connect: none",
       P{"cos(t)", "sin(t)", 0, 6.28, 0.5, "none"}},
      {"a: parametric x: \"t\" y: \"t*t\" t: (-1, 1, 0.25)", P{"t", "t*t", -1, 1, 0.25, "line"}},
      // An empty first string sends the second to x_expr as well.
      {"a: parametric x: \"\" y: \"t\" t: (0, 1, 0.1)", P{"t", "", 0, 1, 0.1, "line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(figure_of(c.line).shape, FigureShape{c.shape});
  }

  // Missing numbers take 0, 1.0 and 0.1; quotes are cut by one byte only; a later third string
  // replaces y_expr.
  FigureDef bare = laid_figure({primitive(
      R::figure_parametric,
      {{R::string_literal, "\"\"a\"\""}, {R::string_literal, "\"b\""}, {R::string_literal, "\"c\""}})});
  // The doubled quotes lose only one byte at each end, and "c" replaces "b" as y_expr.
  EXPECT_EQ(bare.shape, FigureShape{(P{"\"a\"", "c", 0.0, 1.0, 0.1, "line"})});
  // "x" does not read as a number and takes no slot, so 2 becomes t_start while t_end and t_step
  // keep 1.0 and 0.1.
  FigureDef one = laid_figure({primitive(R::figure_parametric, {number("x"), number("2")})});
  EXPECT_EQ(one.shape, FigureShape{(P{"", "", 2.0, 1.0, 0.1, "line"})});
}

TEST(BuildFigures, PatternAndMirror) {
  using Pattern = FigureShape::Pattern;
  using Mirror = FigureShape::Mirror;
  // rotate_around gives a Rotate op holding centre, count and step in degrees.
  EXPECT_EQ(figure_of("a: pattern source: b rotate_around: (1, -2) count: 6 step_deg: 60").shape,
            FigureShape{(Pattern{"b", PatternOp::Rotate{abs(1, -2), 6, 60}})});
  // A count of 4294967296 does not fit u32 and falls back to 1.
  EXPECT_EQ(figure_of("a: pattern source: b rotate_around: (0, 0) count: 4294967296 step_deg: 60").shape,
            FigureShape{(Pattern{"b", PatternOp::Rotate{abs(0, 0), 1, 60}})});
  // axis_replicate gives a Grid op holding both counts, then both steps.
  EXPECT_EQ(figure_of("a: pattern source: b axis_replicate: (count_x: 3, count_y: 2, dx: 2.5, dy: -1)").shape,
            FigureShape{(Pattern{"b", PatternOp::Grid{3, 2, 2.5, -1}})});
  EXPECT_EQ(figure_of("a: mirror source: b axis: y").shape, FigureShape{(Mirror{"b", MirrorAxis::Y{}})});
  EXPECT_EQ(figure_of("a: mirror source: b axis: x").shape, FigureShape{(Mirror{"b", MirrorAxis::X{}})});
  // axis_line with two points gives a Line axis.
  EXPECT_EQ(figure_of("a: mirror source: b axis_line: from (1, 2) to (3, 4)").shape,
            FigureShape{(Mirror{"b", MirrorAxis::Line{{1, 2}, {3, 4}}})});

  // Missing pieces take defaults: a pattern without op is Grid 1, 1, 1.0, 1.0; a rotate without
  // pieces is centre (0, 0), count 1, step 0; a grid's missing count and step are 1 and 1.0; a
  // missing second axis point is (1, 0); an unknown last keyword gives X.
  struct Case {
    std::string_view name;
    std::vector<Laid> children;
    FigureShape shape;
  } cases[] = {
      {"pattern without op", {{R::identifier, "b"}}, Pattern{"b", PatternOp::Grid{1, 1, 1.0, 1.0}}},
      {"rotate without pieces",
       {{R::identifier, "b"}, {R::pattern_rotate, "", {{R::identifier, "x"}}}},
       Pattern{"b", PatternOp::Rotate{abs(0, 0), 1, 0.0}}},
      {"rotate with unreadable step",
       {{R::pattern_rotate, "", {anchor("1", "2"), {R::integer, "3"}, number("-")}}},
       Pattern{"", PatternOp::Rotate{abs(1, 2), 3, 0.0}}},
      {"grid with one count and one step",
       {{R::pattern_grid, "", {{R::integer, "5"}, number("0.5")}}},
       Pattern{"", PatternOp::Grid{5, 1, 0.5, 1.0}}},
      {"mirror without axis", {{R::identifier, "b"}}, Mirror{"b", MirrorAxis::X{}}},
      {"axis line with one point",
       {{R::identifier, "b"}, {R::mirror_axis_line, "", {anchor("2", "3")}}},
       Mirror{"b", MirrorAxis::Line{{2, 3}, {1.0, 0.0}}}},
      {"simple axis, last keyword wins",
       {{R::mirror_axis_simple, "", {{R::mirror_axis_keyword, "y"}, {R::mirror_axis_keyword, "z"}}}},
       Mirror{"", MirrorAxis::X{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule is picked from the expected variant, so each case's children are laid under
    // figure_pattern or figure_mirror.
    Rule rule = std::holds_alternative<Pattern>(c.shape.value) ? R::figure_pattern : R::figure_mirror;
    EXPECT_EQ(laid_figure({primitive(rule, c.children)}).shape, c.shape);
  }
}

TEST(BuildFigures, HandShapesTakeTheirDefaults) {
  // A figure without a primitive is a zero line; a missing or unreadable number gives 0, a later
  // coordinate, size or shape replaces an earlier one, and a size or point with one number gets 0
  // for the other.
  struct Case {
    std::string_view name;
    std::vector<Laid> children;
    FigureShape shape;
  } cases[] = {
      {"no primitive", {{R::figure_id, "f"}}, FigureShape::Line{abs(0, 0), abs(0, 0)}},
      {"primitive without child", {{R::figure_primitive, "x"}}, FigureShape::Line{}},
      {"circle without radius", {primitive(R::figure_circle, {coord("1", "2")})}, FigureShape::Circle{abs(1, 2), 0}},
      {"circle whose last radius does not read",
       {primitive(R::figure_circle, {number("4"), number("-")})},
       FigureShape::Circle{abs(0, 0), 0}},
      {"arc with one angle",
       {primitive(R::figure_arc, {coord("1", "2"), number("3"), {R::signed_integer, "-45"}})},
       FigureShape::Arc{abs(1, 2), 3, -45, 0}},
      {"line with one coordinate", {primitive(R::figure_line, {coord("1", "2")})},
       FigureShape::Line{abs(1, 2), abs(0, 0)}},
      {"last coordinate and size win",
       {primitive(R::figure_rect_kw,
                  {coord("1", "2"), {R::figure_size, "", {number("3"), number("4")}}, coord("5", "6"),
                   {R::figure_size, "", {number("7")}}})},
       FigureShape::Rect{abs(5, 6), {7, 0}}},
      {"point with a single number",
       {primitive(R::figure_polygon,
                  {{R::figure_points, "",
                    {{R::figure_point_entry, "", {{R::figure_point_bare, "", {number("9")}}}},
                     {R::figure_point_entry, "x"}}}})},
       FigureShape::Polygon{abs(0, 0), {{9, 0}}}},
      {"text without string", {primitive(R::figure_text_kw, {coord("1", "2")})}, FigureShape::Text{"", abs(1, 2)}},
      {"a later shape replaces the earlier",
       {primitive(R::figure_circle, {}), primitive(R::figure_text_kw, {{R::string_literal, "\"\"t\"\""}})},
       FigureShape::Text{"t", abs(0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds one hand-laid figure and compares only its shape.
    EXPECT_EQ(laid_figure(c.children).shape, c.shape);
  }
}

TEST(BuildFigures, Hints) {
  FigureDef all = figure_of(
      "f: circle place: (0, 0) radius: 1 place: (2.5, -3) z: -7 rot: 270 lock: route_locked\n"
      "      visible: false interactive: true style { fill: blue; }");
  // The second place replaces the first.
  EXPECT_EQ(all.place, std::optional<NumberPair>(NumberPair{2.5, -3}));
  EXPECT_EQ(all.z, std::optional<std::int32_t>(-7));
  EXPECT_EQ(all.rot, std::optional<std::int32_t>(270));
  EXPECT_EQ(all.lock, "route_locked");
  EXPECT_EQ(all.visible, std::optional<bool>(false));
  EXPECT_EQ(all.interactive, std::optional<bool>(true));
  ASSERT_EQ(all.style.size(), 1u);
  EXPECT_EQ(all.style[0].name, "fill");

  FigureDef none = figure_of("f: circle place: (0, 0) radius: 1");
  EXPECT_FALSE(none.place || none.z || none.rot || none.lock || none.visible || none.interactive);

  // A later z that does not read removes the earlier one.
  EXPECT_EQ(figure_of("f: circle place: (0, 0) radius: 1 z: 4 z: 2147483648").z, std::nullopt);
  // -2147483648, the i32 minimum, still reads.
  EXPECT_EQ(figure_of("f: circle place: (0, 0) radius: 1 z: 4 z: -2147483648").z,
            std::optional<std::int32_t>(-2147483648));

  // Shapes no text has: a signed or unreadable rotation, a third visibility word, a placement
  // with one number.
  FigureDef rot = laid_figure({hint(R::rot_prop, R::rotation_value, "-90")});
  // Unlike an instance's u16 rot, a figure's rotation is an i32 and reads a signed value.
  EXPECT_EQ(rot.rot, std::optional<std::int32_t>(-90));
  // An unreadable rotation clears the earlier 90 and "maybe" clears the earlier true, where a note
  // reads it as false; a placement coordinate with one number gives no place.
  FigureDef cleared = laid_figure({hint(R::rot_prop, R::rotation_value, "90"), hint(R::rot_prop, R::rotation_value, "x"),
                                   hint(R::visible_prop, R::visible_value, "true"),
                                   hint(R::visible_prop, R::visible_value, "maybe"),
                                   hint(R::interactive_prop, R::interactive_value, "false"),
                                   {R::figure_hint, "", {{R::figure_place_prop, "", {{R::figure_place_coord, "", {number("1")}}}}}}});
  EXPECT_EQ(cleared.rot, std::nullopt);
  EXPECT_EQ(cleared.visible, std::nullopt);
  // Interactive reads "false" as false rather than clearing it.
  EXPECT_EQ(cleared.interactive, std::optional<bool>(false));
  EXPECT_EQ(cleared.place, std::nullopt);
}

}  // namespace
}  // namespace vorn
