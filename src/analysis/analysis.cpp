#include "analysis/analysis.hpp"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/build_diagnostics.hpp"
#include "analysis/document_state.hpp"
#include "model/build_ir.hpp"
#include "syntax/parse_source.hpp"
#include "text/ascii.hpp"
#include "text/uri.hpp"
#include "text/vector_append.hpp"
#include "workspace/imports.hpp"
#include "workspace/library_versions.hpp"
#include "workspace/stylesheet.hpp"
#include "workspace/workspace_setup.hpp"

namespace vorn {

namespace {

// The project, library directories and imports of the document `uri` stored at `file`; fills the
// three imported lists of `state` and returns the findings in publishing order.
std::vector<SourceDiagnostic> analyze_workspace(std::string_view uri,
                                                const std::filesystem::path& file,
                                                const std::vector<UseStmt>& uses,
                                                const Workspace& workspace, DocumentState& state) {
  const std::filesystem::path document_dir = file.has_parent_path() ? file.parent_path() : file;
  std::vector<SourceDiagnostic> findings;
  const std::optional<std::filesystem::path> project = workspace.project_file(document_dir);
  const ProjectSettings settings = workspace.project_settings(project);
  if (std::optional<SourceDiagnostic> missing = report_missing_project(project, uses)) {
    findings.push_back(std::move(*missing));
  }
  const std::filesystem::path stdlib_dir =
      choose_stdlib_dir(workspace, project, settings.use_embedded_stdlib);
  std::vector<std::filesystem::path> library_dirs = collect_library_dirs(
      workspace, project, settings.library_entries, stdlib_dir, settings.use_embedded_stdlib);

  ImportResolution resolution = resolve_imports(
      uses, ResolverContext{document_dir, std::move(library_dirs), stdlib_dir, {}, workspace.files()},
      workspace.import_cache(), std::string(uri));
  state.imported_definitions = std::move(resolution.index.definitions);
  state.resolved_uses = std::move(resolution.index.resolved_uses);
  state.imported_parts = std::move(resolution.parts);
  append(findings, std::move(resolution.diagnostics));
  append(findings, check_library_versions(resolution.libraries));
  return findings;
}

// The whole pipeline of a source or library document whose text `state` holds: fills the rest of
// `state` and returns the findings in publishing order.
std::vector<SourceDiagnostic> analyze_source(std::string_view uri, const Workspace& workspace,
                                             DocumentState& state) {
  ParseResult parsed = parse_source(state.text, state.lines);
  const HeaderFindings head = header_findings(state.text, parsed.ast);
  // The connection statements are the bulk of the tree and of the model, and no editor request
  // reads them: the tree's go as they are lowered, and of the model's only those the findings read
  // stay. Both happen before the imports are read.
  IrFile design = build_ir_releasing_statements(parsed.ast, state.text, drop_unread_connections);
  std::vector<SourceDiagnostic> workspace_findings;
  if (const std::optional<std::string> path = file_uri_to_path(uri)) {
    workspace_findings =
        analyze_workspace(uri, std::filesystem::path(*path), parsed.ast.uses, workspace, state);
  }
  // The tree takes its stored form before the rule check, whose peak is the analysis's: what the
  // requests do not read of it goes first.
  state.ast = store_ast(std::move(parsed.ast));
  std::vector<SourceDiagnostic> findings =
      build_diagnostics(head, parsed.diagnostics, state.ast.bundles, design, state.imported_parts);
  append(findings, std::move(workspace_findings));
  state.ir_parts = std::move(design.parts);
  state.ir_modules = store_modules(std::move(design.modules));
  return findings;
}

}  // namespace

DocumentKind document_kind(std::string_view uri) {
  const std::string_view extension = path_extension(uri_path(uri));
  if (ascii_iequals(extension, "vorn") || ascii_iequals(extension, "vlib")) {
    return DocumentKind::Source;
  }
  if (ascii_iequals(extension, "vstyle")) return DocumentKind::Stylesheet;
  return DocumentKind::Other;
}

Analysis analyze(std::string_view uri, std::string&& text, const Workspace& workspace) {
  Analysis analysis;
  switch (document_kind(uri)) {
    case DocumentKind::Other:
      analysis.text = std::move(text);
      return analysis;
    case DocumentKind::Stylesheet:
      analysis.findings = parse_stylesheet(text).second;
      analysis.text = std::move(text);
      return analysis;
    case DocumentKind::Source:
      break;
  }

  auto state = std::make_shared<DocumentState>(std::move(text));
  try {
    analysis.findings = analyze_source(uri, workspace, *state);
  } catch (...) {
    // The caller keeps the text of a failed analysis: handed back, as it was handed over, since a
    // copy would be the largest single piece of the analysis.
    text = std::move(state->text);
    throw;
  }
  analysis.state = std::move(state);
  return analysis;
}

}  // namespace vorn
