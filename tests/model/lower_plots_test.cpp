// The plots step of module lowering: when a plot needs an x range, how axes read their ends, which
// findings drop a plot and which only a trace, the traces a source and samples add, defaults, and
// the style readers of plots and traces.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/build_ir.hpp"
#include "model/inline_style.hpp"
#include "model/lower_plots.hpp"
#include "model_support.hpp"

namespace vorn {
namespace {

using test::render;
using Texts = std::pair<std::string, std::string>;
using Numbers = std::pair<double, double>;

// Only the range is set, and both ends stay text; lower_plots and lower_plot_axis decide whether
// those ends are numbers.
PlotAxis ranged(std::string low, std::string high) {
  PlotAxis axis;
  axis.range = Texts{std::move(low), std::move(high)};
  return axis;
}

// The ids are kept in order, so one comparison checks both which traces survived and the order
// they come in.
std::vector<std::string> trace_ids(const IrPlot& plot) {
  std::vector<std::string> ids;
  for (const IrTrace& trace : plot.traces) ids.push_back(trace.id);
  return ids;
}

// Each case lowers a single plot that has a numeric y range. A reported case must drop the plot
// and produce exactly one E_PLOT_RANGE finding. Every other case must keep the plot and report
// nothing. A source removes the need for an x range, and a plot with neither traces nor samples
// needs none.
TEST(LowerPlots, XRangeIsNeededOnlyForFunctionsAndSamplesWithoutSource) {
  struct Case {
    std::string_view name;
    bool traces;
    bool samples;
    std::optional<PlotAxis> x_axis;
    bool source;
    bool reported;
  };
  // An x block that is present but has no range still counts as missing, as the second case shows.
  const PlotAxis no_range{};
  const PlotAxis numeric = ranged("0", "10");
  // An end that does not read as a number still counts as a range.
  const PlotAxis symbolic = ranged("0", "tmax");
  const Case cases[] = {
      {"traces without x", true, false, std::nullopt, false, true},
      {"traces with an x block but no range", true, false, no_range, false, true},
      {"samples without x", false, true, std::nullopt, false, true},
      {"traces and samples without x", true, true, std::nullopt, false, true},
      {"traces with a numeric range", true, false, numeric, false, false},
      {"samples with a numeric range", false, true, numeric, false, false},
      {"traces with a range expression", true, false, symbolic, false, false},
      {"traces with a source", true, false, std::nullopt, true, false},
      {"samples with a source", false, true, std::nullopt, true, false},
      {"source alone", false, false, std::nullopt, true, false},
      {"nothing to draw", false, false, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotDef plot;
    plot.id = "p";
    plot.span = Span{10, 20, 3, 5};
    if (c.traces) plot.traces.push_back(TraceDef{"t", "x^2", std::nullopt, false, {}, Span{12, 15, 4, 7}});
    // A single pair is enough to count as samples.
    if (c.samples) plot.samples = std::vector<NumberPair>{{0, 1}};
    plot.x_axis = c.x_axis;
    // A y range does not stand in for the x range.
    plot.y_axis = numeric;
    if (c.source) plot.source = "data.csv";
    std::vector<SourceDiagnostic> diagnostics;
    // The second argument is left empty in every case.
    std::vector<IrPlot> plots = lower_plots({plot}, {}, diagnostics);
    if (c.reported) {
      EXPECT_TRUE(plots.empty());
      EXPECT_EQ(render(diagnostics),
                std::vector<std::string>{"E_PLOT_RANGE|plot `p` has function/sample traces but no x.range|3:5"});
    } else {
      EXPECT_EQ(plots.size(), 1u);
      EXPECT_TRUE(diagnostics.empty());
    }
  }
}

// A range becomes numbers only when both ends read whole as numbers; otherwise the pair stays text
// together in range_expr. For example, "2*pi".."7" keeps "7" as text too. The scale is read the
// same way, independently of the range. Exponents and a leading dot are accepted, as in "-1e-3"
// and ".5".
TEST(LowerPlots, AxisEndsAndScalesAreNumbersOnlyWhenTheyReadWhole) {
  struct Case {
    std::optional<Texts> range;
    std::optional<std::string> scale;
    std::optional<Numbers> number_range;
    std::optional<Texts> range_expr;
    std::optional<double> number_scale;
    std::optional<std::string> scale_expr;
  };
  const Case cases[] = {
      {Texts{"0", "10"}, "2.5", Numbers{0, 10}, std::nullopt, 2.5, std::nullopt},
      {Texts{"-1e-3", ".5"}, "1e3", Numbers{-1e-3, 0.5}, std::nullopt, 1e3, std::nullopt},
      {Texts{"0", "tmax"}, "log10", std::nullopt, Texts{"0", "tmax"}, std::nullopt, "log10"},
      {Texts{"2*pi", "7"}, "2*k", std::nullopt, Texts{"2*pi", "7"}, std::nullopt, "2*k"},
      // Nothing is trimmed here, so a blank makes an end a text.
      {Texts{"1", "2 "}, " 3", std::nullopt, Texts{"1", "2 "}, std::nullopt, " 3"},
      {Texts{"10mm", "20"}, std::nullopt, std::nullopt, Texts{"10mm", "20"}, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range ? c.range->first + ".." + c.range->second : "no range");
    PlotAxis axis;
    axis.range = c.range;
    axis.scale = c.scale;
    IrPlotAxis lowered = lower_plot_axis(axis);
    EXPECT_EQ(lowered.range, c.number_range);
    EXPECT_EQ(lowered.range_expr, c.range_expr);
    EXPECT_EQ(lowered.scale, c.number_scale);
    EXPECT_EQ(lowered.scale_expr, c.scale_expr);
  }

  // The text fields and flags pass through in order around the split range, here numbers 0..1 with
  // no range_expr and no scale.
  PlotAxis full{Texts{"0", "1"}, "time", "t", std::nullopt, true, true, 4};
  EXPECT_EQ(lower_plot_axis(full),
            (IrPlotAxis{Numbers{0, 1}, std::nullopt, "time", "t", std::nullopt, std::nullopt, true, true, 4}));
  // An absent axis lowers to a default IrPlotAxis.
  EXPECT_EQ(lower_plot_axis(std::nullopt), IrPlotAxis{});
}

constexpr std::string_view plots_text =
    "module M {\n"
    "  instances {\n"
    "    U1: Amp\n"
    "    T1: net GND\n"
    "  }\n"
    "  nets {\n"
    "    GND: ground\n"
    "  }\n"
    "  plots {\n"
    "    p: plot {\n"
    "      x: { range: 0..10, col: \"t\" }\n"
    "      y: { col: 2 }\n"
    "      traces {\n"
    "        t0: y = sin(x) label: \"sine\" y2: true style { stroke_color: \"red\"; }\n"
    "        t1: y = sin(x\n"
    "        t2: y = x * R1.gain\n"
    "      }\n"
    "      source: \"run.csv\"\n"
    "      samples: [(0, 1), (2, 3)]\n"
    "      decimation: { max_points: 100 }\n"
    "      lock: route_locked\n"
    "    }\n"
    "    bare: plot {}\n"
    "    csv: plot { source: \"only.csv\" }\n"
    "    p: plot {}\n"
    "    on_pin: plot { place: U1.out(1, 2) }\n"
    "    on_tap: plot { place: T1.a(0, 0) }\n"
    "    lost: plot { place: U9.out(0, 0) }\n"
    "    on_pin: plot {}\n"
    "    lost: plot {\n"
    "      traces {\n"
    "        a: y = x\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}\n";

// Five plots remain: p, bare, csv, on_pin and on_tap. The first lost plot is dropped for its
// unknown instance, yet its id stays taken, so the second lost is dropped as a duplicate. That
// second lost is dropped before its missing x range could be reported, which is why no
// E_PLOT_RANGE appears. The findings are listed in source order.
TEST(LowerPlots, FindingsTracesAndDefaultsOfAModule) {
  const std::string_view text = plots_text;
  ParseResult parsed = parse_source(text);
  // Parsing has to succeed with no findings; the broken `sin(x` trace is caught only later, during
  // lowering.
  ASSERT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics[0].message;
  IrFile file = build_ir(parsed.ast, text);
  // A dropped plot keeps its id taken; a bad trace leaves its plot.
  EXPECT_EQ(render(file.diagnostics),
            (std::vector<std::string>{
                "E_PLOT_004|plot `p` trace `t1`: invalid expression `sin(x`|15:9",
                "E_PLOT_001|duplicate plot id `p` in `plots {}`|25:5",
                "E_PLOT_003|plot `lost` references unknown instance `U9`|28:5",
                "E_PLOT_001|duplicate plot id `on_pin` in `plots {}`|29:5",
                "E_PLOT_001|duplicate plot id `lost` in `plots {}`|30:5",
            }));
  ASSERT_EQ(file.modules.size(), 1u);
  const std::vector<IrPlot>& plots = file.modules[0].plots;
  ASSERT_EQ(plots.size(), 5u);

  const IrPlot& p = plots[0];
  EXPECT_EQ(p.id, "p");
  // The kept p is the first one declared, not the later duplicate.
  EXPECT_EQ(p.span.start, text.find("p: plot {\n      x:"));
  // Declared traces come first, without the invalid t1. They are followed by `<id>_csv` for the
  // source and `<id>_samples` for the samples.
  EXPECT_EQ(trace_ids(p), (std::vector<std::string>{"t0", "t2", "p_csv", "p_samples"}));
  // The trace's own span is compared with itself; only its line is checked, on the next line of
  // the test.
  EXPECT_EQ(p.traces[0], (IrTrace{"t0", TraceData{TraceData::Function{"sin(x)"}}, "sine", true,
                                  TraceStyle{"red", std::nullopt, std::nullopt},
                                  p.traces[0].span}));
  EXPECT_EQ(p.traces[0].span.line, 14u);
  // Names in a trace are not looked up.
  EXPECT_EQ(p.traces[1].data, (TraceData{TraceData::Function{"x * R1.gain"}}));
  // The csv trace takes its two columns from the x and y axes, with the y column 2 kept as text.
  // It carries no label or style and uses the plot's span.
  EXPECT_EQ(p.traces[2], (IrTrace{"p_csv", TraceData{TraceData::Csv{"run.csv", "t", "2"}}, std::nullopt, false,
                                  std::nullopt, p.span}));
  EXPECT_EQ(p.traces[3], (IrTrace{"p_samples", TraceData{TraceData::Samples{{{0, 1}, {2, 3}}}}, std::nullopt,
                                  false, std::nullopt, p.span}));
  EXPECT_EQ(p.x_axis.range, (std::optional<Numbers>{{0, 10}}));
  EXPECT_EQ(p.y_axis.col, "2");
  EXPECT_EQ(p.max_points, 100u);
  EXPECT_EQ(p.lock, LockLevel::RouteLocked);

  // bare must equal a default IrPlot except for its id and span, so the defaults checked below are
  // exactly what an empty plot gets.
  IrPlot bare;
  bare.id = "bare";
  bare.span = plots[1].span;
  EXPECT_EQ(plots[1], bare);
  EXPECT_EQ(bare.place, (FigurePoint{FigurePoint::Absolute{0, 0}}));
  EXPECT_EQ(bare.size, (Numbers{40, 20}));
  EXPECT_EQ(bare.lock, LockLevel::Absent);

  // A source without columns on the axes.
  ASSERT_EQ(plots[2].traces.size(), 1u);
  // Without axis columns, both column fields are empty text, and no x range is demanded.
  EXPECT_EQ(plots[2].traces[0].data, (TraceData{TraceData::Csv{"only.csv", "", ""}}));

  // Anchors may name an instance or a net tap; the pin is not looked at.
  EXPECT_EQ(plots[3].place, (FigurePoint{FigurePoint::PinAnchor{SharedText("U1"), SharedText("out"), 1, 2}}));
  // on_tap survives because its anchor names the net tap T1 rather than an instance.
  EXPECT_EQ(plots[4].id, "on_tap");
}

// Trailing "mm" is removed first (two of them in "4mmmm"), then blanks are trimmed, then the rest
// must read whole as a number. "2mm " therefore fails: its trailing blank hides the suffix, and
// "2mm" is not a number. "mm" and "" leave nothing to read.
TEST(LowerPlots, LengthsDropTrailingMillimetresThenBlanks) {
  const std::pair<std::string_view, std::optional<double>> cases[] = {
      {"2", 2.0},         {"2mm", 2.0},          {"2.5 mm", 2.5},     {" 3 ", 3.0},
      {"4mmmm", 4.0},     {"2mm ", std::nullopt}, {"mm", std::nullopt}, {"wide", std::nullopt},
      {"", std::nullopt}, {"-1e1mm", -10.0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_style_length(text), expected);
  }
}

// A plot with the style declarations `plot_style` whose one trace has `trace_style`.
IrPlot styled_plot(std::vector<InlineStyleDecl> plot_style, std::vector<InlineStyleDecl> trace_style) {
  // A numeric x range is given so that the traces do not trigger E_PLOT_RANGE.
  PlotDef plot;
  plot.id = "p";
  plot.x_axis = ranged("0", "1");
  plot.style = std::move(plot_style);
  plot.traces.push_back(TraceDef{"t", "x", std::nullopt, false, std::move(trace_style), {}});
  std::vector<SourceDiagnostic> diagnostics;
  std::vector<IrPlot> plots = lower_plots({plot}, {}, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  // If the plot were dropped, a default IrPlot is returned so that the callers' checks fail
  // instead of indexing past the end.
  return plots.empty() ? IrPlot{} : plots[0];
}

// In the plot style a later unreadable length clears an earlier one, so border_width ends up
// absent, while a later readable font_size of 11 wins. In the trace style the unreadable "wide"
// leaves the earlier 2.0. For other keys the later value wins, as with text_color and dash, and
// quotes around values are dropped. Keys the reader does not know, such as stroke_color on a plot
// or fill on a trace, are ignored.
TEST(LowerPlots, PlotStyleClearsAnUnreadableLengthWhileTraceStyleKeepsTheEarlierOne) {
  IrPlot plot = styled_plot(
      {{"border_width", "2mm", {}},
       {"border_width", "wide", {}},
       {"font_size", "9", {}},
       {"font_size", "11 mm", {}},
       {"background", "\"\"#fff\"", {}},
       {"border_color", "blue", {}},
       {"grid_color", "\"gray\"", {}},
       {"text_color", "black", {}},
       {"text_color", "\"white\"", {}},
       {"stroke_color", "red", {}}},
      {{"stroke_width", "2mm", {}},
       {"stroke_width", "wide", {}},
       {"stroke_color", "\"green\"", {}},
       {"dash", "\"4 2\"", {}},
       {"dash", "dotted", {}},
       {"fill", "red", {}}});
  EXPECT_EQ(plot.style, (PlotStyle{"#fff", "blue", std::nullopt, "gray", 11.0, "white"}));
  ASSERT_EQ(plot.traces.size(), 1u);
  EXPECT_EQ(plot.traces[0].style, (TraceStyle{"green", 2.0, "dotted"}));

  // Declarations the readers do not know still give a style, all absent; none give none.
  IrPlot unknown = styled_plot({{"border", "true", {}}}, {{"stroke", "red", {}}});
  EXPECT_EQ(unknown.style, PlotStyle{});
  EXPECT_EQ(unknown.traces.at(0).style, TraceStyle{});
  IrPlot plain = styled_plot({}, {});
  EXPECT_EQ(plain.style, std::nullopt);
  EXPECT_EQ(plain.traces.at(0).style, std::nullopt);
}

}  // namespace
}  // namespace vorn
