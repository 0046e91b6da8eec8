// Turns the children of a `file` parse node into an AstFile.
#pragma once

#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// Adds the file's header, use statements and items to `ast`, and their findings to `diagnostics`,
// in source order. `lines` is the line index the children's spans are looked up in.
void build_file(ParseNode::Range children, const LineIndex& lines, AstFile& ast,
                std::vector<SourceDiagnostic>& diagnostics);

// The same for one child, so that a file can be built as its children are parsed.
void build_file_item(ParseNode child, const LineIndex& lines, AstFile& ast,
                     std::vector<SourceDiagnostic>& diagnostics);

LibraryHeader build_library_header(ParseNode node, const LineIndex& lines);

// A use statement, or nothing with an "E002" appended to `diagnostics` when it has no path.
std::optional<UseStmt> build_use_stmt(ParseNode node, const LineIndex& lines,
                                      std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
