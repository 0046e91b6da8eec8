/*
 * Decodes one character at a time from each end and stops at the first that is not Unicode white
 * space; the result views the caller's text.
 */
#include "text/trim.hpp"

#include "text/char_class.hpp"
#include "text/utf8.hpp"

namespace vorn {

std::string_view trim_start_unicode(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = utf8_char_at(text, 0);
    if (!is_unicode_white_space(c.value)) break;
    text.remove_prefix(c.length);
  }
  return text;
}

std::string_view trim_end_unicode(std::string_view text) {
  while (!text.empty()) {
    // The last character starts at most three continuation bytes before the end.
    std::size_t begin = text.size() - 1;
    while (begin > 0 && text.size() - begin < 4 &&
           (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
      --begin;
    }
    const Utf8Char c = utf8_char_at(text, begin);
    // If the character found does not end exactly at the text's end, the last bytes are a stray or
    // cut sequence, which counts as non-space, so trimming stops.
    if (begin + c.length != text.size() || !is_unicode_white_space(c.value)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

std::string_view trim_unicode(std::string_view text) { return trim_end_unicode(trim_start_unicode(text)); }

}  // namespace vorn
