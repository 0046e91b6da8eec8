// Texts with the cursor of an editor query marked in them by "$0".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::test {

struct MarkedText {
  std::string text;     // without the marker
  std::uint64_t cursor;  // the marker's byte offset
};

inline MarkedText unmark(std::string_view marked) {
  const std::size_t at = marked.find("$0");
  EXPECT_NE(at, std::string_view::npos) << marked;
  std::string text(marked);
  if (at != std::string_view::npos) text.erase(at, 2);
  return {std::move(text), at};
}

}  // namespace vorn::test
