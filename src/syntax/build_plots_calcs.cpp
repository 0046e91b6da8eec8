/*
 * Builds a module's plots and calc entries from parse nodes. build_plots makes one PlotDef per
 * `plot_def`. Each `plot_property` hands its first child to apply_plot_property, which dispatches
 * to the axis, trace, sample and decimation helpers, and axis properties reach apply_axis_property
 * the same way. build_calcs sorts each `calc_entry` into variables or formulas, handling some
 * hints locally and passing the rest to apply_annotation_property. Expressions are kept as trimmed
 * texts, and nothing is reported: unparsable values are skipped, become zero or leave optionals
 * empty.
 */
#include "syntax/build_plots_calcs.hpp"

#include <cstdint>
#include <utility>

#include "syntax/build_bundle.hpp"
#include "syntax/build_expr.hpp"
#include "syntax/build_notes_figures.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"
#include "text/trim.hpp"

namespace vorn {

namespace {

// "true" of the node's first `visible_value` child.
bool flag_of(ParseNode node) {
  // Any other text, or a node without a `visible_value` child, gives false.
  std::optional<ParseNode> value = first_child_of(node, Rule::visible_value);
  return value && value->text() == "true";
}

// strip_quotes of the node's first `string_literal` child.
std::optional<std::string> first_string(ParseNode node) {
  std::optional<ParseNode> literal = first_child_of(node, Rule::string_literal);
  if (!literal) return std::nullopt;
  return std::string(strip_quotes(literal->text()));
}

// Each property overwrites its own field of the axis, so when a property is repeated the last one
// counts.
void apply_axis_property(ParseNode property, PlotAxis& axis) {
  switch (property.rule()) {
    case Rule::axis_range_prop: {
      std::vector<std::string> ends;
      for (ParseNode child : property.children()) {
        if (child.rule() == Rule::axis_range_expr) ends.emplace_back(trim_unicode(child.text()));
      }
      // A range needs exactly two ends. With one end or three ends, any earlier range is kept
      // unchanged.
      if (ends.size() == 2) axis.range = std::pair{std::move(ends[0]), std::move(ends[1])};
      break;
    }
    case Rule::axis_label_prop:
      // A label property without a string leaves an earlier label in place.
      if (std::optional<std::string> label = first_string(property)) axis.label = std::move(label);
      break;
    case Rule::axis_col_prop:
      // The column may be an integer or a quoted name, and both are stored as text; for example,
      // integer 3 is stored as "3". If several such children appear, the last one wins.
      for (ParseNode child : property.children()) {
        if (child.rule() == Rule::integer) axis.col = std::string(child.text());
        if (child.rule() == Rule::string_literal) axis.col = std::string(strip_quotes(child.text()));
      }
      break;
    case Rule::axis_scale_prop:
      if (std::optional<ParseNode> scale = first_child_of(property, Rule::axis_range_expr)) {
        axis.scale = std::string(trim_unicode(scale->text()));
      }
      break;
    case Rule::axis_grid_prop:
      axis.grid = flag_of(property);
      break;
    case Rule::axis_log_prop:
      axis.log = flag_of(property);
      break;
    case Rule::axis_sub_prop:
      for (ParseNode child : property.children()) {
        // A `true` value sets one subdivision. An integer from 1 to 255 sets that count, while 0,
        // values above 255, unparsable text or other visible values leave sub unchanged; for
        // example, 300 is ignored.
        if (child.rule() == Rule::visible_value && child.text() == "true") {
          axis.sub = 1;
        } else if (child.rule() == Rule::integer) {
          std::optional<std::uint32_t> value = parse_u32(child.text());
          if (value && *value != 0 && *value <= 255) axis.sub = static_cast<std::uint8_t>(*value);
        }
      }
      break;
    default:
      break;
  }
}

// A `trace_hint` carries one property as its first child. A label, y2 flag or inline style each
// overwrite on repeat, and other hint kinds are ignored.
TraceDef build_trace(ParseNode node, const LineIndex& lines) {
  TraceDef trace;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::trace_id:
        trace.id = child.text();
        break;
      case Rule::trace_body:
        if (std::optional<ParseNode> expr = first_child_of(child, Rule::trace_expr)) {
          // The expression is stored trimmed but otherwise exactly as written.
          trace.expr = trim_unicode(expr->text());
        }
        break;
      case Rule::trace_hint: {
        ParseNode::Range hint = child.children();
        if (hint.empty()) break;
        ParseNode property = *hint.begin();
        if (property.rule() == Rule::trace_label_prop) {
          if (std::optional<std::string> label = first_string(property)) trace.label = std::move(label);
        } else if (property.rule() == Rule::trace_y2_prop) {
          trace.y2 = flag_of(property);
        } else if (property.rule() == Rule::inline_style_block) {
          trace.style = build_inline_style(property, lines);
        }
        break;
      }
      default:
        break;
    }
  }
  // The span is set after the loop, once for the whole `trace_def` node.
  trace.span = span_of(node, lines);
  return trace;
}

