// Spans from parse nodes, and the constructors of syntax-level findings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Where the lines of one parsed text begin: offset 0 and every offset directly after a "\n".
// Built once per parse; `text` is the text the offsets index into (not owned), used to count the
// characters before a position. A tree parsed from a tail of `text` reports whole-text offsets
// through ParseTree::base, so the same index serves it.
struct LineIndex {
  std::string_view text;
  std::vector<std::uint64_t> starts;
  // Characters that start before each block of `block_size` bytes; empty when the text is all
  // ASCII, where characters and bytes agree. Keeps a column lookup constant-time on long lines.
  std::vector<std::uint64_t> chars_before_block;
  static constexpr std::uint64_t block_size = 64;
  // The index in `starts` of the line holding the first byte of each block of `line_block_size`
  // bytes, so that finding an offset's line searches only the lines of its block.
  std::vector<std::uint32_t> line_before_block;
  static constexpr std::uint64_t line_block_size = 256;

  static LineIndex build(std::string_view text);

  // The 1-based line of a byte offset; an offset past the text's end is on the last line.
  std::uint32_t line_of(std::uint64_t offset) const;
  // The number of characters before a byte offset (clamped to the text's end).
  std::uint64_t chars_before(std::uint64_t offset) const;
  Span span_at(std::uint64_t start, std::uint64_t end) const;
};

// A node's offsets, with the line and column of its start looked up in `lines`.
Span span_of(ParseNode node, const LineIndex& lines);

// An error finding of kind Other whose message and code are copied.
SourceDiagnostic diagnostic_error(std::string_view message, Span span, std::string_view code);

// As diagnostic_error, but takes over an already formatted message.
SourceDiagnostic diagnostic_error_owned(std::string&& message, Span span, std::string_view code);

}  // namespace vorn
