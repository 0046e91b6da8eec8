// Whole-file reads for the workspace: only regular files are read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

// The bytes of the regular file at `path`, or nothing when it cannot be opened or read, or when it
// is not a regular file. The open never blocks, so a FIFO, a device such as "/dev/zero" or a
// directory reads as nothing instead of hanging or growing without bound.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);

}  // namespace vorn
