// The "plots" element: properties, axis blocks, raw range and trace texts with their stop words,
// traces, samples and decimation, node extents and failures. Each text stands inside a module.
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

std::string in_module(const std::string& element) {
  return "module M {\n  " + element + "\n}\n";
}

// A plots block holding `plots` on its own lines.
std::string in_plots(const std::string& plots) {
  return in_module("plots {\n    " + plots + "\n  }");
}

// One plot "p" whose braces hold `body` on its own lines.
std::string in_plot(const std::string& body) {
  return in_plots("p: plot {\n      " + body + "\n    }");
}

// One plot "p" whose traces block holds `traces` on its own lines.
std::string in_traces(const std::string& traces) {
  return in_plot("traces {\n        " + traces + "\n      }");
}

// One plot body uses every plot property once, and a second group of rows covers empty, tight and
// repeated forms. Rows in Bare style compare only rule names; the others compare each node's
// slice, where a line feed is rendered as backslash and n.
TEST(PeripheryPlots, EveryPropertyHasItsChildren) {
  // Properties may share a line when spaces separate them, as in "y2: {...} y: {...}" and "source:
  // ... samples: ...". They stay in written order, so y2 comes before y in the expected tree.
  // `sub:` takes either a count or a flag.
  const std::string text = in_plot(
      "place: U1.out(10, -20)\n"
      "      size: (80, 60)\n"
      "      x: { range: 0..10, label: \"t\", col: \"time\", scale: linear, grid: true, log: "
      "false, sub: 4 }\n"
      "      y2: { sub: true } y: { col: 2 }\n"
      "      traces {\n"
      "        v: y = sin(x) label: \"v\" y2: true style { stroke: #00ff00; }\n"
      "      }\n"
      "      source: \"data.csv\" samples: [(0, 1), 2, 3]\n"
      "      decimation: { max_points: 500 }\n"
      "      lock: full_locked\n"
      "      style { stroke: #000000; }");
  // This rendering of `style { stroke: #...; }` is shared by the trace's style hint and the plot's
  // own style property, so both places must produce the same nodes.
  const std::string style =
      "inline_style_block(inline_style_decl(inline_style_name(identifier) "
      "inline_style_value(style_color_value)))";
  // In the expected tree, `scale: linear` comes out as axis_scale_prop over an axis_range_expr,
  // the same raw-text rule used for range bounds. `samples: [(0, 1), 2, 3]` gives one point entry
  // and then one bare pair built from "2, 3". A node with no children, such as "plots {}", renders
  // without parentheses.
  expect_shapes(
      Rule::file,
      {
          {"one plot_property per property, in order", text, Rule::plot_def, 0,
           "plot_def(plot_id(identifier) "
           "plot_property(plot_place_prop(figure_coord(figure_pin_anchor(identifier identifier "
           "figure_float "
           "figure_float)))) "
           "plot_property(plot_size_prop(figure_size(figure_float figure_float))) "
           "plot_property(plot_x_axis_prop(axis_property(axis_range_prop(axis_range_expr "
           "axis_range_expr)) "
           "axis_property(axis_label_prop(string_literal)) "
           "axis_property(axis_col_prop(string_literal)) "
           "axis_property(axis_scale_prop(axis_range_expr)) "
           "axis_property(axis_grid_prop(visible_value)) "
           "axis_property(axis_log_prop(visible_value)) axis_property(axis_sub_prop(integer)))) "
           "plot_property(plot_y2_axis_prop(axis_property(axis_sub_prop(visible_value)))) "
           "plot_property(plot_y_axis_prop(axis_property(axis_col_prop(integer)))) "
           "plot_property(plot_traces_block(trace_def(trace_id(identifier) trace_body(trace_expr) "
           "trace_hint(trace_label_prop(string_literal)) trace_hint(trace_y2_prop(visible_value)) "
           "trace_hint(" +
               style +
               ")))) "
               "plot_property(plot_source_prop(string_literal)) "
               "plot_property(plot_samples_prop(sample_entry(sample_point(number number)) "
               "sample_entry(sample_pair_bare(number number)))) "
               "plot_property(plot_decimation_prop(decimation_property(integer))) "
               "plot_property(lock_prop(lock_value)) plot_property(" +
               style + "))",
           NodeStyle::Bare},
          {"empty plots block", in_module("plots {}"), Rule::plots_block, 0,
           "plots_block'plots {}'"},
          {"empty plot", in_plots("p: plot {}"), Rule::plot_def, 0, "plot_def(plot_id(identifier))",
           NodeStyle::Bare},
          {"plot keyword written against its brace, spaces before the colon", in_plots("p :plot{}"),
           Rule::plot_def, 0, "plot_def'p :plot{}\\n'(plot_id'p'(identifier'p'))"},
          {"the same axis twice, y before y2", in_plot("x: {} x: {} y: {} y2: {}"), Rule::plot_def,
           0,
           "plot_def(plot_id(identifier) plot_property(plot_x_axis_prop) "
           "plot_property(plot_x_axis_prop) "
           "plot_property(plot_y_axis_prop) plot_property(plot_y2_axis_prop))",
           NodeStyle::Bare},
          {"col: with a name", in_plot("x: { col: \"v(out)\" }"), Rule::axis_col_prop, 0,
           "axis_col_prop'col: \"v(out)\"'(string_literal'\"v(out)\"')"},
          {"decimation written twice",
           in_plot("decimation: {\n max_points: 10,\n max_points: 20 }"),
           Rule::plot_decimation_prop, 0,
           "plot_decimation_prop(decimation_property(integer) decimation_property(integer))",
           NodeStyle::Bare},
      });
}

