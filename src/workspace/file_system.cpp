#include "workspace/file_system.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <system_error>

#include "text/utf8.hpp"
#include "workspace/file_read.hpp"

namespace vorn {

namespace {

// The system calls end a path at its first NUL byte, so such a path would name another file.
bool has_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// File systems keep time stamps in steps of up to two seconds (and the kernel's clock ticks
// coarsely), so a change made within that span of an earlier one may keep its stamp.
constexpr std::int64_t kStampGranularityNs = std::int64_t{2} * 1'000'000'000;

struct DirCloser {
  DIR* dir;
  ~DirCloser() { ::closedir(dir); }
};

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

bool DiskFileSystem::is_directory(const std::filesystem::path& path) const {
  if (has_nul(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::filesystem::path> DiskFileSystem::canonical(
    const std::filesystem::path& path) const {
  if (has_nul(path)) return std::nullopt;
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

void DiskFileSystem::list_directory(const std::filesystem::path& dir,
                                    const std::function<void(std::string_view name)>& visit) const {
  if (has_nul(dir)) return;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return;
  DirCloser closer{stream};
  // readdir reports an error and the end alike by nothing; both end the walk.
  while (const struct dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    visit(name);
  }
}

std::optional<FileStamp> DiskFileSystem::stamp(const std::filesystem::path& path) const {
  if (has_nul(path)) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  const FileStamp stamp{nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                        static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_dev)};
  const std::int64_t settled = nanoseconds(now) - kStampGranularityNs;
  if (stamp.modified_ns > settled || stamp.changed_ns > settled) return std::nullopt;
  return stamp;
}

}  // namespace vorn
