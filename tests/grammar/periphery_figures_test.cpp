// The "figures" element: primitives, shared pairs and point lists, hints, node extents and the
// positions and expected lists of its failures. Each text stands inside a module.
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// A module whose only element is `figures` written as given, standing on its own line.
std::string in_module(const std::string& figures) {
  return "module M {\n  " + figures + "\n}\n";
}

// A figures block holding `defs` on its own lines.
std::string in_figures(const std::string& defs) {
  return in_module("figures {\n    " + defs + "\n  }");
}

// Bare rendering of an absolute pair such as "(0, 0)": a coordinate holding an absolute anchor
// with two floats.
const std::string kAbs = "figure_coord(figure_abs_anchor(figure_float figure_float))";
// Bare rendering of a pin-anchored pair such as "U1.p(1, 2)": the two names before and after the
// dot become identifiers, and the parenthesised numbers become floats.
const std::string kPin =
    "figure_coord(figure_pin_anchor(identifier identifier figure_float figure_float))";
// Bare rendering of a size pair such as "(4, 2)", which ellipse also uses for its radius.
const std::string kSize = "figure_size(figure_float figure_float)";

// Each case parses a whole file from Rule::file and renders the node chosen by rule and zero-based
// index, so one case can look at a whole primitive or at a single inner node.
TEST(PeripheryFigures, EveryPrimitiveHasItsChildren) {
  // One parenthesised point of a list, as it appears inside figure_points.
  const std::string point = "figure_point_entry(figure_point(figure_float figure_float))";
  // Cases with NodeStyle::Bare compare rule names only, and the others also quote each node's
  // source text. The arc case shows that radius parses as figure_float while from_deg and
  // sweep_deg take signed_integer. The "linefrom:(0,0)to:(1,1)" case shows that a keyword, its
  // property words and its pairs need no spaces between them.
  expect_shapes(
      Rule::file,
      {
          {"line with an absolute and a pin-anchored end",
           in_figures("a: line from: (0, 0) to: U1.p(1, 2)"), Rule::figure_primitive, 0,
           "figure_primitive(figure_line(" + kAbs + " " + kPin + "))", NodeStyle::Bare},
          {"rectangle", in_figures("a: figure_rect place: (0, 0) size: (4, 2)"),
           Rule::figure_primitive, 0,
           "figure_primitive(figure_rect_kw(" + kAbs + " " + kSize + "))", NodeStyle::Bare},
          {"circle", in_figures("a: circle place: (0, 0) radius: 1.5"), Rule::figure_primitive, 0,
           "figure_primitive(figure_circle(" + kAbs + " figure_float))", NodeStyle::Bare},
          {"ellipse takes a pair as radius", in_figures("a: ellipse place: (0, 0) radius: (2, 1)"),
           Rule::figure_primitive, 0,
           "figure_primitive(figure_ellipse(" + kAbs + " " + kSize + "))", NodeStyle::Bare},
          {"arc with signed whole angles",
           in_figures("a: arc center: (0, 0) radius: 2 from_deg: -45 sweep_deg: 90"),
           Rule::figure_arc, 0,
           "figure_arc'arc center: (0, 0) radius: 2 from_deg: -45 sweep_deg: 90'(figure_coord'(0, "
           "0)'("
           "figure_abs_anchor'(0, 0)'(figure_float'0' figure_float'0')) figure_float'2' "
           "signed_integer'-45' "
           "signed_integer'90')"},
          {"arrow", in_figures("a: arrow from: U1.p(0, 0) to: (1, 1)"), Rule::figure_primitive, 0,
           "figure_primitive(figure_arrow(" + kPin + " " + kAbs + "))", NodeStyle::Bare},
          {"text: the string comes straight after the keyword",
           in_figures("a: figure_text \"Gain\" place: (1, 2)"), Rule::figure_text_kw, 0,
           "figure_text_kw'figure_text \"Gain\" place: (1, 2)'(string_literal'\"Gain\"' "
           "figure_coord'(1, 2)'("
           "figure_abs_anchor'(1, 2)'(figure_float'1' figure_float'2')))"},
          {"triangle", in_figures("a: triangle place: (0, 0) size: (1, 1)"), Rule::figure_primitive,
           0, "figure_primitive(figure_triangle(" + kAbs + " " + kSize + "))", NodeStyle::Bare},
          {"polygon", in_figures("a: polygon place: (0, 0) points: [(0, 0), (1, 0), (1, 1)]"),
           Rule::figure_primitive, 0,
           "figure_primitive(figure_polygon(" + kAbs + " figure_points(" + point + " " + point +
               " " + point + ")))",
           NodeStyle::Bare},
          {"polyline", in_figures("a: polyline from: U1.p(0, 0) points: [(1, 1)]"),
           Rule::figure_primitive, 0,
           "figure_primitive(figure_polyline(" + kPin + " figure_points(" + point + ")))",
           NodeStyle::Bare},
          {"parametric with connect",
           in_figures("a: parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.28, 0.1) connect: line"),
           Rule::figure_parametric, 0,
           "figure_parametric'parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.28, 0.1) connect: "
           "line'("
           "string_literal'\"cos(t)\"' string_literal'\"sin(t)\"' figure_float'0' "
           "figure_float'6.28' "
           "figure_float'0.1' parametric_connect'line')"},
          {"pattern around a centre",
           in_figures("a: pattern source: b rotate_around: (0, 0) count: 6 step_deg: 60"),
           Rule::figure_pattern, 0,
           "figure_pattern(identifier pattern_rotate(figure_abs_anchor(figure_float figure_float) "
           "integer "
           "figure_float))",
           NodeStyle::Bare},
          {"pattern on a grid",
           in_figures("a: pattern source: b axis_replicate: ( count_x: 3 , count_y: 2 , dx: 1.5 , "
                      "dy: -2 )"),
           Rule::pattern_grid, 0,
           "pattern_grid'axis_replicate: ( count_x: 3 , count_y: 2 , dx: 1.5 , dy: -2 "
           ")'(integer'3' integer'2' "
           "figure_float'1.5' figure_float'-2')"},
          {"mirror over an axis", in_figures("a: mirror source: b axis: y"), Rule::figure_mirror, 0,
           "figure_mirror'mirror source: b axis: y'(identifier'b' mirror_axis_simple'axis: y'("
           "mirror_axis_keyword'y'))"},
          {"mirror over a line", in_figures("a: mirror source: b axis_line: from (0, 0) to (1, 1)"),
           Rule::figure_mirror, 0,
           "figure_mirror(identifier mirror_axis_line(figure_abs_anchor(figure_float figure_float) "
           "figure_abs_anchor(figure_float figure_float)))",
           NodeStyle::Bare},
          {"keyword written against its first property and values against the next word",
           in_figures("a: linefrom:(0,0)to:(1,1)"), Rule::figure_line, 0,
           "figure_line'linefrom:(0,0)to:(1,1)'(figure_coord'(0,0)'(figure_abs_anchor'(0,0)'("
           "figure_float'0' "
           "figure_float'0')) figure_coord'(1,1)'(figure_abs_anchor'(1,1)'(figure_float'1' "
           "figure_float'1')))"},
          {"pin anchor with spaces around its punctuation",
           in_figures("a: circle place: U1 . p ( -1.5 , 2 ) radius: 1"), Rule::figure_coord, 0,
           "figure_coord'U1 . p ( -1.5 , 2 )'(figure_pin_anchor'U1 . p ( -1.5 , 2 "
           ")'(identifier'U1' identifier'p' "
           "figure_float'-1.5' figure_float'2'))"},
      });
}

