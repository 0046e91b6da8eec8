// Hover: a markdown explanation of the word under the cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ir_module.hpp"
#include "model/part.hpp"

namespace vorn {


// The markdown for the word at (`line`, `character`) of `text`: a pin type keyword, a part, a
// module or an instance of one of the document's modules; nothing when the word names none.
std::optional<std::string> hover_text(std::string_view text, std::uint32_t line,
                                      std::uint32_t character, const std::vector<IrPart>& parts,
                                      const std::vector<IrModule>& modules);

}  // namespace vorn
