// The header of an imported library file, kept for the library version check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "syntax/diagnostic.hpp"

namespace vorn {

struct LibraryInfo {
  std::string name;
  std::vector<std::string> authors;
  std::optional<std::string> version;
  std::optional<std::string> license;
  std::optional<std::string> vorn_version;
  Span use_span;  // the importing `use` statement, where version findings are shown
  bool operator==(const LibraryInfo&) const = default;
};

}  // namespace vorn
