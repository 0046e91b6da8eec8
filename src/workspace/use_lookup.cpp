/*
 * Builds a `use` statement's search text and its message names; a quoted file path takes
 * precedence over the joined segments in the first two.
 */
#include "workspace/use_lookup.hpp"

#include "text/join.hpp"

namespace vorn {

std::string use_lookup_text(const UseStmt& use) {
  return use.file_path ? *use.file_path : join(use.path, "/");
}

std::string use_display_name(const UseStmt& use) {
  return use.file_path ? *use.file_path : join(use.path, "::");
}

std::string use_module_path(const UseStmt& use) { return join(use.path, "::"); }

}  // namespace vorn