// Five spellings of the same axis block must produce one tree. Settings may be separated by a
// comma, a line break, blank lines, a trailing comma, a space before the comma, or nothing but a
// space, and a line comment may follow a comma.
TEST(PeripheryPlots, AxisSettingSeparators) {
  const std::string want =
      "plot_x_axis_prop(axis_property(axis_range_prop(axis_range_expr axis_range_expr)) "
      "axis_property(axis_label_prop(string_literal)) axis_property(axis_col_prop(integer)))";
  const char* axes[] = {
      "x: { range: 0..1, label: \"a\", col: 3 }",
      "x: {\n        range: 0..1\n        label: \"a\"\n\n        col: 3\n      }",
      "x: { range: 0..1, label: \"a\", col: 3, }",
      "x: { range: 0..1 , label: \"a\" col: 3 }",
      "x: {\n        range: 0..1,\n        label: \"a\",  // the label\n        col: 3,\n      }",
  };
  // The spelling is streamed into the failure message, so a failing run names the form that broke.
  for (const char* axis : axes) {
    EXPECT_EQ(render_node(Rule::file, in_plot(axis), Rule::plot_x_axis_prop, 0, NodeStyle::Bare),
              want)
        << axis;
  }
}

// Range bounds, scales and trace expressions are raw text up to their stop words.
TEST(PeripheryPlots, RawTexts) {
  // Each row gives the text, the rule, which match of that rule to take (nth, counting from 0) and
  // the expected extent. extent shows only the node's own text, so trailing spaces and comments
  // that a raw text swallows become visible.
  const struct {
    const char* name;
    std::string text;
    Rule rule;
    std::size_t nth;
    const char* want;
  } cases[] = {
      {"spaces around ..: the first bound keeps its space", in_plot("x: { range: 0 .. 10\n }"),
       Rule::axis_range_expr, 0, "axis_range_expr'0 '"},
      {"the second bound starts after the skip", in_plot("x: { range: 0 ..  10\n }"),
       Rule::axis_range_expr, 1, "axis_range_expr'10'"},
      {"fractions stay whole", in_plot("x: { range: -0.5..2.5 }"), Rule::axis_range_expr, 0,
       "axis_range_expr'-0.5'"},
      {"second fractional bound keeps the space before }", in_plot("x: { range: -0.5..2.5 }"),
       Rule::axis_range_expr, 1, "axis_range_expr'2.5 '"},
      {"a comment becomes part of the second bound", in_plot("x: { range: 0..1e3 // volts\n }"),
       Rule::axis_range_expr, 1, "axis_range_expr'1e3 // volts'"},
      {"three points: the first two end the bound", in_plot("x: { range: 0...5 }"),
       Rule::axis_range_prop, 0, "axis_range_prop'range: 0...5 '"},
      {"three points: the third begins the second bound", in_plot("x: { range: 0...5 }"),
       Rule::axis_range_expr, 1, "axis_range_expr'.5 '"},
      {"bounds may be expressions", in_plot("x: { range: t0 - 1 .. tmax*2 }"),
       Rule::axis_range_expr, 0, "axis_range_expr't0 - 1 '"},
      {"a bound at the end of a line ends before it", in_plot("y: { range: -1..1\r\n }"),
       Rule::axis_range_expr, 1, "axis_range_expr'1'"},
      {"scale: a word", in_plot("x: { scale: log10 }"), Rule::axis_scale_prop, 0,
       "axis_scale_prop'scale: log10 '"},
      {"scale: stops at a comma", in_plot("x: { scale: linear, grid: true }"),
       Rule::axis_range_expr, 0, "axis_range_expr'linear'"},
      {"trace: ends before label:", in_traces("v: y = a * 2 label: \"v\" y2: true"),
       Rule::trace_expr, 0, "trace_expr'a * 2 '"},
      {"trace: ends before y2:", in_traces("v: y = a y2: false"), Rule::trace_expr, 0,
       "trace_expr'a '"},
      {"trace: ends before style", in_traces("v: y = a\tstyle { width: 2; }"), Rule::trace_expr, 0,
       "trace_expr'a\t'"},
      {"trace: label and y2 without colon are content", in_traces("v: y = label + y2 * labels"),
       Rule::trace_expr, 0, "trace_expr'label + y2 * labels'"},
      {"trace: comma, brace and comment are content", in_traces("v: y = f({a}, b) // peak"),
       Rule::trace_expr, 0, "trace_expr'f({a}, b) // peak'"},
      {"trace: no spaces around : and =", in_traces("v:y=x*2"), Rule::trace_body, 0,
       "trace_body'y=x*2'"},
      {"trace: the line end stops it", in_traces("v: y = x  \r\n        w: y = 2"),
       Rule::trace_expr, 0, "trace_expr'x  '"},
  };
  // Worked example: in "0 .. 10" the first bound ends at the dots but keeps its space ('0 '), and
  // the second bound starts after the skipped spaces ('10'). In "0...5" the first two dots end the
  // first bound, so the second is '.5 '.
  for (const auto& c : cases) EXPECT_EQ(extent(c.text, c.rule, c.nth), c.want) << c.name;
}

