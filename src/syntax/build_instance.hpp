// Builders of a module's instances block and of the instance-like elements other blocks reuse.
// None of them reports anything: meaning is judged by the design model, and missing pieces take
// their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// instances_block: appends to the module's `instances`, `block_instances`, `flow_nodes` and
// `net_taps`.
void build_instances_block(ParseNode block, const LineIndex& lines, ModuleDef& module);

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
