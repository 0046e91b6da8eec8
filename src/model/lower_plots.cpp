/*
 * Validates and lowers a module's plot declarations in source order. Each plot passes three checks
 * in turn: a unique id, a known anchor instance, and an x range when functions or samples need
 * one. The first failure appends its finding and drops the plot. Surviving plots get their axes,
 * traces and style lowered; expression traces are validated by parsing, and the CSV source and
 * samples become extra traces.
 */
#include "model/lower_plots.hpp"

#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

#include "model/inline_style.hpp"
#include "model/lower_figures.hpp"
#include "model/math.hpp"
#include "model/placement.hpp"
#include "syntax/span.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"

namespace vorn {
namespace {

// Gives nothing only when no declarations are written; once any are written, a style comes back
// even if no name is recognized. A later declaration of the same name overwrites an earlier one.
std::optional<TraceStyle> trace_style(const std::vector<InlineStyleDecl>& declarations) {
  if (declarations.empty()) return std::nullopt;
  TraceStyle style;
  for (const InlineStyleDecl& d : declarations) {
    if (d.name == "stroke_color") {
      style.stroke_color = std::string(strip_quotes(d.value));
    } else if (d.name == "dash") {
      style.dash = std::string(strip_quotes(d.value));
    } else if (d.name == "stroke_width") {
      // A width that does not read leaves the earlier one.
      if (std::optional<double> width = read_style_length(d.value)) style.stroke_width = width;
    }
  }
  return style;
}

std::optional<PlotStyle> plot_style(const std::vector<InlineStyleDecl>& declarations) {
  if (declarations.empty()) return std::nullopt;
  PlotStyle style;
  for (const InlineStyleDecl& d : declarations) {
    if (d.name == "background") {
      style.background = std::string(strip_quotes(d.value));
    } else if (d.name == "border_color") {
      style.border_color = std::string(strip_quotes(d.value));
    } else if (d.name == "grid_color") {
      style.grid_color = std::string(strip_quotes(d.value));
    } else if (d.name == "text_color") {
      style.text_color = std::string(strip_quotes(d.value));
    } else if (d.name == "border_width") {
      // Unlike a trace's width, a value that does not read clears the earlier one.
      style.border_width = read_style_length(d.value);
    } else if (d.name == "font_size") {
      // As with border_width, a font size that does not read clears any earlier one.
      style.font_size = read_style_length(d.value);
    }
  }
  return style;
}

// The trace, or nothing when its expression does not parse ("E_PLOT_004").
std::optional<IrTrace> lower_trace(const TraceDef& trace, const std::string& plot_id,
                                   std::vector<SourceDiagnostic>& diagnostics) {
  // The parsed tree is thrown away and only the expression text is kept, so this parse serves
  // purely as validation.
  if (std::holds_alternative<MathError>(parse_math(trace.expr))) {
    diagnostics.push_back(diagnostic_error_owned(
        "plot `" + plot_id + "` trace `" + trace.id + "`: invalid expression `" + trace.expr + "`", trace.span,
        "E_PLOT_004"));
    return std::nullopt;
  }
  return IrTrace{trace.id, TraceData{TraceData::Function{trace.expr}}, trace.label, trace.y2,
                 trace_style(trace.style), trace.span};
}

}  // namespace

// For an axis with range ("0", "10"), both ends read, and range becomes (0, 10). If either end
// fails parse_f64, both texts go together into range_expr and range stays empty.
IrPlotAxis lower_plot_axis(const std::optional<PlotAxis>& axis) {
  IrPlotAxis lowered;
  if (!axis) return lowered;
  if (axis->range) {
    const auto& [low, high] = *axis->range;
    std::optional<double> low_value = parse_f64(low);
    std::optional<double> high_value = parse_f64(high);
    if (low_value && high_value) {
      lowered.range = std::pair{*low_value, *high_value};
    } else {
      lowered.range_expr = *axis->range;
    }
  }
  if (axis->scale) {
    if (std::optional<double> scale = parse_f64(*axis->scale)) {
      lowered.scale = scale;
    } else {
      lowered.scale_expr = axis->scale;
    }
  }
  lowered.label = axis->label;
  lowered.col = axis->col;
  lowered.grid = axis->grid;
  lowered.log = axis->log;
  lowered.sub = axis->sub;
  return lowered;
}

std::vector<IrPlot> lower_plots(const std::vector<PlotDef>& plots, const AnchorNames& anchors,
                                std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<IrPlot> lowered;
  // The views point into the ids held by `plots`, which outlives this call.
  std::unordered_set<std::string_view> seen_ids;

  for (const PlotDef& plot : plots) {
    // The id is recorded before the other checks. A plot later dropped for an anchor or range
    // finding therefore still claims its id, and a later plot reusing that id gets E_PLOT_001.
    if (!seen_ids.insert(plot.id).second) {
      diagnostics.push_back(
          diagnostic_error_owned("duplicate plot id `" + plot.id + "` in `plots {}`", plot.span, "E_PLOT_001"));
      continue;
    }
    if (plot.place) {
      // Only pin anchors name an instance; any other placement form passes without a check.
      const auto* anchor = std::get_if<FigureCoord::PinAnchor>(&plot.place->value);
      if (anchor != nullptr && !anchors.contains(anchor->instance)) {
        diagnostics.push_back(diagnostic_error_owned(
            "plot `" + plot.id + "` references unknown instance `" + anchor->instance + "`", plot.span,
            "E_PLOT_003"));
        continue;
      }
    }

    IrPlot ir;
    ir.x_axis = lower_plot_axis(plot.x_axis);
    ir.y_axis = lower_plot_axis(plot.y_axis);
    if (plot.y2_axis) ir.y2_axis = lower_plot_axis(plot.y2_axis);

    // A CSV source brings its own x values; functions and samples need the range.
    const bool needs_x_range = !plot.traces.empty() || plot.samples.has_value();
    // This check runs before trace expressions are parsed, so a plot whose every trace later fails
    // with E_PLOT_004 is still kept.
    if (needs_x_range && !ir.x_axis.range && !ir.x_axis.range_expr && !plot.source) {
      diagnostics.push_back(diagnostic_error_owned(
          "plot `" + plot.id + "` has function/sample traces but no x.range", plot.span, "E_PLOT_RANGE"));
      continue;
    }

    // Room for the function traces, plus the CSV and samples traces that may follow.
    ir.traces.reserve(plot.traces.size() + 2);
    for (const TraceDef& trace : plot.traces) {
      if (std::optional<IrTrace> lowered_trace = lower_trace(trace, plot.id, diagnostics)) {
        ir.traces.push_back(std::move(*lowered_trace));
      }
    }
    if (plot.source) {
      // Column names come from the x and y axes; an axis without col gives an empty name.
      TraceData::Csv csv{*plot.source, ir.x_axis.col.value_or(""), ir.y_axis.col.value_or("")};
      // The id is the plot id with "_csv" appended, e.g. plot "bode" gets trace "bode_csv". The
      // trace has no label or style and is not on the y2 axis.
      ir.traces.push_back(IrTrace{plot.id + "_csv", TraceData{std::move(csv)}, std::nullopt, false, std::nullopt,
                                  plot.span});
    }
    if (plot.samples) {
      ir.traces.push_back(IrTrace{plot.id + "_samples", TraceData{TraceData::Samples{*plot.samples}}, std::nullopt,
                                  false, std::nullopt, plot.span});
    }

    ir.id = plot.id;
    // The placement is lowered only after the anchor check above has passed.
    if (plot.place) ir.place = lower_figure_point(*plot.place);
    if (plot.size) ir.size = *plot.size;
    ir.max_points = plot.max_points;
    ir.style = plot_style(plot.style);
    ir.lock = parse_lock_level(plot.lock);
    ir.span = plot.span;
    lowered.push_back(std::move(ir));
  }
  return lowered;
}

}  // namespace vorn
