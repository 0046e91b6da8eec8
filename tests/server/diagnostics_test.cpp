// Conversion of findings into protocol diagnostics.
#include <gtest/gtest.h>

#include <limits>

#include "server/protocol.hpp"
#include "server/lsp_server.hpp"
#include "peg/peg.hpp"
#include "syntax/span.hpp"

namespace vorn {
namespace {

// One table row: the text, a span whose four values the rows give as start byte, end byte,
// one-based line and one-based column, and the zero-based range it must become.
struct RangeCase {
  const char* name;
  std::string_view text;
  Span span;
  Range expected;
};

const RangeCase range_cases[] = {
    {"bytes_on_line_3", "1\n2\nxxxxabcd\n", {8, 12, 3, 5}, {{2, 4}, {2, 8}}},
    {"multi_line_span_stays_on_start_line", "a\nb", {0, 3, 1, 1}, {{0, 0}, {0, 3}}},
    {"two_byte_character", "aé!", {1, 3, 1, 2}, {{0, 1}, {0, 2}}},
    {"four_byte_character", "x😀y", {1, 5, 1, 2}, {{0, 1}, {0, 2}}},
    {"missing_location", "abc", {0, 0, 0, 0}, {{0, 0}, {0, 0}}},
    {"column_and_line_zero_floor", "abc", {0, 2, 0, 0}, {{0, 0}, {0, 2}}},
    {"end_past_text_is_cut", "abc", {1, 100, 1, 2}, {{0, 1}, {0, 3}}},
    {"start_past_text_is_empty", "abc", {50, 60, 9, 4}, {{8, 3}, {8, 3}}},
    {"end_before_start_is_empty", "abcdef", {4, 2, 1, 5}, {{0, 4}, {0, 4}}},
    {"slice_inside_a_character", "é", {1, 2, 1, 1}, {{0, 0}, {0, 0}}},
    {"slice_cutting_a_character", "aé", {0, 2, 1, 1}, {{0, 0}, {0, 2}}},
    {"huge_column_saturates",
     "abc",
     {0, 3, 1, std::numeric_limits<std::uint32_t>::max()},
     {{0, std::numeric_limits<std::uint32_t>::max() - 1},
      {0, std::numeric_limits<std::uint32_t>::max()}}},
};

class SpanToRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SpanToRange, Converts) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(span_to_range(c.span, c.text), c.expected);
}

// Googletest finds this overload for the parameter type, so a failing row is reported by its name
// rather than by the struct's bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
// Each row's name becomes the test's suffix, so names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SpanToRange, ::testing::ValuesIn(range_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every layer counts an invalid byte as one character, so a finding after such bytes lands on
// the same column in the engine's error, the line index and the published range.
TEST(InvalidBytes, OneColumnEverywhere) {
  // The literal is split so that "b" is not read as a further hex digit of the escape. Offset 4 is
  // the space, with four characters before it, which gives column 5.
  constexpr std::string_view text = "a\x80\x80" "b c";
  const peg::Position engine = peg::locate(text, 4);
  const Span span = LineIndex::build(text).span_at(4, 5);
  const Range range = span_to_range(span, text);
  EXPECT_EQ(engine.column, 5U);
  EXPECT_EQ(span.column, 5U);
  EXPECT_EQ(range, (Range{{0, 4}, {0, 5}}));
  // The range's start maps back to byte 4 exactly, so both directions agree on the invalid bytes.
  EXPECT_EQ(position_to_cursor(LineIndex::build(text), range.start), (Cursor{4, Cursor::Place::OnLine}));
}

TEST(PositionToCursor, StepsCharactersAndClampsToTheLine) {
  using enum Cursor::Place;
  // a is at 0, é at 1 and 2, b at 3, "\r" at 4 and "\n" at 5; x is at 6, a three-byte character at
  // 7 to 9, "\n" at 10 and the end at 11.
  constexpr std::string_view text = "a\xC3\xA9" "b\r\nx\xE2\x82\xAC\n";
  const LineIndex lines = LineIndex::build(text);
  // A character equal to the line's length is still OnLine, as {1, 2} shows. One more gives
  // PastLineEnd, with the offset held at the line's end.
  const struct {
    Position position;
    std::uint64_t offset;
    Cursor::Place place;
  } cases[] = {
      {{0, 0}, 0, OnLine}, {{0, 1}, 1, OnLine}, {{0, 2}, 3, OnLine},  // "é" is one character of two bytes
      {{0, 3}, 4, OnLine}, {{0, 4}, 5, OnLine}, {{0, 9}, 5, PastLineEnd},  // "\r" counts; the line ends at "\n"
      {{1, 1}, 7, OnLine}, {{1, 2}, 10, OnLine}, {{1, 3}, 10, PastLineEnd}, {{1, 7}, 10, PastLineEnd},
      {{2, 0}, 11, OnLine}, {{2, 5}, 11, PastLineEnd},  // the empty line after the last "\n"
      {{3, 0}, 11, PastLastLine}, {{9, 0}, 11, PastLastLine},  // past the last line: the text's end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(position_to_cursor(lines, c.position), (Cursor{c.offset, c.place}))
        << c.position.line << ":" << c.position.character;
  }
}

TEST(ToLspDiagnostic, MapsSeverityCodeSourceAndMessage) {
  const std::string text = "module M {\n  bad\n}\n";
  const struct {
    std::uint8_t severity;
    int published;
  } severities[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
  for (const auto& s : severities) {
    const SourceDiagnostic finding{"unexpected `bad`", "E001", {13, 16, 2, 3}, s.severity, FindingKind::Other};
    const nlohmann::json json = to_lsp_diagnostic(finding, text);
    EXPECT_EQ(json, nlohmann::json::parse(R"({
      "range": {"start": {"line": 1, "character": 2}, "end": {"line": 1, "character": 5}},
      "severity": )" + std::to_string(s.published) + R"(,
      "code": "E001", "source": "vorn", "message": "unexpected `bad`"})"));
  }
}

TEST(ToLspDiagnostic, WithoutCodeHasNoCodeMember) {
  // A default span over empty text gives the zero range, and severity 3 is published as 4.
  const nlohmann::json json = to_lsp_diagnostic(SourceDiagnostic{"hint", std::nullopt, {}, 3, FindingKind::DesignRule}, "");
  EXPECT_FALSE(json.contains("code"));
  EXPECT_EQ(json["severity"], 4);
  EXPECT_EQ(json.size(), 4U);  // range, severity, source, message
}

TEST(EncodeMessage, InvalidUtf8IsReplacedNotThrown) {
  const nlohmann::json message{{"message", std::string("bad \xC3 byte \xFF")}};
  std::string encoded;
  ASSERT_NO_THROW(encoded = encode_message(message));
  // The lone lead byte and the 0xFF byte each become one replacement character rather than making
  // the encoding throw.
  EXPECT_EQ(nlohmann::json::parse(encoded)["message"], "bad \xEF\xBF\xBD byte \xEF\xBF\xBD");
}

}  // namespace
}  // namespace vorn
