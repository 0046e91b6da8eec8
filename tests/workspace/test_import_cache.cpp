// Reuse of imported files' parses while their bytes stay the same.
#include "workspace/import_cache.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

const std::string part_a = "part A {\n  pins {\n    p: passive @1\n  }\n  symbol: resistor\n}\n";
const std::string part_b = "part B {\n  pins {\n    p: passive @1\n  }\n  symbol: resistor\n}\n";

TEST(ImportCache, ReusedOnlyForTheSamePathAndBytes) {
  const auto first = parse_imported_file("/cache-test/x.vlib", part_a);
  ASSERT_EQ(first->ir.parts.size(), 1U);
  EXPECT_EQ(first->ir.parts[0].name, "A");
  EXPECT_EQ(parse_imported_file("/cache-test/x.vlib", part_a), first);

  // Same length, other bytes: parsed afresh, and the new result replaces the old one.
  const auto changed = parse_imported_file("/cache-test/x.vlib", part_b);
  EXPECT_NE(changed, first);
  EXPECT_EQ(changed->ir.parts[0].name, "B");
  EXPECT_EQ(parse_imported_file("/cache-test/x.vlib", part_b), changed);
  // A result handed out earlier stays intact.
  EXPECT_EQ(first->ir.parts[0].name, "A");

  // Another path with the same bytes is another file.
  EXPECT_NE(parse_imported_file("/cache-test/y.vlib", part_b), changed);
}

TEST(ImportCache, BoundedInFiles) {
  const auto kept = parse_imported_file("/cache-bound/0.vlib", part_a);
  for (int i = 1; i <= 1000; ++i) parse_imported_file("/cache-bound/" + std::to_string(i) + ".vlib", part_a);
  // The least recently used file has been dropped, the most recent one is still there.
  EXPECT_NE(parse_imported_file("/cache-bound/0.vlib", part_a), kept);
  const auto last = parse_imported_file("/cache-bound/1000.vlib", part_a);
  EXPECT_EQ(parse_imported_file("/cache-bound/1000.vlib", part_a), last);
}

}  // namespace
}  // namespace vorn
