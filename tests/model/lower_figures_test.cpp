// The figures step: checks in order, lowering, and the expansion of patterns and mirrors with its
// per-file caps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/build_ir.hpp"
#include "model/geometry.hpp"
#include "model/lower_figures.hpp"
#include "model/lower_module.hpp"
#include "model_support.hpp"

namespace vorn {
namespace {

using test::render;
using K = FigureKind;

// Shorthand for an absolute figure point, used to build the expected kinds.
FigurePoint at(double x, double y) { return FigurePoint{FigurePoint::Absolute{x, y}}; }

// The figures of a module whose figures block holds `lines`; instance U1 and net tap T1 exist.
struct Lowered {
  std::vector<IrFigure> figures;
  std::vector<std::string> findings;
};
Lowered lower(std::string_view lines, void (*edit)(ModuleDef&) = nullptr) {
  std::string text = "module M {\n  instances {\n    U1: Res\n    T1: net GND\n  }\n  nets {\n    GND: ground\n  }\n"
                     "  figures {\n" +
                     std::string(lines) + "\n  }\n}\n";
  ModuleDef module = test::module_of(text);
  if (edit != nullptr) edit(module);
  // Each call builds its own budget, so copies generated in one case do not count against the
  // next.
  LoweringBudget budget;
  // lower_module returns the lowered module and its findings together. Only the figures and the
  // rendered findings are kept.
  auto [ir, diagnostics] = lower_module(module, {}, {}, {}, budget);
  return {std::move(ir.figures), render(diagnostics)};
}

// figure_id gives the written id, or for a generated copy the pattern or mirror id followed by
// `#k`.
std::vector<std::string> ids_of(const std::vector<IrFigure>& figures) {
  std::vector<std::string> out;
  for (const IrFigure& f : figures) out.push_back(figure_id(f));
  return out;
}

// A figure with a finding is dropped from the ids. Only one finding is reported per figure, as the
// third `a`, which also names an unknown instance, shows.
TEST(LowerFigures, FindingsInOrder) {
  // Duplicates: the first `a` stays and each later one is reported. An unknown instance is
  // reported once per figure, for its first unknown point. Net tap T1 counts as a known instance.
  struct Case {
    // Ranges: a sweep of 360 passes and -360 does not. Polygons need 2 points and polylines 1.
    // x_expr is checked before y_expr, and an empty expression fails.
    std::string_view name;
    // Sampling: (0, 100000, 1) samples t = 0 through 100000, which is 100001 points and one over
    // the limit, while 99999 fits. A zero or negative step, or a start after the end, passes this
    // check. A count too large to hold, from a tiny step or a huge end, is reported as
    // 18446744073709551615, the largest 64-bit unsigned value.
    std::string_view lines;
    // Sources: a self reference gives E_FIG_009, ahead of any unknown-source check. A source
    // written later in the block counts as unknown. A mirror of a figure dropped for another
    // finding (`m` of `gone`), or a pattern of a dropped pattern (`again` of `s`), raises nothing
    // and stays.
    std::vector<std::string> findings;
    std::vector<std::string> ids;
  } cases[] = {
      {"duplicate ids",
       "    a: circle place: (0, 0) radius: 1\n    a: circle place: (1, 0) radius: 1\n"
       "    a: line from: X.p(0, 0) to: (1, 1)",
       {"E_FIG_002|duplicate figure id `a` in `figures {}`|11:5", "E_FIG_002|duplicate figure id `a` in `figures {}`|12:5"},
       {"a"}},
      {"unknown instances, first point first",
       "    a: line from: U1.p(0, 0) to: X2.q(0, 0)\n    b: arrow from: X3.p(0, 0) to: X4.q(0, 0)\n"
       "    c: circle place: T1.x(0, 0) radius: 1\n    d: polyline from: X5.p(1, 1) points: [(0, 0)]\n"
       "    e: figure_text \"t\" place: X6.p(0, 0)",
       {"E_FIG_003|figure `a` references unknown instance `X2`|10:5",
        "E_FIG_003|figure `b` references unknown instance `X3`|11:5",
        "E_FIG_003|figure `d` references unknown instance `X5`|13:5",
        "E_FIG_003|figure `e` references unknown instance `X6`|14:5"},
       {"c"}},
      {"sweep outside (-360, 360]",
       "    a: arc center: (0, 0) radius: 1 from_deg: 0 sweep_deg: 360\n"
       "    b: arc center: (0, 0) radius: 1 from_deg: 0 sweep_deg: -360\n"
       "    c: arc center: (0, 0) radius: 1 from_deg: 0 sweep_deg: 361\n"
       "    d: arc center: (0, 0) radius: 1 from_deg: 0 sweep_deg: -359",
       {"E_FIG_004|figure `b` arc sweep_deg `-360` is outside (-360..360]|11:5",
        "E_FIG_004|figure `c` arc sweep_deg `361` is outside (-360..360]|12:5"},
       {"a", "d"}},
      {"too few points",
       "    p: polygon place: (0, 0) points: [(1, 1)]\n    q: polygon place: (0, 0) points: [(1, 1) (2, 2)]\n"
       "    r: polyline from: (0, 0) points: [(1, 1)]",
       {"E_FIG_005|figure `p` needs at least 2 point(s)|10:5"},
       {"q", "r"}},
      {"unparseable expressions, x first",
       "    a: parametric x: \"sin(\" y: \"t\" t: (0, 1, 0.1)\n"
       "    b: parametric x: \"t\" y: \"*t\" t: (0, 1, 0.1)\n"
       "    c: parametric x: \"\" y: \"\" t: (0, 1, 0.1)\n"
       "    d: parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 1, 0.1)",
       {"E_FIG_006|figure `a` has unparseable x_expr expression|10:5",
        "E_FIG_006|figure `b` has unparseable y_expr expression|11:5",
        "E_FIG_006|figure `c` has unparseable x_expr expression|12:5"},
       {"d"}},
      {"sampling count boundary",
       "    a: parametric x: \"t\" y: \"t\" t: (0, 100000, 1)\n"
       "    b: parametric x: \"t\" y: \"t\" t: (0, 99999, 1)\n"
       "    c: parametric x: \"t\" y: \"t\" t: (0, 1, 0.00001)\n"
       "    d: parametric x: \"t\" y: \"t\" t: (0, 1000000, 0)\n"
       "    e: parametric x: \"t\" y: \"t\" t: (0, 1000000, -1)\n"
       "    f: parametric x: \"t\" y: \"t\" t: (1000000, 0, 1)\n"
       "    g: parametric x: \"t\" y: \"t\" t: (0, 1, 0.0000000000000000000001)\n"
       "    h: parametric x: \"t\" y: \"t\" t: (0, 18446744073709551615, 1)",
       {"E_FIG_007|figure `a` parametric curve would sample 100001 points (limit 100 000); increase t_step or "
        "narrow [t_start, t_end]|10:5",
        "E_FIG_007|figure `g` parametric curve would sample 18446744073709551615 points (limit 100 000); "
        "increase t_step or narrow [t_start, t_end]|16:5",
        "E_FIG_007|figure `h` parametric curve would sample 18446744073709551615 points (limit 100 000); "
        "increase t_step or narrow [t_start, t_end]|17:5"},
       {"b", "c", "d", "e", "f"}},
      {"self reference before unknown source, forward and dropped sources",
       "    s: pattern source: s axis_replicate: (count_x: 2, count_y: 1, dx: 1, dy: 1)\n"
       "    u: mirror source: nothing axis: x\n"
       "    f: mirror source: later axis: y\n"
       "    later: circle place: (0, 0) radius: 1\n"
       "    gone: circle place: X.p(0, 0) radius: 1\n"
       "    m: mirror source: gone axis: x\n"
       "    again: pattern source: s axis_replicate: (count_x: 2, count_y: 1, dx: 1, dy: 1)",
       {"E_FIG_009|figure `s` pattern/mirror source references itself|10:5",
        "E_FIG_008|figure `u` references unknown source figure `nothing`|11:5",
        "E_FIG_008|figure `f` references unknown source figure `later`|12:5",
        "E_FIG_003|figure `gone` references unknown instance `X`|14:5"},
       {"later", "m", "again"}},  // neither generates a copy: their sources were dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lowered result = lower(c.lines);
    // Findings are compared in the order reported.
    EXPECT_EQ(result.findings, c.findings);
    // The surviving ids, in written order.
    EXPECT_EQ(ids_of(result.figures), c.ids);
  }

  // An empty polyline list only comes from an edited tree.
  Lowered empty = lower("    r: polyline from: (0, 0) points: [(1, 1)]", [](ModuleDef& m) {
    // The grammar needs at least one point, so clearing the list after parsing shows that a
    // polyline with none is refused with a minimum of 1.
    std::get<FigureShape::Polyline>(m.figures[0].shape.value).points.clear();
  });
  EXPECT_EQ(empty.findings, std::vector<std::string>{"E_FIG_005|figure `r` needs at least 1 point(s)|10:5"});
}

TEST(LowerFigures, LoweredFields) {
  Lowered result = lower(
      "    a: parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.5, 0.5) connect: none z: -2 rot: 270\n"
      "      lock: full_locked visible: false interactive: false place: (1.5, -2)\n"
      "      style { stroke_color: \"red\"; stroke_width: 0.5mm; fill: blue; stroke_dash: dashed; stroke_cap: round;\n"
      "        stroke_join: miter; font_size: 3; font_weight: bold; font_style: italic; border_radius: 2.5; other: 1; }\n"
      "    b: pattern source: a rotate_around: (1, 2) count: 0 step_deg: 15\n"
      "    c: mirror source: a axis_line: from (1, 2) to (3, 4)\n"
      "    d: figure_text \"hello\" place: U1.x(1, 2)");
  ASSERT_EQ(result.findings, std::vector<std::string>{});
  // Pattern `b` has count 0 and adds nothing. Mirror `c` adds one copy, `c#1`, placed after all
  // the written figures.
  ASSERT_EQ(ids_of(result.figures), (std::vector<std::string>{"a", "b", "c", "d", "c#1"}));
  const IrFigure& a = result.figures[0];
  EXPECT_EQ(a.kind,
            (K{K::Parametric{SharedText("cos(t)"), SharedText("sin(t)"), 0, 6.5, 0.5, ParametricConnect::None, {}}}));
  // Parametric sits at variant index 10, the same as its tag in KindTagsAndKeywords.
  EXPECT_EQ(a.kind.value.index(), 10u);
  EXPECT_EQ(a.z, -2);
  EXPECT_EQ(a.rot, 270);
  EXPECT_EQ(a.lock, LockLevel::FullLocked);
  EXPECT_FALSE(a.visible);
  EXPECT_FALSE(a.interactive);
  EXPECT_EQ(a.place, (std::pair{1.5, -2.0}));
  // `stroke_width: 0.5mm` becomes 0.5, and `other: 1` appears nowhere in the result.
  EXPECT_EQ(a.style, (FigureStyle{SharedText("red"), 0.5, SharedText("blue"), SharedText("dashed"),
                                   SharedText("round"), SharedText("miter"), 3.0, SharedText("bold"),
                                   SharedText("italic"), 2.5}));
  EXPECT_EQ(result.figures[1].kind,
            (K{K::Pattern{SharedText("a"), IrPatternOp{IrPatternOp::Rotate{at(1, 2), 0, 15}}}}));
  EXPECT_EQ(result.figures[2].kind,
            (K{K::Mirror{SharedText("a"), IrMirrorAxis{IrMirrorAxis::Line{{1, 2}, {3, 4}}}}}));
  const IrFigure& d = result.figures[3];
  EXPECT_EQ(d.kind, (K{K::Text{FigurePoint{FigurePoint::PinAnchor{SharedText("U1"), SharedText("x"), 1, 2}},
                               SharedText("hello")}}));
  // Without those keywords a figure has z 0, is visible and interactive, has lock Absent, and has
  // no rotation, place or style.
  EXPECT_EQ(d.z, 0);
  EXPECT_TRUE(d.visible && d.interactive);
  EXPECT_EQ(d.lock, LockLevel::Absent);
  EXPECT_FALSE(d.rot || d.place || d.style);
}

TEST(LowerFigures, GridAndRotateCopies) {
  Lowered result = lower(
      "    c: circle place: (1, 1) radius: 2 style { fill: red; }\n"
      "    p: polygon place: (0, 0) points: [(1, 1), (2, 2)]\n"
      "    g: pattern source: c axis_replicate: (count_x: 3, count_y: 2, dx: 10, dy: 5) z: 4 place: (7, 8)\n"
      "    q: pattern source: p axis_replicate: (count_x: 2, count_y: 1, dx: 3, dy: 0) style { fill: blue; }\n"
      "    r: pattern source: c rotate_around: (0, 0) count: 4 step_deg: 90 lock: unlocked\n"
      "    none: pattern source: c rotate_around: (0, 0) count: 0 step_deg: 90\n"
      "    again: pattern source: g axis_replicate: (count_x: 2, count_y: 1, dx: 1, dy: 1)");
  ASSERT_EQ(result.findings, std::vector<std::string>{});
  // Copies follow all the written figures, grouped by pattern in written order. `none`, with count
  // 0, adds nothing. `again`, whose source `g` is itself a pattern, adds one copy of it.
  EXPECT_EQ(ids_of(result.figures),
            (std::vector<std::string>{"c", "p", "g", "q", "r", "none", "again", "g#1", "g#2", "g#3", "g#4", "g#5",
                                      "q#1", "r#1", "r#2", "r#3", "r#4", "again#1"}));
  // The source center is (1, 1) with dx 10 and dy 5, so column i and row j sit at (1 + 10i, 1 +
  // 5j). This gives 3 × 2 - 1 = 5 copies.
  const double grid[5][2] = {{11, 1}, {21, 1}, {1, 6}, {11, 6}, {21, 6}};  // row by row, (0, 0) skipped
  for (int k = 0; k < 5; ++k) {
    const IrFigure& copy = result.figures[7 + k];
    SCOPED_TRACE(figure_id(copy));
    EXPECT_EQ(copy.kind, (K{K::Circle{at(grid[k][0], grid[k][1]), 2}}));
    // Grid copies take z and place from the pattern, the style from the source when the pattern
    // sets none, and the span of the pattern.
    EXPECT_EQ(copy.z, 4);
    EXPECT_EQ(copy.place, (std::pair{7.0, 8.0}));
    ASSERT_TRUE(copy.style);
    EXPECT_EQ(copy.style->fill, "red");  // the source's style when the pattern has none
    EXPECT_EQ(copy.span, result.figures[2].span);
  }
  // A pattern moves a polygon's place, never its point list; its own style wins.
  EXPECT_EQ(result.figures[12].kind, (K{K::Polygon{at(3, 0), {{1, 1}, {2, 2}}}}));
  EXPECT_EQ(result.figures[12].style->fill, "blue");

  // Rotate copies run k = 1 to count, at 90·k degrees, so count 4 ends with a copy turned 360°.
  // Their lock comes from the pattern.
  for (int k = 1; k <= 4; ++k) {
    const IrFigure& copy = result.figures[12 + k];
    SCOPED_TRACE(figure_id(copy));
    EXPECT_EQ(copy.kind, (K{K::Circle{rotate_figure_point({0, 0}, 90.0 * k, at(1, 1)), 2}}));
    EXPECT_EQ(copy.lock, LockLevel::Unlocked);
  }
  // (1, 1) turned 90° about the origin is (-1, 1), up to rounding in the trigonometry.
  const auto& quarter = std::get<FigurePoint::Absolute>(std::get<K::Circle>(result.figures[13].kind.value).center.value);
  EXPECT_NEAR(quarter.x, -1, 1e-12);
  EXPECT_NEAR(quarter.y, 1, 1e-12);

  // A copy of a pattern is that pattern's kind unchanged, and copies are never expanded again.
  EXPECT_EQ(result.figures[17].kind, result.figures[2].kind);

  // Generated ids are no figure ids: a mirror of one is an unknown source.
  Lowered unknown = lower(
      "    c: circle place: (1, 1) radius: 2\n"
      "    g: pattern source: c axis_replicate: (count_x: 2, count_y: 1, dx: 1, dy: 1)\n"
      "    m: mirror source: g axis: x",
      [](ModuleDef& m) { std::get<FigureShape::Mirror>(m.figures[2].shape.value).source = "g#1"; });
  // The source is set to a generated id after parsing, and it is reported as unknown.
  EXPECT_EQ(unknown.findings, std::vector<std::string>{"E_FIG_008|figure `m` references unknown source figure `g#1`|12:5"});
}

// A curve over t in [0, 1] by 0.5 whose expressions read `x` and `y`.
K::Parametric curve(std::string_view x, std::string_view y, ParametricConnect connect = ParametricConnect::Line) {
  // Builds the expected value: only the expressions and `connect` vary between the mirror cases.
  return K::Parametric{SharedText(x), SharedText(y), 0, 1, 0.5, connect, {}};
}

// `kind` with a mirrored curve's expressions made as text, as a reader sees them.
K as_read(K kind) {
  // A mirrored curve is rebuilt from the texts that parametric_expressions returns, with the last
  // field empty. A copy then equals a curve written with those texts.
  if (auto* mirrored = std::get_if<K::Parametric>(&kind.value)) {
    auto [x, y] = parametric_expressions(*mirrored);
    *mirrored = K::Parametric{SharedText(x), SharedText(y), mirrored->t_start, mirrored->t_end,
                              mirrored->t_step, mirrored->connect, {}};
  }
  return kind;
}

TEST(LowerFigures, MirrorCopies) {
  // `axis: x` negates x and `axis: y` negates y. An arc across x therefore starts at 180 - from,
  // so 30 becomes 150, and its sweep is negated. Across y, the start becomes -from, so 30 becomes
  // 330. Across the diagonal, the start becomes 90 - from.
  struct Case {
    // An axis line through p with unit direction (c, s) maps v to p - M·p + M·v, with M = [[c²-s²,
    // 2cs], [2cs, s²-c²]]. For (1, 2) to (4, 6), (c, s) = (0.6, 0.8), so M = [[-0.28, 0.96],
    // [0.96, 0.28]] and M·p = (1.64, 1.52). The offset is then (-0.64, 0.48), printed with its
    // rounding.
    std::string_view name;
    std::string_view source;  // figure `s`
    // A line whose ends coincide leaves everything as it is. The direction (-1, 0) makes 2cs a
    // negative zero, printed `-0`. A start angle of -2147483648 reduces to 232 modulo 360, so
    // across x it gives 180 - 232 → 308, and across y it gives -232 → 128.
    std::string_view axis;
    // Polygons and polylines reflect both their place or start and their point list. A pin
    // anchor's offset is reflected across x or y but left alone across a line.
    K kind;
    std::optional<std::pair<double, double>> place = std::nullopt;
  } cases[] = {
      {"parametric across x", "parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 1, 0.5)", "axis: x",
       curve("-(cos(t))", "sin(t)")},
      {"parametric across y", "parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 1, 0.5) connect: none", "axis: y",
       curve("cos(t)", "-(sin(t))", ParametricConnect::None)},
      {"parametric across the x axis line", "parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 1, 0.5)",
       "axis_line: from (0, 0) to (1, 0)",
       curve("0+1*(cos(t))+0*(sin(t))", "0+0*(cos(t))+-1*(sin(t))")},
      {"parametric across a slanted line", "parametric x: \"u\" y: \"v\" t: (0, 1, 0.5)",
       "axis_line: from (1, 2) to (4, 6)",
       curve("-0.6399999999999999+-0.28*(u)+0.96*(v)", "0.48+0.96*(u)+0.28*(v)")},
      {"negative zero written", "parametric x: \"u\" y: \"v\" t: (0, 1, 0.5)", "axis_line: from (1, 0) to (0, 0)",
       curve("0+1*(u)+-0*(v)", "0+-0*(u)+-1*(v)")},
      {"parametric across a point", "parametric x: \"u\" y: \"v\" t: (0, 1, 0.5)", "axis_line: from (1, 1) to (1, 1)",
       curve("u", "v")},
      {"arc across x", "arc center: (2, 3) radius: 4 from_deg: 30 sweep_deg: 90", "axis: x",
       K::Arc{at(-2, 3), 4, 150, -90}},
      {"arc across y", "arc center: (2, 3) radius: 4 from_deg: 30 sweep_deg: -90", "axis: y",
       K::Arc{at(2, -3), 4, 330, 90}},
      {"arc across the diagonal", "arc center: (2, 0) radius: 4 from_deg: 0 sweep_deg: 360",
       "axis_line: from (0, 0) to (1, 1)", K::Arc{at(0, 2), 4, 90, -360}},
      {"arc angle at the i32 bound, x", "arc center: (0, 0) radius: 1 from_deg: -2147483648 sweep_deg: 1", "axis: x",
       K::Arc{at(-0.0, 0), 1, 308, -1}},
      {"arc angle at the i32 bound, y", "arc center: (0, 0) radius: 1 from_deg: -2147483648 sweep_deg: 1", "axis: y",
       K::Arc{at(0, -0.0), 1, 128, -1}},
      {"arc angle saturated, line", "arc center: (0, 0) radius: 1 from_deg: -2147483648 sweep_deg: 1",
       "axis_line: from (0, 0) to (1, 1)", K::Arc{at(0, 0), 1, 127, -1}},
      {"polygon list reflected", "polygon place: (1, 2) points: [(3, 4), (-5, 6)]", "axis: x",
       K::Polygon{at(-1, 2), {{-3, 4}, {5, 6}}}},
      {"polyline list reflected across a line", "polyline from: (0, 1) points: [(2, 0)]",
       "axis_line: from (0, 0) to (1, 1)", K::Polyline{at(1, 0), {{0, 2}}}},
      {"pin anchor negated", "line from: U1.a(1, 2) to: (3, 4)", "axis: y",
       K::Line{FigurePoint{FigurePoint::PinAnchor{SharedText("U1"), SharedText("a"), 1, -2}}, at(3, -4)}},
      {"pin anchor kept across a line", "circle place: U1.a(1, 2) radius: 1", "axis_line: from (0, 0) to (1, 1)",
       K::Circle{FigurePoint{FigurePoint::PinAnchor{SharedText("U1"), SharedText("a"), 1, 2}}, 1}},
      {"degenerate line leaves points", "rect place: (5, 6) size: (1, 2)", "axis_line: from (1, 1) to (1, 1)",
       K::Rect{at(5, 6), {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string source(c.source);
    // The case text says `rect`, but the figure keyword is `figure_rect`.
    if (source.starts_with("rect")) source = "figure_" + source;
    Lowered result = lower("    s: " + source + "\n    m: mirror source: s " + std::string(c.axis));
    ASSERT_EQ(result.findings, std::vector<std::string>{});
    ASSERT_EQ(ids_of(result.figures), (std::vector<std::string>{"s", "m", "m#1"}));
    EXPECT_EQ(as_read(result.figures[2].kind), c.kind);
    // With no place on either the source or the mirror, the copy has none.
    EXPECT_EQ(result.figures[2].place, std::nullopt);
  }

  // A mirror image of a mirror image reads as the first image's texts rewritten again.
  const K once = mirror_figure_kind(K{curve("cos(t)", "sin(t)")}, IrMirrorAxis{IrMirrorAxis::X{}});
  const K twice = mirror_figure_kind(once, IrMirrorAxis{IrMirrorAxis::Line{{0, 0}, {1, 0}}});
  EXPECT_EQ(as_read(twice), K{curve("0+1*(-(cos(t)))+0*(sin(t))", "0+0*(-(cos(t)))+-1*(sin(t))")});
}

// Copies refer to the texts of their pattern and source instead of holding their own, so what a copy
// costs does not grow with the length of an id, a name, a style or an expression.
TEST(LowerFigures, CopiesShareTheirTexts) {
  const std::string line(30, 's');
  const std::string id(40, 'g');
  const std::string pin(40, 'p');
  std::string x = "t";
  // `x` is `t` followed by twenty `+t`.
  for (int i = 0; i < 20; ++i) x += "+t";
  Lowered result = lower(
      "    " + line + ": line from: U1." + pin + "(0, 0) to: (1, 1) style { stroke_color: \"" +
      std::string(30, 'c') + "\"; }\n"
      "    " + id + ": pattern source: " + line + " axis_replicate: (count_x: 2, count_y: 2, dx: 1, dy: 1)\n"
      "    t: figure_text \"" + std::string(30, 'x') + "\" place: (0, 0)\n"
      "    tr: pattern source: t rotate_around: (0, 0) count: 2 step_deg: 90\n"
      "    c: parametric x: \"" + x + "\" y: \"" + x + "*t\" t: (0, 1, 0.5)\n"
      "    cr: pattern source: c rotate_around: (0, 0) count: 2 step_deg: 90\n"
      "    cm: mirror source: c axis_line: from (0, 0) to (1, 2)\n"
      "    again: pattern source: " + id + " axis_replicate: (count_x: 2, count_y: 1, dx: 1, dy: 1)");
  ASSERT_EQ(result.findings, std::vector<std::string>{});
  const std::vector<IrFigure>& f = result.figures;
  // The 2 × 2 grid yields three copies, each count-2 rotate pattern two, the mirror one, and
  // `again` one copy of the grid pattern.
  ASSERT_EQ(ids_of(f), (std::vector<std::string>{line, id, "t", "tr", "c", "cr", "cm", "again", id + "#1", id + "#2",
                                                 id + "#3", "tr#1", "tr#2", "cr#1", "cr#2", "cm#1", "again#1"}));

  const auto from_pin = [](const IrFigure& figure) {
    return std::get<FigurePoint::PinAnchor>(std::get<K::Line>(figure.kind.value).from.value).pin;
  };
  const auto text = [](const IrFigure& figure) { return std::get<K::Text>(figure.kind.value).text; };
  const auto curve_of = [](const IrFigure& figure) { return std::get<K::Parametric>(figure.kind.value); };
  const auto source = [](const IrFigure& figure) { return std::get<K::Pattern>(figure.kind.value).source; };
  for (const IrFigure& copy : {f[8], f[9], f[10]}) {
    SCOPED_TRACE(figure_id(copy));
    // A copy's id shares the block of its pattern's id, even though figure_id shows it with `#k`
    // added.
    EXPECT_TRUE(copy.id.shares_block_with(f[1].id));
    EXPECT_TRUE(from_pin(copy).shares_block_with(from_pin(f[0])));
    EXPECT_TRUE(copy.style->stroke_color->shares_block_with(*f[0].style->stroke_color));
  }
  EXPECT_TRUE(text(f[11]).shares_block_with(text(f[2])));
  EXPECT_TRUE(text(f[12]).shares_block_with(text(f[2])));
  for (const IrFigure& copy : {f[13], f[14], f[15]}) {  // rotated, then mirrored
    SCOPED_TRACE(figure_id(copy));
    // The mirrored copy `cm#1` still shares the source's expression texts.
    EXPECT_TRUE(curve_of(copy).x_expr.shares_block_with(curve_of(f[4]).x_expr));
    EXPECT_TRUE(curve_of(copy).y_expr.shares_block_with(curve_of(f[4]).y_expr));
  }
  EXPECT_TRUE(source(f[16]).shares_block_with(source(f[1])));  // a copy of a pattern
  // The mirror's copy reads as the rewritten texts all the same.
  EXPECT_EQ(parametric_expressions(curve_of(f[15])).first, "0+-0.6*(" + x + ")+0.8*(" + x + "*t)");
}

// In each circle line the first `place:` is the center and the second is the figure's place. A
// mirror copy's place is the source's place reflected, plus the mirror's own place. For example,
// (2, 3) across y is (2, -3), and adding (10, 20) gives (12, 17). (2, 0) across the diagonal is
// (0, 2), and adding (1, 1) gives (1, 3).
TEST(LowerFigures, MirrorPlace) {
  struct Case {
    std::string_view lines;
    std::optional<std::pair<double, double>> place;
  } cases[] = {
      {"    s: circle place: (0, 0) radius: 1 place: (2, 3)\n    m: mirror source: s axis: x", std::pair{-2.0, 3.0}},
      {"    s: circle place: (0, 0) radius: 1 place: (2, 3)\n    m: mirror source: s axis: y place: (10, 20)",
       std::pair{12.0, 17.0}},
      {"    s: circle place: (0, 0) radius: 1 place: (2, 0)\n"
       "    m: mirror source: s axis_line: from (0, 0) to (1, 1) place: (1, 1)",
       std::pair{1.0, 3.0}},
      {"    s: circle place: (0, 0) radius: 1\n    m: mirror source: s axis: x place: (4, 5)", std::pair{4.0, 5.0}},
      {"    s: circle place: (0, 0) radius: 1\n    m: mirror source: s axis: x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Lowered result = lower(c.lines);
    ASSERT_EQ(result.figures.size(), 3u);
    EXPECT_EQ(result.figures[2].place, c.place);
  }
}

// Tags 0 through 12 follow the written order here. Each keyword is the word the figure is written
// with, so the rect reads `figure_rect`.
TEST(LowerFigures, KindTagsAndKeywords) {
  Lowered result = lower(
      "    a: line from: (0, 0) to: (1, 1)\n    b: figure_rect place: (0, 0) size: (1, 1)\n"
      "    c: circle place: (0, 0) radius: 1\n    d: ellipse place: (0, 0) radius: (1, 2)\n"
      "    e: arc center: (0, 0) radius: 1 from_deg: 0 sweep_deg: 90\n    f: arrow from: (0, 0) to: (1, 1)\n"
      "    g: figure_text \"t\" place: (0, 0)\n    h: triangle place: (0, 0) size: (1, 1)\n"
      "    i: polygon place: (0, 0) points: [(0, 0) (1, 1)]\n    j: polyline from: (0, 0) points: [(1, 1)]\n"
      "    k: parametric x: \"t\" y: \"t\" t: (0, 1, 0.5)\n"
      "    l: pattern source: a rotate_around: (0, 0) count: 0 step_deg: 1\n    m: mirror source: l axis: x");
  ASSERT_EQ(result.figures.size(), 14u);  // m#1 copies the pattern kind
  const std::string_view keywords[] = {"line",    "figure_rect", "circle",   "ellipse", "arc",
                                       "arrow",   "figure_text", "triangle", "polygon", "polyline",
                                       "parametric", "pattern",  "mirror"};
  for (std::uint8_t tag = 0; tag < 13; ++tag) {
    EXPECT_EQ(figure_kind_tag(result.figures[tag].kind), tag);
    EXPECT_EQ(figure_kind_keyword(result.figures[tag].kind), keywords[tag]);
  }
}

// In these cases expression_number writes plain decimals: 1e21 and 1.5e-7 come out without an
// exponent, negative zero keeps its sign, and 0.8000000000000002 keeps every digit.
TEST(LowerFigures, ExpressionNumbers) {
  struct Case {
    double value;
    std::string_view text;
  } cases[] = {
      {1.0, "1"},           {-0.6, "-0.6"},         {0.8000000000000002, "0.8000000000000002"},
      {-0.0, "-0"},         {0.0, "0"},             {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"}, {-2.5, "-2.5"},       {123456789012345680.0, "123456789012345680"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expression_number(c.value), c.text) << c.text;
  }
}

TEST(LowerFigures, GeneratedFiguresCapped) {
  // 99 999 grid copies and one mirror copy reach the cap exactly; one more copy is refused whole.
  const auto start = std::chrono::steady_clock::now();
  Lowered full = lower(
      "    c: circle place: (0, 0) radius: 1\n"
      "    g: pattern source: c axis_replicate: (count_x: 1000, count_y: 100, dx: 1, dy: 1)\n"
      "    m: mirror source: c axis: x\n"
      "    n: mirror source: c axis: y\n"
      "    huge: pattern source: c axis_replicate: (count_x: 4294967295, count_y: 4294967295, dx: 1, dy: 1)\n"
      "    spin: pattern source: c rotate_around: (0, 0) count: 4294967295 step_deg: 1");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Once g's 99 999 copies and m's one copy fill the 100 000 cap, `n` is refused for a single
  // figure. Refused patterns add nothing.
  EXPECT_EQ(full.findings,
            (std::vector<std::string>{
                "E_FIG_010|figure `n` pattern would generate 1 figures (limit 100 000)|13:5",
                "E_FIG_010|figure `huge` pattern would generate 18446744065119617024 figures (limit 100 000)|14:5",
                "E_FIG_010|figure `spin` pattern would generate 4294967295 figures (limit 100 000)|15:5"}));
  // Six written figures plus 100 000 copies.
  ASSERT_EQ(full.figures.size(), 6u + 100000u);
  // Index 6 + 99998 is g's last copy, so g kept all its copies, and m's copy follows them.
  EXPECT_EQ(figure_id(full.figures[6 + 99998]), "g#99999");
  EXPECT_EQ(figure_id(full.figures.back()), "m#1");
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);

  // A pattern that fits alone passes.
  Lowered alone = lower(
      "    c: circle place: (0, 0) radius: 1\n"
      "    g: pattern source: c rotate_around: (0, 0) count: 100000 step_deg: 1");
  EXPECT_EQ(alone.findings, std::vector<std::string>{});
  // Count 100000 alone exactly meets the cap.
  EXPECT_EQ(alone.figures.size(), 2u + 100000u);
  Lowered over = lower(
      "    c: circle place: (0, 0) radius: 1\n"
      "    g: pattern source: c rotate_around: (0, 0) count: 100001 step_deg: 1");
  EXPECT_EQ(over.findings,
            std::vector<std::string>{"E_FIG_010|figure `g` pattern would generate 100001 figures (limit 100 000)|11:5"});
  // 100 001 is refused whole, leaving only the two written figures.
  EXPECT_EQ(over.figures.size(), 2u);
}

// A polyline entry `id` with `points` listed points.
std::string polyline(std::string_view id, int points) {
  // `points` listed points: (0, 0), then (1, 0) up to (points - 1, 0). The `from` point is not
  // among them.
  std::string line = "    " + std::string(id) + ": polyline from: (0, 0) points: [(0, 0)";
  for (int i = 1; i < points; ++i) line += ", (" + std::to_string(i) + ", 0)";
  return line + "]\n";
}

// A pattern's points are its copies times the source's listed points, counted against 2 000 000
// per file. 2000 points × 1000 copies is exactly 2 000 000 and passes. 2001 × 1000 = 2 001 000 is
// refused with no copies.
TEST(LowerFigures, GeneratedPointsCapped) {
  struct Case {
    // In the running total, 1000 points × 1000 rotate copies plus 1000 points × (1001 - 1) grid
    // copies reach 2 000 000. Mirror m's 1000 more are then refused, while the 2000 copies made
    // earlier stay.
    std::string name;
    // A text counts one point per character, so 21 characters × 100 000 copies = 2 100 000.
    std::string lines;
    // A grid of 1000 × 101 - 1 = 100 999 copies passes both caps, and the figures finding is the
    // one reported.
    std::vector<std::string> findings;
    std::size_t generated;
  } cases[] = {
      {"exactly at the limit", polyline("p", 2000) + "    g: pattern source: p rotate_around: (0, 0) count: 1000 step_deg: 1",
       {}, 1000},
      {"one copy's points too many",
       polyline("p", 2001) + "    g: pattern source: p rotate_around: (0, 0) count: 1000 step_deg: 1",
       {"E_FIG_010|figure `g` pattern would generate 2001000 points (limit 2 000 000)|11:5"}, 0},
      {"one point past the limit",
       polyline("p", 2000) + polyline("q", 1) +
           "    g: pattern source: p rotate_around: (0, 0) count: 1000 step_deg: 1\n"
           "    m: mirror source: q axis: x",
       {"E_FIG_010|figure `m` pattern would generate 1 points (limit 2 000 000)|13:5"}, 1000},
      {"the total counts across patterns and mirrors",
       polyline("p", 1000) + "    g: pattern source: p rotate_around: (0, 0) count: 1000 step_deg: 1\n"
                             "    h: pattern source: p axis_replicate: (count_x: 1001, count_y: 1, dx: 1, dy: 1)\n"
                             "    m: mirror source: p axis: x",
       {"E_FIG_010|figure `m` pattern would generate 1000 points (limit 2 000 000)|13:5"}, 2000},
      // Text counts characters, not bytes: 21 two-byte characters.
      {"text characters", "    t: figure_text \"μμμμμμμμμμμμμμμμμμμμμ\" place: (0, 0)\n"
                          "    g: pattern source: t rotate_around: (0, 0) count: 100000 step_deg: 1",
       {"E_FIG_010|figure `g` pattern would generate 2100000 points (limit 2 000 000)|11:5"}, 0},
      {"the figures message wins when both are passed",
       polyline("p", 30) + "    g: pattern source: p axis_replicate: (count_x: 1000, count_y: 101, dx: 1, dy: 1)",
       {"E_FIG_010|figure `g` pattern would generate 100999 figures (limit 100 000)|11:5"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lowered result = lower(c.lines);
    EXPECT_EQ(result.findings, c.findings);
    std::size_t generated = 0;
    // No written id here contains `#`, so this counts generated copies only.
    for (const IrFigure& figure : result.figures) generated += figure_id(figure).find('#') != std::string::npos;
    EXPECT_EQ(generated, c.generated);
  }
}

TEST(LowerFigures, CapsCountPerFile) {
  // 100 000 circles in the first module leave no room for one more in the second.
  const std::string text =
      "module A {\n  figures {\n    c: circle place: (0, 0) radius: 1\n"
      "    g: pattern source: c rotate_around: (0, 0) count: 100000 step_deg: 1\n  }\n}\n"
      "module B {\n  figures {\n    c: circle place: (0, 0) radius: 1\n    m: mirror source: c axis: x\n  }\n}\n";
  const ParseResult parsed = parse_source(text);
  ASSERT_EQ(render(parsed.diagnostics), std::vector<std::string>{});
  const IrFile ir = build_ir(parsed.ast, text);
  ASSERT_EQ(ir.modules.size(), 2u);
  EXPECT_EQ(ir.modules[0].figures.size(), 2u + 100000u);
  EXPECT_EQ(ir.modules[1].figures.size(), 2u);
  EXPECT_EQ(render(ir.diagnostics),
            std::vector<std::string>{"E_FIG_010|figure `m` pattern would generate 1 figures (limit 100 000)|10:5"});
}

}  // namespace
}  // namespace vorn
