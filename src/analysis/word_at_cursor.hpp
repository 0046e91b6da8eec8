// The cursor of an editor query, and the word under it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "syntax/span.hpp"

namespace vorn {

// Where an editor query's cursor stands in a document's text.
struct Cursor {
  enum class Place : std::uint8_t {
    OnLine,        // at `offset`, inside its line or right at its end
    PastLineEnd,   // beyond the end of its line; `offset` is that line's end
    PastLastLine,  // on a line the text does not have; `offset` is the text's end
  };
  std::uint64_t offset = 0;
  Place place = Place::OnLine;

  bool operator==(const Cursor&) const = default;
};

// The line holding a byte offset, cut at "\n" (a "\r" before it stays in the line), and the
// offset's byte within it.
struct CursorLine {
  std::string_view line;
  std::size_t at = 0;
};
CursorLine line_at_offset(const LineIndex& lines, std::uint64_t offset);

// The word under the cursor in the text `lines` indexes. At the end of a line the character
// before the cursor is probed; the probe must be an ASCII letter, digit or "_", while the word
// extends over every identifier character ("_" or a Unicode alphanumeric) around it. A cursor
// off its line has no word.
std::optional<std::string> word_at_cursor(const LineIndex& lines, Cursor cursor);

// The identifier after the first ":" of `line` and any white space: the type name of an
// instance line such as "R1: Resistor(value: 10k) nc: [".
std::optional<std::string> identifier_after_colon(std::string_view line);

}  // namespace vorn
