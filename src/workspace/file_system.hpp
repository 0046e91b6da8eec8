// File access for import resolution and document analysis, behind an interface so the search can
// be pointed at something other than the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole file as UTF-8 text, or nothing on any error.
  virtual std::optional<std::string> read_to_string(const std::filesystem::path& path) const = 0;
  // True when the path's metadata can be read, following symbolic links.
  virtual bool exists(const std::filesystem::path& path) const = 0;
};

// The real disk. Only regular files are read: a directory, a FIFO or a device reads as nothing
// without blocking, and so does a file that is not valid UTF-8.
class DiskFileSystem final : public FileSystem {
 public:
  std::optional<std::string> read_to_string(const std::filesystem::path& path) const override;
  bool exists(const std::filesystem::path& path) const override;
};

}  // namespace vorn
