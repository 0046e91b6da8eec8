// File access for the workspace and import resolution, behind an interface so that the analysis
// reads whatever file system the server (or a test) hands it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// What identifies one state of a file or directory: it changes whenever the entry is written,
// replaced, or (for a directory) gains, loses or renames an entry.
struct FileStamp {
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t size = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileStamp&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole file as UTF-8 text, or nothing on any error.
  virtual std::optional<std::string> read_to_string(const std::filesystem::path& path) const = 0;
  // True when the path's metadata can be read, following symbolic links.
  virtual bool exists(const std::filesystem::path& path) const = 0;
  // True when the path is a directory, following symbolic links.
  virtual bool is_directory(const std::filesystem::path& path) const = 0;
  // The absolute path with symbolic links resolved; nothing when the path does not exist.
  virtual std::optional<std::filesystem::path> canonical(const std::filesystem::path& path) const = 0;
  // Calls `visit` with the name of each entry of the directory ("." and ".." left out), in the
  // order the file system lists them. A directory that cannot be listed has no entries; a listing
  // that fails part-way ends there.
  virtual void list_directory(const std::filesystem::path& dir,
                              const std::function<void(std::string_view name)>& visit) const = 0;
  // The current stamp of the path, following symbolic links; nothing when it cannot be read or
  // when a later change might not show in it yet (a change within the time stamps' granularity).
  virtual std::optional<FileStamp> stamp(const std::filesystem::path& path) const = 0;
};

// The real disk. Only regular files are read: a directory, a FIFO or a device reads as nothing
// without blocking, and so does a file that is not valid UTF-8.
class DiskFileSystem final : public FileSystem {
 public:
  std::optional<std::string> read_to_string(const std::filesystem::path& path) const override;
  bool exists(const std::filesystem::path& path) const override;
  bool is_directory(const std::filesystem::path& path) const override;
  std::optional<std::filesystem::path> canonical(const std::filesystem::path& path) const override;
  void list_directory(const std::filesystem::path& dir,
                      const std::function<void(std::string_view name)>& visit) const override;
  std::optional<FileStamp> stamp(const std::filesystem::path& path) const override;
};

}  // namespace vorn
