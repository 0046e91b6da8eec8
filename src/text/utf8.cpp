/*
 * Every reader here steps with utf8_char_length and decodes those bytes with utf8_decode, so
 * counting, validation and utf8_char_at agree on where characters start even in malformed text.
 * ASCII runs are passed without decoding: byte by byte in utf8_count_chars, eight at a time
 * through skip_ascii in is_valid_utf8.
 */
#include "text/utf8.hpp"

#include <algorithm>
#include <cstring>

namespace vorn {

std::uint32_t utf8_decode(const unsigned char* p, std::size_t len) {
  const unsigned b = p[0];
  if (b < 0x80) return b;
  if (len == 1) return kInvalidScalar;
  // With len as utf8_char_length measures it, lead bytes 0x80 to 0xC1 always have length one and
  // were refused above, so no two-byte form here is overlong; C3 A9 gives 0xE9.
  if (b < 0xE0) return len == 2 ? ((b & 0x1F) << 6) | (p[1] & 0x3F) : kInvalidScalar;
  if (b < 0xF0) {
    if (len != 3) return kInvalidScalar;
    const std::uint32_t v = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    // Below 0x800 is an overlong form (E0 80 80 gives 0), and D800 to DFFF are surrogates.
    return (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) ? kInvalidScalar : v;
  }
  if (len != 4) return kInvalidScalar;
  const std::uint32_t v =
      ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
  // F4 90 80 80 gives 0x110000, just past the last scalar.
  return (v < 0x10000 || v > 0x10FFFF) ? kInvalidScalar : v;
}

Utf8Char utf8_char_at(std::string_view text, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + offset;
  const std::size_t len = utf8_char_length(p, text.size() - offset);
  return Utf8Char{utf8_decode(p, len), len};
}

std::uint64_t utf8_count_chars(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::uint64_t count = 0;
  // ASCII bytes count one each without a call; every step moves at least one byte.
  for (std::size_t i = 0; i < n; ++count) i += p[i] < 0x80 ? 1 : utf8_char_length(p + i, n - i);
  return count;
}

std::uint64_t utf8_count_chars(std::string_view text, std::size_t start, std::size_t end) {
  end = std::min(end, text.size());
  if (start >= end) return 0;
  // Every byte that is not a continuation byte starts a character, so the character holding
  // `start` begins at the nearest such byte at most three bytes back.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // If a lead byte before `start` has its character reach past `start`, that character begins
  // earlier and is skipped: in "é" (C3 A9), start 1 moves to 2 and nothing is counted.
  for (std::size_t back = 1; back <= 3 && back <= start; ++back) {
    const std::size_t i = start - back;
    if ((p[i] & 0xC0) == 0x80) continue;
    const std::size_t char_end = i + utf8_char_length(p + i, text.size() - i);
    if (char_end > start) start = char_end;
    break;
  }
  if (start >= end) return 0;
  return utf8_count_chars(text.substr(start, end - start));
}

void append_utf8(std::string& out, std::uint32_t value) {
  // One byte for 7 bits, two for 11, three for 16, four beyond; 0xE9 gives C3 A9.
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

std::size_t skip_ascii(std::string_view text, std::size_t from) {
  // Every byte's high bit; memcpy reads the word without an alignment need, and the byte loop
  // below finds which byte stopped it.
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  const char* data = text.data();
  const std::size_t n = text.size();
  while (from + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, data + from, 8);
    if ((word & high_bits) != 0) break;
    from += 8;
  }
  while (from < n && static_cast<unsigned char>(data[from]) < 0x80) ++from;
  return from;
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      i = skip_ascii(text, i);
      continue;
    }
    const std::size_t len = utf8_char_length(p + i, n - i);
    if (utf8_decode(p + i, len) == kInvalidScalar) return false;
    i += len;
  }
  return true;
}

}  // namespace vorn
