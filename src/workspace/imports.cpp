/*
 * Resolves a document's `use` statements in order against one ResolverContext. For each statement,
 * the file is found by the module search and read through the context's file system, then its
 * parse comes from the cache. Its parts, modules, symbols, library header, index entries and
 * findings are appended to a single ImportResolution. resolve_imports holds one ImportCache::Use
 * for the whole run, so nothing is trimmed from the cache while statements are resolved.
 */
#include "workspace/imports.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "model/build_ir.hpp"
#include "workspace/use_lookup.hpp"
#include "text/utf8_lossy.hpp"

namespace vorn {

namespace {

SourceDiagnostic import_error(std::string message, const char* code, Span span) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity_error, 1};
}

// Findings inside an imported file carry offsets into that file's text, which mean nothing in the
// importing document; the editor is pointed at the `use` statement that brought them in.
void append_at(std::vector<SourceDiagnostic>& out, const std::vector<SourceDiagnostic>& findings,
               Span span) {
  for (const SourceDiagnostic& finding : findings) {
    out.push_back(finding);
    out.back().span = span;
  }
}

void resolve_one(const UseStmt& use, ResolverContext& context, ImportCache::Use& cache,
                 ImportResolution& result) {
  std::optional<std::filesystem::path> found = find_module_file(context, use_lookup_text(use));
  // A file that is not found and one that cannot be read both give E_RES_001 at the statement,
  // which then contributes nothing else.
  if (!found) {
    result.diagnostics.push_back(
        import_error("module not found: " + use_display_name(use), "E_RES_001", use.span));
    return;
  }
  std::optional<std::string> text = context.file_system.read_to_string(*found);
  if (!text) {
    result.diagnostics.push_back(import_error("failed to read: " + utf8_lossy(found->native()),
                                              "E_RES_001", use.span));
    return;
  }

  // The found path is on import_stack only while the file is parsed and indexed, and is popped
  // before its IR is copied out.
  context.import_stack.push_back(*found);
  const std::shared_ptr<const ParsedImport> parsed = cache.parse(*found, std::move(*text));
  index_imported_file(use, *found, *parsed, result.index);
  if (const auto& header = parsed->parsed.ast.library) {
    result.libraries.push_back(LibraryInfo{header->name, header->authors, header->version,
                                           header->license, header->vorn_version, use.span});
  }
  // A reference into the shared, immutable ParsedImport, which `parsed` keeps alive for the rest
  // of this call.
  const IrFile& ir = parsed->ir;
  context.import_stack.pop_back();

  const bool source_file = has_source_extension(file_extension(*found));
  std::vector<SourceDiagnostic> missing;
  if (use.names.empty()) {
    result.parts.insert(result.parts.end(), ir.parts.begin(), ir.parts.end());
    if (source_file) result.modules.insert(result.modules.end(), ir.modules.begin(), ir.modules.end());
  } else {
    // Views into use.names, so the sets must not outlive the statement. `taken` records listed
    // names that matched a part or, in a source file, a module. For example, names {A, B} against
    // a file that defines only part A give one E_RES_003, for B.
    std::unordered_set<std::string_view> listed(use.names.begin(), use.names.end());
    std::unordered_set<std::string_view> taken;
    for (const IrPart& part : ir.parts) {
      if (!listed.contains(part.name)) continue;
      taken.insert(part.name);
      result.parts.push_back(part);
    }
    if (source_file) {
      for (const IrModule& module : ir.modules) {
        if (!listed.contains(module.name)) continue;
        taken.insert(module.name);
        result.modules.push_back(module);
      }
    }
    for (const std::string& name : use.names) {
      if (taken.contains(name)) continue;
      missing.push_back(import_error(
          "name '" + name + "' not found in module '" + use_module_path(use) + "'", "E_RES_003",
          use.span));
    }
  }
  // Accepted custom symbols are added whatever the name list says.
  result.symbols.insert(result.symbols.end(), parsed->symbols.accepted.begin(),
                        parsed->symbols.accepted.end());

  append_at(result.diagnostics, parsed->parsed.diagnostics, use.span);
  append_at(result.diagnostics, ir.diagnostics, use.span);
  append_at(result.diagnostics, parsed->symbols.diagnostics, use.span);
  // Missing-name findings come after the imported file's own parse, IR and symbol findings.
  for (SourceDiagnostic& finding : missing) result.diagnostics.push_back(std::move(finding));
}

}  // namespace

IrFile build_imported_ir(const AstFile& file) { return build_ir(file, std::string_view()); }

ImportResolution resolve_imports(const std::vector<UseStmt>& uses, ResolverContext context,
                                 ImportCache& cache, std::string document) {
  ImportResolution result;
  // The one use lasts for every statement; when it ends, at return, what it took is recorded for
  // `document`.
  ImportCache::Use use_of_cache(cache, std::move(document));
  for (const UseStmt& use : uses) resolve_one(use, context, use_of_cache, result);
  return result;
}

}  // namespace vorn
