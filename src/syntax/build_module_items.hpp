// Builders of a module's instances, ports, nets, style and flow blocks. None of them reports
// anything: meaning is judged by the design model, and missing pieces take their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// ---- Block builders called by the module builder ----

// instances_block: appends to the module's `instances`, `block_instances`, `flow_nodes` and
// `net_taps`.
void build_instances_block(ParseNode block, const LineIndex& lines, ModuleDef& module);

// Moves the items of `from` to the end of `to`: lists accumulate over repeated blocks.
template <typename T>
void append(std::vector<T>& to, std::vector<T>&& from) {
  if (to.empty()) {
    to = std::move(from);
  } else {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }
}

// The elements of one `ports_block` (of a module or a block primitive), `nets_block`,
// `module_style_block` or `flow_block`, in source order.
std::vector<PortDef> build_ports(ParseNode block, const LineIndex& lines);
std::vector<NetDef> build_nets(ParseNode block, const LineIndex& lines);
std::vector<ModuleStyleRule> build_module_style(ParseNode block, const LineIndex& lines);
std::vector<FlowEdge> build_flow(ParseNode block, const LineIndex& lines);

// ---- Element builders, also used by other blocks ----

// The properties one instance-like element gathers from its hints. Each element takes what it
// knows and drops the rest.
struct InstanceHints {
  std::vector<InlineStyleDecl> style;
  std::vector<std::string> nc_pins;
  std::vector<PinOverride> pin_overrides;
  std::optional<std::string> mirror;
  std::optional<std::string> lock;
  std::optional<std::string> note;
  std::optional<Placement> placement;
  std::optional<std::uint16_t> rot;
  bool nc_all = false;
  std::optional<bool> expand;
  std::optional<bool> show_pin_labels;
};

// One property node (the first child of an `instance_hint`, or a property written directly under
// an instance). The last value wins, except that pin overrides accumulate and `nc_all` stays set.
void apply_instance_property(ParseNode property, InstanceHints& hints, const LineIndex& lines);

// A `place_prop`; nothing when its anchor is missing or incomplete or an offset is not an i32.
std::optional<Placement> build_placement(ParseNode place_prop);

// A `rot_prop`; nothing without a readable `rotation_value`.
std::optional<std::uint16_t> parse_rotation(ParseNode rot_prop);

SymbolTemplateRef build_symbol_template_ref(ParseNode node, const LineIndex& lines);

// Arguments with an empty key are dropped.
std::vector<BlockArg> build_block_args(ParseNode node, const LineIndex& lines);

}  // namespace vorn
