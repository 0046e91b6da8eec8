#include "workspace/embedded_stdlib.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

namespace vorn {

namespace fs = std::filesystem;

namespace {

// The extraction goes below a shared temporary directory, where another local user may have
// planted links or directories under the names we use. Everything below the temporary directory is
// therefore opened relative to directories already checked, never following a link, and a
// directory counts only when it is ours.

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  // Closes now and reports a failed close, which may be the first sign of a failed write.
  std::error_code close() {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) return {errno, std::system_category()};
    return {};
  }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code check_owned_dir(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  if (st.st_uid != ::geteuid()) return std::make_error_code(std::errc::permission_denied);
  return {};
}

bool is_plain_component(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string_view::npos;
}

// Opens the directory `name` inside `parent`, creating it first when `create`. A link, a
// non-directory or a directory of another owner is refused.
std::error_code open_owned_dir(int parent, std::string_view name, bool create, Fd& out) {
  if (!is_plain_component(name)) return std::make_error_code(std::errc::invalid_argument);
  std::string component(name);
  if (create && ::mkdirat(parent, component.c_str(), 0777) != 0 && errno != EEXIST) {
    return last_error();
  }
  Fd dir(::openat(parent, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) return last_error();
  if (auto ec = check_owned_dir(dir.get())) return ec;
  out = std::move(dir);
  return {};
}

// Opens the directory at the "/"-separated relative path `rel` below `root`, one checked component
// at a time. An empty `rel` opens `root` itself.
std::error_code open_owned_path(int root, std::string_view rel, bool create, Fd& out) {
  Fd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (current.get() < 0) return last_error();
  while (!rel.empty()) {
    std::size_t slash = rel.find('/');
    std::string_view name = rel.substr(0, slash);
    Fd next;
    if (auto ec = open_owned_dir(current.get(), name, create, next)) return ec;
    current = std::move(next);
    rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
  }
  out = std::move(current);
  return {};
}

// A fresh name for a file being written in a directory: unpredictable, so that another local user
// cannot plant anything under it in advance, and hidden.
std::string temporary_name(std::string_view leaf) {
  static thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(::getpid())};
    return std::mt19937_64(seed);
  }();
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".";
  name.append(leaf);
  name += '.';
  for (int i = 0; i < 16; ++i) name += kDigits[engine() % 36];
  name += ".tmp";
  return name;
}

std::error_code write_all(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

// Writes `contents` as the whole file at the relative path `rel` below `root`. The file is written
// under a temporary name and renamed over its target, so that a reader (another server process)
// sees the old or the new file, never a partly written one, and a hard link at the target is
// replaced instead of written through. Only a regular file is replaced; a symbolic link, a
// directory or anything else at the target is refused.
std::error_code write_file_at(int root, std::string_view rel, std::string_view contents) {
  std::size_t slash = rel.rfind('/');
  std::string_view leaf = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
  std::string_view parent_rel = slash == std::string_view::npos ? std::string_view() : rel.substr(0, slash);
  if (!is_plain_component(leaf)) return std::make_error_code(std::errc::invalid_argument);
  Fd parent;
  if (auto ec = open_owned_path(root, parent_rel, false, parent)) return ec;

  std::string name(leaf);
  struct stat st {};
  if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  } else if (errno != ENOENT) {
    return last_error();
  }

  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
    temp = temporary_name(leaf);
    file = Fd(::openat(parent.get(), temp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.get() < 0 && errno != EEXIST) return last_error();
  }
  if (file.get() < 0) return std::make_error_code(std::errc::file_exists);

  std::error_code ec = write_all(file.get(), contents);
  if (auto closed = file.close(); !ec) ec = closed;
  if (!ec && ::renameat(parent.get(), temp.c_str(), parent.get(), name.c_str()) != 0) {
    ec = last_error();
  }
  if (ec) ::unlinkat(parent.get(), temp.c_str(), 0);
  return ec;
}

std::error_code write_children_at(int root, const EmbeddedEntry& dir) {
  for (const EmbeddedEntry& child : dir.child_entries()) {
    if (child.kind == EmbeddedKind::File) {
      if (auto ec = write_file_at(root, child.path, child.contents)) return ec;
    } else {
      Fd created;
      if (auto ec = open_owned_path(root, child.path, true, created)) return ec;
      if (auto ec = write_children_at(root, child)) return ec;
    }
  }
  return {};
}

}  // namespace

std::error_code write_embedded_dir(const EmbeddedEntry& dir, const fs::path& root) {
  if (dir.kind != EmbeddedKind::Directory) return std::make_error_code(std::errc::invalid_argument);
  Fd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root_fd.get() < 0) return last_error();
  if (auto ec = check_owned_dir(root_fd.get())) return ec;
  return write_children_at(root_fd.get(), dir);
}

std::optional<fs::path> extract_embedded_stdlib(std::optional<std::string_view> tmpdir) {
  // TMPDIR is taken byte for byte; a set but empty value means the current directory.
  fs::path temp = tmpdir ? fs::path(std::string(*tmpdir)) : fs::path("/tmp");
  fs::path root = temp / "vorn-embedded-stdlib" / "stdlib";

  // The temporary directory itself is the user's choice and may be a link; it is created with
  // its parents when missing.
  Fd base;
  if (temp.empty()) {
    base = Fd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  } else {
    std::error_code ec;
    fs::create_directories(temp, ec);
    if (ec) return std::nullopt;
    base = Fd(::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (base.get() < 0) return std::nullopt;

  Fd root_fd;
  if (open_owned_path(base.get(), "vorn-embedded-stdlib/stdlib", true, root_fd)) return std::nullopt;

  for (const EmbeddedEntry& entry : embedded_stdlib_tree()) {
    if (entry.kind == EmbeddedKind::File) {
      if (write_file_at(root_fd.get(), entry.path, entry.contents)) return std::nullopt;
    } else {
      Fd created;
      if (open_owned_path(root_fd.get(), entry.path, true, created)) return std::nullopt;
      if (write_children_at(root_fd.get(), entry)) return std::nullopt;
    }
  }
  return root;
}

}  // namespace vorn
