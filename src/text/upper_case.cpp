/*
 * Maps ASCII letters by arithmetic and other characters by binary search in two tables from
 * upper_case_table.inc: special_upper gives a UTF-8 string that may hold several characters,
 * simple_upper a single scalar. Both must be sorted by code for std::lower_bound.
 */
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


}  // namespace

std::string to_upper_unicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      // 'a' is 97 and 'A' 65, so subtracting 32 upper-cases; other ASCII is copied.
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
    // A special mapping wins over a simple one for the same code.
    if (special != std::end(special_upper) && special->code == c.value) {
      out += special->upper;
    } else if (simple != std::end(simple_upper) && simple->code == c.value) {
      append_utf8(out, simple->upper);
    } else {
      out.append(text.substr(i, c.length));  // unchanged, malformed bytes included
    }
    // c.length is at least one, so the loop always moves on.
    i += c.length;
  }
  return out;
}

}  // namespace vorn
