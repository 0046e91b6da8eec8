// What the in-process server fuzz targets share: in-memory files for the server's standard input
// and output, and the messages read back from its output.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/transport.hpp"

namespace vorn::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// A file in memory holding `data`, positioned at its start.
inline int file_with(std::string_view data) {
  const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
  if (fd < 0 || !write_all(fd, data) || ::lseek(fd, 0, SEEK_SET) != 0) fail("memfd");
  return fd;
}

inline std::string contents(int fd) {
  std::string out;
  if (::lseek(fd, 0, SEEK_SET) != 0) fail("lseek");
  char chunk[65536];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(got));
  return out;
}

// The messages of the server's output, which must be framed exactly as the server frames them.
inline std::vector<nlohmann::json> messages(std::string_view out) {
  std::vector<nlohmann::json> found;
  const std::string_view prefix = "Content-Length: ";
  while (!out.empty()) {
    const auto end = out.find("\r\n\r\n");
    if (!out.starts_with(prefix) || end == std::string_view::npos) fail("bad output framing");
    const std::size_t length = std::stoul(std::string(out.substr(prefix.size(), end - prefix.size())));
    found.push_back(nlohmann::json::parse(out.substr(end + 4, length)));
    out.remove_prefix(end + 4 + length);
  }
  return found;
}

}  // namespace vorn::fuzz
