// Analysis of one open document, by the kind its URI names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/document_state.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

enum class DocumentKind : std::uint8_t { Source, Stylesheet, Other };

// Source and library documents (".vorn", ".vlib"), stylesheets (".vstyle") and everything else,
// by the extension of the URI's path, compared ASCII case-insensitively.
DocumentKind document_kind(std::string_view uri);

struct Analysis {
  // Null for documents that are not source or library documents.
  std::shared_ptr<const DocumentState> state;
  std::vector<SourceDiagnostic> findings;
};

// Source and library documents are parsed and kept as a snapshot; stylesheets and other
// documents give no snapshot and, for now, no findings.
Analysis analyze(std::string_view uri, std::string text);

}  // namespace vorn
