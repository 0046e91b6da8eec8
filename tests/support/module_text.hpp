// The one module of a test text, parsed through the whole entry.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"

namespace vorn::test {

// The only module of `text`; fails the test on any syntax diagnostic.
inline ModuleDef module_of(std::string_view text) {
  ParseResult result = parse_source(text);
  EXPECT_TRUE(result.diagnostics.empty()) << text << "\n" << result.diagnostics[0].message;
  if (result.ast.modules.size() != 1) {
    ADD_FAILURE() << "expected one module in " << text;
    return {};
  }
  return std::move(result.ast.modules[0]);
}

}  // namespace vorn::test
