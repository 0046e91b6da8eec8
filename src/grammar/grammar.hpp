// The vorn grammar: rule numbers, parse nodes, syntax errors and the one parse entry.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "peg/peg.hpp"

// <signal.h> defines si_value as a macro, which would rewrite the rule of that name.
#include <csignal>
#undef si_value

namespace vorn {

// The grammar's rules in grammar order; each value's text is its rule name.
enum class Rule : std::uint16_t {
  EOI = 0,
  file = 1,
  library_header = 2,
  library_field = 3,
  library_string_array = 4,
  use_stmt = 5,
  use_string_path = 6,
  use_string_inner = 7,
  use_path = 8,
  use_segment = 9,
  use_import_list = 10,
  part_def = 11,
  part_element = 12,
  units_block = 13,
  unit_def = 14,
  unit_pins = 15,
  unit_pins_map = 16,
  unit_pin_binding = 17,
  unit_pins_list = 18,
  pins_block = 19,
  pin_def = 20,
  pin_name = 21,
  electrical_type = 22,
  pad_number = 23,
  pin_side = 24,
  pin_side_value = 25,
  params_block = 26,
  param_def = 27,
  param_name = 28,
  param_type = 29,
  symbol_decl = 30,
  symbol_ref = 31,
  symbol_name = 32,
  symbol_params = 33,
  symbol_param = 34,
  footprints_block = 35,
  footprint_default = 36,
  footprint_alternatives = 37,
  string_list = 38,
  metadata_block = 39,
  metadata_field = 40,
  string_array = 41,
  bundle_def = 42,
  bundle_params = 43,
  bundle_element = 44,
  bundle_signals_block = 45,
  bundle_signal_def = 46,
  bundle_style_block = 47,
  module_def = 48,
  module_element = 49,
  notes_block = 50,
  note_def = 51,
  note_body = 52,
  note_raw_block = 53,
  note_id = 54,
  note_hint = 55,
  visible_prop = 56,
  visible_value = 57,
  figures_block = 58,
  figure_def = 59,
  figure_id = 60,
  figure_primitive = 61,
  figure_line = 62,
  figure_rect_kw = 63,
  figure_circle = 64,
  figure_ellipse = 65,
  figure_arc = 66,
  figure_arrow = 67,
  figure_text_kw = 68,
  figure_triangle = 69,
  figure_polygon = 70,
  figure_polyline = 71,
  figure_parametric = 72,
  parametric_connect = 73,
  figure_float = 74,
  figure_pattern = 75,
  pattern_rotate = 76,
  pattern_grid = 77,
  figure_mirror = 78,
  mirror_axis_simple = 79,
  mirror_axis_keyword = 80,
  mirror_axis_line = 81,
  figure_coord = 82,
  figure_pin_anchor = 83,
  figure_abs_anchor = 84,
  figure_size = 85,
  figure_points = 86,
  figure_point_entry = 87,
  figure_point = 88,
  figure_point_bare = 89,
  figure_hint = 90,
  figure_place_prop = 91,
  figure_place_coord = 92,
  interactive_prop = 93,
  interactive_value = 94,
  z_prop = 95,
  plots_block = 96,
  plot_def = 97,
  plot_id = 98,
  plot_property = 99,
  plot_place_prop = 100,
  plot_size_prop = 101,
  plot_x_axis_prop = 102,
  plot_y_axis_prop = 103,
  plot_y2_axis_prop = 104,
  axis_property = 105,
  axis_range_expr = 106,
  axis_range_prop = 107,
  axis_label_prop = 108,
  axis_col_prop = 109,
  axis_scale_prop = 110,
  axis_grid_prop = 111,
  axis_log_prop = 112,
  axis_sub_prop = 113,
  plot_traces_block = 114,
  trace_def = 115,
  trace_id = 116,
  trace_body = 117,
  trace_expr = 118,
  trace_hint = 119,
  trace_label_prop = 120,
  trace_y2_prop = 121,
  plot_source_prop = 122,
  plot_samples_prop = 123,
  sample_entry = 124,
  sample_point = 125,
  sample_pair_bare = 126,
  plot_decimation_prop = 127,
  decimation_property = 128,
  calcs_block = 129,
  calc_entry = 130,
  calc_var_def = 131,
  calc_formula_def = 132,
  calc_id = 133,
  calc_default_value = 134,
  calc_var_hint = 135,
  calc_formula_hint = 136,
  calc_type_prop = 137,
  calc_type_name = 138,
  calc_label_pos_prop = 139,
  calc_label_pos_value = 140,
  calc_display_prop = 141,
  stereotype_decl = 142,
  stereotype_value = 143,
  flow_block = 144,
  flow_edge = 145,
  flow_arrow = 146,
  flow_arrow_label = 147,
  flow_label_content = 148,
  flow_ref = 149,
  module_style_block = 150,
  module_style_rule = 151,
  module_style_selector = 152,
  module_style_id_selector = 153,
  module_style_type_selector = 154,
  module_style_universal_selector = 155,
  ports_block = 156,
  port_def = 157,
  port_type = 158,
  bundle_type_ref = 159,
  port_name = 160,
  port_direction = 161,
  port_side_spec = 162,
  side_name = 163,
  slot_number = 164,
  instances_block = 165,
  net_tap_instance = 166,
  net_tap_body = 167,
  net_tap_entry = 168,
  net_tap_symbol_entry = 169,
  net_tap_label_offset_entry = 170,
  block_instance = 171,
  block_primitive_args = 172,
  block_primitive_arg = 173,
  block_primitive_arg_key = 174,
  block_primitive_arg_value = 175,
  block_primitive_body = 176,
  flow_node_instance = 177,
  instance_def = 178,
  instance_hint = 179,
  inline_note_prop = 180,
  unit_override_block = 181,
  unit_override = 182,
  unit_override_suffix = 183,
  inline_style_block = 184,
  inline_style_decl = 185,
  inline_style_name = 186,
  inline_style_value = 187,
  style_color_value = 188,
  style_length_value = 189,
  style_tuple_value = 190,
  style_string_literal = 191,
  style_string_inner = 192,
  style_bool_value = 193,
  style_float_value = 194,
  style_int_value = 195,
  style_keyword_value = 196,
  style_number = 197,
  style_signed_float = 198,
  style_signed_int = 199,
  place_prop = 200,
  pin_anchor = 201,
  instance_anchor = 202,
  abs_anchor = 203,
  anchor_prop = 204,
  mirror_prop = 205,
  mirror_value = 206,
  rot_prop = 207,
  rotation_value = 208,
  lock_prop = 209,
  lock_value = 210,
  expand_prop = 211,
  expand_value = 212,
  nc_prop = 213,
  nc_value = 214,
  nc_all = 215,
  nc_pin_list = 216,
  show_pin_labels_prop = 217,
  bool_value = 218,
  pin_overrides_prop = 219,
  pin_override_entry = 220,
  pin_override_sep = 221,
  instance_name = 222,
  instance_params = 223,
  instance_param = 224,
  nets_block = 225,
  net_def = 226,
  net_def_body = 227,
  net_def_entry = 228,
  net_def_symbol_entry = 229,
  net_def_label_only_entry = 230,
  net_def_sep = 231,
  symbol_template_ref = 232,
  symbol_template_params = 233,
  symbol_template_param = 234,
  net_name = 235,
  net_name_token = 236,
  connections_block = 237,
  bundles_block = 238,
  connection_stmt = 239,
  via_clause = 240,
  via_point = 241,
  connection_chain = 242,
  connection_chain_eq = 243,
  connection_endpoint = 244,
  bulk_endpoint = 245,
  bus_endpoint = 246,
  pin_ref = 247,
  instance_pin_ref = 248,
  array_pin_ref = 249,
  bare_name = 250,
  expression = 251,
  add_expr = 252,
  add_op = 253,
  mul_expr = 254,
  mul_op = 255,
  unary_expr = 256,
  neg_op = 257,
  primary_expr = 258,
  si_value = 259,
  si_unit_combined = 260,
  si_prefix = 261,
  unit_suffix = 262,
  COMMENT = 263,
  doc_comment = 264,
  WHITESPACE = 265,
  NEWLINE = 266,
  identifier = 267,
  type_name = 268,
  integer = 269,
  signed_integer = 270,
  float_literal = 271,
  string_literal = 272,
  symbol_def = 273,
  sym_name = 274,
  sym_pins_block = 275,
  sym_pin_def = 276,
  pin_direction = 277,
  sym_pin_length = 278,
  sym_pin_show_label = 279,
  sym_draw_block = 280,
  draw_command = 281,
  draw_line = 282,
  draw_rect = 283,
  draw_circle = 284,
  draw_circle_filled = 285,
  draw_arc = 286,
  draw_polyline = 287,
  draw_filled_polygon = 288,
  draw_text = 289,
  text_anchor_kw = 290,
  sym_label_anchor = 291,
  point = 292,
  number = 293,
  project_file = 294,
  project_block = 295,
  project_field = 296,
  simple_field = 297,
  libraries_block = 298,
  library_entry = 299,
  defaults_block = 300,
  grid_block = 301,
  routing_block = 302,
  routing_field = 303,
  bool_literal = 304,
  style_block = 305,
  drc_block = 306,
  drc_field = 307
};

inline constexpr std::size_t rule_count = 308;

std::string_view rule_name(Rule rule);

// The nodes of one parse, flat in pre-order (see peg::Tree), with the text they index into.
// `base` is added to every offset a ParseNode reports, so a tree parsed from a tail of a text can
// report whole-text positions.
struct ParseTree {
  peg::Tree tree;
  std::string_view text;  // the parsed text; not owned
  std::uint64_t base = 0;
};

// A view of one node of a ParseTree: cheap to copy, valid while the tree and its text live.
class ParseNode {
 public:
  ParseNode() = default;
  ParseNode(const ParseTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  Rule rule() const { return static_cast<Rule>(node().rule); }
  std::uint64_t start() const { return node().start + tree_->base; }
  std::uint64_t end() const { return node().end + tree_->base; }
  std::string_view text() const {
    return tree_->text.substr(node().start, node().end - node().start);
  }
  const ParseTree& tree() const { return *tree_; }
  std::uint32_t index() const { return index_; }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ParseNode;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ParseNode;
    Iterator() = default;
    Iterator(const ParseTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
    ParseNode operator*() const { return {tree_, index_}; }
    Iterator& operator++() {
      index_ = tree_->tree.nodes[index_].next;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const ParseTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
  };

  struct Range {
    Iterator first, last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
    bool empty() const { return first == last; }
  };

  // The direct children, in source order.
  Range children() const { return {{tree_, index_ + 1}, {tree_, node().next}}; }

 private:
  const peg::Node& node() const { return tree_->tree.nodes[index_]; }
  const ParseTree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

// The top-level nodes of a tree.
inline ParseNode::Range top_nodes(const ParseTree& tree) {
  auto size = static_cast<std::uint32_t>(tree.tree.nodes.size());
  return {{&tree, 0}, {&tree, size}};
}

struct SyntaxError {
  std::uint64_t position = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::vector<Rule> expected;
  std::vector<Rule> unexpected;
  std::string source_line;
  bool too_deep = false;
};

class GrammarParser {
 public:
  // Runs `entry` over the whole text. On success the tree's `text` is `text` and `base` is 0.
  static std::variant<ParseTree, SyntaxError> parse(Rule entry, std::string_view text);
};

std::string format_syntax_error(const SyntaxError& error);

// The loaded vorn grammar on the generic engine (loaded once, on first use; thread-safe).
const peg::Grammar& vorn_grammar();

}  // namespace vorn
