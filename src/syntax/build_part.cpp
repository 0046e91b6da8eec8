/*
 * Turns a `part_def` parse node into a PartDef by walking its children and copying their texts
 * into the tree's structs. build_part dispatches each `part_element` on its first child to the
 * block builders. build_pin, build_footprints and build_unit are local helpers, and build_unit
 * calls build_symbol_decl again for a unit's own symbol. The LineIndex is used only to compute
 * spans with span_of. Nothing is reported: missing or unparsable pieces leave defaults or empty
 * optionals, and children of other rules are skipped.
 */
#include "syntax/build_part.hpp"

#include "syntax/build_expr.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"

namespace vorn {

namespace {

// The texts of the `string_literal` children of a `string_list`, quotes removed.
void append_strings(ParseNode list, std::vector<std::string>& out) {
  // Children of any other rule are skipped. Source order is kept and duplicate texts are all
  // appended.
  for (ParseNode item : list.children()) {
    if (item.rule() == Rule::string_literal) out.emplace_back(strip_quotes(item.text()));
  }
}

// Reads one `pin_def` node. A repeated child of the same rule overwrites the earlier value, so the
// last one wins, and a pin without a name or type keeps the PinDef defaults.
PinDef build_pin(ParseNode node, const LineIndex& lines) {
  PinDef pin;
  pin.span = span_of(node, lines);
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::pin_name:
        pin.name = first_child_text(child);
        break;
      case Rule::electrical_type:
        pin.electrical_type = child.text();
        break;
      case Rule::pad_number: {
        auto integer = first_child_of(child, Rule::integer);
        // A clause without an integer, or one that parse_u32 yields nothing for, sets the pad to
        // empty and clears any pad read earlier for this pin.
        pin.pad = integer ? parse_u32(integer->text()) : std::nullopt;
        break;
      }
      case Rule::pin_side: {
        auto side = first_child_of(child, Rule::pin_side_value);
        // Works like the pad: a clause without a side value clears pin.side.
        pin.side = side ? std::optional<std::string>(side->text()) : std::nullopt;
        break;
      }
      default:
        break;
    }
  }
  return pin;
}

// The last default clause wins. Alternatives from several clauses are appended to one list in
// source order.
FootprintsDecl build_footprints(ParseNode node, const LineIndex& lines) {
  FootprintsDecl footprints;
  footprints.span = span_of(node, lines);
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::footprint_default) {
      if (auto literal = first_child_of(child, Rule::string_literal)) {
        footprints.default_ = std::string(strip_quotes(literal->text()));
      }
    } else if (child.rule() == Rule::footprint_alternatives) {
      if (auto list = first_child_of(child, Rule::string_list)) append_strings(*list, footprints.alternatives);
    }
  }
  return footprints;
}

// unit.symbol.span starts at the unit's own span, so a unit without a `symbol_decl` still has a
// location. A later `symbol_decl` replaces the whole SymbolDecl.
UnitDef build_unit(ParseNode node, const LineIndex& lines) {
  UnitDef unit;
  unit.symbol.span = span_of(node, lines);
  auto children = node.children();
  auto it = children.begin();
  // A unit with no children keeps only its span.
  if (it == children.end()) return unit;
  if ((*it).rule() == Rule::identifier) unit.name = (*it).text();
  // `++it` steps past the first child whether or not it was taken as the name.
  for (++it; it != children.end(); ++it) {
    ParseNode child = *it;
    if (child.rule() == Rule::symbol_decl) {
      unit.symbol = build_symbol_decl(child, lines);
    } else if (child.rule() == Rule::unit_pins) {
      // A `unit_pins` clause may hold a plain list, a map or both. List names go to unit.pins and
      // bindings to unit.pin_map, each in source order, and repeated clauses keep adding to them.
      for (ParseNode form : child.children()) {
        if (form.rule() == Rule::unit_pins_list) {
          for (ParseNode name : form.children()) {
            if (name.rule() == Rule::identifier) unit.pins.emplace_back(name.text());
          }
        } else if (form.rule() == Rule::unit_pins_map) {
          for (ParseNode binding : form.children()) {
            if (binding.rule() != Rule::unit_pin_binding) continue;
            // The binding is added before its names are read. A binding node with no children
            // therefore still leaves an empty PinBinding, and one with a single name sets only
            // `from`.
            PinBinding& pair = unit.pin_map.emplace_back();
            auto names = binding.children();
            auto name = names.begin();
            if (name == names.end()) continue;
            pair.from = (*name).text();
            if (++name != names.end()) pair.to = (*name).text();
          }
        }
      }
    }
  }
  return unit;
}

}  // namespace

