/*
 * Builds the elements of a module's instances block. build_instances_block routes each child to a
 * builder for net taps, block primitives, flow nodes or part and module instances. Each builder
 * gathers hint properties into a local InstanceHints through apply_hint and
 * apply_instance_property. After its loop, each builder moves the fields its element supports out
 * of the hints and drops the rest. The same property code also serves placement, rotation, symbol
 * template references and block arguments for other builders.
 */
#include "syntax/build_instance.hpp"

// Elements of an `instances` block: part and module instances, block and flow-chart primitives,
// net taps, and the instance properties they share.
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "syntax/build_bundle.hpp"
#include "syntax/build_expr.hpp"
#include "syntax/build_nets_ports.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/trim.hpp"
#include "text/quote.hpp"
#include "text/vector_append.hpp"

namespace vorn {
namespace {

std::optional<std::uint16_t> read_u16(std::string_view text) {
  std::optional<std::uint32_t> value = parse_u32(text);
  // Out-of-range values give nothing rather than wrapping: 65535 fits, 70000 does not.
  if (!value || *value > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

// The value of a `symbol_template_param`: its digits leave no node of their own, so they are read
// from the node's text after the ":". The node may run on over blanks and a comment after a
// single digit, hence only the leading run of digits counts.
std::uint32_t template_param_value(std::string_view text) {
  // Example "n: 12 // x": colon at 1, first digit at 3, run ends at 5, value 12. A missing colon
  // or nothing after it gives 0, as does a run that parse_u32 rejects.
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return 0;
  std::size_t first = text.find_first_not_of(" \t", colon + 1);
  if (first == std::string_view::npos) return 0;
  std::size_t last = first;
  while (last < text.size() && text[last] >= '0' && text[last] <= '9') ++last;
  return parse_u32(text.substr(first, last - first)).value_or(0);
}

void apply_hint(ParseNode hint, InstanceHints& hints, const LineIndex& lines) {
  ParseNode::Range children = hint.children();
  // Only the hint's first child is applied; a hint with no children changes nothing.
  if (!children.empty()) apply_instance_property(*children.begin(), hints, lines);
}

// Moves the properties every instance-like element knows into it.
template <typename Element>
void take_common_hints(Element& element, InstanceHints& hints) {
  // Fields are moved, so the hints must not be read for these afterwards.
  element.placement = std::move(hints.placement);
  element.mirror = std::move(hints.mirror);
  element.lock = std::move(hints.lock);
  element.style = std::move(hints.style);
  element.rot = hints.rot;
}

NetTapInstance build_net_tap(ParseNode node, const LineIndex& lines) {
  NetTapInstance tap;
  InstanceHints hints;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::instance_name:
        tap.id = first_child_text(child);
        break;
      case Rule::net_name:
        tap.net = first_child_text(child);
        break;
      case Rule::instance_hint:
        apply_hint(child, hints, lines);
        break;
      case Rule::net_tap_body:
        for (ParseNode entry : child.children()) {
          if (entry.rule() != Rule::net_tap_entry) continue;
          for (ParseNode item : entry.children()) {
            if (item.rule() == Rule::net_tap_label_offset_entry) {
              // Only exactly two numbers set the offset; one or three leave label_offset unset,
              // with extras counted but not stored.
              double values[2] = {0.0, 0.0};
              std::size_t count = 0;
              for (ParseNode number : item.children()) {
                if (number.rule() != Rule::number) continue;
                if (count < 2) values[count] = parse_f64(number.text()).value_or(0.0);
                ++count;
              }
              if (count == 2) tap.label_offset = std::pair{values[0], values[1]};
            } else if (item.rule() == Rule::net_tap_symbol_entry) {
              for (ParseNode ref : item.children()) {
                if (ref.rule() == Rule::symbol_template_ref) {
                  tap.symbol = build_symbol_template_ref(ref, lines);
                }
              }
            }
          }
        }
        break;
      default:
        break;
    }
  }
  // Hints are applied after the loop, so their position relative to the body does not matter.
  take_common_hints(tap, hints);
  tap.span = span_of(node, lines);
  return tap;
}

BlockInstance build_block_instance(ParseNode node, const LineIndex& lines) {
  BlockInstance block;
  InstanceHints hints;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::instance_name:
        block.name = first_child_text(child);
        break;
      case Rule::block_primitive_body:
        for (ParseNode ports : child.children()) {
          if (ports.rule() != Rule::ports_block) continue;
          // Each ports_block is appended, so several blocks accumulate their ports.
          append(block.ports, build_ports(ports, lines));
        }
        break;
      case Rule::instance_hint:
        apply_hint(child, hints, lines);
        break;
      case Rule::block_primitive_args:
        block.args = build_block_args(child, lines);
        break;
      default:
        break;
    }
  }
  take_common_hints(block, hints);
  block.span = span_of(node, lines);
  return block;
}

