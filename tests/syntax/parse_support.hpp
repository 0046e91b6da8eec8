// Helpers of the syntax tests: texts parsed through the whole entry, and spans found by text.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"
#include "syntax/span.hpp"

#include <gtest/gtest.h>

namespace vorn::test {

// The only module of `text`; fails the test on any diagnostic.
inline ModuleDef module_of(std::string_view text) {
  ParseResult result = parse_source(text);
  EXPECT_TRUE(result.diagnostics.empty()) << text << "\n" << result.diagnostics[0].message;
  if (result.ast.modules.size() != 1) {
    ADD_FAILURE() << "expected one module in " << text;
    return {};
  }
  return std::move(result.ast.modules[0]);
}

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
