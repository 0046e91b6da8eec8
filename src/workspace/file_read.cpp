#include "workspace/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace vorn {

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

bool readable_size(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_size >= 0 &&
         static_cast<std::uint64_t>(st.st_size) <= kMaxReadFileSize;
}

std::optional<std::string> read_bounded(int fd, std::uint64_t size_hint) {
  constexpr std::size_t kStep = std::size_t{64} << 10;
  std::string data;
  // The size is a hint only: the file may grow or shrink while it is read. One byte past it lets
  // the end show without growing, so a file read whole keeps no spare room (read texts are kept).
  data.resize(static_cast<std::size_t>(std::min(size_hint, kMaxReadFileSize)) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(used + kStep);
    ssize_t n = ::read(fd, data.data() + used, std::min(kStep, data.size() - used));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    used += static_cast<std::size_t>(n);
    if (used > kMaxReadFileSize) return std::nullopt;
  }
  data.resize(used);
  return data;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
  // Opening some device nodes acts on the device, and opening a FIFO releases a writer waiting on
  // it, so nothing but a regular file is opened at all.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !readable_size(st)) return std::nullopt;
  // Non-blocking, in case the path was replaced by a FIFO or device since.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  FdCloser closer{fd};
  if (::fstat(fd, &st) != 0 || !readable_size(st)) return std::nullopt;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  try {
    return read_bounded(fd, static_cast<std::uint64_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace vorn
