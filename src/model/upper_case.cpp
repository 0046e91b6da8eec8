/*
 * Upper-cases UTF-8 text one code point at a time. ASCII letters are shifted directly. Every other
 * well-formed sequence is decoded and looked up first in `special_upper`, whose entries give a
 * whole UTF-8 string, and then in `simple_upper`, whose entries give one code point. Both tables
 * are searched with `std::lower_bound`, so each must be sorted by ascending `code`. Malformed
 * bytes and unmapped code points are copied through unchanged.
 */
#include "model/upper_case.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vorn {
namespace {

// A code point whose upper-case form is a single code point, re-encoded by `encode`.
struct CaseMapping {
  std::uint32_t code;
  std::uint32_t upper;
};

// A code point whose upper-case form is appended as a ready-made string rather than re-encoded.
struct SpecialMapping {
  std::uint32_t code;
  const char* upper;  // UTF-8
};

#include "model/upper_case_table.inc"

// Decodes one well-formed UTF-8 sequence at `i`; its length, or 0 when the bytes are not one.
std::size_t decode(std::string_view text, std::size_t i, std::uint32_t& code) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  std::uint32_t min = 0;
  if (b0 < 0x80) {
    code = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // For example, the bytes C3 A9 give code 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at
    // least `min` (0x80), so the length is 2.
    length = 2, code = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, code = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, code = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Values below `min` are overlong forms, and D800–DFFF are surrogates; both are rejected along
  // with anything past U+10FFFF.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Expects a code point of at most 0x10FFFF, as `decode` guarantees and the table's upper values
// supply.
void encode(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string to_upper_unicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      // ASCII is handled inline: 'a' (0x61) minus 32 is 'A' (0x41).
      out += (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : static_cast<char>(byte);
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t length = decode(text, i, code);
    if (length == 0) {
      // Only the one bad byte is copied and decoding restarts at the next byte, so a broken lead
      // byte never swallows the characters after it.
      out += text[i];
      ++i;
      continue;
    }
    // The special table is checked first, so a code present in both tables takes its special
    // mapping.
    const auto* special =
        std::lower_bound(std::begin(special_upper), std::end(special_upper), code,
                         [](const SpecialMapping& m, std::uint32_t c) { return m.code < c; });
    if (special != std::end(special_upper) && special->code == code) {
      out += special->upper;
    } else {
      const auto* simple =
          std::lower_bound(std::begin(simple_upper), std::end(simple_upper), code,
                           [](const CaseMapping& m, std::uint32_t c) { return m.code < c; });
      if (simple != std::end(simple_upper) && simple->code == code) {
        encode(simple->upper, out);
      } else {
        out.append(text.substr(i, length));
      }
    }
    i += length;
  }
  return out;
}

}  // namespace vorn
