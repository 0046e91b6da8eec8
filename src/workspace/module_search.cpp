/*
 * Resolves the module text of a `use` statement to a file by asking the context's file system
 * about candidates in a fixed order. The importing document's directory comes first, then each
 * library directory, then the standard library directory. The first hit wins. Two small helpers
 * read a path's final extension and decide whether it marks a source file.
 */
#include "workspace/module_search.hpp"

#include <string>

namespace vorn {

std::optional<std::filesystem::path> find_module_file(const ResolverContext& context,
                                                      std::string_view module_text) {
  // The dot test is made once and passed to every probe, so one module text is joined the same way
  // in all directories.
  const bool has_dot = module_text.find('.') != std::string_view::npos;
  if (auto hit = probe_module_dir(context.file_system, context.base_dir, module_text, has_dot)) {
    return hit;
  }
  for (const auto& dir : context.library_dirs) {
    if (auto hit = probe_module_dir(context.file_system, dir, module_text, has_dot)) return hit;
  }
  return probe_module_dir(context.file_system, context.stdlib_dir, module_text, has_dot);
}

std::optional<std::filesystem::path> probe_module_dir(const FileSystem& file_system,
                                                      const std::filesystem::path& dir,
                                                      std::string_view module_text, bool has_dot) {
  if (has_dot) {
    std::filesystem::path candidate = dir / module_text;
    if (file_system.exists(candidate)) return candidate;
    return std::nullopt;
  }
  std::string name(module_text);
  // ".vlib" is tried before ".vorn", so when both "core.vlib" and "core.vorn" sit in one
  // directory, "core" resolves to "core.vlib".
  for (const char* extension : {".vlib", ".vorn"}) {
    std::filesystem::path candidate = dir / (name + extension);
    if (file_system.exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string_view> file_extension(const std::filesystem::path& path) {
  const std::string& text = path.native();
  std::size_t slash = text.rfind('/');
  std::string_view name = std::string_view(text).substr(slash == std::string::npos ? 0 : slash + 1);
  // For ".." the last dot is at index 1, which would give an empty extension, so it is rejected
  // here. Otherwise "a.b.c" gives "c", while ".hidden" and "a" give nothing.
  if (name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool has_source_extension(std::optional<std::string_view> extension) {
  return extension && *extension == "vorn";
}

}  // namespace vorn
