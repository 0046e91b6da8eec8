// The named definitions a document's `use` statements reach, kept for the editor requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "workspace/module_search.hpp"

namespace vorn {

struct ParsedImport;
class ImportCache;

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

// Adds what one statement reaches in its found and read file: the file's parts, its modules
// (".vorn" files only) and its custom symbols, filtered by the statement's names, and the
// statement's `ResolvedUse`. Called by the import resolution, which already holds the file.
void index_imported_file(const UseStmt& use, const std::filesystem::path& file,
                         const ParsedImport& imported, ImportedIndex& index);

// The index part of `resolve_imports`: statements whose file is not found or not read contribute
// nothing; findings are left to the import resolution. A caller that also needs the resolution
// takes both from one `resolve_imports` call instead.
ImportedIndex index_imported_definitions(const std::vector<UseStmt>& uses,
                                         const ResolverContext& context, ImportCache& cache);

}  // namespace vorn