FlowNodeInstance build_flow_node(ParseNode node, const LineIndex& lines) {
  FlowNodeInstance flow_node;
  InstanceHints hints;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::instance_name:
        flow_node.name = first_child_text(child);
        break;
      case Rule::instance_hint:
        apply_hint(child, hints, lines);
        break;
      case Rule::block_primitive_args:
        flow_node.args = build_block_args(child, lines);
        break;
      default:
        break;
    }
  }
  take_common_hints(flow_node, hints);
  flow_node.span = span_of(node, lines);
  return flow_node;
}

InstanceParam build_instance_param(ParseNode node, const LineIndex& lines) {
  InstanceParam param;
  bool has_value = false;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::param_name) {
      param.name = first_child_text(child);
    } else if (child.rule() == Rule::expression) {
      param.value = build_expression(child, lines);
      has_value = true;
    }
  }
  // A parameter without an expression gets Integer 0 at the fixed span also used for missing
  // children in expression building.
  if (!has_value) param.value = Expr::Integer{0, Span{0, 0, 1, 1}};
  param.span = span_of(node, lines);
  return param;
}

UnitOverride build_unit_override(ParseNode node, const LineIndex& lines) {
  UnitOverride unit;
  InstanceHints hints;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::unit_override_suffix) {
      unit.suffix = first_child_text(child);
    } else if (child.rule() == Rule::instance_hint) {
      apply_hint(child, hints, lines);
    }
  }
  // A unit override takes only placement, mirror, lock and rotation; its style and other hints are
  // dropped.
  unit.placement = std::move(hints.placement);
  unit.mirror = std::move(hints.mirror);
  unit.lock = std::move(hints.lock);
  unit.rot = hints.rot;
  return unit;
}

InstanceDef build_instance_def(ParseNode node, const LineIndex& lines) {
  InstanceDef instance;
  InstanceHints hints;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::instance_name:
        instance.name = first_child_text(child);
        break;
      case Rule::type_name:
        instance.type_name = child.text();
        break;
      case Rule::instance_params:
        for (ParseNode param : child.children()) {
          if (param.rule() == Rule::instance_param) {
            instance.params.push_back(build_instance_param(param, lines));
          }
        }
        break;
      case Rule::instance_hint:
        apply_hint(child, hints, lines);
        break;
      // Properties written directly under the instance go through the same code as hints, so both
      // forms mix and the later one in source wins.
      case Rule::place_prop:
      case Rule::anchor_prop:
      case Rule::mirror_prop:
      case Rule::rot_prop:
      case Rule::lock_prop:
      case Rule::expand_prop:
      case Rule::nc_prop:
      case Rule::show_pin_labels_prop:
      case Rule::pin_overrides_prop:
        apply_instance_property(child, hints, lines);
        break;
      case Rule::unit_override_block:
        for (ParseNode unit : child.children()) {
          if (unit.rule() == Rule::unit_override) {
            instance.unit_overrides.push_back(build_unit_override(unit, lines));
          }
        }
        break;
      default:
        break;
    }
  }
  take_common_hints(instance, hints);
  // These are taken on top of the common hints because only full instances carry them.
  instance.nc_pins = std::move(hints.nc_pins);
  instance.pin_overrides = std::move(hints.pin_overrides);
  instance.note = std::move(hints.note);
  instance.nc_all = hints.nc_all;
  instance.expand = hints.expand;
  instance.show_pin_labels = hints.show_pin_labels;
  instance.span = span_of(node, lines);
  return instance;
}

}  // namespace

