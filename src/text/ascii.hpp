// ASCII-only comparisons of texts.
#pragma once

#include <string_view>

namespace vorn {

// Equal when the texts differ at most in the case of ASCII letters.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace vorn
