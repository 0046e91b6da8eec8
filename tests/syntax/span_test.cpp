#include "syntax/span.hpp"

#include "hand_tree.hpp"
#include "peg/peg.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::hand_tree;

TEST(LineIndexTest, LinesAndCharacterColumns) {
  // "é" is 2 bytes, "€" 3 bytes; "\r" belongs to the line it ends.
  constexpr std::string_view text = "ab\n\xC3\xA9x\r\n\xE2\x82\xACy\n\nz";
  LineIndex lines = LineIndex::build(text);
  EXPECT_EQ(lines.starts, (std::vector<std::uint64_t>{0, 3, 8, 13, 14}));
  struct Case {
    std::uint64_t offset;
    std::uint32_t line, column;
  } cases[] = {
      {0, 1, 1}, {1, 1, 2}, {2, 1, 3},   // the "\n" is still on line 1
      {3, 2, 1}, {5, 2, 2}, {6, 2, 3},   // after the 2-byte character
      {7, 2, 4},                         // the "\n" after "\r"
      {8, 3, 1}, {11, 3, 2},             // a 3-byte character moves the column by 1
      {13, 4, 1}, {14, 5, 1}, {15, 5, 2},  // the end of the text
  };
  for (const Case& c : cases) {
    Span span = lines.span_at(c.offset, c.offset + 1);
    EXPECT_EQ(span, (Span{c.offset, c.offset + 1, c.line, c.column})) << c.offset;
  }
}

// Columns on long lines are looked up in blocks; they must agree with counting from the line start
// across block boundaries, on a line that starts mid-block, and at the very end of the text.
TEST(LineIndexTest, ColumnsAcrossBlocksOfLongLines) {
  std::string text = "ab\n";
  for (int i = 0; i < 100; ++i) text += i % 7 == 0 ? "\xE2\x82\xAC" : "x";
  text.resize(3 * LineIndex::block_size, 'y');
  LineIndex lines = LineIndex::build(text);
  std::uint32_t column = 1;
  for (std::uint64_t offset = 3; offset <= text.size(); ++offset) {
    EXPECT_EQ(lines.span_at(offset, offset).column, column) << offset;
    if (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80) ++column;
  }
}

// Invalid bytes, cut sequences and characters straddling block starts: the line index counts
// characters exactly as the parse engine does, at every offset.
TEST(LineIndexTest, ColumnsAgreeWithTheEngineOnInvalidBytes) {
  const std::string_view pieces[] = {"a", "\x80", "\xE2\x82\xAC", "\xE2\x82", "\xF0\x9F\x98\x80",
                                     "\xC0", "\xFF", "\r\n", "\n", "\xC3"};
  std::string text;
  for (std::size_t i = 0; text.size() < 5 * LineIndex::block_size; ++i) {
    text += pieces[(i * 7 + i / 3) % std::size(pieces)];
  }
  LineIndex lines = LineIndex::build(text);
  for (std::uint64_t offset = 0; offset <= text.size(); ++offset) {
    // A "\r" ending a line counts as that line's last column for both.
    peg::Position where = peg::locate(text, offset);
    Span span = lines.span_at(offset, offset);
    if (offset > 0 && text[offset - 1] == '\r' && offset < text.size() && text[offset] == '\n') continue;
    EXPECT_EQ(span.line, where.line) << offset;
    EXPECT_EQ(span.column, where.column) << offset;
  }
}

TEST(LineIndexTest, EmptyText) {
  LineIndex lines = LineIndex::build("");
  EXPECT_EQ(lines.span_at(0, 0), (Span{0, 0, 1, 1}));
}

TEST(SpanOf, TailTreeReportsWholeTextPositions) {
  constexpr std::string_view whole = "x\n\xE2\x82\xAC" "ab cd\nef";
  // A tree parsed from the tail starting at offset 5 ("ab cd\nef"), its own offsets local.
  std::string_view tail = whole.substr(5);
  ParseTree tree = hand_tree(tail, {{Rule::identifier, 3, 5, {}}, {Rule::identifier, 6, 8, {}}}, 5);
  LineIndex lines = LineIndex::build(whole);
  EXPECT_EQ(span_of(ParseNode(&tree, 0), lines), (Span{8, 10, 2, 5}));
  EXPECT_EQ(ParseNode(&tree, 0).text(), "cd");
  EXPECT_EQ(span_of(ParseNode(&tree, 1), lines), (Span{11, 13, 3, 1}));
}

TEST(DiagnosticConstructors, ErrorOfKindZero) {
  Span span{1, 2, 3, 4};
  SourceDiagnostic copied = diagnostic_error("missing use path", span, "E002");
  EXPECT_EQ(copied, (SourceDiagnostic{"missing use path", std::string("E002"), span, 0, FindingKind::Other}));
  std::string message = "formatted `x`";
  SourceDiagnostic owned = diagnostic_error_owned(std::move(message), span, "E_X");
  EXPECT_EQ(owned, (SourceDiagnostic{"formatted `x`", std::string("E_X"), span, 0, FindingKind::Other}));
}

}  // namespace
}  // namespace vorn
