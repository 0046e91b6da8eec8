// Received bytes made valid UTF-8.
#include "text/utf8_repair.hpp"

#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vorn {
namespace {

struct Utf8Case {
  const char* name;
  std::string text;
  std::string expected;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

// Each maximal start of a sequence that cannot become well formed is one U+FFFD.
const std::string fffd = "\xEF\xBF\xBD";
const Utf8Case utf8_cases[] = {
    {"valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
    {"lone_continuation", "a\x80z", "a" + fffd + "z"},
    {"invalid_lead", "\xC0\xF5\xFF", fffd + fffd + fffd},
    {"truncated_four_bytes", "a\xF0\x9F\x98z", "a" + fffd + "z"},
    {"truncated_at_end", "a\xE2\x82", "a" + fffd},
    {"overlong_two_bytes", "\xC0\xAF", fffd + fffd},
    {"overlong_three_bytes", "\xE0\x80\xAF", fffd + fffd + fffd},
    {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
    {"above_unicode", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
    {"scattered", "\xFF" "ab\xFE" "c", fffd + "ab" + fffd + "c"},
    {"largest_code_point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
};

class Utf8Repair : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, InvalidSequencesReplaced) {
  std::string text = GetParam().text;
  replace_invalid_utf8(text);
  EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Repair, ::testing::ValuesIn(utf8_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ASCII is passed over eight bytes at a time: a sequence at any offset of a longer text, inside a
// word or across its end, is still found.
TEST(Utf8Repair, SequencesAtEveryOffsetOfALongText) {
  constexpr std::size_t size = 24;
  for (std::size_t at = 0; at + 1 < size; ++at) {
    std::string bad(size, 'a');
    bad[at] = '\xFF';
    EXPECT_EQ(skip_ascii(bad, 0), at);
    EXPECT_FALSE(is_valid_utf8(bad)) << at;
    replace_invalid_utf8(bad);
    EXPECT_EQ(bad, std::string(at, 'a') + fffd + std::string(size - at - 1, 'a')) << at;

    std::string good(size, 'a');
    good.replace(at, 2, "\xC3\xA9");
    EXPECT_TRUE(is_valid_utf8(good)) << at;
    const std::string before = good;
    replace_invalid_utf8(good);
    EXPECT_EQ(good, before);
  }
}

}  // namespace
}  // namespace vorn
