// Malformed characters replaced for display, stepped as everywhere else.
#include <string>
#include <string_view>

#include "text/utf8_lossy.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(Utf8Lossy, ReplacesEachMalformedCharacterOnce) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string_view bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"/tmp/\u00e9\u20ac", "/tmp/\u00e9\u20ac"},
      {"odd\xFF/x", "odd" + r + "/x"},
      {"a\x80\x80" "b", "a" + r + r + "b"},
      {"\xE2\x82", r},                 // cut sequence: one character
      {"\xE2\x82x", r + "x"},
      {"\xED\xA0\x80", r},             // surrogate
      {"\xC0\xAF", r + r},             // overlong lead: two invalid bytes
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace vorn
