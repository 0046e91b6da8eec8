// Shared texts: short ones in place, long ones in one block that every copy refers to.
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/shared_text.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(SharedText, HoldsItsTextAcrossCopiesMovesAndAssignments) {
  for (const std::string& text : {std::string(), std::string("U1"), std::string(15, 'a'),
                                 std::string(16, 'b'), std::string(5000, 'c')}) {
    SCOPED_TRACE(text.size());
    const SharedText original(text);
    EXPECT_EQ(original.view(), text);
    EXPECT_EQ(original.size(), text.size());
    EXPECT_EQ(original.empty(), text.empty());

    SharedText copy = original;
    SharedText moved = std::move(copy);
    EXPECT_EQ(moved, original);
    EXPECT_EQ(copy.view(), "");  // a moved-from text is empty, whichever way it was held

    SharedText assigned("something else entirely, and long enough to share");
    assigned = moved;
    EXPECT_EQ(assigned.str(), text);
    const SharedText& alias = assigned;
    assigned = alias;  // self-assignment keeps the text
    EXPECT_EQ(assigned.view(), text);
    SharedText taken("x");
    taken = std::move(assigned);
    EXPECT_EQ(taken.view(), text);
  }
}

// The point of the type: a copy of a long text costs the record's bytes, not the text's.
TEST(SharedText, CopiesOfALongTextShareOneBlock) {
  const SharedText name(std::string(16000, 'N'));
  const std::vector<SharedText> copies(1000, name);
  for (const SharedText& copy : copies) {
    EXPECT_TRUE(copy.shares_block_with(name));
    EXPECT_EQ(copy.view().data(), name.view().data());
  }
  EXPECT_FALSE(SharedText("short").shares_block_with(SharedText("short")));
  EXPECT_FALSE(name.shares_block_with(SharedText(name.view())));  // equal, but made apart
  EXPECT_EQ(name, SharedText(name.view()));

  // A short text whose bytes happen to spell the block's address is still another text.
  char address[sizeof(void*)];
  std::memcpy(address, &name, sizeof address);
  const SharedText look_alike(std::string_view(address, sizeof address));
  EXPECT_FALSE(look_alike.shares_block_with(name));
  EXPECT_FALSE(name.shares_block_with(look_alike));
  EXPECT_NE(name, look_alike);
}

TEST(SharedText, ComparesAndHashesByContent) {
  const std::string long_a(40, 'a');
  const std::string long_b = long_a + "b";
  EXPECT_EQ(SharedText(long_a), long_a);
  EXPECT_NE(SharedText(long_a), SharedText(long_b));
  EXPECT_LT(SharedText(long_a), SharedText(long_b));
  EXPECT_LT(SharedText("Z"), SharedText(long_a));
  EXPECT_GT(SharedText("b"), std::string_view("a"));
  EXPECT_TRUE("U1" == SharedText("U1"));

  std::unordered_set<SharedText> set{SharedText(long_a), SharedText("x")};
  EXPECT_TRUE(set.contains(SharedText(long_a)));
  EXPECT_FALSE(set.contains(SharedText(long_b)));
  EXPECT_EQ(std::hash<SharedText>()(SharedText(long_b)), std::hash<std::string_view>()(long_b));
}

// Copies made on one thread and dropped on others free the block once (the sanitizers watch).
TEST(SharedText, CopiesMayBeDroppedOnOtherThreads) {
  std::vector<SharedText> left(10000, SharedText(std::string(100, 'q')));
  std::vector<SharedText> right = left;
  std::thread a([&] { left.clear(); });
  std::thread b([&] { right.clear(); });
  a.join();
  b.join();
  EXPECT_TRUE(left.empty() && right.empty());
}

}  // namespace
}  // namespace vorn
