// Library paths as written in a project file or in VORN_LIBRARY_PATH.
#pragma once

#include <string>
#include <string_view>

#include "workspace/environment.hpp"

namespace vorn {

// Replaces a leading "~/" (or a lone "~") by HOME, then every "${NAME}" by the variable's value,
// both as `environment` holds them.
// Unset or non-UTF-8 variables, "${}" and an unclosed "${" stay as written; inserted variable
// values are not scanned again, but the value inserted for "~" is.
std::string expand_library_path(std::string_view path, const Environment& environment);

}  // namespace vorn
