// The named definitions a document's `use` statements reach, kept for the editor requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

enum class DefinitionKind : std::uint8_t { Part = 0, Module = 1, Symbol = 2 };

struct ImportedDefinition {
  std::string name;
  std::filesystem::path file_path;  // as found by the module search
  // The whole text of that file, so the span can be turned into a position in the right text.
  // Shared by every definition of one read of the file rather than copied for each.
  std::shared_ptr<const std::string> file_text;
  Span span;
  DefinitionKind kind = DefinitionKind::Part;
};

struct ResolvedUse {
  std::vector<std::string> segments;  // the path segments, or the one quoted file path
  std::filesystem::path file_path;
  bool operator==(const ResolvedUse&) const = default;
};

struct ImportedIndex {
  std::vector<ImportedDefinition> definitions;
  std::vector<ResolvedUse> resolved_uses;
};

// Finds, reads and parses the file of each statement, and lists its parts, its modules (".vorn"
// files only) and its custom symbols, filtered by the statement's names. Statements whose file is
// not found or not read contribute nothing; findings are left to the import resolution.
ImportedIndex index_imported_definitions(const std::vector<UseStmt>& uses,
                                         const std::filesystem::path& document_dir,
                                         const std::vector<std::filesystem::path>& library_dirs,
                                         const std::filesystem::path& stdlib_dir);

}  // namespace vorn
