#include "text/upper_case.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/utf8.hpp"

namespace vorn {
namespace {

struct CaseMapping {
  std::uint32_t code;
  std::uint32_t upper;
};

struct SpecialMapping {
  std::uint32_t code;
  const char* upper;  // UTF-8
};

#include "text/upper_case_table.inc"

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
      out += (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : static_cast<char>(byte);
      ++i;
      continue;
    }
    const Utf8Char c = utf8_char_at(text, i);
    const auto* special =
        std::lower_bound(std::begin(special_upper), std::end(special_upper), c.value,
                         [](const SpecialMapping& m, std::uint32_t v) { return m.code < v; });
    const auto* simple =
        std::lower_bound(std::begin(simple_upper), std::end(simple_upper), c.value,
                         [](const CaseMapping& m, std::uint32_t v) { return m.code < v; });
    if (special != std::end(special_upper) && special->code == c.value) {
      out += special->upper;
    } else if (simple != std::end(simple_upper) && simple->code == c.value) {
      encode(simple->upper, out);
    } else {
      out.append(text.substr(i, c.length));  // unchanged, malformed bytes included
    }
    i += c.length;
  }
  return out;
}

}  // namespace vorn
