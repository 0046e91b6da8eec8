/*
 * Builds the editor's navigation index of imported definitions. index_imported_file adds one
 * statement's matching parts, modules and custom symbols, plus its ResolvedUse, to an
 * ImportedIndex. index_imported_definitions runs the full import resolution and keeps only its
 * index.
 */
#include "workspace/imported_definitions.hpp"

#include <algorithm>
#include <utility>

#include "workspace/import_cache.hpp"
#include "workspace/imports.hpp"

namespace vorn {

void index_imported_file(const UseStmt& use, const std::filesystem::path& file,
                         const ParsedImport& imported, ImportedIndex& index) {
  const AstFile& ast = imported.parsed.ast;
  auto add = [&](const std::string& name, Span span, DefinitionKind kind) {
    // An empty name list imports everything, so every definition passes; otherwise only names
    // listed in the statement are added.
    if (use.names.empty() ||
        std::find(use.names.begin(), use.names.end(), name) != use.names.end()) {
      index.definitions.push_back({name, file, imported.text, span, kind});
    }
  };
  for (const PartDef& part : ast.parts) add(part.name, part.span, DefinitionKind::Part);
  // Modules are indexed only from files with the source extension, the same test resolve_one
  // applies to the modules it imports.
  if (has_source_extension(file_extension(file))) {
    for (const ModuleDef& module : ast.modules) add(module.name, module.span, DefinitionKind::Module);
  }
  for (const SymbolDef& symbol : ast.symbols) add(symbol.name, symbol.span, DefinitionKind::Symbol);

  ResolvedUse resolved;
  // A quoted file path becomes the one segment; otherwise the statement's path segments are kept.
  if (use.file_path) {
    resolved.segments.push_back(*use.file_path);
  } else {
    resolved.segments = use.path;
  }
  resolved.file_path = file;
  index.resolved_uses.push_back(std::move(resolved));
}

ImportedIndex index_imported_definitions(const std::vector<UseStmt>& uses,
                                         const ResolverContext& context, ImportCache& cache) {
  return resolve_imports(uses, context, cache).index;
}

}  // namespace vorn
