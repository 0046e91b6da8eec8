// Unicode character classes read from the Unicode data files.
#include <gtest/gtest.h>

#include <cstdint>

#include "text/char_class.hpp"

namespace vorn {
namespace {

TEST(CharClass, AlphanumericIsAlphabeticOrANumber) {
  const struct {
    std::uint32_t code;
    bool alphanumeric;
  } cases[] = {
      {'a', true},      {'Z', true},      {'7', true},       {'_', false},
      {' ', false},     {0x3BC, true},    // Greek mu
      {0x2014, false},  // em dash
      {0x663, true},    // Arabic-Indic digit three (Nd)
      {0x216B, true},   // Roman numeral twelve (Nl)
      {0xBD, true},     // vulgar fraction one half (No)
      {0x345, true},    // combining ypogegrammeni: a mark that is Alphabetic
      {0x300, false},   // combining grave accent
      {0x4E00, true},   // CJK ideograph, inside a range of the data file
      {0x20000, true},  // CJK Extension B, likewise
      {0x1F600, false}, // emoji
      {0x110000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_unicode_alphanumeric(c.code), c.alphanumeric) << std::hex << c.code;
  }
}

TEST(CharClass, WhiteSpace) {
  for (std::uint32_t code : {0x9u, 0xAu, 0xDu, 0x20u, 0x85u, 0xA0u, 0x2000u, 0x3000u}) {
    EXPECT_TRUE(is_unicode_white_space(code)) << std::hex << code;
  }
  for (std::uint32_t code : {0x0u, 'a' + 0u, 0x200Bu, 0xFEFFu, 0x110000u}) {
    EXPECT_FALSE(is_unicode_white_space(code)) << std::hex << code;
  }
}

}  // namespace
}  // namespace vorn