std::optional<Placement> build_placement(ParseNode place_prop) {
  for (ParseNode anchor : place_prop.children()) {
    Rule rule = anchor.rule();
    // The first anchor of one of the three kinds decides the result; other children are skipped.
    if (rule != Rule::pin_anchor && rule != Rule::instance_anchor && rule != Rule::abs_anchor) continue;

    // The texts the anchor needs, in order: names first, then the two offsets.
    const std::size_t needed = rule == Rule::pin_anchor ? 4 : rule == Rule::instance_anchor ? 3 : 2;
    std::string_view parts[4];
    std::size_t count = 0;
    for (ParseNode child : anchor.children()) {
      // Children beyond the ones needed are ignored.
      if (count == needed) break;
      parts[count++] = child.text();
    }
    // An incomplete anchor gives nothing at once; later anchors are not tried.
    if (count < needed) return std::nullopt;
    std::optional<std::int32_t> dx = parse_i32(parts[needed - 2]);
    std::optional<std::int32_t> dy = parse_i32(parts[needed - 1]);
    if (!dx || !dy) return std::nullopt;

    Placement placement;
    if (rule == Rule::pin_anchor) {
      placement.target.value = PlaceTarget::Pin{std::string(parts[0]), std::string(parts[1])};
    } else if (rule == Rule::instance_anchor) {
      placement.target.value = PlaceTarget::Instance{std::string(parts[0])};
    }
    placement.x = *dx;
    placement.y = *dy;
    return placement;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> parse_rotation(ParseNode rot_prop) {
  for (ParseNode child : rot_prop.children()) {
    // The first rotation_value decides; a value above 65535 gives nothing.
    if (child.rule() == Rule::rotation_value) return read_u16(child.text());
  }
  return std::nullopt;
}

void apply_instance_property(ParseNode property, InstanceHints& hints, const LineIndex& lines) {
  ParseNode::Range children = property.children();
  std::string_view first = first_child_text(property);
  switch (property.rule()) {
    case Rule::place_prop:
      hints.placement = build_placement(property);
      break;
    case Rule::anchor_prop:
      // An anchor only sticks to a placement already built, so an anchor before its place is lost.
      // A later place replaces the placement along with its anchor.
      if (hints.placement) hints.placement->anchor = std::string(first);
      break;
    case Rule::mirror_prop:
      hints.mirror = std::string(first);
      break;
    case Rule::rot_prop:
      hints.rot = parse_rotation(property);
      break;
    case Rule::lock_prop:
      hints.lock = std::string(first);
      break;
    case Rule::expand_prop:
      // Any text other than "true" sets false instead of leaving the value unset.
      hints.expand = first == "true";
      break;
    case Rule::nc_prop: {
      if (children.empty()) break;
      ParseNode::Range value = (*children.begin()).children();
      if (value.empty()) break;
      ParseNode kind = *value.begin();
      // nc_all, once set, is never cleared here; a pin list replaces any earlier list, with each
      // pin's text taken verbatim.
      if (kind.rule() == Rule::nc_all) {
        hints.nc_all = true;
      } else if (kind.rule() == Rule::nc_pin_list) {
        hints.nc_pins.clear();
        for (ParseNode pin : kind.children()) hints.nc_pins.emplace_back(pin.text());
      }
      break;
    }
    case Rule::show_pin_labels_prop:
      hints.show_pin_labels = first == "true";
      break;
    case Rule::pin_overrides_prop:
      for (ParseNode entry : children) {
        if (entry.rule() != Rule::pin_override_entry) continue;
        // An entry needs a key and a value child; further children are ignored and incomplete
        // entries skipped.
        ParseNode::Iterator it = entry.children().begin();
        ParseNode::Iterator end = entry.children().end();
        if (it == end) continue;
        ParseNode key = *it++;
        if (it == end) continue;
        hints.pin_overrides.push_back(PinOverride{std::string(key.text()), std::string((*it).text())});
      }
      break;
    case Rule::inline_style_block:
      hints.style = build_inline_style(property, lines);
      break;
    case Rule::inline_note_prop:
      if (!children.empty()) hints.note = std::string(trim_unquote((*children.begin()).text()));
      break;
    default:
      break;
  }
}

SymbolTemplateRef build_symbol_template_ref(ParseNode node, const LineIndex& lines) {
  SymbolTemplateRef ref;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::identifier) {
      ref.name = child.text();
    } else if (child.rule() == Rule::symbol_template_params) {
      for (ParseNode param_node : child.children()) {
        if (param_node.rule() != Rule::symbol_template_param) continue;
        // A parameter is added even without a name, and its value comes from the raw text, since
        // the digits have no node.
        SymbolTemplateParam& param = ref.params.emplace_back();
        for (ParseNode part : param_node.children()) {
          if (part.rule() == Rule::identifier) param.name = part.text();
        }
        param.value = template_param_value(param_node.text());
      }
    }
  }
  ref.span = span_of(node, lines);
  return ref;
}