// Covers empty blocks, the id-and-primitive shape of a definition, and the hints that may follow a
// primitive.
TEST(PeripheryFigures, BlocksDefinitionsAndHints) {
  // Expected node texts write line feeds as backslash-n, which is how the empty block over lines
  // shows its blank line. Hints may repeat and keep source order. A place: after the primitive's
  // own place: becomes a hint. Words like z: and place: at the start of a line followed by a
  // primitive keyword start new definitions instead of hints.
  expect_shapes(
      Rule::file,
      {
          {"empty block on one line", in_module("figures {}"), Rule::figures_block, 0,
           "figures_block'figures {}'"},
          {"empty block over lines", in_module("figures {\n\n  }"), Rule::figures_block, 0,
           "figures_block'figures {\\n\\n  }'"},
          {"circle: id and primitive", in_figures("c1: circle place: (1, 2) radius: 3"),
           Rule::figure_def, 0,
           "figure_def(figure_id(identifier) figure_primitive(figure_circle(" + kAbs +
               " figure_float)))",
           NodeStyle::Bare},
          {"hints on the primitive's line and below, in source order",
           in_figures("a: circle place: (0, 0) radius: 1 z: -2 rot: 90\n\n      lock: full_locked\n"
                      "      visible: false interactive: true style { stroke: #ff0000; }\n"
                      "      place: (3, 4)"),
           Rule::figure_def, 0,
           "figure_def(figure_id(identifier) figure_primitive(figure_circle(" + kAbs +
               " figure_float)) figure_hint(z_prop(signed_integer)) "
               "figure_hint(rot_prop(rotation_value)) "
               "figure_hint(lock_prop(lock_value)) figure_hint(visible_prop(visible_value)) "
               "figure_hint(interactive_prop(interactive_value)) "
               "figure_hint(inline_style_block(inline_style_decl("
               "inline_style_name(identifier) inline_style_value(style_color_value)))) "
               "figure_hint(figure_place_prop(figure_place_coord(figure_float figure_float))))",
           NodeStyle::Bare},
          {"a repeated hint", in_figures("a: circle place: (0, 0) radius: 1 z: 1 z: 2"),
           Rule::figure_def, 0,
           "figure_def(figure_id(identifier) figure_primitive(figure_circle(" + kAbs +
               " figure_float)) figure_hint(z_prop(signed_integer)) "
               "figure_hint(z_prop(signed_integer)))",
           NodeStyle::Bare},
          {"the first place: is the property, a later one the hint",
           in_figures("a: figure_rect place: (0, 0) size: (2, 1) place: (5, 5)"), Rule::figure_def,
           0,
           "figure_def(figure_id(identifier) figure_primitive(figure_rect_kw(" + kAbs + " " +
               kSize +
               ")) figure_hint(figure_place_prop(figure_place_coord(figure_float figure_float))))",
           NodeStyle::Bare},
          {"two figures on one line, the block closed on it",
           in_module(
               "figures { a: circle place: (0, 0) radius: 1 b: line from: (0, 0) to: (1, 1) }"),
           Rule::figures_block, 0,
           "figures_block'figures { a: circle place: (0, 0) radius: 1 b: line from: (0, 0) to: (1, "
           "1) }'("
           "figure_def'a: circle place: (0, 0) radius: 1 '(figure_id'a'(identifier'a') "
           "figure_primitive'circle place: (0, 0) radius: 1'(figure_circle'circle place: (0, 0) "
           "radius: 1'("
           "figure_coord'(0, 0)'(figure_abs_anchor'(0, 0)'(figure_float'0' figure_float'0')) "
           "figure_float'1'))) "
           "figure_def'b: line from: (0, 0) to: (1, 1) '(figure_id'b'(identifier'b') "
           "figure_primitive'line from: (0, 0) to: (1, 1)'(figure_line'line from: (0, 0) to: (1, "
           "1)'("
           "figure_coord'(0, 0)'(figure_abs_anchor'(0, 0)'(figure_float'0' figure_float'0')) "
           "figure_coord'(1, 1)'(figure_abs_anchor'(1, 1)'(figure_float'1' figure_float'1'))))))"},
          {"spaces around the colon", in_figures("a :  circle place: (0, 0) radius: 1"),
           Rule::figure_def, 0,
           "figure_def'a :  circle place: (0, 0) radius: 1\\n  '(figure_id'a'(identifier'a') "
           "figure_primitive'circle place: (0, 0) radius: 1'(figure_circle'circle place: (0, 0) "
           "radius: 1'("
           "figure_coord'(0, 0)'(figure_abs_anchor'(0, 0)'(figure_float'0' figure_float'0')) "
           "figure_float'1')))"},
          {"hint words as identifiers of the next figures",
           in_figures("a: circle place: (0, 0) radius: 1\n    z: line from: (0, 0) to: (1, 1)\n"
                      "    place: arrow from: (0, 0) to: (1, 1)"),
           Rule::figures_block, 0,
           "figures_block(figure_def(figure_id(identifier) figure_primitive(figure_circle(" + kAbs +
               " figure_float))) figure_def(figure_id(identifier) figure_primitive(figure_line(" +
               kAbs + " " + kAbs +
               "))) figure_def(figure_id(identifier) figure_primitive(figure_arrow(" + kAbs + " " +
               kAbs + "))))",
           NodeStyle::Bare},
          {"-1.5 is one number", in_figures("a: circle place: (-1.5, 0) radius: 1"),
           Rule::figure_float, 0, "figure_float'-1.5'"},
          {"parametric without connect",
           in_figures("a: parametric x: \"t\" y: \"t*t\" t: (-1, 1, 0.5)"), Rule::figure_parametric,
           0,
           "figure_parametric(string_literal string_literal figure_float figure_float "
           "figure_float)",
           NodeStyle::Bare},
          {"connect: none",
           in_figures("a: parametric x: \"t\" y: \"t\" t: (0, 1, 1) connect: none"),
           Rule::parametric_connect, 0, "parametric_connect'none'"},
          {"mirror over x", in_figures("a: mirror source: b axis: x"), Rule::mirror_axis_keyword, 0,
           "mirror_axis_keyword'x'"},
      });
}

