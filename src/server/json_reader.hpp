// Reading JSON text into nlohmann::json with long strings decoded in one plain pass each: the
// library's lexer builds a string one character at a time and checks its UTF-8 as it goes, which
// for a whole document's text costs several times the rest of the message.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace vorn {

// The same value as nlohmann::json::parse(text, nullptr, false): a discarded value when `text`
// is not exactly one JSON value (whitespace around it aside).
nlohmann::json parse_json(std::string_view text);

}  // namespace vorn
