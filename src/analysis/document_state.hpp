// The result of analysing one document: an immutable snapshot that editor requests read while
// the next analysis may already be under way.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/ir_module.hpp"
#include "model/part.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"
#include "workspace/imported_definitions.hpp"

namespace vorn {

// Shared as std::shared_ptr<const DocumentState>. `lines` points into `text`, so a state is
// neither copied nor moved once built. It keeps what the editor requests read: the modules of
// `ast` and `ir_modules` hold no connections.
struct DocumentState {
  std::string text;
  AstFile ast;  // the parse findings are not kept
  std::vector<IrPart> ir_parts;
  std::vector<IrModule> ir_modules;  // lowered without the text: no "// drc-ignore:" codes
  // The three imported lists stay empty for a document without a local file path.
  std::vector<IrPart> imported_parts;
  std::vector<ImportedDefinition> imported_definitions;
  std::vector<ResolvedUse> resolved_uses;  // one per `use` whose file was found and read
  LineIndex lines;

  explicit DocumentState(std::string document_text)
      : text(std::move(document_text)), lines(LineIndex::build(text)) {}
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;
};

}  // namespace vorn
