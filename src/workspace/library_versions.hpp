// The toolchain version gate of imported libraries.
#pragma once

#include <vector>

#include "syntax/diagnostic.hpp"
#include "workspace/library_info.hpp"

namespace vorn {

// E_LIB_002 for a `vorn_version` requirement that does not parse, E_LIB_001 for one the toolchain
// version does not meet; each at the `use` statement that imported the library.
std::vector<SourceDiagnostic> check_library_versions(const std::vector<LibraryInfo>& libraries);

}  // namespace vorn
