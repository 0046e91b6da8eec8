// The vorn grammar: the embedded rule lines loaded once on the generic engine.
#include "grammar/grammar.hpp"

#include <array>
#include <memory>

namespace vorn {

// Defined in the source file generated at build time from vorn.peg.
extern const char vorn_peg_text[];
extern const std::size_t vorn_peg_size;

namespace {

constexpr std::array<std::string_view, rule_count> kRuleNames = {
    "EOI", "file", "library_header", "library_field", "library_string_array", "use_stmt",
    "use_string_path", "use_string_inner", "use_path", "use_segment", "use_import_list",
    "part_def", "part_element", "units_block", "unit_def", "unit_pins", "unit_pins_map",
    "unit_pin_binding", "unit_pins_list", "pins_block", "pin_def", "pin_name", "electrical_type",
    "pad_number", "pin_side", "pin_side_value", "params_block", "param_def", "param_name",
    "param_type", "symbol_decl", "symbol_ref", "symbol_name", "symbol_params", "symbol_param",
    "footprints_block", "footprint_default", "footprint_alternatives", "string_list",
    "metadata_block", "metadata_field", "string_array", "bundle_def", "bundle_params",
    "bundle_element", "bundle_signals_block", "bundle_signal_def", "bundle_style_block",
    "module_def", "module_element", "notes_block", "note_def", "note_body", "note_raw_block",
    "note_id", "note_hint", "visible_prop", "visible_value", "figures_block", "figure_def",
    "figure_id", "figure_primitive", "figure_line", "figure_rect_kw", "figure_circle",
    "figure_ellipse", "figure_arc", "figure_arrow", "figure_text_kw", "figure_triangle",
    "figure_polygon", "figure_polyline", "figure_parametric", "parametric_connect", "figure_float",
    "figure_pattern", "pattern_rotate", "pattern_grid", "figure_mirror", "mirror_axis_simple",
    "mirror_axis_keyword", "mirror_axis_line", "figure_coord", "figure_pin_anchor",
    "figure_abs_anchor", "figure_size", "figure_points", "figure_point_entry", "figure_point",
    "figure_point_bare", "figure_hint", "figure_place_prop", "figure_place_coord",
    "interactive_prop", "interactive_value", "z_prop", "plots_block", "plot_def", "plot_id",
    "plot_property", "plot_place_prop", "plot_size_prop", "plot_x_axis_prop", "plot_y_axis_prop",
    "plot_y2_axis_prop", "axis_property", "axis_range_expr", "axis_range_prop", "axis_label_prop",
    "axis_col_prop", "axis_scale_prop", "axis_grid_prop", "axis_log_prop", "axis_sub_prop",
    "plot_traces_block", "trace_def", "trace_id", "trace_body", "trace_expr", "trace_hint",
    "trace_label_prop", "trace_y2_prop", "plot_source_prop", "plot_samples_prop", "sample_entry",
    "sample_point", "sample_pair_bare", "plot_decimation_prop", "decimation_property",
    "calcs_block", "calc_entry", "calc_var_def", "calc_formula_def", "calc_id",
    "calc_default_value", "calc_var_hint", "calc_formula_hint", "calc_type_prop", "calc_type_name",
    "calc_label_pos_prop", "calc_label_pos_value", "calc_display_prop", "stereotype_decl",
    "stereotype_value", "flow_block", "flow_edge", "flow_arrow", "flow_arrow_label",
    "flow_label_content", "flow_ref", "module_style_block", "module_style_rule",
    "module_style_selector", "module_style_id_selector", "module_style_type_selector",
    "module_style_universal_selector", "ports_block", "port_def", "port_type", "bundle_type_ref",
    "port_name", "port_direction", "port_side_spec", "side_name", "slot_number", "instances_block",
    "net_tap_instance", "net_tap_body", "net_tap_entry", "net_tap_symbol_entry",
    "net_tap_label_offset_entry", "block_instance", "block_primitive_args", "block_primitive_arg",
    "block_primitive_arg_key", "block_primitive_arg_value", "block_primitive_body",
    "flow_node_instance", "instance_def", "instance_hint", "inline_note_prop",
    "unit_override_block", "unit_override", "unit_override_suffix", "inline_style_block",
    "inline_style_decl", "inline_style_name", "inline_style_value", "style_color_value",
    "style_length_value", "style_tuple_value", "style_string_literal", "style_string_inner",
    "style_bool_value", "style_float_value", "style_int_value", "style_keyword_value",
    "style_number", "style_signed_float", "style_signed_int", "place_prop", "pin_anchor",
    "instance_anchor", "abs_anchor", "anchor_prop", "mirror_prop", "mirror_value", "rot_prop",
    "rotation_value", "lock_prop", "lock_value", "expand_prop", "expand_value", "nc_prop",
    "nc_value", "nc_all", "nc_pin_list", "show_pin_labels_prop", "bool_value",
    "pin_overrides_prop", "pin_override_entry", "pin_override_sep", "instance_name",
    "instance_params", "instance_param", "nets_block", "net_def", "net_def_body", "net_def_entry",
    "net_def_symbol_entry", "net_def_label_only_entry", "net_def_sep", "symbol_template_ref",
    "symbol_template_params", "symbol_template_param", "net_name", "net_name_token",
    "connections_block", "bundles_block", "connection_stmt", "via_clause", "via_point",
    "connection_chain", "connection_chain_eq", "connection_endpoint", "bulk_endpoint",
    "bus_endpoint", "pin_ref", "instance_pin_ref", "array_pin_ref", "bare_name", "expression",
    "add_expr", "add_op", "mul_expr", "mul_op", "unary_expr", "neg_op", "primary_expr", "si_value",
    "si_unit_combined", "si_prefix", "unit_suffix", "COMMENT", "doc_comment", "WHITESPACE",
    "NEWLINE", "identifier", "type_name", "integer", "signed_integer", "float_literal",
    "string_literal", "symbol_def", "sym_name", "sym_pins_block", "sym_pin_def", "pin_direction",
    "sym_pin_length", "sym_pin_show_label", "sym_draw_block", "draw_command", "draw_line",
    "draw_rect", "draw_circle", "draw_circle_filled", "draw_arc", "draw_polyline",
    "draw_filled_polygon", "draw_text", "text_anchor_kw", "sym_label_anchor", "point", "number",
    "project_file", "project_block", "project_field", "simple_field", "libraries_block",
    "library_entry", "defaults_block", "grid_block", "routing_block", "routing_field",
    "bool_literal", "style_block", "drc_block", "drc_field",
};

// Loaded on first use; its rules are checked against `Rule`.
const peg::Grammar& grammar() {
  static const std::unique_ptr<peg::Grammar> loaded =
      peg::load_builtin(std::string_view(vorn_peg_text, vorn_peg_size),
                        {kRuleNames.begin(), kRuleNames.end()});
  return *loaded;
}

std::vector<Rule> to_rules(const std::vector<peg::RuleId>& ids) {
  std::vector<Rule> out;
  out.reserve(ids.size());
  for (peg::RuleId id : ids) out.push_back(static_cast<Rule>(id));
  return out;
}

std::vector<peg::RuleId> to_ids(const std::vector<Rule>& rules) {
  std::vector<peg::RuleId> out;
  out.reserve(rules.size());
  for (Rule r : rules) out.push_back(static_cast<peg::RuleId>(r));
  return out;
}

}  // namespace

std::string_view rule_name(Rule rule) {
  auto index = static_cast<std::size_t>(rule);
  return index < rule_count ? kRuleNames[index] : std::string_view();
}

const peg::Grammar& vorn_grammar() { return grammar(); }

std::variant<ParseTree, SyntaxError> GrammarParser::parse(Rule entry, std::string_view text) {
  auto result = grammar().parse(static_cast<peg::RuleId>(entry), text);
  if (auto* tree = std::get_if<peg::Tree>(&result)) return ParseTree{std::move(*tree), text, 0};
  auto& e = std::get<peg::Error>(result);
  SyntaxError out;
  out.position = e.position;
  out.line = e.line;
  out.column = e.column;
  out.expected = to_rules(e.expected);
  out.unexpected = to_rules(e.unexpected);
  out.source_line = std::move(e.source_line);
  out.too_deep = e.too_deep;
  out.too_large = e.too_large;
  return out;
}

std::string format_syntax_error(const SyntaxError& error) {
  peg::Error e;
  e.position = error.position;
  e.line = error.line;
  e.column = error.column;
  e.expected = to_ids(error.expected);
  e.unexpected = to_ids(error.unexpected);
  e.source_line = error.source_line;
  e.too_deep = error.too_deep;
  e.too_large = error.too_large;
  return peg::format_error(e, grammar());
}

}  // namespace vorn
