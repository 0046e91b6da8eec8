// The identifier under a protocol position, shared by the editor requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// "_" or a character that is alphanumeric in the Unicode sense.
bool is_identifier_char(std::uint32_t code);

// Line `index` of `text`, cut at every "\n" (a "\r" before it stays in the line); nothing when
// the text has fewer lines.
std::optional<std::string_view> line_at(std::string_view text, std::uint32_t index);

// The word under (`line`, `character`), the character counted in Unicode scalar values. At the
// end of a line the character before it is probed; the probe must be an ASCII letter, digit or
// "_", while the word extends over every identifier character around it.
std::optional<std::string> word_at_position(std::string_view text, std::uint32_t line,
                                            std::uint32_t character);

// The identifier after the first ":" of `line` and any white space: the type name of an
// instance line such as "R1: Resistor(value: 10k) nc: [".
std::optional<std::string> identifier_after_colon(std::string_view line);

}  // namespace vorn
