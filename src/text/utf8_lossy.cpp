/*
 * Steps through the bytes one character at a time with utf8_char_at, copying each well-formed
 * character unchanged and substituting one replacement for each malformed one.
 */
#include "text/utf8_lossy.hpp"

#include "text/utf8.hpp"

namespace vorn {

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    Utf8Char c = utf8_char_at(bytes, i);
    if (c.value == kInvalidScalar) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.append(bytes.substr(i, c.length));
    }
    i += c.length;
  }
  return out;
}

}  // namespace vorn
