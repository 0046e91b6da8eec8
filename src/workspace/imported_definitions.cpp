#include "workspace/imported_definitions.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "workspace/file_system.hpp"
#include "workspace/import_cache.hpp"
#include "workspace/module_search.hpp"
#include "workspace/use_lookup.hpp"

namespace vorn {

ImportedIndex index_imported_definitions(const std::vector<UseStmt>& uses,
                                         const std::filesystem::path& document_dir,
                                         const std::vector<std::filesystem::path>& library_dirs,
                                         const std::filesystem::path& stdlib_dir) {
  ImportedIndex index;
  DiskFileSystem disk;
  ResolverContext context{document_dir, library_dirs, stdlib_dir, {}, disk};
  for (const UseStmt& use : uses) {
    std::optional<std::filesystem::path> found = find_module_file(context, use_lookup_text(use));
    if (!found) continue;
    std::optional<std::string> text = disk.read_to_string(*found);
    if (!text) continue;
    const std::shared_ptr<const ParsedImport> imported = parse_imported_file(*found, std::move(*text));
    const std::shared_ptr<const std::string>& shared_text = imported->text;
    const AstFile& ast = imported->parsed.ast;

    auto wanted = [&](const std::string& name) {
      return use.names.empty() ||
             std::find(use.names.begin(), use.names.end(), name) != use.names.end();
    };
    auto add = [&](const std::string& name, Span span, DefinitionKind kind) {
      if (wanted(name)) index.definitions.push_back({name, *found, shared_text, span, kind});
    };
    for (const PartDef& part : ast.parts) add(part.name, part.span, DefinitionKind::Part);
    if (has_source_extension(file_extension(*found))) {
      for (const ModuleDef& module : ast.modules) {
        add(module.name, module.span, DefinitionKind::Module);
      }
    }
    for (const SymbolDef& symbol : ast.symbols) {
      add(symbol.name, symbol.span, DefinitionKind::Symbol);
    }

    ResolvedUse resolved;
    if (use.file_path) {
      resolved.segments.push_back(*use.file_path);
    } else {
      resolved.segments = use.path;
    }
    resolved.file_path = std::move(*found);
    index.resolved_uses.push_back(std::move(resolved));
  }
  return index;
}

}  // namespace vorn
