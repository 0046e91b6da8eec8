// What an analysis may know of the world around a document: the file system, the environment as
// read at start-up, the built-in library's place on disk and the caches that spare work between
// analyses. The server owns one; tests build their own over an in-memory file system.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "workspace/environment.hpp"
#include "workspace/file_system.hpp"
#include "workspace/import_cache.hpp"
#include "workspace/workspace_setup.hpp"

namespace vorn {

class Workspace {
 public:
  // Puts the built-in library on disk and says where; run at most once, when first needed.
  using BuiltinLibraryExtraction = std::function<std::optional<std::filesystem::path>()>;

  Workspace(std::unique_ptr<const FileSystem> files, Environment environment,
            BuiltinLibraryExtraction extract_builtin_library, ImportCache::Bounds import_bounds = {});
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const FileSystem& files() const { return *files_; }
  const Environment& environment() const { return environment_; }

  // The built-in library's root, from the one extraction; nothing when it failed (and for good:
  // it is not tried again). Callers arriving while it runs wait for it.
  std::optional<std::filesystem::path> builtin_library_dir() const;

  ImportCache& import_cache() const { return import_cache_; }

  // `find_project_file` of the directory, kept while the directory's stamp stays the same.
  std::optional<std::filesystem::path> project_file(const std::filesystem::path& document_dir) const;

  // `read_project_settings` of the file, kept while the file's stamp stays the same.
  ProjectSettings project_settings(const std::optional<std::filesystem::path>& project_file) const;

  // Forgets every kept directory listing and project file (files changed on disk).
  void forget_folders();

  // The document is closed: the files it imported need no longer be kept for it.
  void forget_document(std::string_view uri);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  struct Stamped {
    FileStamp stamp;
    Value value;
  };
  template <typename Value>
  using StampedMap = std::unordered_map<std::string, Stamped<Value>, Hash, std::equal_to<>>;

  std::unique_ptr<const FileSystem> files_;
  Environment environment_;
  BuiltinLibraryExtraction extract_builtin_library_;
  mutable std::once_flag builtin_once_;
  mutable std::optional<std::filesystem::path> builtin_dir_;
  mutable ImportCache import_cache_;
  mutable std::mutex folders_mutex_;
  mutable StampedMap<std::optional<std::filesystem::path>> project_files_;  // by directory
  mutable StampedMap<ProjectSettings> settings_;                            // by project file
};

}  // namespace vorn
