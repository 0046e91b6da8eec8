// The built-in standard library: constant data compiled into the server, and its extraction to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace vorn {

enum class EmbeddedKind : std::uint8_t { File, Directory };

// One node of the built-in file tree. `path` is relative to the extraction root with "/" as
// separator, and a child's path already starts with its directory's path ("parts/passive.vlib").
struct EmbeddedEntry {
  EmbeddedKind kind = EmbeddedKind::File;
  std::string_view path;
  std::string_view contents;                  // file only
  const EmbeddedEntry* children = nullptr;    // directory only
  std::size_t child_count = 0;

  std::span<const EmbeddedEntry> child_entries() const { return {children, child_count}; }
};

// The top level of the tree, in writing order: LICENSE, README.md, parts, themes.
std::span<const EmbeddedEntry> embedded_stdlib_tree();

// Writes all files of the tree below the extraction root and returns that root: `tmpdir` (the
// value of TMPDIR byte for byte, or "/tmp" when it is unset), then "vorn-embedded-stdlib/stdlib";
// nothing when the extraction failed. A set but empty `tmpdir` puts the root below the current
// directory. The "vorn-embedded-stdlib" and "stdlib" directories and every directory below them
// must be real directories owned by the effective user; links are never followed below the
// temporary directory, and only regular files are replaced. Anything else is a failure. Each file
// is written under a temporary name and renamed over its target, so a reader sees the old or the
// new file. A workspace runs it at most once and keeps the result (`Workspace`).
std::optional<std::filesystem::path> extract_embedded_stdlib(std::optional<std::string_view> tmpdir);

// Writes the children of the directory entry `dir` below `root` (each at root / child path),
// recursing into nested directories. Returns the first error, which ends the walk. `root` itself
// must be a directory owned by the effective user and not a symbolic link.
std::error_code write_embedded_dir(const EmbeddedEntry& dir, const std::filesystem::path& root);

}  // namespace vorn