// The pairs of a `plot_samples_prop`: entries with other than two numbers add nothing.
std::vector<NumberPair> build_samples(ParseNode node) {
  std::vector<NumberPair> samples;
  for (ParseNode entry : node.children()) {
    if (entry.rule() != Rule::sample_entry) continue;
    ParseNode::Range inner = entry.children();
    if (inner.empty()) continue;
    // Only the first two numbers are stored, but all parsed numbers are counted, so an entry with
    // three numbers is dropped rather than cut short. A number that parse_f64 rejects is neither
    // stored nor counted: the numbers 1, an unparsable one and 2 still give the pair (1, 2).
    double values[2] = {0.0, 0.0};
    std::size_t count = 0;
    // An entry's numbers sit one level down, under its first child.
    for (ParseNode number : (*inner.begin()).children()) {
      if (number.rule() != Rule::number) continue;
      std::optional<double> value = parse_f64(number.text());
      if (!value) continue;
      if (count < 2) values[count] = *value;
      ++count;
    }
    if (count == 2) samples.emplace_back(values[0], values[1]);
  }
  return samples;
}

// The first `integer` of the decimation block's properties.
std::optional<std::uint64_t> build_max_points(ParseNode node) {
  for (ParseNode property : node.children()) {
    if (property.rule() != Rule::decimation_property) continue;
    // The first decimation property that has an integer decides the result. If parse_u64 rejects
    // that integer, the result is empty and later properties are not tried.
    if (std::optional<ParseNode> count = first_child_of(property, Rule::integer)) return parse_u64(count->text());
  }
  return std::nullopt;
}

// Scalar properties overwrite on repeat. The traces block is cleared first, so a later traces
// block replaces earlier traces rather than adding to them.
void apply_plot_property(ParseNode property, PlotDef& plot, const LineIndex& lines) {
  switch (property.rule()) {
    case Rule::plot_place_prop:
      if (std::optional<ParseNode> coord = first_child_of(property, Rule::figure_coord)) {
        plot.place = build_figure_coord(*coord);
      }
      break;
    case Rule::plot_size_prop:
      if (std::optional<ParseNode> size = first_child_of(property, Rule::figure_size)) {
        plot.size = read_number_pair(*size);
      }
      break;
    case Rule::plot_x_axis_prop:
      // build_plot_axis starts from a fresh PlotAxis, so a repeated axis property replaces the
      // whole axis instead of merging with it.
      plot.x_axis = build_plot_axis(property);
      break;
    case Rule::plot_y_axis_prop:
      plot.y_axis = build_plot_axis(property);
      break;
    case Rule::plot_y2_axis_prop:
      plot.y2_axis = build_plot_axis(property);
      break;
    case Rule::plot_traces_block:
      plot.traces.clear();
      for (ParseNode trace : property.children()) {
        if (trace.rule() == Rule::trace_def) plot.traces.push_back(build_trace(trace, lines));
      }
      break;
    case Rule::plot_source_prop:
      if (std::optional<std::string> source = first_string(property)) plot.source = std::move(source);
      break;
    case Rule::plot_samples_prop:
      plot.samples = build_samples(property);
      break;
    case Rule::plot_decimation_prop:
      // A decimation block without an integer sets max_points to empty, which clears an earlier
      // value.
      plot.max_points = build_max_points(property);
      break;
    case Rule::inline_style_block:
      plot.style = build_inline_style(property, lines);
      break;
    case Rule::lock_prop:
      plot.lock = std::string(first_child_text(property));
      break;
    default:
      break;
  }
}

PlotDef build_plot(ParseNode node, const LineIndex& lines) {
  PlotDef plot;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::plot_id) {
      plot.id = child.text();
    } else if (child.rule() == Rule::plot_property) {
      ParseNode::Range property = child.children();
      // A `plot_property` without a child is ignored.
      if (!property.empty()) apply_plot_property(*property.begin(), plot, lines);
    }
  }
  plot.span = span_of(node, lines);
  return plot;
}

