// A file system held in memory, for tests that need a project, libraries or imports without
// writing folders: files and directories by absolute path, and a count of what was asked of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "text/utf8.hpp"
#include "workspace/file_system.hpp"
#include "workspace/workspace.hpp"

namespace vorn::test {

class MemoryFileSystem final : public FileSystem {
 public:
  // Adds or replaces a file, creating its parent directories.
  void write(const std::filesystem::path& path, std::string text) {
    const std::filesystem::path key = normal(path);
    add_directory(key.parent_path());
    if (!files_.contains(key)) touch(key.parent_path());
    files_[key] = std::move(text);
    touch(key);
  }
  void add_directory(const std::filesystem::path& path) {
    const std::filesystem::path key = normal(path);
    if (directories_.contains(key)) return;
    if (key.has_relative_path()) add_directory(key.parent_path());
    directories_.insert(key);
    touch(key.parent_path());
  }
  void remove(const std::filesystem::path& path) {
    const std::filesystem::path key = normal(path);
    if (files_.erase(key) != 0) touch(key.parent_path());
  }

  std::optional<std::string> read_to_string(const std::filesystem::path& path) const override {
    const auto found = files_.find(normal(path));
    if (found == files_.end() || !is_valid_utf8(found->second)) return std::nullopt;
    return found->second;
  }
  bool exists(const std::filesystem::path& path) const override {
    const std::filesystem::path key = normal(path);
    return files_.contains(key) || directories_.contains(key);
  }
  bool is_directory(const std::filesystem::path& path) const override {
    return directories_.contains(normal(path));
  }
  std::optional<std::filesystem::path> canonical(const std::filesystem::path& path) const override {
    if (!path.is_absolute() || !exists(path)) return std::nullopt;
    return normal(path);
  }
  void list_directory(const std::filesystem::path& dir,
                      const std::function<void(std::string_view)>& visit) const override {
    ++listings;
    const std::filesystem::path key = normal(dir);
    if (!directories_.contains(key)) return;
    for (const auto& [path, text] : files_) {
      if (path.parent_path() == key) visit(path.filename().native());
    }
    for (const auto& path : directories_) {
      if (path.has_relative_path() && path.parent_path() == key) visit(path.filename().native());
    }
  }
  std::optional<FileStamp> stamp(const std::filesystem::path& path) const override {
    const auto found = versions_.find(normal(path));
    if (found == versions_.end() || !exists(path)) return std::nullopt;
    return FileStamp{found->second, 0, 0, 0, 0};
  }

  mutable std::size_t listings = 0;

 private:
  // One spelling per entry: no "." components, no repeated or trailing separators.
  static std::filesystem::path normal(const std::filesystem::path& path) {
    std::filesystem::path key = path.lexically_normal();
    if (key.has_relative_path() && !key.has_filename()) key = key.parent_path();
    return key;
  }
  void touch(const std::filesystem::path& path) { versions_[path] = ++clock_; }

  std::map<std::filesystem::path, std::string> files_;
  std::set<std::filesystem::path> directories_;
  std::map<std::filesystem::path, std::int64_t> versions_;
  std::int64_t clock_ = 0;
};

// A workspace over an in-memory file system, with an empty environment and, unless given an
// extraction, no built-in library.
struct MemoryWorkspace {
  explicit MemoryWorkspace(Workspace::BuiltinLibraryExtraction extract = {})
      : files(new MemoryFileSystem),
        workspace(std::unique_ptr<const FileSystem>(files), {}, std::move(extract)) {}
  MemoryFileSystem* files;  // owned by the workspace
  Workspace workspace;
};

}  // namespace vorn::test