// Extents of whole nodes: plot_def and trace_def take trailing spaces, their comment and any blank
// or comment-only lines after them. They stop before the next line's indentation. Axis blocks and
// samples end exactly at their closing `}` or `]`.
TEST(PeripheryPlots, NodeExtents) {
  const struct {
    const char* name;
    std::string text;
    Rule rule;
    std::size_t nth;
    const char* want;
  } cases[] = {
      {"two plots on one line: the first keeps the space", in_plots("a: plot {} b: plot {}"),
       Rule::plot_def, 0, "plot_def'a: plot {} '"},
      {"two plots on one line, the second right after the }", in_plots("a: plot {}b: plot { }"),
       Rule::plot_def, 0, "plot_def'a: plot {}'"},
      {"the last plot on the block's line", in_module("plots { a: plot {} b: plot {}  }"),
       Rule::plot_def, 1, "plot_def'b: plot {}  '"},
      {"blank and comment-only lines after a plot, not the indentation",
       in_plots("a: plot {} // first\n\n    // next one\n    b: plot {}"), Rule::plot_def, 0,
       "plot_def'a: plot {} // first\\n\\n    // next one\\n'"},
      {"axis block ends at its }", in_plot("x: { sub: 2 }  // minor"), Rule::plot_property, 0,
       "plot_property'x: { sub: 2 }'"},
      {"samples end at their ]", in_plot("samples: [ (0, 0) ]"), Rule::plot_samples_prop, 0,
       "plot_samples_prop'samples: [ (0, 0) ]'"},
      {"a trace covers its line ends, not the indentation",
       in_traces("v: y = x\n\n        w: y = 2"), Rule::trace_def, 0, "trace_def'v: y = x\\n\\n'"},
      {"a hinted trace closed on its line ends after the spaces",
       in_plot("traces { v: y = x label: \"v\"  }"), Rule::trace_def, 0,
       "trace_def'v: y = x label: \"v\"  '"},
      {"the trace body ends with its expression", in_traces("v: y = x label: \"v\""),
       Rule::trace_body, 0, "trace_body'y = x '"},
  };
  // When a `}` follows straight after a plot, the plot ends there with no space. When a space
  // comes first, the plot keeps it, as the first two rows show.
  for (const auto& c : cases) EXPECT_EQ(extent(c.text, c.rule, c.nth), c.want) << c.name;
}

