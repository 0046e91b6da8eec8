// Whole-file reads for the workspace: only regular files are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

// The largest file read_regular_file reads; anything larger is no source or project file.
inline constexpr std::uint64_t kMaxReadFileSize = std::uint64_t{64} << 20;

// The bytes of the regular file at `path`, or nothing when it cannot be opened or read, when it is
// not a regular file, when it holds more than kMaxReadFileSize bytes or when memory runs out. The
// path is checked to be a regular file before it is opened, and the open never blocks, so a FIFO,
// a device such as "/dev/zero" or a directory reads as nothing without being opened or hanging.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);

}  // namespace vorn
