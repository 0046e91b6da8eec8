// Joining texts with a separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The texts in order with `separator` between each two; empty for no texts.
std::string join(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace vorn
