// The word under a protocol position and the type name of an instance line.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "analysis/position.hpp"

namespace vorn {
namespace {

// One case: a text, a zero-based line and character, and the word expected there, or nullopt for
// none.
struct WordCase {
  std::string_view name;
  std::string_view text;
  std::uint32_t line;
  std::uint32_t character;
  std::optional<std::string_view> word;
};

// Shows only the case name in failure messages.
void PrintTo(const WordCase& c, std::ostream* out) { *out << c.name; }

class WordAtPosition : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordAtPosition, FindsTheWord) {
  const WordCase& c = GetParam();
  const std::optional<std::string> word = word_at_position(c.text, c.line, c.character);
  if (c.word) {
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(*word, *c.word);
  } else {
    // The streamed *word is evaluated only when the check fails, which is exactly when a word was
    // found.
    EXPECT_EQ(word, std::nullopt) << *word;
  }
}

// A position counts characters, not bytes. It probes the character under it, or the one before it
// only at the very end of a line. The probe must be an ASCII letter, digit or underscore, while
// non-ASCII letters and digits may extend the word around it. Carriage returns, the em dash, dots
// and invalid bytes end a word, and a line past the text gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordAtPosition,
    ::testing::Values(
        WordCase{"StartOfFirstWord", "abc def", 0, 0, "abc"},
        WordCase{"InsideFirstWord", "abc def", 0, 1, "abc"},
        WordCase{"OnTheBlank", "abc def", 0, 3, std::nullopt},
        WordCase{"EndOfLineProbesTheCharacterBefore", "abc def", 0, 7, "def"},
        WordCase{"PastTheEndOfTheLine", "abc def", 0, 8, std::nullopt},
        WordCase{"EmptyLineAtItsEnd", "abc\n\ndef", 1, 0, std::nullopt},
        WordCase{"LinePastTheText", "abc\ndef", 2, 0, std::nullopt},
        WordCase{"LastEmptyLineAfterTheFinalBreak", "abc\n", 1, 0, std::nullopt},
        WordCase{"CrlfRightAfterTheWordProbesTheCarriageReturn", "ab\r\ncd", 0, 2, std::nullopt},
        WordCase{"CrlfEndOfLineProbesTheCarriageReturn", "ab\r\ncd", 0, 3, std::nullopt},
        WordCase{"CrlfWordStopsBeforeTheCarriageReturn", "ab\r\ncd", 0, 1, "ab"},
        WordCase{"CrlfPastTheCarriageReturn", "ab\r\ncd", 0, 4, std::nullopt},
        WordCase{"CrlfSecondLineEnd", "ab\r\ncd\r\n", 1, 1, "cd"},
        WordCase{"NonAsciiLettersInsideTheWord", "x_\xCE\xBC" "A_y", 0, 0, "x_\xCE\xBC" "A_y"},
        WordCase{"CursorAfterTheNonAsciiLetter", "x_\xCE\xBC" "A_y", 0, 3, "x_\xCE\xBC" "A_y"},
        WordCase{"ProbeOnANonAsciiLetterGivesNoWord", "x_\xCE\xBC" "A_y", 0, 2, std::nullopt},
        WordCase{"EndAfterANonAsciiLetterGivesNoWord", "ab\xC3\xA9", 0, 3, std::nullopt},
        WordCase{"AsciiProbeAfterANonAsciiLetter", "\xC3\xA9" "1", 0, 1, "\xC3\xA9" "1"},
        WordCase{"EmDashEndsTheWordBehindIt", "a\xE2\x80\x94" "bc", 0, 2, "bc"},
        WordCase{"EmDashEndsTheWordInFrontOfIt", "a\xE2\x80\x94" "bc", 0, 0, "a"},
        WordCase{"ProbeOnTheEmDash", "a\xE2\x80\x94" "bc", 0, 1, std::nullopt},
        WordCase{"DigitsOfOtherScriptsExtendTheWord", "n\xD9\xA3" "x", 0, 2, "n\xD9\xA3" "x"},
        WordCase{"InvalidBytesEndTheWord", "\xFF" "ab\xC0" "cd", 0, 1, "ab"},
        WordCase{"UnderscoreIsAProbe", "a.__.b", 0, 2, "__"},
        WordCase{"WordOnALaterLine", "part R {\n    pins {\n", 1, 6, "pins"}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// The result is the identifier right after the first colon, past spaces, tabs and the ideographic
// space. It stops at the first character that cannot continue it, such as `(` or a blank. Anything
// else after the colon, including nothing or a second colon, gives none, and a later colon is not
// tried.
TEST(IdentifierAfterColon, TakesTheTypeNameOfAnInstanceLine) {
  const struct {
    std::string_view line;
    std::optional<std::string_view> identifier;
  } cases[] = {
      {"    R1: Resistor(value: 10k) nc: [", "Resistor"},
      {"U1:OpAmp", "OpAmp"},
      {"U1: \t\xE3\x80\x80\xCE\xA9mega_2 nc: all", "\xCE\xA9mega_2"},  // ideographic space
      {"U1: (value: 1)", std::nullopt},
      {"U1:", std::nullopt},
      {"no colon here", std::nullopt},
      {"a: : b", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> found = identifier_after_colon(c.line);
    // Presence is compared first, and the text only when both sides have one.
    EXPECT_EQ(found.has_value(), c.identifier.has_value()) << c.line;
    if (found && c.identifier) {
      EXPECT_EQ(*found, *c.identifier) << c.line;
    }
  }
}

}  // namespace
}  // namespace vorn
