// Trimming Unicode white space.
#pragma once

#include <string_view>

namespace vorn {

// The text without Unicode white space at its start, at its end, or at both ends. Bytes that do
// not decode as UTF-8 count as non-space.
std::string_view trim_start_unicode(std::string_view text);
std::string_view trim_end_unicode(std::string_view text);
std::string_view trim_unicode(std::string_view text);

}  // namespace vorn
