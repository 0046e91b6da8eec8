// Unicode white space and trimming.
#pragma once

#include <string_view>

namespace vorn {

// Whether a code point has the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// The text without Unicode white space at its start, at its end, or at both ends. Bytes that do
// not decode as UTF-8 count as non-space.
std::string_view trim_start_unicode(std::string_view text);
std::string_view trim_end_unicode(std::string_view text);
std::string_view trim_unicode(std::string_view text);

}  // namespace vorn
