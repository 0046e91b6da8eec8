// Completion: the properties of an instance line, or the fixed words and the names a document
// knows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/document_state.hpp"
#include "analysis/word_at_cursor.hpp"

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

// The items offered at the cursor: what its line before the cursor asks for (the whole line for a
// cursor past its end), or the fixed words and the document's parts, imported parts and modules.
std::vector<CompletionItem> completion_items(const DocumentState& state, Cursor cursor);

}  // namespace vorn
