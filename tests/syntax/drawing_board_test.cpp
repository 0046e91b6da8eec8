// The drawing-board fixture of the grammar tests, built whole: every field of its figures, plots
// and calc entries.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parse_support.hpp"
#include "syntax/ast.hpp"
#include "syntax/node_text.hpp"
#include "text/trim.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Style = std::vector<std::pair<std::string, std::string>>;

// Shorthands that keep the expected shapes close to the fixture text. abs is a plain (x, y) point;
// pin is an offset from a named pin of an instance, as U1.out(2, -1.5) becomes pin("U1", "out", 2,
// -1.5).
FigureCoord abs(double x, double y) { return FigureCoord::Absolute{x, y}; }
FigureCoord pin(std::string instance, std::string pin, double dx, double dy) {
  return FigureCoord::PinAnchor{std::move(instance), std::move(pin), dx, dy};
}

// Turns inline style declarations into name/value pairs in their written order, so a whole style
// block compares with one EXPECT_EQ and a mismatch prints both lists. No declarations gives an
// empty Style.
Style style_of(const std::vector<InlineStyleDecl>& decls) {
  Style out;
  for (const InlineStyleDecl& d : decls) out.emplace_back(d.name, d.value);
  return out;
}

// Reads the drawing-board source and parses it into one module before each test. Each TEST_F then
// checks one kind of item in that module, in source order.
class DrawingBoardTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Binary mode keeps every byte of the line breaks, so the offsets in the parser's spans line
    // up with text_.
    std::ifstream in(VORN_SOURCE_DIR "/tests/grammar/fixtures/periphery/drawing_board.vorn", std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text_ = buffer.str();
    // An empty read means the fixture was not found. The fatal assertion ends SetUp here, so
    // module_of never sees empty text and the test body does not run.
    ASSERT_FALSE(text_.empty());
    module_ = test::module_of(text_);
  }

  // The text a span covers, without the blanks and line breaks at its ends.
  std::string_view spanned(const Span& span) const { return trim_unicode(test::text_at(text_, span)); }

  // The raw fixture source; the spans in module_ are offsets into it, which spanned() slices.
  std::string text_;
  // The single module the fixture holds, as module_of builds it from text_.
  ModuleDef module_;
};

