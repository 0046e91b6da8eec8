// Unicode character classes of single code points.
#pragma once

#include <cstdint>

namespace vorn {

// Alphabetic, or of general category Nd, Nl or No.
bool is_unicode_alphanumeric(std::uint32_t code);

// The White_Space property of a code point from U+0080 on.
bool is_non_ascii_white_space(std::uint32_t code);

// The White_Space property; ASCII is answered inline, since trimming asks for every character.
inline bool is_unicode_white_space(std::uint32_t code) {
  if (code < 0x80) return code == ' ' || (code >= '\t' && code <= '\r');
  return is_non_ascii_white_space(code);
}

}  // namespace vorn
