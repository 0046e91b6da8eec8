// UTF-8 stepping, decoding and validation. Every layer counts characters the same way: a valid
// lead byte takes the continuation bytes that actually follow it, up to its length; any other
// byte (a stray continuation byte, an invalid lead byte) is one character of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// A scalar value outside Unicode, which malformed characters decode to.
inline constexpr std::uint32_t kInvalidScalar = 0x110000;

// The length in bytes of the character starting at `p`, where `n` >= 1 bytes remain.
inline std::size_t utf8_char_length(const unsigned char* p, std::size_t n) {
  const unsigned b = p[0];
  if (b < 0x80) return 1;
  const std::size_t want = b < 0xC2 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 1;
  std::size_t len = 1;
  while (len < want && len < n && (p[len] & 0xC0) == 0x80) ++len;
  return len;
}

// As above, for the character at byte `offset` (< text.size()) of `text`.
inline std::size_t utf8_char_length(std::string_view text, std::size_t offset) {
  return utf8_char_length(reinterpret_cast<const unsigned char*>(text.data()) + offset,
                          text.size() - offset);
}

// The scalar value of a character of `len` bytes as utf8_char_length measured it; overlong
// forms, surrogates, cut sequences and invalid bytes give kInvalidScalar.
std::uint32_t utf8_decode(const unsigned char* p, std::size_t len);

// The character starting at byte `offset` (< text.size()): its scalar value and length.
struct Utf8Char {
  std::uint32_t value;
  std::size_t length;
};
Utf8Char utf8_char_at(std::string_view text, std::size_t offset);

// The number of characters in `bytes`, stepping from its first byte.
std::uint64_t utf8_count_chars(std::string_view bytes);

// The number of characters of `text` that start in [start, end) when `text` is stepped from its
// first byte; offsets past the end are cut to it. Looks back at most three bytes before `start`.
std::uint64_t utf8_count_chars(std::string_view text, std::size_t start, std::size_t end);

// Appends the UTF-8 form of the scalar value `value` (at most U+10FFFF).
void append_utf8(std::string& out, std::uint32_t value);

// The offset of the first byte at or after `from` that is not ASCII, or text.size(). Steps eight
// bytes at a time: the texts of the hot paths are mostly ASCII.
std::size_t skip_ascii(std::string_view text, std::size_t from);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace vorn