// Where figure nodes end: a definition covers the line ends after it, and without hints also the
// indentation of the next line; a parametric curve without "connect:" covers its trailing comment.
TEST(PeripheryFigures, NodeExtents) {
  // Figure a has no hints and is followed by a blank line and a comment-only line; b has a hint, c
  // is a parametric curve without connect:, and d has a hint and is the block's last figure.
  const std::string text = in_module(
      "figures {\n"
      "    a: line from: (0, 0) to: (1, 1) // one\n"
      "\n"
      "    // only a comment\n"
      "    b: circle place: (0, 0) radius: 1 z: 2 // two\n"
      "\n"
      "    c: parametric x: \"t\" y: \"t\" t: (0, 1, 0.5)  // three\n"
      "    d: polygon place: (0, 0) points: [(0, 0) (1, 1)] lock: unlocked\n"
      "  }");
  // One extent check: a label, the node's rule and its index, and the exact rendered text
  // expected.
  const struct {
    const char* name;
    Rule rule;
    // Zero-based index among all nodes of `rule` in source order: figure_def 3 is d, and
    // figure_primitive 2 is c's primitive.
    std::size_t nth;
    // The rule name followed by the node's text in quotes, with line feeds written as backslash-n.
    const char* want;
  } cases[] = {
      {"without hints: up to the next figure", Rule::figure_def, 0,
       "figure_def'a: line from: (0, 0) to: (1, 1) // one\\n\\n    // only a comment\\n    '"},
      {"with hints: line ends but not the indentation", Rule::figure_def, 1,
       "figure_def'b: circle place: (0, 0) radius: 1 z: 2 // two\\n\\n'"},
      {"the hint itself ends at its value", Rule::figure_hint, 0, "figure_hint'z: 2'"},
      {"parametric keeps the comment after its )", Rule::figure_primitive, 2,
       "figure_primitive'parametric x: \"t\" y: \"t\" t: (0, 1, 0.5)  // three'"},
      {"the point list ends at its ]", Rule::figure_points, 0, "figure_points'[(0, 0) (1, 1)]'"},
      {"a last figure with hints keeps its line end", Rule::figure_def, 3,
       "figure_def'd: polygon place: (0, 0) points: [(0, 0) (1, 1)] lock: unlocked\\n'"},
  };
  // The case name is streamed into the failure message, so a mismatch names the extent rule it
  // broke.
  for (const auto& c : cases) EXPECT_EQ(extent(text, c.rule, c.nth), c.want) << c.name;
}

