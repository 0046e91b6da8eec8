// Completion: the properties of an instance line, or the fixed words and the names a document
// knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ir_module.hpp"
#include "model/part.hpp"

namespace vorn {

// Numbered as the editor protocol numbers completion item kinds.
enum class CompletionItemKind : std::uint8_t {
  Field = 5,
  Class = 7,
  Module = 9,
  Keyword = 14,
  Snippet = 15,
  EnumMember = 20,
  Struct = 22,
};

struct CompletionItem {
  std::string label;
  CompletionItemKind kind = CompletionItemKind::Keyword;
  std::string detail;

  bool operator==(const CompletionItem&) const = default;
};

// The items offered at (`line`, `character`) of `text`, whose parts, imported parts and modules
// are given.
std::vector<CompletionItem> completion_items(std::string_view text, std::uint32_t line,
                                             std::uint32_t character,
                                             const std::vector<IrPart>& parts,
                                             const std::vector<IrPart>& imported_parts,
                                             const std::vector<IrModule>& modules);

}  // namespace vorn
