/*
 * Locates text by protocol line and character. line_at finds a line by counting newlines.
 * word_at_position walks that line one UTF-8 scalar value at a time to find the identifier around
 * a character. identifier_after_colon reads the type name after an instance line's colon.
 * Identifier characters are Unicode-aware throughout, but the single probed character must be
 * ASCII.
 */
#include "analysis/position.hpp"

#include <cstring>

#include "text/char_class.hpp"
#include "text/utf8.hpp"

namespace vorn {

namespace {

// Narrower than is_identifier_char; it is applied only to the probed character.
bool is_ascii_word_char(std::uint32_t code) {
  return code == '_' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

}  // namespace

bool is_identifier_char(std::uint32_t code) {
  return code == '_' || is_unicode_alphanumeric(code);
}

std::optional<std::string_view> line_at(std::string_view text, std::uint32_t index) {
  std::size_t start = 0;
  for (std::uint32_t skipped = 0; skipped < index; ++skipped) {
    // Each skipped line moves start just past its newline; running out of newlines before `index`
    // means the line does not exist.
    const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
    if (newline == nullptr) return std::nullopt;
    start = static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1;
  }
  const std::size_t end = text.find('\n', start);
  // With no newline after it, the last line runs to the end of the text.
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<std::string> word_at_position(std::string_view text, std::uint32_t line,
                                            std::uint32_t character) {
  const std::optional<std::string_view> found = line_at(text, line);
  if (!found) return std::nullopt;
  const std::string_view row = *found;

  // One pass up to position c: where the word would start (after the last non-identifier
  // character before c), the probe, and the byte offset of c.
  std::size_t offset = 0;
  std::size_t word_start = 0;
  std::uint32_t before = 0;  // the character just before c
  std::uint32_t index = 0;
  while (index < character && offset < row.size()) {
    const Utf8Char current = utf8_char_at(row, offset);
    offset += current.length;
    // word_start moves past every non-identifier character, so it ends just after the last one
    // before c, or stays 0.
    if (!is_identifier_char(current.value)) word_start = offset;
    before = current.value;
    ++index;
  }
  // `character` lies beyond the line's length counted in scalar values.
  if (index < character) return std::nullopt;  // past the end of the line

  std::uint32_t probe = 0;
  if (offset < row.size()) {
    probe = utf8_char_at(row, offset).value;
  } else {
    // At the line's end the character before c is probed; with character 0 this means an empty
    // line, which has no such character. For example, in "abc" with character 3, the probe is 'c'
    // and the word is "abc".
    if (character == 0) return std::nullopt;
    probe = before;
  }
  if (!is_ascii_word_char(probe)) return std::nullopt;

  std::size_t word_end = offset;
  while (word_end < row.size()) {
    const Utf8Char current = utf8_char_at(row, word_end);
    if (!is_identifier_char(current.value)) break;
    word_end += current.length;
  }
  if (word_end == word_start) return std::nullopt;
  return std::string(row.substr(word_start, word_end - word_start));
}

std::optional<std::string> identifier_after_colon(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::size_t offset = colon + 1;
  while (offset < line.size()) {
    const Utf8Char current = utf8_char_at(line, offset);
    // Skips the white space between the colon and the name.
    if (!is_unicode_white_space(current.value)) break;
    offset += current.length;
  }
  const std::size_t start = offset;
  while (offset < line.size()) {
    const Utf8Char current = utf8_char_at(line, offset);
    if (!is_identifier_char(current.value)) break;
    offset += current.length;
  }
  // Nothing when no identifier character follows the colon, as in "R1: [".
  if (offset == start) return std::nullopt;
  return std::string(line.substr(start, offset - start));
}

}  // namespace vorn