// Plain literals become a Float or an Integer carrying the default node's span, and unparsable
// text gives 0. An SI value goes through build_expr instead. An empty or unrecognised default
// becomes Float 0.0; for example, a float literal that parse_f64 rejects yields Float{0.0, span}.
Expr build_default_value(ParseNode node, const LineIndex& lines) {
  Span span = span_of(node, lines);
  ParseNode::Range children = node.children();
  if (children.empty()) return Expr::Float{0.0, span};
  ParseNode value = *children.begin();
  switch (value.rule()) {
    case Rule::float_literal:
      return Expr::Float{parse_f64(value.text()).value_or(0.0), span};
    case Rule::integer:
      return Expr::Integer{parse_i64(value.text()).value_or(0), span};
    case Rule::si_value_:
      return build_expr(value, lines);
    default:
      return Expr::Float{0.0, span};
  }
}

CalcVarDef build_calc_var(ParseNode node, const LineIndex& lines) {
  CalcVarDef var;
  var.span = span_of(node, lines);
  // has_default makes sure every variable ends with a default_ expression. When none is written,
  // the default is Float 0.0 spanning the variable.
  bool has_default = false;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::calc_id:
        var.id = child.text();
        break;
      case Rule::calc_default_value:
        var.default_ = build_default_value(child, lines);
        has_default = true;
        break;
      case Rule::calc_var_hint: {
        ParseNode::Range hint = child.children();
        if (hint.empty()) break;
        ParseNode property = *hint.begin();
        // The type and the label position are stored as the text of the property's first child.
        // Any other hint goes to apply_annotation_property together with the variable.
        if (property.rule() == Rule::calc_type_prop) {
          var.value_type = std::string(first_child_text(property));
        } else if (property.rule() == Rule::calc_label_pos_prop) {
          var.label_pos = std::string(first_child_text(property));
        } else {
          apply_annotation_property(property, var, lines);
        }
        break;
      }
      default:
        break;
    }
  }
  if (!has_default) var.default_ = Expr::Float{0.0, var.span};
  return var;
}

CalcFormulaDef build_calc_formula(ParseNode node, const LineIndex& lines) {
  CalcFormulaDef formula;
  // Only the first string literal becomes the formula and later ones are ignored, whereas for ids
  // and hints the last one wins.
  bool has_formula = false;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::calc_id:
        formula.id = child.text();
        break;
      case Rule::string_literal:
        if (!has_formula) formula.formula = strip_quotes(child.text());
        has_formula = true;
        break;
      case Rule::calc_formula_hint: {
        ParseNode::Range hint = child.children();
        if (hint.empty()) break;
        ParseNode property = *hint.begin();
        if (property.rule() == Rule::calc_display_prop) {
          // The display text is taken from the property's first child with its quotes removed.
          formula.display = std::string(strip_quotes(first_child_text(property)));
        } else {
          // Hints other than display are shared annotation properties and are applied to the
          // formula.
          apply_annotation_property(property, formula, lines);
        }
        break;
      }
      default:
        break;
    }
  }
  formula.span = span_of(node, lines);
  return formula;
}

}  // namespace

std::vector<PlotDef> build_plots(ParseNode block, const LineIndex& lines) {
  std::vector<PlotDef> plots;
  for (ParseNode child : block.children()) {
    if (child.rule() == Rule::plot_def) plots.push_back(build_plot(child, lines));
  }
  return plots;
}

// Children other than `axis_property` are skipped, and an `axis_property` without a child is
// ignored.
PlotAxis build_plot_axis(ParseNode node) {
  PlotAxis axis;
  for (ParseNode child : node.children()) {
    if (child.rule() != Rule::axis_property) continue;
    ParseNode::Range property = child.children();
    if (!property.empty()) apply_axis_property(*property.begin(), axis);
  }
  return axis;
}

CalcEntries build_calcs(ParseNode block, const LineIndex& lines) {
  CalcEntries entries;
  for (ParseNode entry : block.children()) {
    if (entry.rule() != Rule::calc_entry) continue;
    ParseNode::Range inner = entry.children();
    if (inner.empty()) continue;
    // The first child of an entry decides its kind. Entries of neither kind, or without children,
    // add nothing.
    ParseNode def = *inner.begin();
    if (def.rule() == Rule::calc_var_def) entries.vars.push_back(build_calc_var(def, lines));
    if (def.rule() == Rule::calc_formula_def) entries.formulas.push_back(build_calc_formula(def, lines));
  }
  return entries;
}

}  // namespace vorn
