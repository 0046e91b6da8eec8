// Unicode character classes of single code points.
#pragma once

#include <cstdint>

namespace vorn {

// Alphabetic, or of general category Nd, Nl or No.
bool is_unicode_alphanumeric(std::uint32_t code);

// The White_Space property.
bool is_unicode_white_space(std::uint32_t code);

}  // namespace vorn
