#include "text/char_class.hpp"

#include <algorithm>
#include <iterator>

namespace vorn {
namespace {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "text/char_class_table.inc"

template <std::size_t N>
bool in_ranges(const CodePointRange (&ranges)[N], std::uint32_t code) {
  // The first range that ends at or after `code` holds it when it also starts at or before it.
  const CodePointRange* found =
      std::lower_bound(std::begin(ranges), std::end(ranges), code,
                       [](const CodePointRange& range, std::uint32_t value) { return range.last < value; });
  return found != std::end(ranges) && found->first <= code;
}

}  // namespace

bool is_unicode_alphanumeric(std::uint32_t code) {
  if (code < 0x80) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 'a' && code <= 'z');
  }
  return in_ranges(alphanumeric_ranges, code);
}

bool is_non_ascii_white_space(std::uint32_t code) { return in_ranges(white_space_ranges, code); }

}  // namespace vorn
