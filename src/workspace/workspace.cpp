/*
 * Implements the built-in library's one-time extraction and two caches that hold values only while
 * the file system reports an unchanged stamp. Project-file lookups and project settings both go
 * through one helper. The helper answers from a map under a shared mutex when the stamp matches
 * the stored one, and otherwise recomputes outside the lock and stores the result. forget_folders
 * empties both maps at once, and forget_document passes straight through to the import cache.
 */
#include "workspace/workspace.hpp"

#include <utility>

namespace vorn {

namespace {

// The value kept under `key` while `files` gives the path the same stamp; else `compute()`, kept
// when the stamp can be trusted.
template <typename Map, typename Compute>
auto kept_or_computed(std::mutex& mutex, Map& map, const FileSystem& files,
                      const std::filesystem::path& path, Compute compute) {
  // Without a stamp nothing is looked up or stored, so the value is recomputed on every call.
  const std::optional<FileStamp> stamp = files.stamp(path);
  const std::string& key = path.native();
  if (stamp) {
    const std::lock_guard lock(mutex);
    if (auto found = map.find(key); found != map.end() && found->second.stamp == *stamp) {
      // Returned by value, so the caller's copy outlives a later forget_folders.
      return found->second.value;
    }
  }
  // Computed without the lock held, so two callers may compute the same key at once; the later
  // insert_or_assign wins. The stored stamp is the one read before computing, so a change made
  // meanwhile shows up as a mismatch on the next call.
  auto value = compute();
  if (stamp) {
    const std::lock_guard lock(mutex);
    map.insert_or_assign(key, typename Map::mapped_type{*stamp, value});
  }
  return value;
}

}  // namespace

Workspace::Workspace(std::unique_ptr<const FileSystem> files, Environment environment,
                     BuiltinLibraryExtraction extract_builtin_library,
                     ImportCache::Bounds import_bounds)
    : files_(std::move(files)),
      environment_(std::move(environment)),
      extract_builtin_library_(std::move(extract_builtin_library)),
      import_cache_(import_bounds) {}

std::optional<std::filesystem::path> Workspace::builtin_library_dir() const {
  // Nothing may escape the once-call, or a later call would try again.
  std::call_once(builtin_once_, [this]() noexcept {
    try {
      // Without an extraction function the directory stays empty, and that answer is kept like a
      // failure.
      if (extract_builtin_library_) builtin_dir_ = extract_builtin_library_();
    } catch (...) {
      // A throwing extraction is kept as a failure, the same as one returning nothing.
      builtin_dir_.reset();
    }
  });
  // Read only after call_once returns, which orders it after the write made inside the once-call.
  return builtin_dir_;
}

std::optional<std::filesystem::path> Workspace::project_file(
    const std::filesystem::path& document_dir) const {
  return kept_or_computed(folders_mutex_, project_files_, *files_, document_dir,
                          [&] { return find_project_file(*files_, document_dir); });
}

ProjectSettings Workspace::project_settings(
    const std::optional<std::filesystem::path>& project_file) const {
  // No project file: the defaults, and nothing is cached.
  if (!project_file) return ProjectSettings{};
  return kept_or_computed(folders_mutex_, settings_, *files_, *project_file,
                          [&] { return read_project_settings(*files_, project_file); });
}

void Workspace::forget_folders() {
  const std::lock_guard lock(folders_mutex_);
  project_files_.clear();
  settings_.clear();
}

void Workspace::forget_document(std::string_view uri) { import_cache_.forget_document(uri); }

}  // namespace vorn
