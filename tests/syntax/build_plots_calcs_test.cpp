// Plots, their axes and traces, and calc entries: replacement of repeated properties, the counting
// rules of samples and ranges, decimation, and the calc defaults.
#include <string>
#include <string_view>

#include "hand_tree.hpp"
#include "parse_support.hpp"
#include "syntax/ast.hpp"
#include "syntax/build_plots_calcs.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::Laid;
using test::laid_tree;
using test::module_of;
using R = Rule;

// Wraps the body as the only plot of a plots block in a module and returns that plot. When the
// count is wrong, ADD_FAILURE records a non-fatal failure and a default PlotDef is returned so the
// calling test can go on.
PlotDef plot_of(std::string_view body) {
  ModuleDef module =
      module_of("module M {\n  plots {\n    p: plot {\n      " + std::string(body) + "\n    }\n  }\n}\n");
  if (module.plots.size() != 1) {
    ADD_FAILURE() << "expected one plot in: " << body;
    return {};
  }
  return module.plots.front();
}

// The x axis of a plot whose only property is "x: { `settings` }".
PlotAxis x_axis_of(std::string_view settings) {
  PlotDef plot = plot_of("x: { " + std::string(settings) + " }");
  EXPECT_TRUE(plot.x_axis) << settings;
  // After a reported failure the empty axis keeps callers running instead of reading an absent
  // value.
  return plot.x_axis.value_or(PlotAxis{});
}

// Within one plot a later traces, samples, place, size or source replaces the earlier one, so only
// the last of each survives below.
TEST(BuildPlots, RepeatedPropertiesReplace) {
  PlotDef plot = plot_of(
      "traces {\n        a: y = 1\n        b: y = 2\n      }\n"
      "      traces {\n        c: y = x + 1  \n      }\n"
      "      samples: [(1, 2), (3, 4)]\n"
      "      samples: [5, 6, -7.5, 8]\n"
      "      place: (1, 2)\n      place: U1.p(3, 4)\n"
      "      size: (1, 2)\n      size: (30, 40)\n"
      "      source: \"a.csv\"\n      source: \"b.csv\"");
  ASSERT_EQ(plot.traces.size(), 1u);
  EXPECT_EQ(plot.traces[0].id, "c");
  // The expression is kept as source text with the trailing spaces trimmed.
  EXPECT_EQ(plot.traces[0].expr, "x + 1");
  // A flat samples list is read in consecutive pairs: 5, 6, -7.5, 8 becomes (5, 6) and (-7.5, 8).
  EXPECT_EQ(plot.samples, (std::optional<std::vector<NumberPair>>{{{5, 6}, {-7.5, 8}}}));
  EXPECT_EQ(plot.place, std::optional<FigureCoord>(FigureCoord::PinAnchor{"U1", "p", 3, 4}));
  EXPECT_EQ(plot.size, std::optional<NumberPair>(NumberPair{30, 40}));
  EXPECT_EQ(plot.source, "b.csv");

  PlotDef empty = plot_of("y: {}");
  // An empty axis block still yields an axis with default settings; properties never written stay
  // empty.
  EXPECT_EQ(empty.y_axis, std::optional<PlotAxis>(PlotAxis{}));
  EXPECT_FALSE(empty.x_axis || empty.y2_axis || empty.samples || empty.max_points || empty.place || empty.size ||
               empty.source || empty.lock);
}