TEST_F(DrawingBoardTree, Figures) {
  using S = FigureShape;
  // Optional members default to nullopt and style to empty, so each entry names only what its
  // figure sets. A figure that gains an unexpected hint then fails the compare of that field.
  struct Expected {
    std::string id;
    FigureShape shape;
    std::string_view spanned;
    std::optional<NumberPair> place = {};
    std::optional<std::int32_t> z = {};
    std::optional<std::int32_t> rot = {};
    std::optional<std::string> lock = {};
    std::optional<bool> visible = {};
    std::optional<bool> interactive = {};
    Style style = {};
  } expected[] = {
      {.id = "frame", .shape = S::Rect{abs(0, 0), {120.5, 80}}, .spanned = "frame: figure_rect place: (0, 0) size: (120.5, 80)"},
      {.id = "edge", .shape = S::Line{abs(0, 0), pin("U1", "out", 2, -1.5)}, .spanned = "edge: line from: (0, 0) to: U1.out(2, -1.5) z: -1",
       .z = -1},
      {.id = "dot", .shape = S::Circle{pin("U1", "in", 0, 0), 1.25}, .spanned = "dot: circle place: U1.in(0, 0) radius: 1.25"},
      {.id = "lens", .shape = S::Ellipse{abs(60, 40), {10, 4}}, .spanned = "lens: ellipse place: (60, 40) radius: (10, 4)"},
      {.id = "sweep", .shape = S::Arc{abs(30, 30), 12, -90, 270},
       .spanned = "sweep: arc center: (30, 30) radius: 12 from_deg: -90 sweep_deg: 270\n      rot: 90 lock: group_locked",
       .rot = 90, .lock = "group_locked"},
      {.id = "pointer", .shape = S::Arrow{abs(5, 5), abs(25, 15)}, .spanned = "pointer: arrow from: (5, 5) to: (25, 15) interactive: false",
       .interactive = false},
      {.id = "title", .shape = S::Text{"Step response", abs(60, 78)}, .spanned = "title: figure_text \"Step response\" place: (60, 78) visible: true",
       .visible = true},
      {.id = "warn", .shape = S::Triangle{abs(100, 10), {6, 5}},
       .spanned = "warn: triangle place: (100, 10) size: (6, 5) style { fill: #ffcc00; stroke_width: 0.5; }",
       .style = {{"fill", "#ffcc00"}, {"stroke_width", "0.5"}}},
      {.id = "outline", .shape = S::Polygon{abs(10, 60), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
       .spanned = "outline: polygon place: (10, 60) points: [(0, 0), (10, 0)\n        (10, 10),, 0, 10,\n    ]"},
      {.id = "trace_path", .shape = S::Polyline{abs(0, 40), {{0, 0}, {5, 3.5}, {10, -2}}},
       .spanned = "trace_path: polyline from: (0, 40) points: [0, 0, 5, 3.5, 10, -2]"},
      {.id = "wave", .shape = S::Parametric{"t", "sin(2*pi*t)", 0, 1, 0.01, "line"},
       .spanned = "wave: parametric x: \"t\" y: \"sin(2*pi*t)\" t: (0, 1, 0.01) connect: line"},
      {.id = "loop", .shape = S::Parametric{"cos(t)", "sin(t)", 0, 6.28, 0.1, "line"},
       .spanned = "loop: parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.28, 0.1)  // closed by itself\n      place: (80, 20)",
       .place = NumberPair{80, 20}},
      {.id = "spokes", .shape = S::Pattern{"edge", PatternOp::Rotate{abs(60, 40), 8, 45}},
       .spanned = "spokes: pattern source: edge rotate_around: (60, 40) count: 8 step_deg: 45"},
      {.id = "tiles", .shape = S::Pattern{"dot", PatternOp::Grid{4, 3, 2.54, -2.54}},
       .spanned = "tiles: pattern source: dot axis_replicate: (count_x: 4, count_y: 3, dx: 2.54, dy: -2.54)"},
      {.id = "flipped", .shape = S::Mirror{"sweep", MirrorAxis::X{}}, .spanned = "flipped: mirror source: sweep axis: x"},
      {.id = "turned", .shape = S::Mirror{"pointer", MirrorAxis::Line{{0, 0}, {10, 10}}},
       .spanned = "turned: mirror source: pointer axis_line: from (0, 0) to (10, 10) interactive: true", .interactive = true},
  };
  // The sizes must agree before the loop indexes module_.figures by the table's position.
  ASSERT_EQ(module_.figures.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const FigureDef& f = module_.figures[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(f.id, e.id);
    // The shape compare takes in the variant kind and every coordinate, pin anchors and pattern or
    // mirror operations included.
    EXPECT_EQ(f.shape, e.shape);
    // A figure without hints runs on to the next figure: only its own line is compared.
    std::string_view span = spanned(f.span);
    // Cutting at the first "// Copies." marker and trimming again also drops the blanks before it.
    // Spans without the marker are left as they are.
    if (span.find("// Copies.") != std::string_view::npos) span = trim_unicode(span.substr(0, span.find("// Copies.")));
    EXPECT_EQ(span, e.spanned);
    EXPECT_EQ(f.place, e.place);
    EXPECT_EQ(f.z, e.z);
    EXPECT_EQ(f.rot, e.rot);
    EXPECT_EQ(f.lock, e.lock);
    EXPECT_EQ(f.visible, e.visible);
    EXPECT_EQ(f.interactive, e.interactive);
    // Style order counts: for warn, fill must come before stroke_width.
    EXPECT_EQ(style_of(f.style), e.style);
  }
}

// The first plot sets every plot field. The second is an empty block that must equal a default
// PlotDef apart from its id and span.
TEST_F(DrawingBoardTree, Plots) {
  ASSERT_EQ(module_.plots.size(), 2u);
  const PlotDef& p = module_.plots[0];
  EXPECT_EQ(p.id, "response");
  EXPECT_EQ(p.place, std::optional<FigureCoord>(abs(130, 0)));
  EXPECT_EQ(p.size, std::optional<NumberPair>(NumberPair{90, 60}));
  using Range = std::optional<std::pair<std::string, std::string>>;
  // Range ends are kept as raw text, so 10e-3 stays a string. The x axis sets every axis field,
  // tick count 5 included.
  EXPECT_EQ(p.x_axis, (PlotAxis{Range{{"0", "10e-3"}}, "time", "t", "linear", true, false, 5}));
  // The upper end keeps the line comment after 1.2, its two blanks too, so range text is taken as
  // written and not cut at a comment.
  EXPECT_EQ(p.y_axis, (PlotAxis{Range{{"-0.2", "1.2  // volts"}}, "out", "1", std::nullopt, false, false, std::nullopt}));
  // Only the range is set on y2; every other axis field stays at its empty value, both flags
  // false.
  EXPECT_EQ(p.y2_axis, (PlotAxis{Range{{"0", "100"}}, std::nullopt, std::nullopt, std::nullopt, false, false, std::nullopt}));

  ASSERT_EQ(p.traces.size(), 3u);
  struct Trace {
    std::string id, expr;
    std::optional<std::string> label;
    bool y2;
    Style style;
    std::string_view spanned;
  } traces[] = {
      {"vout", "v(out)", "Vout", false, {{"stroke", "#0055ff"}},
       "vout: y = v(out) label: \"Vout\" style { stroke: #0055ff; }"},
      {"iin", "i(in) * 1e3", std::nullopt, true, {}, "iin: y = i(in) * 1e3 y2: true"},
      {"ref", "1", std::nullopt, false, {}, "ref:y=1"},
  };
  // The third trace is written with no blanks, "ref:y=1", and still yields id ref and expression
  // 1.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(traces[i].id);
    const TraceDef& t = p.traces[i];
    EXPECT_EQ(t.id, traces[i].id);
    EXPECT_EQ(t.expr, traces[i].expr);
    EXPECT_EQ(t.label, traces[i].label);
    EXPECT_EQ(t.y2, traces[i].y2);
    EXPECT_EQ(style_of(t.style), traces[i].style);
    EXPECT_EQ(spanned(t.span), traces[i].spanned);
  }
  EXPECT_EQ(p.source, "sim/step.csv");
  // Samples keep their written order and signs: five pairs, the last (-1, -0.5).
  EXPECT_EQ(p.samples, (std::optional<std::vector<NumberPair>>{{{0, 0}, {0.001, 0.63}, {2, 0.86}, {3, 0.95}, {-1, -0.5}}}));
  EXPECT_EQ(p.max_points, std::optional<std::uint64_t>(2000));
  EXPECT_EQ(p.lock, "layout_locked");
  EXPECT_EQ(style_of(p.style), (Style{{"border", "true"}}));
  // The plot span is long, so only its ends are checked. It starts at the id and ends after the
  // block's closing brace, taking in the style block.
  EXPECT_TRUE(spanned(p.span).starts_with("response: plot {\n      place: (130, 0)"));
  EXPECT_TRUE(spanned(p.span).ends_with("style { border: true; }\n    }"));

  const PlotDef& second = module_.plots[1];
  EXPECT_EQ(spanned(second.span), "overview: plot {}");
  // Starting from a default PlotDef with only id and span set, any field the empty block fills in
  // fails the whole-struct compare.
  PlotDef overview;
  overview.id = "overview";
  overview.span = second.span;
  EXPECT_EQ(second, overview);
}

TEST_F(DrawingBoardTree, Calcs) {
  // Expression nodes carry their own spans, so expected values are built with spans found in text_
  // by their source text.
  auto at = [&](std::string_view needle) { return test::span_for(text_, needle); };
  // A placement with an absolute target, its optional second field left empty, and the integer x
  // and y offsets.
  auto absolute = [](std::int32_t x, std::int32_t y) {
    return Placement{PlaceTarget{PlaceTarget::Absolute{}}, std::nullopt, x, y};
  };
  ASSERT_EQ(module_.calc_vars.size(), 3u);
  struct Var {
    std::string id;
    Expr value;
    std::optional<std::string> value_type, label_pos;
    std::optional<Placement> placement;
    std::optional<std::string> lock;
    std::optional<bool> visible;
    std::string_view spanned;
  } vars[] = {
      // The value node takes in the blank after it, skipped while its unit suffix was tried.
      {"r", Expr::SiValue{10, "k", at("10k ")}, "Ohm", "right", std::nullopt, std::nullopt, std::nullopt,
       "r: var 10k type: Ohm label_pos: right"},
      {"c", Expr::SiValue{4.7, "n", at("4.7n")}, "Farad", std::nullopt, absolute(140, 70), "unlocked", std::nullopt,
       "c: var 4.7n\n      type: Farad\n      place: (140, 70) lock: unlocked"},
      {"n", Expr::Integer{3, test::span_for(text_, "3 type", 1)}, "Float", std::nullopt, std::nullopt, std::nullopt, false,
       "n: var 3 type: Float visible: false"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(vars[i].id);
    const CalcVarDef& v = module_.calc_vars[i];
    EXPECT_EQ(v.id, vars[i].id);
    // Expr equality includes the node span, which is why each expected value was built with a span
    // looked up in text_.
    EXPECT_EQ(v.default_, vars[i].value);
    EXPECT_EQ(v.value_type, vars[i].value_type);
    EXPECT_EQ(v.label_pos, vars[i].label_pos);
    EXPECT_EQ(v.placement, vars[i].placement);
    EXPECT_EQ(v.lock, vars[i].lock);
    // No var in the fixture has a style block, so style sits outside the table.
    EXPECT_TRUE(v.style.empty());
    EXPECT_EQ(v.visible, vars[i].visible);
    EXPECT_EQ(spanned(v.span), vars[i].spanned);
  }

  ASSERT_EQ(module_.calc_formulas.size(), 2u);
  const CalcFormulaDef& tau = module_.calc_formulas[0];
  EXPECT_EQ(tau.id, "tau");
  EXPECT_EQ(tau.formula, "r * c");
  EXPECT_EQ(tau.display, "tau = {}");
  // The placement target is pin out of instance U1 with offset (0, 5), written U1.out(0, 5) in the
  // source.
  EXPECT_EQ(tau.placement, (Placement{PlaceTarget{PlaceTarget::Pin{"U1", "out"}}, std::nullopt, 0, 5}));
  EXPECT_EQ(tau.lock, std::nullopt);
  EXPECT_EQ(style_of(tau.style), (Style{{"color", "#333333"}}));
  EXPECT_EQ(tau.visible, std::nullopt);
  EXPECT_EQ(spanned(tau.span),
            "tau: formula \"r * c\" display: \"tau = {}\"\n      place: U1.out(0, 5) style { color: #333333; }");
  const CalcFormulaDef& fc = module_.calc_formulas[1];
  EXPECT_EQ(fc.id, "fc");
  EXPECT_EQ(fc.formula, "1 / (2 * pi * tau)");
  // A formula written with no hints leaves all four optional fields empty.
  EXPECT_FALSE(fc.display || fc.placement || fc.lock || fc.visible);
  EXPECT_TRUE(fc.style.empty());
  EXPECT_EQ(spanned(fc.span), "fc: formula \"1 / (2 * pi * tau)\"");

  // The fixture holds no notes, so the notes list is checked for being empty.
  EXPECT_TRUE(module_.notes.empty());  // the fixture has none
}

}  // namespace
}  // namespace vorn
