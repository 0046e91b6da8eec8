#include "analysis/word_at_cursor.hpp"

#include <algorithm>

#include "text/char_class.hpp"
#include "text/trim.hpp"
#include "text/utf8.hpp"

namespace vorn {

namespace {

// Only ASCII bytes are tested: they are never part of a longer character, so one byte stands
// for the whole character.
bool is_ascii_word_byte(char byte) {
  return byte == '_' || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

// "_" or a character that is alphanumeric in the Unicode sense.
bool is_identifier_char(std::uint32_t code) {
  return code == '_' || is_unicode_alphanumeric(code);
}

// The end of the identifier characters of `text` from `offset` on.
std::size_t identifier_end(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    const Utf8Char current = utf8_char_at(text, offset);
    if (!is_identifier_char(current.value)) break;
    offset += current.length;
  }
  return offset;
}

}  // namespace

CursorLine line_at_offset(const LineIndex& lines, std::uint64_t offset) {
  offset = std::min<std::uint64_t>(offset, lines.text.size());
  const std::uint32_t number = lines.line_of(offset);  // 1-based; starts[0] is 0, so never 0
  const std::uint64_t start = lines.starts[number - 1];
  const std::uint64_t end = number < lines.starts.size() ? lines.starts[number] - 1 : lines.text.size();
  return {lines.text.substr(start, end - start), static_cast<std::size_t>(offset - start)};
}

std::optional<std::string> word_at_cursor(const LineIndex& lines, Cursor cursor) {
  if (cursor.place != Cursor::Place::OnLine) return std::nullopt;
  const auto [row, at] = line_at_offset(lines, cursor.offset);

  // The probe: the character at the cursor, or at the end of the line the one before it.
  if (at < row.size() ? !is_ascii_word_byte(row[at]) : at == 0 || !is_ascii_word_byte(row[at - 1])) {
    return std::nullopt;
  }

  // The word starts after the last non-identifier character before the cursor; stepping from the
  // line's start reads each character as the cursor's position counted it.
  std::size_t word_start = 0;
  for (std::size_t offset = 0; offset < at;) {
    const Utf8Char current = utf8_char_at(row, offset);
    offset += current.length;
    if (!is_identifier_char(current.value)) word_start = offset;
  }
  const std::size_t word_end = identifier_end(row, at);
  if (word_end == word_start) return std::nullopt;
  return std::string(row.substr(word_start, word_end - word_start));
}

std::optional<std::string> identifier_after_colon(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view rest = trim_start_unicode(line.substr(colon + 1));
  const std::size_t end = identifier_end(rest, 0);
  if (end == 0) return std::nullopt;
  return std::string(rest.substr(0, end));
}

}  // namespace vorn
