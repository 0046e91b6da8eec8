// Analysis of one open document, by the kind its URI names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/document_state.hpp"
#include "syntax/diagnostic.hpp"
#include "workspace/workspace.hpp"

namespace vorn {

enum class DocumentKind : std::uint8_t { Source, Stylesheet, Other };

// Source and library documents (".vorn", ".vlib"), stylesheets (".vstyle") and everything else,
// by the extension of the URI's path, compared ASCII case-insensitively.
DocumentKind document_kind(std::string_view uri);

struct Analysis {
  // The snapshot to keep for a source or library document; null for every other kind.
  std::shared_ptr<const DocumentState> state;
  // The analysed text when no snapshot holds it (the findings are located in it).
  std::string text;
  // Every finding of the document in publishing order: the document's own findings, then the
  // missing project file, then the import findings, then the library version findings.
  std::vector<SourceDiagnostic> findings;
};

// Analyses a document: a stylesheet gives its reader's findings, a source or library document
// its whole pipeline and a snapshot, anything else nothing. Only a "file" URI with an empty or
// "localhost" host has a place on disk, and so a project and imports, which are looked up through
// `workspace` only. The text is moved into the result; when the analysis throws, `text` is left as
// it was.
Analysis analyze(std::string_view uri, std::string&& text, const Workspace& workspace);

}  // namespace vorn
