// UTF-8 checks for file contents and for paths shown in messages.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with each maximal ill-formed subsequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace vorn
