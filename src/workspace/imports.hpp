// Resolution of a document's `use` statements: the parts, modules and custom symbols they bring
// in, the headers of imported libraries, the navigation index, and the findings made on the way.
#pragma once

#include <filesystem>
#include <vector>

#include "model/ir_file.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "workspace/custom_symbols.hpp"
#include "workspace/import_cache.hpp"
#include "workspace/imported_definitions.hpp"
#include "workspace/library_info.hpp"
#include "workspace/module_search.hpp"

namespace vorn {

struct ImportResolution {
  std::vector<IrPart> parts;
  std::vector<IrModule> modules;  // from ".vorn" files only
  std::vector<CustomSymbol> symbols;
  std::vector<LibraryInfo> libraries;
  std::vector<SourceDiagnostic> diagnostics;
  // The definitions and resolved statements for the editor requests, from the same reads, so
  // that no file is searched for, read or parsed twice per analysis.
  ImportedIndex index;
};

// The design model of an imported file, built without its text, so no "// drc-ignore:" comment
// of an imported file is read.
IrFile build_imported_ir(const AstFile& file);

// Resolves each statement in order: finds the file (document directory, library directories,
// standard library directory of `context`, through its file system), reads, parses and lowers it,
// checks its custom symbols and indexes its definitions. Only the document's own statements are
// followed. Findings about an imported file itself are shown at the `use` statement that imported
// it. Parses come from `cache`, as one use on behalf of `document` (see `ImportCache::Use`).
ImportResolution resolve_imports(const std::vector<UseStmt>& uses, ResolverContext context,
                                 ImportCache& cache, std::string document = {});

}  // namespace vorn
