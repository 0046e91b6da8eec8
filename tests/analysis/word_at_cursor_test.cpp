// The word under the cursor and the type name of an instance line.
#include "analysis/word_at_cursor.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "marked_text.hpp"

namespace vorn {
namespace {

using Place = Cursor::Place;

// One case of word_at_cursor: the text with its cursor mark, the word expected or none, and where
// the cursor stands. Most cases leave the cursor on its line.
struct WordCase {
  std::string_view name;
  std::string_view marked;  // the cursor at "$0"
  std::optional<std::string_view> word;
  Place place = Place::OnLine;
};

// Prints a failing case by its name.
void PrintTo(const WordCase& c, std::ostream* out) { *out << c.name; }

class WordAtCursor : public ::testing::TestWithParam<WordCase> {};

// Unmarking strips the "$0" and yields the cursor position in the stripped text. The line index is
// built from that same text, so positions and lines agree.
TEST_P(WordAtCursor, FindsTheWord) {
  const WordCase& c = GetParam();
  const test::MarkedText source = test::unmark(c.marked);
  const LineIndex lines = LineIndex::build(source.text);
  const std::optional<std::string> word = word_at_cursor(lines, Cursor{source.cursor, c.place});
  if (c.word) {
    // Stops here when no word came back, before the dereference below.
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(*word, *c.word);
  } else {
    // The streamed *word is evaluated only when the expectation fails, that is, when a word was
    // found, so it shows the unexpected word.
    EXPECT_EQ(word, std::nullopt) << *word;
  }
}

// A cursor past its line stands at the line's end, one past the last line at the text's end.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordAtCursor,
    ::testing::Values(
        WordCase{"StartOfFirstWord", "$0abc def", "abc"},
        WordCase{"InsideFirstWord", "a$0bc def", "abc"},
        WordCase{"OnTheBlank", "abc$0 def", std::nullopt},
        WordCase{"EndOfLineProbesTheCharacterBefore", "abc def$0", "def"},
        WordCase{"PastTheEndOfTheLine", "abc def$0", std::nullopt, Place::PastLineEnd},
        WordCase{"EmptyLineAtItsEnd", "abc\n$0\ndef", std::nullopt},
        WordCase{"LinePastTheText", "abc\ndef$0", std::nullopt, Place::PastLastLine},
        WordCase{"LastEmptyLineAfterTheFinalBreak", "abc\n$0", std::nullopt},
        WordCase{"CrlfRightAfterTheWordProbesTheCarriageReturn", "ab$0\r\ncd", std::nullopt},
        WordCase{"CrlfEndOfLineProbesTheCarriageReturn", "ab\r$0\ncd", std::nullopt},
        WordCase{"CrlfWordStopsBeforeTheCarriageReturn", "a$0b\r\ncd", "ab"},
        WordCase{"CrlfPastTheCarriageReturn", "ab\r$0\ncd", std::nullopt, Place::PastLineEnd},
        WordCase{"CrlfSecondLineEnd", "ab\r\nc$0d\r\n", "cd"},
        WordCase{"NonAsciiLettersInsideTheWord", "$0x_\xCE\xBC" "A_y", "x_\xCE\xBC" "A_y"},
        WordCase{"CursorAfterTheNonAsciiLetter", "x_\xCE\xBC$0" "A_y", "x_\xCE\xBC" "A_y"},
        WordCase{"ProbeOnANonAsciiLetterGivesNoWord", "x_$0\xCE\xBC" "A_y", std::nullopt},
        WordCase{"EndAfterANonAsciiLetterGivesNoWord", "ab\xC3\xA9$0", std::nullopt},
        WordCase{"AsciiProbeAfterANonAsciiLetter", "\xC3\xA9$0" "1", "\xC3\xA9" "1"},
        WordCase{"EmDashEndsTheWordBehindIt", "a\xE2\x80\x94$0" "bc", "bc"},
        WordCase{"EmDashEndsTheWordInFrontOfIt", "$0a\xE2\x80\x94" "bc", "a"},
        WordCase{"ProbeOnTheEmDash", "a$0\xE2\x80\x94" "bc", std::nullopt},
        WordCase{"DigitsOfOtherScriptsExtendTheWord", "n\xD9\xA3$0x", "n\xD9\xA3" "x"},
        WordCase{"InvalidBytesEndTheWord", "\xFF$0" "ab\xC0" "cd", "ab"},
        WordCase{"UnderscoreIsAProbe", "a.$0__.b", "__"},
        WordCase{"WordOnALaterLine", "part R {\n    pi$0ns {\n", "pins"}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// identifier_after_colon reads past the first colon and any blanks, tab and ideographic space
// included, and takes the identifier found there. A parenthesis, the line's end or a second colon
// yield nothing. A name ends at its first non-identifier character, as "Resistor(" shows.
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
    // Presence is compared first, and values only when both exist, so a wrong presence is reported
    // without dereferencing an empty optional.
    EXPECT_EQ(found.has_value(), c.identifier.has_value()) << c.line;
    if (found && c.identifier) {
      EXPECT_EQ(*found, *c.identifier) << c.line;
    }
  }
}

}  // namespace
}  // namespace vorn
