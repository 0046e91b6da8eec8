/*
 * Turns inline style value texts into typed StyleValues by their shape, trying one form after
 * another; the first form whose marker matches decides the result. Small helpers read colours,
 * tuples and numbers. collect_inline_style keeps only the entries that classify. read_style_length
 * reads plain lengths, with any "mm" suffixes removed.
 */
#include "model/inline_style.hpp"

#include <cstdint>
#include <string>

#include "text/numbers.hpp"
#include "text/trim.hpp"

namespace vorn {
namespace {

// −1 marks a character that is not a hex digit, which makes read_color reject the whole colour.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<StyleValue> read_color(std::string_view digits) {
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  // Alpha defaults to 255 when only six digits are given. The size check guarantees an even count,
  // so digits[i + 1] stays in range.
  std::uint32_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hex_digit(digits[i]);
    const int low = hex_digit(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i / 2] = static_cast<std::uint32_t>(high * 16 + low);
  }
  // The first pair goes into the lowest byte: "#102030" gives 0x10 | 0x20<<8 | 0x30<<16 | 0xFF<<24
  // = 0xFF302010.
  return StyleValue{StyleValue::Color{bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24}};
}

std::optional<StyleValue> read_tuple(std::string_view inner) {
  const std::size_t comma = inner.find(',');
  // Exactly one comma is required, so both "(1)" and "(1, 2, 3)" yield nothing.
  if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<double> first = parse_f64(trim_unicode(inner.substr(0, comma)));
  const std::optional<double> second = parse_f64(trim_unicode(inner.substr(comma + 1)));
  if (!first || !second) return std::nullopt;
  return StyleValue{StyleValue::Tuple{*first, *second}};
}

std::optional<StyleValue> number(std::optional<double> value) {
  if (!value) return std::nullopt;
  return StyleValue{StyleValue::Number{*value}};
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<StyleValue> classify_style_value(std::string_view text) {
  text = trim_unicode(text);
  if (text.empty()) return std::nullopt;
  // A text starting with '#' that is not a valid colour yields nothing; it never falls through to
  // the later forms.
  if (text.starts_with('#')) return read_color(text.substr(1));
  if (text.ends_with("mm")) return number(parse_f64(text.substr(0, text.size() - 2)));
  if (text.starts_with('(') && text.ends_with(')'))
    return read_tuple(text.substr(1, text.size() - 2));
  // The size check stops a lone '"' from counting as both opening and closing quote.
  if (text.size() > 1 && text.starts_with('"') && text.ends_with('"')) {
    return StyleValue{StyleValue::String{std::string(text.substr(1, text.size() - 2))}};
  }
  if (text == "true" || text == "false") return StyleValue{StyleValue::Bool{text == "true"}};
  // Checked before the integer form, so "1.0" becomes a float. "a.b" fails to parse and yields
  // nothing instead of becoming a keyword.
  if (text.find('.') != std::string_view::npos) return number(parse_f64(text));
  if (std::optional<std::int64_t> integer = parse_i64(text))
    return StyleValue{StyleValue::Int{*integer}};
  // text.front() is in range because empty text returned earlier.
  if (is_ascii_letter(text.front()) || text.front() == '_') {
    return StyleValue{StyleValue::Keyword{std::string(text)}};
  }
  return std::nullopt;
}

std::optional<double> read_style_length(std::string_view value) {
  while (value.ends_with("mm")) value.remove_suffix(2);
  return parse_f64(trim_unicode(value));
}

std::vector<StyleDeclaration> collect_inline_style(const std::vector<InlineStyleDecl>& entries) {
  std::vector<StyleDeclaration> declarations;
  for (const InlineStyleDecl& entry : entries) {
    // Unclassifiable entries are dropped silently; the rest keep their source order.
    if (std::optional<StyleValue> value = classify_style_value(entry.value)) {
      declarations.push_back(StyleDeclaration{entry.name, std::move(*value)});
    }
  }
  return declarations;
}

}  // namespace vorn