// Each row spells the same entries with different separators. A space alone, doubled commas, a
// leading or trailing comma, and line breaks with comments must all give the same sequence of
// point or bare entries.
TEST(PeripheryPlots, SampleSeparators) {
  const std::string point = "sample_entry(sample_point(number number))";
  const std::string bare = "sample_entry(sample_pair_bare(number number))";
  const struct {
    const char* name;
    const char* samples;
    std::string want;
  } cases[] = {
      {"a space only", "[(0, 0) (1, 1)]", point + " " + point},
      {"bare pairs with commas", "[0, 0, 1, 1]", bare + " " + bare},
      {"doubled commas", "[(0, 0),, (1, 1)]", point + " " + point},
      {"comma at the start of a line", "[(0, 0)\n        , (1, 1)]", point + " " + point},
      {"trailing comma", "[(0, 0), (1, 1),\n      ]", point + " " + point},
      {"line breaks and comments", "[ // data\n        0, 1 // a\n\n        2, 3\n      ]",
       bare + " " + bare},
      {"mixed forms", "[(0, 0) 1, 1, (2, 2)]", point + " " + bare + " " + point},
  };
  // Bare style is used here, so only the kinds and order of entries are compared, not their text.
  for (const auto& c : cases) {
    EXPECT_EQ(render_node(Rule::file, in_plot(std::string("samples: ") + c.samples),
                          Rule::plot_samples_prop, 0, NodeStyle::Bare),
              "plot_samples_prop(" + c.want + ")")
        << c.name;
  }
  // In Slices style the bare entry '-3, 4.25' covers the comma between its two numbers. The comma
  // that separates it from the point before it lies outside both entries.
  EXPECT_EQ(
      render_node(Rule::file, in_plot("samples: [(-1.5, 2), -3, 4.25]"), Rule::plot_samples_prop),
      "plot_samples_prop'samples: [(-1.5, 2), -3, 4.25]'(sample_entry'(-1.5, "
      "2)'(sample_point'(-1.5, 2)'("
      "number'-1.5' number'2')) sample_entry'-3, 4.25'(sample_pair_bare'-3, 4.25'(number'-3' "
      "number'4.25')))");
}

// Each case marks the expected error spot with the two-byte marker. expect_failures strips the
// marker and expects "@<byte offset of the marker>: <rules>", where the rules are the parser's
// expected list joined by ", " in that order.
TEST(PeripheryPlots, Failures) {
  const std::vector<FailureCase> cases = {
      // Plot properties.
      {"unknown property", in_plot("¦colour: 1"), "plot_property"},
      {"space before a keyword's colon", in_plot("¦place : (0, 0)"), "plot_property"},
      {"axis brace on the next line", in_plot("¦x:\n      { }"), "plot_property"},
      {"traces brace on the next line", in_plot("¦traces\n      { }"), "plot_property"},
      {"samples bracket on the next line", in_plot("¦samples:\n      [(0, 0)]"), "plot_property"},
      {"comma between properties", in_plot("place: (0, 0)¦, size: (1, 1)"), "plot_property"},
      // Axis and decimation settings.
      {"misspelt setting", in_plot("x: { ¦rang: 0..1 }"), "axis_property"},
      {"comma right after {", in_plot("x: { ¦, label: \"a\" }"), "axis_property"},
      {"second comma in a row", in_plot("y: { label: \"a\",¦, col: 1 }"), "axis_property"},
      {"comma at the start of a line", in_plot("y2: { label: \"a\"\n        ¦, col: 1 }"),
       "axis_property"},
      {"second .. after a range", in_plot("x: { range: 0..1¦..2 }"), "axis_property"},
      {"a comma inside parentheses ends a bound", in_plot("x: { ¦range: f(1, 2)..3 }"),
       "axis_property"},
      {"a comma inside parentheses ends a scale", in_plot("x: { scale: f(1, ¦2) }"),
       "axis_property"},
      {"unknown decimation setting", in_plot("decimation: { ¦min_points: 1 }"),
       "decimation_property"},
      {"doubled comma in decimation", in_plot("decimation: { max_points: 1,¦, max_points: 2 }"),
       "decimation_property"},
      // Setting values.
      {"label without quotes", in_plot("x: { label: ¦time }"), "string_literal"},
      {"source without quotes", in_plot("source: ¦data.csv"), "string_literal"},
      {"col: neither name nor number", in_plot("x: { col: ¦time }"), "integer, string_literal"},
      {"sub: neither flag nor count", in_plot("x: { sub: ¦some }"), "visible_value, integer"},
      {"grid: not a flag", in_plot("x: { grid: ¦yes }"), "visible_value"},
      {"log: not a flag", in_plot("x: { log: ¦1 }"), "visible_value"},
      {"empty first bound", in_plot("x: { range: ¦..1 }"), "axis_range_expr"},
      {"empty second bound", in_plot("x: { range: 0.. ¦}"), "axis_range_expr"},
      {"empty scale", in_plot("x: { scale: ¦}"), "axis_range_expr"},
      {"range at the line end", in_plot("x: { range: ¦\n }"), "axis_range_expr"},
      {"count not digits", in_plot("decimation: { max_points: ¦many }"), "integer"},
      // Plot heads.
      {"plot without :", in_plots("¦p plot {}"), "plot_def"},
      {"plot without plot", in_plots("¦p: {}"), "plot_def"},
      {"plot brace on the next line", in_plots("¦p: plot\n    {}"), "plot_def"},
      {"plot name not an identifier", in_plots("¦1p: plot {}"), "identifier"},
      // Traces.
      {"trace without :", in_traces("¦v y = x"), "trace_def"},
      {"body not y =", in_traces("v: ¦u = x"), "trace_body"},
      {"body y2", in_traces("v: ¦y2 = x"), "trace_body"},
      {"nothing after =", in_traces("v: y =   ¦\n"), "trace_expr"},
      {"a hint right after =", in_traces("v: y = ¦label: \"v\""), "trace_expr"},
      {"hint on the next line", in_traces("v: y = x\n        label: ¦\"v\""), "trace_body"},
      {"y2: not a flag", in_traces("v: y = x y2: ¦maybe"), "visible_value, trace_body"},
      {"style inside a name", in_traces("v: y = my¦style_x * 2"), "trace_def, trace_hint"},
      // Samples.
      {"empty samples", in_plot("samples: [¦]"), "sample_entry"},
      {"empty samples over lines", in_plot("samples: [\n      ¦]"), "sample_entry"},
      {"comma first", in_plot("samples: [¦, (1, 2)]"), "sample_entry"},
      {"unclosed point", in_plot("samples: [¦(1, 2]"), "sample_entry"},
      {"point without comma", in_plot("samples: [(0, 0), ¦(1 2)]"), "sample_entry"},
      {"lone bare number", in_plot("samples: [1, 2, ¦3]"), "sample_entry"},
      {"no space in a negative number", in_plot("samples: [(¦- 1, 2)]"), "number"},
  };
  // Every case is parsed from Rule::file, so the offsets count from the start of the whole text
  // that in_module builds.
  expect_failures(Rule::file, cases);
}

