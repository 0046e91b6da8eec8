/*
 * Trims Unicode white space from UTF-8 text by decoding one code point at a time at either end,
 * and strips quotes and doc-comment slashes from texts taken out of parse nodes. decode_first and
 * decode_last turn malformed or cut bytes into U+FFFD of length one, so trimming stops at them
 * instead of skipping past them.
 */
#include "syntax/text.hpp"

namespace vorn {

bool is_unicode_space(char32_t c) {
  switch (c) {
    // The scattered White_Space code points are listed here; the run U+2000 to U+200A is tested as
    // a range under default.
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// The code point of the UTF-8 sequence at the start of `s` and its length; a malformed or cut
// sequence reads as one byte that is not white space.
std::pair<char32_t, std::size_t> decode_first(std::string_view s) {
  auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  // A continuation byte in lead position (0x80 to 0xBF) gives length 0 and is read as malformed.
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || len > s.size()) return {0xFFFD, 1};
  // 0x7F >> len keeps the lead byte's payload bits: 0x1F (5 bits) for a two-byte lead, 0x0F for
  // three, 0x07 for four.
  char32_t c = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, len};
}

// The code point ending `s` and its length, under the same rules as decode_first.
std::pair<char32_t, std::size_t> decode_last(std::string_view s) {
  std::size_t n = s.size();
  std::size_t begin = n - 1;
  while (begin > 0 && n - begin < 4 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
  auto [c, len] = decode_first(s.substr(begin));
  // A sequence that does not end exactly at the text's end, such as stray continuation bytes,
  // reads as one non-space byte, so trimming from the end stops there.
  if (begin + len != n) return {0xFFFD, 1};
  return {c, len};
}

}  // namespace

std::string_view trim_start_unicode(std::string_view text) {
  while (!text.empty()) {
    auto [c, len] = decode_first(text);
    if (!is_unicode_space(c)) break;
    text.remove_prefix(len);
  }
  return text;
}

std::string_view trim_end_unicode(std::string_view text) {
  while (!text.empty()) {
    auto [c, len] = decode_last(text);
    if (!is_unicode_space(c)) break;
    text.remove_suffix(len);
  }
  return text;
}

std::string_view trim_unicode(std::string_view text) { return trim_end_unicode(trim_start_unicode(text)); }

std::string_view unquote_once(std::string_view text) {
  // size > 1 stops a lone '"' from counting as both the opening and closing quote.
  if (text.size() > 1 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

std::string_view trim_unquote(std::string_view text) { return unquote_once(trim_unicode(text)); }

std::string_view first_child_text(ParseNode node) {
  auto children = node.children();
  if (children.empty()) return {};
  return (*children.begin()).text();
}

std::optional<ParseNode> first_child_of(ParseNode node, Rule rule) {
  for (ParseNode child : node.children()) {
    if (child.rule() == rule) return child;
  }
  return std::nullopt;
}

std::optional<std::string_view> next_string_literal(ParseNode::Iterator& it, ParseNode::Iterator end) {
  while (it != end) {
    ParseNode child = *it;
    ++it;
    if (child.rule() == Rule::string_literal) return unquote_once(child.text());
  }
  return std::nullopt;
}

std::string_view doc_line(std::string_view text) {
  while (text.starts_with("///")) text.remove_prefix(3);
  return trim_unicode(text);
}

std::string_view symbol_doc_line(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  return trim_unicode(text);
}

}  // namespace vorn
