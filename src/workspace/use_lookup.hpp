// How a `use` statement is searched for and named in messages.
#pragma once

#include <string>

#include "syntax/ast.hpp"

namespace vorn {

// The quoted file path, or the path segments joined with "/".
std::string use_lookup_text(const UseStmt& use);

// The quoted file path, or the path segments joined with "::".
std::string use_display_name(const UseStmt& use);

// The path segments joined with "::".
std::string use_module_path(const UseStmt& use);

}  // namespace vorn
