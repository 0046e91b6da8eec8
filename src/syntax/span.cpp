#include "syntax/span.hpp"

#include <algorithm>
#include <cstring>

namespace vorn {

LineIndex LineIndex::build(std::string_view text) {
  LineIndex index;
  index.text = text;
  index.starts.push_back(0);
  const char* data = text.data();
  const char* end = data + text.size();
  for (const char* p = data; p < end;) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    p = static_cast<const char*>(hit) + 1;
    index.starts.push_back(static_cast<std::uint64_t>(p - data));
  }
  return index;
}

std::uint32_t LineIndex::line_of(std::uint64_t offset) const {
  auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  return static_cast<std::uint32_t>(after - starts.begin());
}

Span LineIndex::span_at(std::uint64_t start, std::uint64_t end) const {
  std::uint32_t line = line_of(start);
  std::uint64_t line_start = line == 0 ? 0 : starts[line - 1];
  std::uint64_t stop = std::min<std::uint64_t>(start, text.size());
  std::uint32_t column = 1;
  for (std::uint64_t i = line_start; i < stop; ++i) {
    // Every byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return Span{start, end, line, column};
}

Span span_of(ParseNode node, const LineIndex& lines) { return lines.span_at(node.start(), node.end()); }

SourceDiagnostic diagnostic_error(std::string_view message, Span span, std::string_view code) {
  return SourceDiagnostic{std::string(message), std::string(code), span, severity_error, 0};
}

SourceDiagnostic diagnostic_error_owned(std::string&& message, Span span, std::string_view code) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity_error, 0};
}

}  // namespace vorn
