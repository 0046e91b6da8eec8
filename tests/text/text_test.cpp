// Character stepping, trimming, unquoting and the number readers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "text/numbers.hpp"
#include "text/quote.hpp"
#include "text/trim.hpp"
#include "text/utf8.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Every invalid byte is one character; a valid lead byte takes the continuation bytes that
// follow, up to its length, even when the sequence is cut short.
TEST(Text, CharacterCounts) {
  struct Case {
    std::string_view text;
    std::uint64_t chars;
    bool valid;
  } cases[] = {
      {"", 0, true},
      {"abc", 3, true},
      {"\u00e9\u20ac\U0001F600", 3, true},
      {"a\x80\x80" "b", 4, false}, // stray continuation bytes
      {"\xC0\xAF", 2, false},           // overlong lead: two invalid bytes
      {"\xE2\x82", 1, false},           // cut sequence: one character
      {"\xE2\x82x", 2, false},
      {"\xED\xA0\x80", 1, false},       // surrogate
      {"\xF5\x80", 2, false},           // lead past U+10FFFF
      {"\xF4\x90\x80\x80", 1, false},   // value past U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_count_chars(c.text), c.chars) << testing::PrintToString(c.text);
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
  }
  // Characters starting inside a range of a longer text, whatever the range cuts.
  EXPECT_EQ(utf8_count_chars("a\u00e9b", 0, 4), 3u);
  EXPECT_EQ(utf8_count_chars("a\u00e9b", 2, 4), 1u);  // starts inside the two-byte character
  EXPECT_EQ(utf8_count_chars("a\u00e9b", 1, 2), 1u);  // ends inside it
  EXPECT_EQ(utf8_count_chars("\u00e9", 1, 2), 0u);
  EXPECT_EQ(utf8_count_chars("a\x80\x80" "b", 1, 3), 2u);
  EXPECT_EQ(utf8_count_chars("ab", 1, 9), 1u);
  EXPECT_EQ(utf8_char_at("\u20ac!", 0).value, 0x20ACu);
  EXPECT_EQ(utf8_char_at("\u20ac!", 0).length, 3u);
  EXPECT_EQ(utf8_char_at("\xE2\x82", 0).value, kInvalidScalar);
}

TEST(Text, Quotes) {
  struct Case {
    std::string_view in, once, stripped;
  } cases[] = {
      {"\"abc\"", "abc", "abc"},
      {"\"\"x\"\"", "\"x\"", "x"},
      {"\"", "\"", ""},
      {"\"\"", "", ""},
      {"\"abc", "\"abc", "abc"},
      {"abc\"", "abc\"", "abc"},
      {"a\"b", "a\"b", "a\"b"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unquote_once(c.in), c.once) << c.in;
    EXPECT_EQ(strip_quotes(c.in), c.stripped) << c.in;
  }
}

TEST(Text, TrimUnquote) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"\"abc\"", "abc"},
      {"  \"abc\"\t\n", "abc"},
      {"\u00A0\"a b\"\u2003", "a b"},   // Unicode white space around
      {"\"\"x\"\"", "\"x\""},           // one pair only
      {"\"", "\""},                     // a lone quote is kept
      {"\"\"", ""},
      {"\"abc", "\"abc"},
      {"abc", "abc"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_unquote(c.text), c.expected) << c.text;
}

TEST(Text, UnicodeTrim) {
  struct Case {
    std::string_view in, trimmed;
  } cases[] = {
      {"  a b \t\r\n", "a b"},
      {"\u00A0\u3000x\u2003\u2028", "x"},  // no-break, ideographic, em space, line separator
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not white space
      {"\xE3\x80", "\xE3\x80"},            // cut sequence: kept, never read past the end
      {"\x80 ", "\x80"},
      {"", ""},
      {" \n ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_unicode(c.in), c.trimmed) << c.in;
}

TEST(Text, NumberReaders) {
  using I = std::optional<std::int64_t>;
  using U = std::optional<std::uint32_t>;
  using U64 = std::optional<std::uint64_t>;
  using F = std::optional<double>;
  struct Case {
    std::string_view text;
    I i64;
    U u32;
    U64 u64;
    F f64;
  } cases[] = {
      {"0", 0, 0u, 0u, 0.0},
      {"", {}, {}, {}, {}},
      {"+", {}, {}, {}, {}},
      {"-", {}, {}, {}, {}},
      {"+7", 7, 7u, 7u, 7.0},
      {"-7", -7, {}, {}, -7.0},
      {"++7", {}, {}, {}, {}},
      {"+-7", {}, {}, {}, {}},
      {"007", 7, 7u, 7u, 7.0},
      {"7a", {}, {}, {}, {}},
      {" 7", {}, {}, {}, {}},
      {"2.5", {}, {}, {}, 2.5},
      {"-0.25", {}, {}, {}, -0.25},
      {"4294967295", 4294967295, 4294967295u, 4294967295u, 4294967295.0},
      {"4294967296", 4294967296, {}, 4294967296u, 4294967296.0},
      {"9223372036854775807", 9223372036854775807, {}, 9223372036854775807u, 9223372036854775807.0},
      {"9223372036854775808", {}, {}, 9223372036854775808u, 9223372036854775808.0},
      {"-9223372036854775808", INT64_MIN, {}, {}, -9223372036854775808.0},
      {"18446744073709551615", {}, {}, 18446744073709551615u, 18446744073709551615.0},
      {"18446744073709551616", {}, {}, {}, 18446744073709551616.0},
      {"1.2.3", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_i64(c.text), c.i64) << '"' << c.text << '"';
    EXPECT_EQ(parse_u32(c.text), c.u32) << '"' << c.text << '"';
    EXPECT_EQ(parse_u64(c.text), c.u64) << '"' << c.text << '"';
    EXPECT_EQ(parse_f64(c.text), c.f64) << '"' << c.text << '"';
  }
  // A well-formed number beyond the float range still reads.
  EXPECT_EQ(parse_f64("1" + std::string(400, '0')), std::optional<double>(HUGE_VAL));
  EXPECT_EQ(parse_f64("-1e999"), std::optional<double>(-HUGE_VAL));
  EXPECT_EQ(parse_f64("1e-999"), std::optional<double>(0.0));
}

TEST(Text, FloatForms) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view text;
    std::optional<double> value;
  } cases[] = {
      {"1e3", 1000.0},   {"1E+3", 1000.0}, {"-2.5e-1", -0.25}, {".5", 0.5},
      {"5.", 5.0},       {"inf", inf},     {"-Infinity", -inf}, {"+INF", inf},
      {"1e", {}},        {"1e+", {}},      {".", {}},           {"e3", {}},
      {"0x10", {}},      {"0x1p3", {}},    {"1 ", {}},          {"\t1", {}},
      {"infin", {}},     {"nan(1)", {}},   {"--1", {}},         {"1_000", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_f64(c.text), c.value) << '"' << c.text << '"';
  for (std::string_view text : {"nan", "NaN", "-nan"}) {
    std::optional<double> value = parse_f64(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
}

}  // namespace
}  // namespace vorn