std::vector<BlockArg> build_block_args(ParseNode node, const LineIndex& lines) {
  std::vector<BlockArg> args;
  for (ParseNode arg_node : node.children()) {
    if (arg_node.rule() != Rule::block_primitive_arg) continue;
    BlockArg arg;
    for (ParseNode child : arg_node.children()) {
      if (child.rule() == Rule::block_primitive_arg_key) {
        arg.key = trim_unicode(child.text());
      } else if (child.rule() == Rule::block_primitive_arg_value) {
        ParseNode::Range value = child.children();
        if (value.empty()) continue;
        ParseNode literal = *value.begin();
        if (literal.rule() == Rule::string_literal) {
          // Quoted values are stored without their quotes and flagged, so callers can tell "1"
          // from 1.
          arg.value = trim_unquote(literal.text());
          arg.quoted = true;
        } else {
          arg.value = literal.text();
          arg.quoted = false;
        }
      }
    }
    // The key is only checked after the whole argument is read; an empty key drops the argument
    // and its value.
    if (arg.key.empty()) continue;
    arg.span = span_of(arg_node, lines);
    args.push_back(std::move(arg));
  }
  return args;
}

void build_instances_block(ParseNode block, const LineIndex& lines, ModuleDef& module) {
  std::size_t instance_count = 0;
  // Only instance_def children are counted for reserve_more; the other vectors grow as they are
  // filled.
  for (ParseNode child : block.children()) instance_count += child.rule() == Rule::instance_def ? 1 : 0;
  reserve_more(module.instances, instance_count);
  for (ParseNode child : block.children()) {
    switch (child.rule()) {
      case Rule::net_tap_instance:
        module.net_taps.push_back(build_net_tap(child, lines));
        break;
      case Rule::block_instance:
        module.block_instances.push_back(build_block_instance(child, lines));
        break;
      case Rule::flow_node_instance:
        module.flow_nodes.push_back(build_flow_node(child, lines));
        break;
      case Rule::instance_def:
        module.instances.push_back(build_instance_def(child, lines));
        break;
      default:
        break;
    }
  }
}

}  // namespace vorn