// Every separator form must give the same tree; bare numbers pair up two at a time into
// figure_point_bare entries.
TEST(PeripheryFigures, PointSeparators) {
  // Expected shape for two parenthesised points, whichever separator stands between them.
  const std::string two =
      "figure_points(figure_point_entry(figure_point(figure_float figure_float)) "
      "figure_point_entry(figure_point(figure_float figure_float)))";
  // Expected shape for four bare numbers, read as two x-y pairs.
  const std::string bare2 =
      "figure_points(figure_point_entry(figure_point_bare(figure_float figure_float)) "
      "figure_point_entry(figure_point_bare(figure_float figure_float)))";
  // Each row places `points` after a polyline's "points:" and compares the bare rendering of the
  // list with `want`.
  const struct {
    const char* name;
    const char* points;
    // A reference bound to `two` or `bare2`, which outlive the loop, so the rows carry no copies
    // of those strings.
    const std::string& want;
  } cases[] = {
      {"comma", "[(0, 0), (1, 1)]", two},
      {"line break", "[(0, 0)\n      (1, 1)]", two},
      {"comma and line break", "[(0, 0),\n      (1, 1)\n    ]", two},
      {"two commas", "[(0, 0),, (1, 1)]", two},
      {"a space only", "[(0, 0) (1, 1)]", two},
      {"trailing comma", "[(0, 0), (1, 1),]", two},
      {"comma at the start of a line, comments between",
       "[ // pts\n      (0, 0) // a\n      , (1, 1)\n    ]", two},
      {"four bare numbers", "[0, 0, 1.5, -1]", bare2},
      {"bare pairs on lines", "[\n      0, 0\n      1, 1,\n    ]", bare2},
  };
  for (const auto& c : cases) {
    // Labels any failing expectation inside this iteration with the row's name.
    SCOPED_TRACE(c.name);
    // Renders the first figure_points node, which is the only list in each text.
    EXPECT_EQ(render_node(Rule::file,
                          in_figures(std::string("a: polyline from: (0, 0) points: ") + c.points),
                          Rule::figure_points, 0, NodeStyle::Bare),
              c.want);
  }
  // A parenthesised point and a bare pair may share one list: in "[(0, 0), 2, 3]" the first entry
  // stays a figure_point, and 2 and 3 pair up into one figure_point_bare.
  EXPECT_EQ(render_node(Rule::file, in_figures("a: polygon place: (0, 0) points: [(0, 0), 2, 3]"),
                        Rule::figure_points, 0, NodeStyle::Bare),
            "figure_points(figure_point_entry(figure_point(figure_float figure_float)) "
            "figure_point_entry(figure_point_bare(figure_float figure_float)))");
}

