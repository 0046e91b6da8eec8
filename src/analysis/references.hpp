// References: where a module of the document is instantiated.
#pragma once

#include <optional>
#include <vector>

#include "analysis/document_state.hpp"
#include "analysis/word_at_cursor.hpp"

namespace vorn {

// The spans of the instances whose type is the module named by the word under the cursor, in
// module order, then instance order; possibly none. Nothing when no module of the document has
// that name. The module's own declaration is never among them.
std::optional<std::vector<Span>> module_references(const DocumentState& state, Cursor cursor);

}  // namespace vorn