// Only the first max_points in a decimation block counts, even when it overflows.
// 18446744073709551615 (2^64 - 1) is kept, one more reads as nothing, and a later valid count does
// not rescue it. A later empty decimation block replaces the earlier one.
TEST(BuildPlots, Decimation) {
  struct Case {
    std::string_view body;
    std::optional<std::uint64_t> max_points;
  } cases[] = {
      {"decimation: { max_points: 500 }", 500},
      {"decimation: { max_points: 5, max_points: 7 }", 5},  // the first count only
      {"decimation: { max_points: 18446744073709551615 }", 18446744073709551615u},
      {"decimation: { max_points: 18446744073709551616 }", std::nullopt},
      {"decimation: { max_points: 18446744073709551616, max_points: 3 }", std::nullopt},
      {"decimation: { max_points: 9 }\n      decimation: {}", std::nullopt},
      {"lock: unlocked", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(plot_of(c.body).max_points, c.max_points);
  }
}

TEST(BuildPlots, AxisSettings) {
  // The range splits at ".." and each end is trimmed; "// rad" is kept as part of the upper end,
  // and "log10 " loses its trailing space.
  PlotAxis axis = x_axis_of("range: 0 .. 2*pi // rad, label: \"time\", col: 3, scale: log10 , grid: true, log: true");
  EXPECT_EQ(axis.range, (std::optional<std::pair<std::string, std::string>>{{"0", "2*pi // rad"}}));
  EXPECT_EQ(axis.label, "time");
  EXPECT_EQ(axis.col, "3");
  EXPECT_EQ(axis.scale, "log10");
  EXPECT_TRUE(axis.grid);
  EXPECT_TRUE(axis.log);
  EXPECT_EQ(axis.sub, std::nullopt);

  // col is kept as text, so leading zeros survive, and a quoted value loses its quotes.
  EXPECT_EQ(x_axis_of("col: 007").col, "007");
  EXPECT_EQ(x_axis_of("col: \"volts\"").col, "volts");
  // A repeated grid setting replaces the earlier one.
  EXPECT_FALSE(x_axis_of("grid: true, grid: false").grid);

  struct Case {
    std::string_view settings;
    std::optional<std::uint8_t> sub;
  } subs[] = {
      {"sub: true", 1}, {"sub: 4", 4},         {"sub: 255", 255}, {"sub: false", std::nullopt},
      {"sub: 0", std::nullopt}, {"sub: 256", std::nullopt}, {"sub: 4, sub: false", 4}, {"sub: 4, sub: 0", 4},
      {"sub: 4, sub: true", 1},
  };
  // true gives 1 and a number from 1 to 255 is kept; false, 0 and 256 give nothing. A later false
  // or 0 leaves an earlier 4 in place, while a later true replaces it with 1.
  for (const Case& c : subs) {
    SCOPED_TRACE(c.settings);
    EXPECT_EQ(x_axis_of(c.settings).sub, c.sub);
  }

  // A range counts only with exactly two ends.
  std::string text;
  // laid_tree fills text with the leaves' texts and lays the nodes over it. The two-end range " 2
  // " is trimmed to "2", and the three-end and one-end ranges leave the first range as it is.
  ParseTree tree = laid_tree(
      {R::plot_x_axis_prop, "",
       {{R::axis_property, "", {{R::axis_range_prop, "", {{R::axis_range_expr, "1"}, {R::axis_range_expr, " 2 "}}}}},
        {R::axis_property, "",
         {{R::axis_range_prop, "", {{R::axis_range_expr, "3"}, {R::axis_range_expr, "4"}, {R::axis_range_expr, "5"}}}}},
        {R::axis_property, "", {{R::axis_range_prop, "", {{R::axis_range_expr, "6"}}}}}}},
      text);
  EXPECT_EQ(build_plot_axis(ParseNode(&tree, 0)).range,
            (std::optional<std::pair<std::string, std::string>>{{"1", "2"}}));
}

TEST(BuildPlots, TracesAndSampleCounts) {
  PlotDef plot = plot_of(
      "traces {\n"
      "        vout: y = v(out) label: \"Vout\" y2: true style { stroke: red; }\n"
      "        plain:y=1, }\n"
      "        flat: y = 0 y2: false\n"
      "      }");
  ASSERT_EQ(plot.traces.size(), 3u);
  const TraceDef& vout = plot.traces[0];
  EXPECT_EQ(vout.id, "vout");
  EXPECT_EQ(vout.expr, "v(out)");
  EXPECT_EQ(vout.label, "Vout");
  EXPECT_TRUE(vout.y2);
  ASSERT_EQ(vout.style.size(), 1u);
  EXPECT_EQ(vout.style[0].value, "red");
  // A trace expression runs to the end of its line, so the ", }" after "y=1" becomes part of it.
  EXPECT_EQ(plot.traces[1].expr, "1, }");
  EXPECT_EQ(plot.traces[1].label, std::nullopt);
  // y2 defaults to false when no y2 setting is given.
  EXPECT_FALSE(plot.traces[1].y2);
  EXPECT_FALSE(plot.traces[2].y2);

  // Sample entries with other than two readable numbers add nothing.
  std::string text;
  // Wraps a list of leaves as one sample_entry holding one sample_point.
  auto entry = [](std::vector<Laid> numbers) {
    return Laid{R::sample_entry, "", {{R::sample_point, "", std::move(numbers)}}};
  };
  Laid n1{R::number, "1"}, n2{R::number, "2"}, n3{R::number, "3"}, bad{R::number, "-"};
  ParseTree tree = laid_tree(
      {R::plots_block, "",
       {{R::plot_def, "",
         {{R::plot_property, "",
           {{R::plot_samples_prop, "",
             {entry({n1, n2, n3}), entry({n1}), entry({n1, bad, n3}), {R::sample_entry, "x"},
              entry({{R::identifier, "x"}, n2, n3})}}}}}}}},
      text);
  std::vector<PlotDef> plots = build_plots(ParseNode(&tree, 0), LineIndex::build(text));
  ASSERT_EQ(plots.size(), 1u);
  // (1, 3) comes from the entry whose "-" does not read and (2, 3) from the one whose identifier
  // is skipped. The three-number and one-number entries and the entry without a point add nothing.
  EXPECT_EQ(plots[0].samples, (std::optional<std::vector<NumberPair>>{{{1, 3}, {2, 3}}}));
}

// Wraps one line in a module's calcs block and returns its only variable, or reports a non-fatal
// failure and a default variable.
CalcVarDef var_of(std::string_view line) {
  ModuleDef module = module_of("module M {\n  calcs {\n    " + std::string(line) + "\n  }\n}\n");
  if (module.calc_vars.size() != 1) {
    ADD_FAILURE() << "expected one variable in: " << line;
    return {};
  }
  return module.calc_vars.front();
}

TEST(BuildCalcs, VariableDefaults) {
  struct Case {
    std::string_view line;
    // An SI value keeps the number and the prefix but not the unit: "3.3uV" gives 3.3 and "u", and
    // "2mm" gives 2 and "m". An integer too large to read becomes 0.
    std::string_view value_text;  // what the default's span covers
    Expr expected;                // compared without its span
  } cases[] = {
      {"v: var 4.7k", "4.7k", Expr::SiValue{4.7, "k", {}}},
      {"v: var 2mm", "2mm", Expr::SiValue{2, "m", {}}},
      {"v: var 3.3uV", "3.3uV", Expr::SiValue{3.3, "u", {}}},
      {"v: var 12", "12", Expr::Integer{12, {}}},
      {"v: var 99999999999999999999", "99999999999999999999", Expr::Integer{0, {}}},
      {"v: var 0.25", "0.25", Expr::Float{0.25, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = "module M {\n  calcs {\n    " + std::string(c.line) + "\n  }\n}\n";
    CalcVarDef var = var_of(c.line);
    Expr expected = c.expected;
    Span span = test::span_for(text, c.value_text);
    // Sets the span of whichever Expr alternative is held, so the comparison also checks that the
    // default spans exactly value_text.
    std::visit([&](auto& e) { e.span = span; }, expected.node);
    EXPECT_EQ(var.default_, expected);
  }

  // Without a default value: Float 0.0 over the whole variable; without a value child: over the
  // value node.
  std::string text;
  ParseTree tree = laid_tree(
      {R::calcs_block, "",
       {{R::calc_entry, "", {{R::calc_var_def, "", {{R::calc_id, "a"}}}}},
        {R::calc_entry, "", {{R::calc_var_def, "", {{R::calc_id, "b"}, {R::calc_default_value, "x"}}}}},
        {R::calc_entry, "", {{R::calc_formula_def, "",
                              {{R::calc_id, "f"}, {R::string_literal, "\"\"one\"\""}, {R::string_literal, "\"two\""}}}}}}},
      text);
  LineIndex lines = LineIndex::build(text);
  CalcEntries entries = build_calcs(ParseNode(&tree, 0), lines);
  ASSERT_EQ(entries.vars.size(), 2u);
  EXPECT_EQ(entries.vars[0].default_, Expr(Expr::Float{0.0, entries.vars[0].span}));
  // The variable without a default gets Float 0.0 over its own span, which here covers only its
  // leaf text "a".
  EXPECT_EQ(test::text_at(text, entries.vars[0].span), "a");
  // A default node with no value child gives Float 0.0 spanning that node, "x".
  EXPECT_EQ(entries.vars[1].default_, Expr(Expr::Float{0.0, test::span_for(text, "x")}));
  ASSERT_EQ(entries.formulas.size(), 1u);
  EXPECT_EQ(entries.formulas[0].formula, "one");  // the first string, every quote stripped
}

TEST(BuildCalcs, Hints) {
  CalcVarDef var = var_of("v: var 1k type: Ohm label_pos: left visible: false\n      place: (3, -4) lock: layout_locked style { color: red; }");
  EXPECT_EQ(var.id, "v");
  EXPECT_EQ(var.value_type, "Ohm");
  EXPECT_EQ(var.label_pos, "left");
  EXPECT_EQ(var.visible, std::optional<bool>(false));
  // A bare coordinate pair places absolutely; "U1(1, 2)" below places relative to instance U1,
  // with the numbers as offsets.
  EXPECT_EQ(var.placement, (Placement{PlaceTarget{PlaceTarget::Absolute{}}, std::nullopt, 3, -4}));
  EXPECT_EQ(var.lock, "layout_locked");
  ASSERT_EQ(var.style.size(), 1u);

  ModuleDef module = module_of(
      "module M {\n  calcs {\n    f: formula \"a * b\" display: \"{} V\" visible: true place: U1(1, 2)\n"
      "      lock: unlocked style { color: red; }\n    g: formula \"1\"\n  }\n}\n");
  ASSERT_EQ(module.calc_formulas.size(), 2u);
  const CalcFormulaDef& f = module.calc_formulas[0];
  EXPECT_EQ(f.id, "f");
  EXPECT_EQ(f.formula, "a * b");
  EXPECT_EQ(f.display, "{} V");
  EXPECT_EQ(f.visible, std::optional<bool>(true));
  EXPECT_EQ(f.placement, (Placement{PlaceTarget{PlaceTarget::Instance{"U1"}}, std::nullopt, 1, 2}));
  EXPECT_EQ(f.lock, "unlocked");
  EXPECT_EQ(f.style.size(), 1u);
  const CalcFormulaDef& g = module.calc_formulas[1];
  // A formula with no hints leaves display, visibility, placement and lock all empty.
  EXPECT_FALSE(g.display || g.visible || g.placement || g.lock);
}

}  // namespace
}  // namespace vorn