// The ¦ in each text marks where the failure must be reported, and the third field lists the
// expected rule names, separated by commas.
TEST(PeripheryFigures, Failures) {
  // A complete figure that later cases extend, so their faults fall after a valid primitive.
  const std::string circle = "a: circle place: (0, 0) radius: 1";
  // A bad property word is reported at the "(" of the last absolute pair before it, expecting
  // identifier. If the pair before the fault is pin-anchored, or the fault comes before any pair,
  // the position falls back to the primitive keyword. In "1¦e3" the 1 is taken as the radius, so
  // e3 fails as the start of a new definition or a hint. The open-block case is built without
  // in_module because it must stop before any closing brace.
  std::vector<FailureCase> cases = {
      // Unknown keywords, and "rect"/"text" in particular.
      {"rect is no keyword", in_figures("a: ¦rect place: (0, 0) size: (1, 1)"), "figure_primitive"},
      {"text is no keyword", in_figures("a: ¦text \"x\" place: (0, 0)"), "figure_primitive"},
      {"missing colon, first figure", in_figures("¦a circle place: (0, 0) radius: 1"),
       "figure_def"},
      {"missing colon after a figure",
       in_figures(circle + "\n    ¦b circle place: (0, 0) radius: 1"), "figure_def, figure_hint"},
      // A faulty property word: at the "(" of the last absolute pair before it.
      {"misspelt second word", in_figures("a: line from: ¦(0, 0) too: (1, 1)"), "identifier"},
      {"property moved to the next line", in_figures("a: circle place: ¦(0, 0)\n      radius: 1"),
       "identifier"},
      {"the arc's centre is its only pair",
       in_figures("a: arc center: ¦(0, 0) radius: 1 from_deg: 0 sweep: 90"), "identifier"},
      {"space before the colon of a word",
       in_figures("a: figure_rect place: ¦(0, 0) size : (1, 1)"), "identifier"},
      {"pin-anchored pair before the fault", in_figures("a: ¦line from: U1.p(0, 0) tx: (1, 1)"),
       "figure_primitive"},
      {"fault before the first pair", in_figures("a: ¦circle plac: (0, 0) radius: 1"),
       "figure_primitive"},
      {"parametric faults stay at the keyword",
       in_figures("a: ¦parametric x: \"t\" y: \"t\" t: (0, 1)"), "figure_primitive"},
      {"polygon missing points:", in_figures("a: polygon place: ¦(0, 0) [(1, 1)]"), "identifier"},
      // Pattern and mirror.
      {"pattern: unknown form",
       in_figures("a: pattern source: b ¦rotate: (0, 0) count: 3 step_deg: 30"),
       "pattern_rotate, pattern_grid"},
      {"pattern: missing form", in_figures("a: pattern source: b ¦"),
       "pattern_rotate, pattern_grid"},
      {"mirror: unknown form", in_figures("a: mirror source: b ¦axes: x"),
       "mirror_axis_simple, mirror_axis_line"},
      {"mirror: wrong axis", in_figures("a: mirror source: b axis: ¦z"), "mirror_axis_keyword"},
      {"mirror: from: for from",
       in_figures("a: mirror source: b axis_line: from¦: (0, 0) to (1, 1)"), "figure_abs_anchor"},
      {"mirror: pin anchor on the line",
       in_figures("a: mirror source: b axis_line: from ¦U1.p(0, 0) to (1, 1)"),
       "figure_abs_anchor"},
      {"pattern centre is absolute only",
       in_figures("a: pattern source: b rotate_around: ¦U1.p(0, 0) count: 3 step_deg: 30"),
       "figure_abs_anchor"},
      // Pairs without their comma.
      {"coordinate", in_figures("a: circle place: ¦(0 0) radius: 1"), "figure_coord"},
      {"size", in_figures("a: figure_rect place: (0, 0) size: ¦(1 1)"), "figure_size"},
      {"absolute anchor", in_figures("a: mirror source: b axis_line: from ¦(0 0) to (1, 1)"),
       "figure_abs_anchor"},
      {"placement hint", in_figures(circle + " place: ¦(5 5)"),
       "figure_primitive, figure_place_coord"},
      // Numbers.
      {"letter for a number", in_figures("a: circle place: (0, 0) radius: ¦r"), "figure_float"},
      {"leading point", in_figures("a: circle place: (0, 0) radius: ¦.5"), "figure_float"},
      {"plus sign", in_figures("a: circle place: (0, 0) radius: ¦+1"), "figure_float"},
      {"minus apart from its digits", in_figures("a: circle place: (¦- 1, 0) radius: 1"),
       "figure_float"},
      {"exponent", in_figures("a: circle place: (0, 0) radius: 1¦e3"), "figure_def, figure_hint"},
      {"text without its string", in_figures("a: figure_text ¦place: (0, 0)"), "string_literal"},
      {"count is unsigned",
       in_figures("a: pattern source: b rotate_around: (0, 0) count: ¦-3 step_deg: 30"), "integer"},
      // Point lists.
      {"points: without [", in_figures("a: polygon place: (0, 0) points: ¦(1, 1)"),
       "figure_points"},
      {"empty list", in_figures("a: polygon place: (0, 0) points: [¦]"), "figure_point_entry"},
      {"empty list over lines", in_figures("a: polygon place: (0, 0) points: [ // none\n    ¦]"),
       "figure_point_entry"},
      {"comma before the first point", in_figures("a: polygon place: (0, 0) points: [¦, (1, 1)]"),
       "figure_point_entry"},
      {"three bare numbers", in_figures("a: polyline from: (0, 0) points: [1, 2, ¦3]"),
       "figure_point_entry"},
      {"a point that is no pair", in_figures("a: polyline from: (0, 0) points: [(1, 1), ¦(2)]"),
       "figure_point_entry"},
      // After the primitive.
      {"fraction after z:", in_figures(circle + " z: 3¦.5"), "figure_hint, identifier"},
      {"fraction after the sweep",
       in_figures("a: arc center: (0, 0) radius: 1 from_deg: 0 sweep_deg: 90¦.5"),
       "figure_hint, identifier"},
      {"comma between hints", in_figures(circle + " z: 1¦, rot: 90"), "figure_hint, identifier"},
      {"stray text after a figure", in_figures(circle + " ¦[1]"), "figure_hint, identifier"},
      {"interactive: with another word", in_figures(circle + " interactive: ¦yes"),
       "figure_primitive, interactive_value"},
      {"pin-anchored placement hint", in_figures(circle + "\n      place: ¦U1.p(0, 0)"),
       "figure_primitive, figure_place_coord"},
      {"block left open", "module M {\n  figures {\n    " + circle + "\n¦",
       "figure_hint, identifier"},
      {"open brace on the next line", in_module("¦figures\n  {\n  }"), "module_element"},
  };
  // Parses every case from Rule::file and checks each one's position and expected names.
  expect_failures(Rule::file, cases);
}

