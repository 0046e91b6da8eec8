// The result of analysing one document: an immutable snapshot that editor requests read while
// the next analysis may already be under way.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// Shared as std::shared_ptr<const DocumentState>. `lines` points into `text`, so a state is
// neither copied nor moved once built.
struct DocumentState {
  std::string text;
  LineIndex lines;
  AstFile ast;
  // The design model (`ir_parts`, `ir_modules`) and the workspace results
  // (`imported_parts`, `imported_definitions`, `resolved_uses`) join here.
  std::vector<SourceDiagnostic> diagnostics;

  explicit DocumentState(std::string document_text) : text(std::move(document_text)) {}
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;
};

}  // namespace vorn