// A "}" on the line of an unhinted trace belongs to its expression: every later brace closes one
// block too early, and the missing one shows only where the braces run out.
TEST(PeripheryPlots, BraceInsideAnUnhintedTrace) {
  // Braces: module, plots, plot and traces open four blocks. The `}` inside the trace line is
  // taken by the expression, so the three later `}` close traces, plot and plots, and the module
  // stays open.
  const std::string text =
      "module M {\n  plots {\n    p: plot {\n      traces { v: y = x }\n    }\n  }\n}\n";
  // One extra `}` closes the module, so the parse succeeds and the trace expression can be shown
  // with its swallowed brace.
  EXPECT_EQ(extent(text + "}", Rule::trace_expr, 0), "trace_expr'x }'");
  std::string want;
  // Without the extra brace, the failure stands at the very end of the text. There the parser
  // still expects a module_element.
  std::string got = failure_of(Rule::file, text + "¦", "module_element", want);
  EXPECT_EQ(got, want);
}

// These compare the full six-line error text from format_syntax_error. The position reads
// line:column, and the caret stands under that column. In "        v: y =" columns 9 to 14 hold
// "v: y =", so the line end is column 15.
TEST(PeripheryPlots, StandardTexts) {
  EXPECT_EQ(error_text(Rule::file, in_traces("v: y = mystyle_x")),
            " --> 5:18\n"
            "  |\n"
            "5 |         v: y = mystyle_x\n"
            "  |                  ^---\n"
            "  |\n"
            "  = expected trace_def or trace_hint");
  EXPECT_EQ(error_text(Rule::file, in_plot("x: { col: time }")),
            " --> 4:17\n"
            "  |\n"
            "4 |       x: { col: time }\n"
            "  |                 ^---\n"
            "  |\n"
            "  = expected integer or string_literal");
  // At a line end the shown line makes the line feed visible.
  EXPECT_EQ(error_text(Rule::file, in_traces("v: y =")),
            " --> 5:15\n"
            "  |\n"
            "5 |         v: y =\xE2\x90\x8A\n"
            "  |               ^---\n"
            "  |\n"
            "  = expected trace_expr");
}

}  // namespace
}  // namespace vorn::test
