/*
 * Turns a document's directory and project file into the directories that library search uses.
 * find_project_file and read_project_settings are the uncached computations that Workspace keeps.
 * choose_stdlib_dir picks the standard library's parts directory. collect_library_dirs then builds
 * the ordered list from project entries, VORN_LIBRARY_PATH and that stdlib choice. Paths are
 * handled as '/'-separated native strings, and repeats among the first two sources are dropped by
 * a key that ignores separator and "." differences.
 */
#include "workspace/workspace_setup.hpp"

#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "text/utf8.hpp"
#include "workspace/library_paths.hpp"
#include "workspace/module_search.hpp"
#include "workspace/workspace.hpp"

namespace vorn {

namespace {

std::filesystem::path project_dir(const std::optional<std::filesystem::path>& project_file) {
  // Relative library entries resolve against the project's directory, or against "." when there is
  // no project file.
  return project_file ? project_file->parent_path() : std::filesystem::path(".");
}

std::filesystem::path project_stdlib_parts(const std::filesystem::path& project_file) {
  return project_file.parent_path() / "stdlib" / "parts";
}

// The path without its last component; nothing for the empty path and the root. Trailing
// separators do not form a component of their own.
std::optional<std::filesystem::path> parent_of(const std::filesystem::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::filesystem::path trimmed(text);
  if (!trimmed.has_relative_path()) return std::nullopt;
  return trimmed.parent_path();
}

// A key under which two spellings of one path agree: repeated and trailing separators and inner
// "." components make no difference.
std::string comparison_key(const std::filesystem::path& path) {
  const std::string& text = path.native();
  std::string key;
  key.reserve(text.size());
  // The root separator is added up front because empty parts are skipped in the loop below.
  if (text.starts_with('/')) key += '/';
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    std::size_t slash = text.find('/', i);
    if (slash == std::string::npos) slash = text.size();
    std::string_view part(text.data() + i, slash - i);
    i = slash + 1;
    if (part.empty()) continue;
    // Only a leading "." of a relative path is kept: "./a" and "a" stay distinct, while "a/./b"
    // and "/./a" become "a/b" and "/a".
    bool leading = first && !text.starts_with('/');
    first = false;
    if (part == "." && !leading) continue;
    // A separator goes only between parts; after the root the key already ends in '/'.
    if (!key.empty() && key.back() != '/') key += '/';
    key += part;
  }
  return key;
}

std::filesystem::path canonical_or_same(const FileSystem& files, const std::filesystem::path& path) {
  return files.canonical(path).value_or(path);
}

class DirectoryList {
 public:
  explicit DirectoryList(std::vector<std::filesystem::path>& dirs) : dirs_(dirs) {}

  void add_once(std::filesystem::path path) {
    // The first spelling of a path is the one listed; later spellings with the same key are
    // dropped.
    if (!seen_.insert(comparison_key(path)).second) return;
    dirs_.push_back(std::move(path));
  }

 private:
  std::vector<std::filesystem::path>& dirs_;
  std::unordered_set<std::string> seen_;
};

}  // namespace

std::optional<std::filesystem::path> find_project_file(const FileSystem& files,
                                                       const std::filesystem::path& document_dir) {
  std::optional<std::string> best;
  // Listing order is arbitrary; the smallest name makes the choice the same on every machine.
  files.list_directory(document_dir, [&best](std::string_view name) {
    if (file_extension(std::filesystem::path(name)) == std::optional<std::string_view>("vproj") &&
        (!best || name < *best)) {
      best.emplace(name);
    }
  });
  if (!best) return std::nullopt;
  // The name is joined onto the directory as given, so the result is relative when document_dir
  // is.
  return document_dir / *best;
}

