// Helpers of the syntax tests: texts parsed through the whole entry, and spans found by text.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"
#include "syntax/span.hpp"
#include "module_text.hpp"

#include <gtest/gtest.h>

namespace vorn::test {

// The span of the first occurrence of `needle` in `text`, or of its first `length` bytes.
inline Span span_for(std::string_view text, std::string_view needle,
                     std::size_t length = std::string_view::npos) {
  std::size_t at = text.find(needle);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return LineIndex::build(text).span_at(at, at + std::min(length, needle.size()));
}

// The text a span covers.
inline std::string_view text_at(std::string_view text, const Span& span) {
  return text.substr(span.start, span.end - span.start);
}

}  // namespace vorn::test
