#include "workspace/file_system.hpp"

#include <sys/stat.h>

#include "workspace/file_read.hpp"
#include "text/utf8.hpp"

namespace vorn {

namespace {

// The system calls end a path at its first NUL byte, so such a path would name another file.
bool has_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

}  // namespace

std::optional<std::string> DiskFileSystem::read_to_string(const std::filesystem::path& path) const {
  if (has_nul(path)) return std::nullopt;
  std::optional<std::string> bytes = read_regular_file(path);
  if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

bool DiskFileSystem::exists(const std::filesystem::path& path) const {
  if (has_nul(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace vorn