// The span covers the whole `symbol_decl` even when its `symbol_ref` is missing. In that case the
// decl stays unnamed and has no arguments.
SymbolDecl build_symbol_decl(ParseNode node, const LineIndex& lines) {
  SymbolDecl decl;
  decl.span = span_of(node, lines);
  auto ref = first_child_of(node, Rule::symbol_ref);
  if (!ref) return decl;
  for (ParseNode child : ref->children()) {
    if (child.rule() == Rule::symbol_name) {
      decl.name = first_child_text(child);
    } else if (child.rule() == Rule::symbol_params) {
      for (ParseNode param : child.children()) {
        if (param.rule() != Rule::symbol_param) continue;
        SymbolArg& arg = decl.args.emplace_back();
        if (auto name = first_child_of(param, Rule::identifier)) arg.name = name->text();
        // An integer that parse_u32 yields nothing for becomes 0. A param with no integer child
        // keeps SymbolArg's default value.
        if (auto value = first_child_of(param, Rule::integer)) arg.value = parse_u32(value->text()).value_or(0);
      }
    }
  }
  return decl;
}

MetadataBlock build_metadata_block(ParseNode node, const LineIndex& lines) {
  MetadataBlock block;
  block.span = span_of(node, lines);
  for (ParseNode field_node : node.children()) {
    if (field_node.rule() != Rule::metadata_field) continue;
    MetadataField& field = block.fields.emplace_back();
    // Each field starts as empty text, so a field with a key but no value still holds a Text. When
    // several values are given, the last string or array replaces the earlier ones.
    field.value.value = MetadataValue::Text{};
    if (auto key = first_child_of(field_node, Rule::identifier)) field.key = key->text();
    for (ParseNode child : field_node.children()) {
      if (child.rule() == Rule::string_literal) {
        field.value.value = MetadataValue::Text{std::string(strip_quotes(child.text()))};
      } else if (child.rule() == Rule::string_array) {
        MetadataValue::List list;
        // An array without a `string_list` child yields an empty List rather than Text.
        if (auto strings = first_child_of(child, Rule::string_list)) append_strings(*strings, list.values);
        field.value.value = std::move(list);
      }
    }
  }
  return block;
}

PartDef build_part(ParseNode node, const LineIndex& lines) {
  PartDef part;
  part.span = span_of(node, lines);
  // The symbol and footprints spans default to the part's span, so a part with neither block still
  // points at its declaration. A block replaces the whole struct, span included.
  part.symbol.span = part.span;
  part.footprints.span = part.span;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::doc_comment:
        // Doc comments accumulate in source order, one entry per comment node.
        part.doc.emplace_back(doc_line(child.text()));
        break;
      case Rule::type_name:
        part.name = child.text();
        break;
      case Rule::part_element: {
        auto elements = child.children();
        // Only the element's first child is dispatched, and an element without children is
        // skipped.
        if (elements.empty()) break;
        ParseNode element = *elements.begin();
        switch (element.rule()) {
          case Rule::params_block: {
            // Params from several blocks are appended in order. The move iterators move each
            // ParamDef into the part.
            std::vector<ParamDef> params = build_params_block(element, lines);
            part.params.insert(part.params.end(), std::make_move_iterator(params.begin()),
                               std::make_move_iterator(params.end()));
            break;
          }
          case Rule::pins_block:
            for (ParseNode pin : element.children()) {
              if (pin.rule() == Rule::pin_def) part.pins.push_back(build_pin(pin, lines));
            }
            break;
          case Rule::symbol_decl:
            part.symbol = build_symbol_decl(element, lines);
            break;
          case Rule::footprints_block:
            part.footprints = build_footprints(element, lines);
            break;
          case Rule::metadata_block:
            part.metadata = build_metadata_block(element, lines);
            break;
          case Rule::units_block:
            // Clearing first makes a later units block replace an earlier one instead of extending
            // it, unlike pins and params.
            part.units.clear();
            for (ParseNode unit : element.children()) {
              if (unit.rule() == Rule::unit_def) part.units.push_back(build_unit(unit, lines));
            }
            break;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
  return part;
}

}  // namespace vorn
