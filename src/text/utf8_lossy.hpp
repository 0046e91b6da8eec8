// Bytes that may not be UTF-8, made into text for messages.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The bytes with every malformed character (as utf8_char_length steps them) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace vorn
