// Removing the double quotes around a text.
#pragma once

#include <string_view>

namespace vorn {

// Without the first and last byte when the text is longer than one byte and both are '"'.
std::string_view unquote_once(std::string_view text);

// Without every leading and every trailing '"'.
std::string_view strip_quotes(std::string_view text);

// Trimmed of Unicode white space, then unquote_once.
std::string_view trim_unquote(std::string_view text);

}  // namespace vorn
