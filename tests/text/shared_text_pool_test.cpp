// A pool of shared texts: equal long texts come out as one block, short ones as they are.
#include <string>

#include "text/shared_text_pool.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(SharedTextPool, EqualLongTextsShareOneBlock) {
  const std::string long_a(40, 'a');
  const std::string long_b = long_a + "b";
  SharedTextPool pool;
  const SharedText a = pool.make(long_a);
  EXPECT_TRUE(pool.make(long_a).shares_block_with(a));
  EXPECT_FALSE(pool.make(long_b).shares_block_with(a));

  // A text made apart comes back as the pool's block, or becomes it when the pool has none.
  const SharedText apart(long_a);
  EXPECT_TRUE(pool.same(apart).shares_block_with(a));
  EXPECT_TRUE(pool.same(apart).shares_block_with(a));  // met before: found by its block
  const SharedText other(long_a + "c");
  EXPECT_TRUE(pool.same(other).shares_block_with(other));
  EXPECT_TRUE(pool.make(other.view()).shares_block_with(other));

  // Short texts live in place: there is no block to share, and they pass through unchanged.
  for (const SharedText& text : {pool.make("U1"), pool.same(SharedText("U1"))}) {
    EXPECT_EQ(text, "U1");
    EXPECT_FALSE(text.shares_block_with(pool.make("U1")));
  }
  // The hash kept with a block is the text's.
  EXPECT_EQ(a.hash(), std::hash<std::string_view>()(long_a));
  EXPECT_EQ(SharedTextHash()(a), SharedTextHash()(std::string_view(long_a)));
}

}  // namespace
}  // namespace vorn
