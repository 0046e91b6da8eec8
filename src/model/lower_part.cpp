/*
 * Converts a parsed part declaration into its intermediate form, and supplies the pin
 * electrical-type and side tables that module lowering reuses. lower_part lowers parameters before
 * pins, so parameter findings precede pin findings in the diagnostics list. The symbol,
 * footprints, units and metadata are copied across without producing findings. Electrical types
 * map both ways through one keyword table, while pin_type_name gives the enum's display spelling.
 */
#include "model/lower_part.hpp"

#include <array>
#include <string>
#include <utility>

#include "model/lower_params.hpp"
#include "syntax/span.hpp"

namespace vorn {

namespace {

// Fields are walked in order, so a key given twice keeps its last value. Keys other than the six
// listed are ignored.
PartMetadata lower_metadata(const MetadataBlock& block) {
  PartMetadata metadata;
  for (const MetadataField& field : block.fields) {
    const auto* text = std::get_if<MetadataValue::Text>(&field.value.value);
    const auto* list = std::get_if<MetadataValue::List>(&field.value.value);
    // Single texts go to single fields, lists to list fields; the other form is ignored.
    if (text) {
      if (field.key == "manufacturer") {
        metadata.manufacturer = text->value;
      } else if (field.key == "mpn") {
        metadata.mpn = text->value;
      } else if (field.key == "datasheet") {
        metadata.datasheet = text->value;
      } else if (field.key == "description") {
        metadata.description = text->value;
      }
    } else if (list) {
      if (field.key == "alternatives") {
        metadata.alternatives = list->values;
      } else if (field.key == "categories") {
        metadata.categories = list->values;
      }
    }
  }
  return metadata;
}

// Shared by parse_pin_type and pin_type_keyword, so the forward and reverse mappings come from the
// same pairs.
constexpr std::array<std::pair<std::string_view, PinType>, 8> pin_type_keywords{{
    {"input", PinType::Input},
    {"output", PinType::Output},
    {"passive", PinType::Passive},
    {"power", PinType::Power},
    {"ground", PinType::Ground},
    {"bidirectional", PinType::Bidirectional},
    {"open_collector", PinType::OpenCollector},
    {"no_connect", PinType::NoConnect},
}};

}  // namespace

std::variant<PinType, SourceDiagnostic> parse_pin_type(std::string_view keyword, Span span) {
  for (const auto& [name, type] : pin_type_keywords) {
    if (keyword == name) return type;
  }
  return diagnostic_error_owned("unknown electrical type: " + std::string(keyword), span, "E100");
}

// Reverse lookup: the first entry whose type matches supplies the keyword.
std::string_view pin_type_keyword(PinType type) {
  for (const auto& [name, keyword_type] : pin_type_keywords) {
    if (keyword_type == type) return name;
  }
  // A type absent from the table falls back to "passive".
  return "passive";
}

PinSide parse_pin_side(std::optional<std::string_view> side) {
  if (!side) return PinSide::None;
  if (*side == "left") return PinSide::Left;
  if (*side == "right") return PinSide::Right;
  if (*side == "top") return PinSide::Top;
  if (*side == "bottom") return PinSide::Bottom;
  return PinSide::None;
}

SymbolRef clone_symbol_ref(const SymbolDecl& decl) {
  SymbolRef ref{decl.name, {}};
  ref.args.reserve(decl.args.size());
  for (const SymbolArg& arg : decl.args) ref.args.emplace_back(arg.name, arg.value);
  return ref;
}

IrPart lower_part(const PartDef& part, std::vector<SourceDiagnostic>& diagnostics) {
  IrPart ir;
  ir.name = part.name;
  ir.params = lower_params(part.params, diagnostics);
  ir.pins.reserve(part.pins.size());
  for (const PinDef& pin : part.pins) {
    auto type = parse_pin_type(pin.electrical_type, pin.span);
    if (auto* error = std::get_if<SourceDiagnostic>(&type)) {
      diagnostics.push_back(std::move(*error));
      // A pin with an unknown electrical type is left out of ir.pins, so the pin list can be
      // shorter than the declaration's.
      continue;
    }
    ir.pins.push_back(IrPin{pin.name, pin.pad, parse_pin_side(pin.side), std::get<PinType>(type)});
  }
  ir.symbol = clone_symbol_ref(part.symbol);
  ir.footprints = Footprints{part.footprints.default_, part.footprints.alternatives};
  ir.units.reserve(part.units.size());
  for (const UnitDef& unit : part.units) {
    // Unit pins and symbol are copied as written. pin_map is then rebuilt as from/to pairs in
    // declaration order.
    PartUnit lowered{unit.name, unit.pins, {}, clone_symbol_ref(unit.symbol)};
    lowered.pin_map.reserve(unit.pin_map.size());
    for (const PinBinding& binding : unit.pin_map) lowered.pin_map.emplace_back(binding.from, binding.to);
    ir.units.push_back(std::move(lowered));
  }
  // Metadata stays unset when the part has no metadata block. An empty block still yields an
  // all-default PartMetadata.
  if (part.metadata) ir.metadata = lower_metadata(*part.metadata);
  return ir;
}

std::string_view pin_type_name(PinType type) {
  switch (type) {
    case PinType::Input: return "Input";
    case PinType::Output: return "Output";
    case PinType::Passive: return "Passive";
    case PinType::Power: return "Power";
    case PinType::Ground: return "Ground";
    case PinType::Bidirectional: return "Bidirectional";
    case PinType::OpenCollector: return "OpenCollector";
    case PinType::NoConnect: return "NoConnect";
  }
  // Reached only for a value outside the eight named cases.
  return "";
}

}  // namespace vorn
