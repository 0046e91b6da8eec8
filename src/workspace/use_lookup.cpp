#include "workspace/use_lookup.hpp"

#include <string_view>
#include <vector>

namespace vorn {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string use_lookup_text(const UseStmt& use) {
  return use.file_path ? *use.file_path : join(use.path, "/");
}

std::string use_display_name(const UseStmt& use) {
  return use.file_path ? *use.file_path : join(use.path, "::");
}

std::string use_module_path(const UseStmt& use) { return join(use.path, "::"); }

}  // namespace vorn
