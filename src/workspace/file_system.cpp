#include "workspace/file_system.hpp"

#include <sys/stat.h>

#include "workspace/file_read.hpp"
#include "workspace/utf8.hpp"

namespace vorn {

std::optional<std::string> DiskFileSystem::read_to_string(const std::filesystem::path& path) const {
  std::optional<std::string> bytes = read_regular_file(path);
  if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

bool DiskFileSystem::exists(const std::filesystem::path& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace vorn