ProjectSettings read_project_settings(const FileSystem& files,
                                      const std::optional<std::filesystem::path>& project_file) {
  ProjectSettings settings;
  if (!project_file) return settings;
  std::optional<std::string> text = files.read_to_string(*project_file);
  if (!text) return settings;
  auto parsed = parse_project_file(*text);
  // A parse failure leaves the defaults, since only a successful read is copied into the settings.
  if (auto* read = std::get_if<ProjectFileRead>(&parsed)) {
    settings.library_entries = std::move(read->config.libraries);
    settings.use_embedded_stdlib = read->config.use_embedded_stdlib;
  }
  return settings;
}

std::optional<SourceDiagnostic> report_missing_project(
    const std::optional<std::filesystem::path>& project_file, const std::vector<UseStmt>& uses) {
  // With a project file, or with no `use` that would need one, there is nothing to report.
  if (project_file || uses.empty()) return std::nullopt;
  return SourceDiagnostic{
      "project file (.vproj) not found next to this file; create one to declare library paths "
      "and stdlib location",
      "E_PROJ_001", uses.front().span, severity_error, 1};
}

std::filesystem::path choose_stdlib_dir(const Workspace& workspace,
                                        const std::optional<std::filesystem::path>& project_file,
                                        bool use_embedded_stdlib) {
  if (project_file) {
    std::filesystem::path own = project_stdlib_parts(*project_file);
    // The project's own copy wins even when use_embedded_stdlib is true.
    if (workspace.files().is_directory(own)) return own;
  }
  if (use_embedded_stdlib) {
    // This may run the one extraction; if it failed, the relative default below is used.
    if (auto embedded = workspace.builtin_library_dir()) return *embedded / "parts";
  }
  return std::filesystem::path("stdlib") / "parts";
}

std::vector<std::filesystem::path> collect_library_dirs(
    const Workspace& workspace, const std::optional<std::filesystem::path>& project_file,
    const std::vector<LibraryEntry>& library_entries, const std::filesystem::path& stdlib_dir,
    bool use_embedded_stdlib) {
  const FileSystem& files = workspace.files();
  const Environment& environment = workspace.environment();
  std::vector<std::filesystem::path> dirs;
  DirectoryList list(dirs);

  const std::filesystem::path base = project_dir(project_file);
  for (const LibraryEntry& entry : library_entries) {
    // After expansion, a path beginning with '/' is taken as absolute; anything else is joined to
    // the project directory.
    std::string expanded = expand_library_path(entry.path, environment);
    std::filesystem::path path =
        !expanded.empty() && expanded.front() == '/' ? std::filesystem::path(expanded)
                                                     : base / expanded;
    list.add_once(canonical_or_same(files, path));
  }

  // The whole variable is skipped when it is not valid UTF-8.
  if (auto value = environment.find("VORN_LIBRARY_PATH"); value && is_valid_utf8(*value)) {
    std::string_view rest(*value);
    // Splits on every ':'. Empty pieces, as from "a::b" or a trailing ':', go through expansion
    // and canonicalisation like any other piece.
    for (;;) {
      std::size_t colon = rest.find(':');
      std::string_view piece = rest.substr(0, colon);
      list.add_once(
          canonical_or_same(files, std::filesystem::path(expand_library_path(piece, environment))));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }

  // Example: "/x/stdlib/parts" adds "/x", while the relative default "stdlib/parts" adds the empty
  // path. It is pushed directly, so it is not checked against the entries above.
  if (auto parent = parent_of(stdlib_dir)) {
    if (auto grandparent = parent_of(*parent)) dirs.push_back(*grandparent);
  }

  // Repeats choose_stdlib_dir's first test, so the built-in library's directory is added only when
  // the stdlib did not come from the project.
  const bool own_stdlib =
      project_file && files.is_directory(project_stdlib_parts(*project_file));
  if (!own_stdlib && use_embedded_stdlib) {
    if (auto embedded = workspace.builtin_library_dir()) {
      // The parent of the built-in root, i.e. the directory that holds it.
      if (auto parent = parent_of(*embedded)) dirs.push_back(*parent);
    }
  }
  return dirs;
}

}  // namespace vorn
