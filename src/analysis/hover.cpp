/*
 * Builds the markdown shown on hover by matching the word under the cursor against, in turn, a
 * fixed table of pin type keywords, the model's parts, the model's modules and the instances
 * inside those modules, taking the first match. Parts and modules become headed sections with
 * bullet lists; an instance becomes one line naming its type and the module that holds it.
 */
#include "analysis/hover.hpp"

#include <algorithm>
#include <iterator>

#include "model/lower_part.hpp"

namespace vorn {

namespace {

struct KeywordText {
  std::string_view word;
  std::string_view text;
};

// Matched by exact, case-sensitive comparison with the whole word, so only these spellings get a
// keyword text.
constexpr KeywordText keyword_texts[] = {
    {"passive", "**passive** - No signal directionality (R, C, L elements)"},
    {"input", "**input** - Signal input pin, must be driven"},
    {"output", "**output** - Signal output pin"},
    {"power", "**power** - Power supply pin, must connect to power net"},
    {"tristate", "**tristate** - Three-state output (high, low, high-impedance)"},
    {"open_collector", "**open_collector** - Open-collector output, requires pull-up"},
    {"open_emitter", "**open_emitter** - Open-emitter output, requires pull-down"},
};

std::string part_text(const IrPart& part) {
  std::string out = "### part `" + part.name + "`\n\n";
  if (!part.pins.empty()) {
    out += "**Pins:**\n";
    for (const IrPin& pin : part.pins) {
      out += "- `";
      out += pin.name;
      out += "`: ";
      out += pin_type_name(pin.pin_type);
      // The pad is added only when the pin has one; for example, pad 3 appends " @3" to the pin's
      // line.
      if (pin.pad) out += " @" + std::to_string(*pin.pad);
      out += '\n';
    }
    out += '\n';
  }
  out += "**Symbol:** `" + part.symbol.name + "`\n\n";
  // Only the default footprint is shown, and a part without one gets no footprint line.
  if (part.footprints.default_) out += "**Footprint:** `" + *part.footprints.default_ + "`\n";
  return out;
}

std::string module_text(const StoredIrModule& module) {
  std::string out = "### module `" + module.name + "`\n\n";
  if (!module.instances.empty()) {
    out += "**Instances:**\n";
    for (const StoredIrInstance& instance : module.instances) {
      out += "- `" + instance.name + "`: " + instance.type_name + "\n";
    }
    out += '\n';
  }
  if (!module.nets.empty()) {
    out += "**Nets:**\n";
    for (const IrNet& net : module.nets) out += "- `" + net.name + "`\n";
  }
  return out;
}

}  // namespace

std::optional<std::string> hover_text(const DocumentState& state, Cursor cursor) {
  const std::optional<std::string> word = word_at_cursor(state.lines, cursor);
  if (!word) return std::nullopt;
  for (const KeywordText& keyword : keyword_texts) {
    if (keyword.word == *word) return std::string(keyword.text);
  }
  for (const IrPart& part : state.ir_parts) {
    if (part.name == *word) return part_text(part);
  }
  for (const StoredIrModule& module : state.ir_modules) {
    if (module.name == *word) return module_text(module);
  }
  // Instances are searched only after every module name, so a word naming both a module and an
  // instance shows the module; among instances, the first module that holds a match wins.
  for (const StoredIrModule& module : state.ir_modules) {
    for (const StoredIrInstance& instance : module.instances) {
      if (instance.name == *word) {
        return "**Instance** `" + instance.name + "` : `" + instance.type_name +
               "`\n\nDefined in module `" + module.name + "`";
      }
    }
  }
  return std::nullopt;
}

}  // namespace vorn
