// The search that turns the module path of a `use` statement into the file that defines it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "workspace/file_system.hpp"

namespace vorn {

struct ResolverContext {
  std::filesystem::path base_dir;                   // directory of the importing document
  std::vector<std::filesystem::path> library_dirs;  // searched in order after base_dir
  std::filesystem::path stdlib_dir;                 // searched last
  std::vector<std::filesystem::path> import_stack;  // files being resolved at the moment
  const FileSystem& file_system;
};

// The first existing candidate in the document's directory, then each library directory, then
// the standard library directory.
std::optional<std::filesystem::path> find_module_file(const ResolverContext& context,
                                                      std::string_view module_text);

// The candidate in one directory: the text joined unchanged when it holds a ".", else the text with
// ".vlib", then with ".vorn". An absolute text replaces the directory.
std::optional<std::filesystem::path> probe_module_dir(const FileSystem& file_system,
                                                      const std::filesystem::path& dir,
                                                      std::string_view module_text, bool has_dot);

// The text after the last "." of the path's file name; nothing when the name has no "." or its only
// "." is its first character.
std::optional<std::string_view> file_extension(const std::filesystem::path& path);

// Whether a file with this extension may contribute modules: exactly "vorn".
bool has_source_extension(std::optional<std::string_view> extension);

}  // namespace vorn
