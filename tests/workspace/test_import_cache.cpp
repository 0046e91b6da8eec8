// Reuse of imported files' parses while their bytes stay the same, and what the cache keeps.
#include "workspace/import_cache.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

const std::string part_a = "part A {\n  pins {\n    p: passive @1\n  }\n  symbol: resistor\n}\n";
const std::string part_b = "part B {\n  pins {\n    p: passive @1\n  }\n  symbol: resistor\n}\n";

// One use of the cache on behalf of no document, as a single lookup.
std::shared_ptr<const ParsedImport> parse_once(ImportCache& cache, const std::string& path,
                                               const std::string& text) {
  ImportCache::Use use(cache, "");
  return use.parse(path, text);
}

TEST(ImportCache, ReusedOnlyForTheSamePathAndBytes) {
  ImportCache cache;
  const auto first = parse_once(cache, "/cache-test/x.vlib", part_a);
  ASSERT_EQ(first->ir.parts.size(), 1U);
  EXPECT_EQ(first->ir.parts[0].name, "A");
  EXPECT_EQ(parse_once(cache, "/cache-test/x.vlib", part_a), first);

  // Same length, other bytes: parsed afresh, and the new result replaces the old one.
  const auto changed = parse_once(cache, "/cache-test/x.vlib", part_b);
  EXPECT_NE(changed, first);
  EXPECT_EQ(changed->ir.parts[0].name, "B");
  EXPECT_EQ(parse_once(cache, "/cache-test/x.vlib", part_b), changed);
  // A result handed out earlier stays intact.
  EXPECT_EQ(first->ir.parts[0].name, "A");

  // Another path with the same bytes is another file.
  EXPECT_NE(parse_once(cache, "/cache-test/y.vlib", part_b), changed);
}

TEST(ImportCache, BoundedInFiles) {
  ImportCache cache;
  const auto kept = parse_once(cache, "/cache-bound/0.vlib", part_a);
  for (int i = 1; i <= 1000; ++i) parse_once(cache, "/cache-bound/" + std::to_string(i) + ".vlib", part_a);
  // The least recently used file has been dropped, the most recent one is still there.
  EXPECT_NE(parse_once(cache, "/cache-bound/0.vlib", part_a), kept);
  const auto last = parse_once(cache, "/cache-bound/1000.vlib", part_a);
  EXPECT_EQ(parse_once(cache, "/cache-bound/1000.vlib", part_a), last);
}

std::vector<std::shared_ptr<const ParsedImport>> analyse(ImportCache& cache, const std::string& document,
                                                         int files) {
  ImportCache::Use use(cache, document);
  std::vector<std::shared_ptr<const ParsedImport>> parsed;
  for (int i = 0; i < files; ++i) {
    parsed.push_back(use.parse("/" + document + "/" + std::to_string(i) + ".vlib", part_a));
  }
  return parsed;
}

// A document that imports more files than the bounds allow keeps all of them, analysis after
// analysis, in the same order of use that would make a plain least-recently-used cache miss
// every time; closing it gives the room back.
TEST(ImportCache, KeepsWhatOpenDocumentsImport) {
  ImportCache cache(ImportCache::Bounds{4, 1});
  const auto first = analyse(cache, "a", 6);
  EXPECT_EQ(cache.size(), 6U);
  EXPECT_EQ(analyse(cache, "a", 6), first);
  const auto other = analyse(cache, "b", 5);
  EXPECT_EQ(cache.size(), 11U);
  EXPECT_EQ(analyse(cache, "a", 6), first);
  EXPECT_EQ(analyse(cache, "b", 5), other);

  // A later analysis of "a" that needs fewer files lowers what is kept for it.
  analyse(cache, "a", 2);
  EXPECT_EQ(cache.size(), 7U);
  cache.forget_document("a");
  EXPECT_EQ(cache.size(), 5U);
  cache.forget_document("b");
  cache.forget_document("never analysed");
  EXPECT_EQ(cache.size(), 0U);  // one byte of memory holds no parse
}

// Within one use nothing is dropped, whatever the bounds say; at its end a use without a document
// keeps nothing beyond them.
TEST(ImportCache, NothingDroppedDuringAUse) {
  ImportCache cache(ImportCache::Bounds{2, std::size_t{1} << 30});
  {
    ImportCache::Use use(cache, "");
    const auto early = use.parse("/u/0.vlib", part_a);
    for (int i = 1; i < 5; ++i) use.parse("/u/" + std::to_string(i) + ".vlib", part_a);
    EXPECT_EQ(use.parse("/u/0.vlib", part_a), early);
    EXPECT_EQ(cache.size(), 5U);
  }
  EXPECT_EQ(cache.size(), 2U);
}

}  // namespace
}  // namespace vorn
