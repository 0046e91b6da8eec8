// How a document finds its surroundings: its project file, the two project settings the search
// needs, the standard library directory and the ordered library directories.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "workspace/file_system.hpp"
#include "workspace/project_file.hpp"

namespace vorn {

class Workspace;

struct ProjectSettings {
  std::vector<LibraryEntry> library_entries;
  bool use_embedded_stdlib = true;
};

// The entry of `document_dir` with the smallest name in byte order among those whose extension is
// exactly "vproj", whatever kind of entry it is. Nothing when there is none or the directory cannot
// be listed. (`Workspace::project_file` keeps the answer while the directory is unchanged.)
std::optional<std::filesystem::path> find_project_file(const FileSystem& files,
                                                       const std::filesystem::path& document_dir);

// The project's libraries and `use_embedded_stdlib`; the defaults (none, true) without a project
// file or when it cannot be read as a regular UTF-8 file or does not parse.
ProjectSettings read_project_settings(const FileSystem& files,
                                      const std::optional<std::filesystem::path>& project_file);

// E_PROJ_001 at the first `use` statement, when there is no project file and at least one `use`.
std::optional<SourceDiagnostic> report_missing_project(
    const std::optional<std::filesystem::path>& project_file, const std::vector<UseStmt>& uses);

// The project's own "stdlib/parts" directory when it exists; else the built-in library's "parts"
// when allowed and available; else the relative "stdlib/parts".
std::filesystem::path choose_stdlib_dir(const Workspace& workspace,
                                        const std::optional<std::filesystem::path>& project_file,
                                        bool use_embedded_stdlib);

// The project's libraries, then VORN_LIBRARY_PATH's entries (each canonical where possible, each
// listed once), then the standard library directory's grandparent, then the directory holding the
// built-in "stdlib" when that library is in use. Variables come from the workspace's environment.
std::vector<std::filesystem::path> collect_library_dirs(
    const Workspace& workspace, const std::optional<std::filesystem::path>& project_file,
    const std::vector<LibraryEntry>& library_entries, const std::filesystem::path& stdlib_dir,
    bool use_embedded_stdlib);

}  // namespace vorn
