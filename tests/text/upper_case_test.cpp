// Full Unicode upper-casing.
#include <string>

#include "text/upper_case.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(UpperCase, FullUnicodeMappings) {
  EXPECT_EQ(to_upper_unicode("drc-e001 abc"), "DRC-E001 ABC");
  EXPECT_EQ(to_upper_unicode("straße ﬁ ŉ"), "STRASSE FI ʼN");
  EXPECT_EQ(to_upper_unicode("µ ǅ ω 𐐨"), "Μ Ǆ Ω 𐐀");
  EXPECT_EQ(to_upper_unicode("\xff a \xe2\x82"), "\xff A \xe2\x82");  // broken bytes stay
}
}  // namespace
}  // namespace vorn
