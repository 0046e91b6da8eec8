// Reading JSON text into nlohmann::json with long strings decoded in one plain pass each: the
// library's lexer builds a string one character at a time and checks its UTF-8 as it goes, which
// for a whole document's text costs several times the rest of the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vorn {

// The same value as nlohmann::json::parse(text, nullptr, false): a discarded value when `text`
// is not exactly one JSON value (whitespace around it aside).
nlohmann::json parse_json(std::string_view text);

// The value of the four hex digits of the "\uXXXX" escape whose backslash is at `at`, or nothing
// when no such escape stands there.
std::optional<std::uint32_t> unicode_escape(std::string_view text, std::size_t at);

// Rewrites, in place, every "\uD800" to "\uDFFF" escape inside a JSON string of `body` that is
// not a high surrogate directly followed by a low one, as "\uFFFD": an editor that keeps text in
// UTF-16 may hold a lone surrogate and escapes it so, and the message should still be read, with
// one U+FFFD in its place. Well-formed pairs and everything outside strings stay as they are.
void replace_lone_surrogate_escapes(std::string& body);

// Finds the "id" member of a message's top-level object without decoding the message, for one
// too large to hold or decode: its bytes are fed in order, in pieces of any size, and nothing is
// allocated. A text that is not an object is read only as far as it looks like one.
class MessageIdScan {
 public:
  void feed(std::string_view bytes);
  // The value of the last top-level "id" member read whole; null when there is none, or when its
  // raw text is longer than `max_id`.
  nlohmann::json id() const;

  static constexpr std::size_t max_id = 256;

 private:
  enum class At : std::uint8_t {
    Start,   // before the top-level value
    Key,     // where a member's name starts (or the object ends)
    Colon,   // after a member's name
    Value,   // where a member's value starts
    Scalar,  // in a number or literal member value
    Nested,  // in an object or array member value
    Next,    // after a member's value
    Done,    // past the top-level object, or not an object at all
  };

  // A member's raw bytes, kept while they are short; `size` counts them all.
  struct Raw {
    char bytes[max_id];
    std::size_t size = 0;
    void keep(std::string_view more);
    std::string_view text() const;  // empty when too long to keep
  };

  void keep(std::string_view bytes);
  void end_value();

  At at_ = At::Start;
  bool in_string_ = false;
  bool escaped_ = false;     // in a string, right after the backslash of an escape
  std::uint64_t depth_ = 0;  // of the containers open inside a Nested value
  bool names_id_ = false;    // the current member is named "id"
  bool id_whole_ = false;    // `id_` holds the value of a member named "id" read to its end
  Raw name_;
  Raw id_;
};

}  // namespace vorn
