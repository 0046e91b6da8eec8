// Hover: a markdown explanation of the word under the cursor.
#pragma once

#include <optional>
#include <string>

#include "analysis/document_state.hpp"
#include "analysis/word_at_cursor.hpp"

namespace vorn {

// The markdown for the word under the cursor: a pin type keyword, a part, a module or an
// instance of one of the document's modules; nothing when the word names none.
std::optional<std::string> hover_text(const DocumentState& state, Cursor cursor);

}  // namespace vorn