// Checks the full message layout: the " --> line:column" header, the source line, a caret and
// dashes under the column, and "= expected" with the names joined by " or ".
TEST(PeripheryFigures, StandardTexts) {
  EXPECT_EQ(error_text(Rule::file, in_figures("a: line from: (0, 0) too: (1, 1)")),
            " --> 3:19\n"
            "  |\n"
            "3 |     a: line from: (0, 0) too: (1, 1)\n"
            "  |                   ^---\n"
            "  |\n"
            "  = expected identifier");
  // Tabs before the position come back as tabs; three names take ", or".
  EXPECT_EQ(
      error_text(
          Rule::file,
          "module M {\n\tfigures {\n\t\ta: circle place: (0, 0) radius: 1 z: 1, rot: 90\n\t}\n}\n"),
      " --> 3:41\n"
      "  |\n"
      "3 | \t\ta: circle place: (0, 0) radius: 1 z: 1, rot: 90\n"
      "  | \t\t                                      ^---\n"
      "  |\n"
      "  = expected figure_hint or identifier");
  // Left open at the end of a text that ends with a line feed: an empty shown line.
  EXPECT_EQ(
      error_text(Rule::file, "module M {\n  figures {\n    a: circle place: (0, 0) radius: 1\n"),
      " --> 4:1\n"
      "  |\n"
      "4 | \n"
      "  | ^---\n"
      "  |\n"
      "  = expected figure_hint or identifier");
  // Counting columns: four spaces plus "a: circle place: (0, 0) radius: 1 place: " is 45
  // characters, so the "(" of the comma-less pair is column 46, reported with the same two names
  // as the placement-hint failure case.
  EXPECT_EQ(
      error_text(
          Rule::file,
          "module M {\n  figures {\n    a: circle place: (0, 0) radius: 1 place: (5 5)\n  }\n}"),
      " --> 3:46\n"
      "  |\n"
      "3 |     a: circle place: (0, 0) radius: 1 place: (5 5)\n"
      "  |                                              ^---\n"
      "  |\n"
      "  = expected figure_primitive or figure_place_coord");
}

}  // namespace
}  // namespace vorn::test
