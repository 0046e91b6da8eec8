// References: where a module of the document is instantiated.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/ast.hpp"

namespace vorn {

// The spans of the instances whose type is the module named by the word at (`line`,
// `character`) of `text`, in module order, then instance order; possibly none. Nothing when no
// module of `ast` has that name. The module's own declaration is never among them.
std::optional<std::vector<Span>> module_references(std::string_view text, std::uint32_t line,
                                                   std::uint32_t character, const AstFile& ast);

}  // namespace vorn
