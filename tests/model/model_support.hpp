// Helpers of the design-model tests: spans found by text, with the shared module reader and
// renderings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/net_node.hpp"
#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"
#include "syntax/span.hpp"
#include "module_text.hpp"
#include "render.hpp"

namespace vorn::test {

// The span of the `occurrence`-th (0-based) occurrence of `needle` in `text`.
inline Span span_for(std::string_view text, std::string_view needle, int occurrence = 0) {
  std::size_t at = text.find(needle);
  while (occurrence-- > 0 && at != std::string_view::npos) at = text.find(needle, at + 1);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return LineIndex::build(text).span_at(at, at + needle.size());
}

}  // namespace vorn::test
