/*
 * Builds a line index for one text and turns byte offsets into spans with a 1-based line and a
 * character-counted column. build records every line start, then a table giving the first line of
 * each 256-byte block and, for text with non-ASCII bytes, the characters before each 64-byte
 * block. line_of and chars_before use these tables to bound their work, and span_at combines the
 * two lookups.
 */
#include "syntax/span.hpp"

#include <algorithm>
#include <cstring>

#include "text/utf8.hpp"

namespace vorn {

LineIndex LineIndex::build(std::string_view text) {
  LineIndex index;
  index.text = text;
  const char* data = text.data();
  const char* end = data + text.size();
  // Calls `at_line_start` with the offset after each line feed; memchr outruns a byte loop.
  const auto each_line_start = [&](auto&& at_line_start) {
    for (const char* p = data; p < end;) {
      const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (hit == nullptr) break;
      p = static_cast<const char*>(hit) + 1;
      at_line_start(static_cast<std::uint64_t>(p - data));
    }
  };
  // Counted first so that the list, which a stored document keeps, holds no slack.
  std::size_t line_feeds = 0;
  each_line_start([&](std::uint64_t) { ++line_feeds; });
  index.starts.reserve(line_feeds + 1);
  index.starts.push_back(0);
  each_line_start([&](std::uint64_t start) { index.starts.push_back(start); });
  index.line_before_block.reserve(text.size() / line_block_size + 1);
  std::uint32_t line = 0;
  // The loop includes start == text.size(), so an offset at the very end still has a block: a
  // 256-byte text gets two entries.
  for (std::uint64_t start = 0; start <= text.size(); start += line_block_size) {
    while (line + 1 < index.starts.size() && index.starts[line + 1] <= start) ++line;
    // line only moves forward as start grows, so filling the table is one pass over starts.
    index.line_before_block.push_back(line);
  }
  // When skip_ascii reaches the end, the character table stays empty and chars_before answers with
  // the byte offset itself.
  if (skip_ascii(text, 0) != text.size()) {
    index.chars_before_block.reserve(text.size() / block_size + 1);
    std::uint64_t chars = 0;
    for (std::uint64_t start = 0; start <= text.size(); start += block_size) {
      index.chars_before_block.push_back(chars);
      chars += utf8_count_chars(text, start, start + block_size);
    }
  }
  return index;
}

std::uint32_t LineIndex::line_of(std::uint64_t offset) const {
  // Every node of a parse asks: the block of the offset narrows the search to its few lines.
  std::size_t low = 0;
  std::size_t high = starts.size();
  if (!line_before_block.empty()) {
    // An offset past the last block is clamped to it and searched up to the end of starts;
    // otherwise the +1 lets the search land on a line that starts inside this block.
    const std::size_t block = std::min<std::uint64_t>(offset / line_block_size, line_before_block.size() - 1);
    low = line_before_block[block];
    if (block + 1 < line_before_block.size()) high = line_before_block[block + 1] + 1;
  }
  auto after = std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(low),
                                starts.begin() + static_cast<std::ptrdiff_t>(high), offset);
  return static_cast<std::uint32_t>(after - starts.begin());
}

std::uint64_t LineIndex::chars_before(std::uint64_t offset) const {
  offset = std::min<std::uint64_t>(offset, text.size());
  if (chars_before_block.empty()) return offset;
  const std::uint64_t block = offset / block_size;
  // Clamping first keeps the block index inside the table, whose loop also covered start == size;
  // at most 63 bytes are then counted.
  return chars_before_block[block] + utf8_count_chars(text, block * block_size, offset);
}

Span LineIndex::span_at(std::uint64_t start, std::uint64_t end) const {
  std::uint32_t line = line_of(start);
  // Because line is 1-based, starts[line - 1] is the line's own start; in ASCII text a line
  // starting at 10 gives start 14 the column 14 - 10 + 1 = 5.
  std::uint64_t line_start = line == 0 ? 0 : starts[line - 1];
  auto column = static_cast<std::uint32_t>(chars_before(start) - chars_before(line_start) + 1);
  return Span{start, end, line, column};
}

Span span_of(ParseNode node, const LineIndex& lines) { return lines.span_at(node.start(), node.end()); }

SourceDiagnostic diagnostic_error(std::string_view message, Span span, std::string_view code) {
  return SourceDiagnostic{std::string(message), std::string(code), span, severity_error, FindingKind::Other};
}

SourceDiagnostic diagnostic_error_owned(std::string&& message, Span span, std::string_view code) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity_error, FindingKind::Other};
}

}  // namespace vorn
