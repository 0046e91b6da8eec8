// Go to definition: where the name under the cursor is defined, or why it has no target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/document_state.hpp"
#include "analysis/word_at_cursor.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

enum class DrillDownLevel : std::uint8_t { Info = 0, Warning = 1 };

// A target: `span` lies in `text`, the text of the file that `uri` names, or of the document
// searched when there is no `uri`. `text` points into the state searched, so it lives as long as
// that state does.
struct DefinitionLocation {
  std::optional<std::string> uri;
  Span span;
  std::string_view text;
};

// Why the name has no target. Without a span, the range is the zero-length one at the cursor.
struct DrillDownStatus {
  DrillDownLevel level = DrillDownLevel::Info;
  std::string message;
  std::optional<Span> span;  // in the document's own text
};

using DefinitionOutcome = std::variant<std::monostate, DefinitionLocation, DrillDownStatus>;

// The first of: a block or flow-chart primitive of that name (a status), the file of the `use`
// path under the cursor, a definition of the document, an imported definition, a type name that
// nothing defines (a status); nothing otherwise.
DefinitionOutcome find_definition(const DocumentState& state, Cursor cursor);

}  // namespace vorn
