/*
 * Chooses completion items from the text of the cursor's line before the cursor. A
 * `show_pin_labels:` value is offered true or false. After `nc:`, an open bracket lists the pins
 * of the line's instance type, and no bracket offers `all` plus a snippet of every pin. In every
 * other case the default list is returned: keywords, pin types, symbol templates, then the
 * document's parts, its imported parts and its modules. Part lookups search the document's own
 * parts before the imported ones.
 */
#include "analysis/completion.hpp"

#include <algorithm>
#include <optional>

#include "model/lower_part.hpp"

namespace vorn {

namespace {

constexpr std::string_view keywords[] = {"part",        "module", "pins",   "instances",
                                         "connections", "nets",   "symbol", "params",
                                         "footprints",  "metadata", "use"};
constexpr std::string_view pin_types[] = {"passive", "input",          "output",      "power",
                                          "tristate", "open_collector", "open_emitter"};
constexpr std::string_view symbol_templates[] = {
    "resistor",        "resistor_vertical", "capacitor", "inductor",   "transistor_npn",
    "transistor_pnp",  "transistor_nmos",   "transistor_pmos", "op_amp", "ic",
    "connector",       "crystal",           "diode",     "led",        "zener",
    "power_flag",      "gnd_flag"};

// Order is fixed: keywords, pin types, symbol templates, own parts, imported parts, modules. Part
// details count pins and module details count instances.
std::vector<CompletionItem> default_items(const DocumentState& state) {
  std::vector<CompletionItem> items;
  items.reserve(std::size(keywords) + std::size(pin_types) + std::size(symbol_templates) +
                state.ir_parts.size() + state.imported_parts.size() + state.ir_modules.size());
  for (std::string_view word : keywords) {
    items.push_back({std::string(word), CompletionItemKind::Keyword, "vorn keyword"});
  }
  for (std::string_view word : pin_types) {
    items.push_back({std::string(word), CompletionItemKind::EnumMember, "pin electrical type"});
  }
  for (std::string_view word : symbol_templates) {
    items.push_back({std::string(word), CompletionItemKind::Class, "builtin symbol template"});
  }
  for (const IrPart& part : state.ir_parts) {
    items.push_back({part.name, CompletionItemKind::Struct,
                     "part (" + std::to_string(part.pins.size()) + " pins)"});
  }
  for (const IrPart& part : state.imported_parts) {
    items.push_back({part.name, CompletionItemKind::Struct,
                     "imported part (" + std::to_string(part.pins.size()) + " pins)"});
  }
  for (const StoredIrModule& module : state.ir_modules) {
    items.push_back({module.name, CompletionItemKind::Module,
                     "module (" + std::to_string(module.instances.size()) + " instances)"});
  }
  return items;
}

// The document's own parts first, then the imported ones.
const IrPart* find_part(std::string_view name, const DocumentState& state) {
  // Own parts come first, so one of them shadows an imported part of the same name.
  for (const std::vector<IrPart>* list : {&state.ir_parts, &state.imported_parts}) {
    const auto found = std::find_if(list->begin(), list->end(),
                                    [name](const IrPart& part) { return part.name == name; });
    if (found != list->end()) return &*found;
  }
  return nullptr;
}

}  // namespace

std::vector<CompletionItem> completion_items(const DocumentState& state, Cursor cursor) {
  // A cursor past the last line has no line to read, so it gets the default list.
  if (cursor.place == Cursor::Place::PastLastLine) return default_items(state);
  // prefix is the row up to the cursor's column, so later text on the line plays no part in the
  // choice.
  const auto [row, cursor_at] = line_at_offset(state.lines, cursor.offset);
  const std::string_view prefix = row.substr(0, cursor_at);

  constexpr std::string_view show_pin_labels = "show_pin_labels:";
  // rfind picks the last occurrence before the cursor. "show_pin_labels: tr" leaves " tr" with no
  // ':' or '[', so true and false are offered. "show_pin_labels: true, nc:" contains ':' and falls
  // through.
  if (const std::size_t at = prefix.rfind(show_pin_labels); at != std::string_view::npos) {
    const std::string_view after = prefix.substr(at + show_pin_labels.size());
    if (after.find_first_of(":[") == std::string_view::npos) {
      return {{"true", CompletionItemKind::Keyword, "force every pin label visible on this instance"},
              {"false", CompletionItemKind::Keyword, "hide every pin label on this instance"}};
    }
  }

  constexpr std::string_view nc = "nc:";
  const std::size_t at = prefix.rfind(nc);
  if (at == std::string_view::npos) return default_items(state);
  const std::string_view after = prefix.substr(at + nc.size());
  // More '[' than ']' means the cursor sits inside an open list. "nc: [VCC, " gives 1 against 0,
  // so pin names are offered.
  const auto opened = std::count(after.begin(), after.end(), '[');
  const auto closed = std::count(after.begin(), after.end(), ']');
  // The type name is read from the whole row, not the prefix, so it may stand after the cursor.
  const std::optional<std::string> type_name = identifier_after_colon(row);
  const IrPart* part = type_name ? find_part(*type_name, state) : nullptr;

  if (opened > closed) {
    if (!type_name) return default_items(state);
    std::vector<CompletionItem> items;
    // A type name that names no known part gives an empty list rather than the defaults.
    if (part == nullptr) return items;
    items.reserve(part->pins.size());
    for (const IrPin& pin : part->pins) {
      items.push_back({pin.name, CompletionItemKind::Field,
                       std::string(pin_type_keyword(pin.pin_type)) + " pin"});
    }
    return items;
  }
  // Before any bracket: a part with pins A and B adds the snippet "[A, B]"; a part with no pins
  // gives "[]".
  if (opened == 0) {
    std::vector<CompletionItem> items{
        {"all", CompletionItemKind::Keyword, "suppress DRC for all pins on this instance"}};
    if (part != nullptr) {
      std::string list = "[";
      for (std::size_t i = 0; i < part->pins.size(); ++i) {
        if (i > 0) list += ", ";
        list += part->pins[i].name;
      }
      list += "]";
      items.push_back({std::move(list), CompletionItemKind::Snippet,
                       "all " + part->name + " pins \xE2\x80\x94 remove unwanted entries"});
    }
    return items;
  }
  // Balanced non-empty brackets, as in "nc: [A]", end the pin list and give the defaults.
  return default_items(state);
}

}  // namespace vorn
