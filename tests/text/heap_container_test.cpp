// Containers kept on the heap: one pointer when empty, and otherwise the container's behaviour.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "text/heap_container.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Names = std::vector<std::string>;
using Aliases = std::map<std::string, std::string>;

static_assert(sizeof(HeapVector<std::string>) == sizeof(void*));
static_assert(sizeof(HeapMap<std::string, std::string>) == sizeof(void*));

// However it came to be empty, an empty holder reads and compares as an empty container.
TEST(HeapContainer, EmptyReadsAsTheEmptyContainer) {
  HeapVector<std::string> moved_from{"a"};
  HeapVector<std::string> taker = std::move(moved_from);
  const HeapVector<std::string> empties[] = {{}, Names{}, HeapVector<std::string>(HeapVector<std::string>{}),
                                             std::move(moved_from)};
  for (const HeapVector<std::string>& empty : empties) {
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty, Names{});
    EXPECT_EQ(empty, HeapVector<std::string>{});
    EXPECT_NE(empty, taker);
    EXPECT_THROW((void)empty.at(0), std::out_of_range);
  }
  HeapVector<std::string> editable;
  EXPECT_THROW(editable.at(0) = "x", std::out_of_range);
  EXPECT_EQ(editable, Names{});
}

// Copies are deep: changing one leaves the other as it was.
TEST(HeapContainer, CopiesAreIndependent) {
  HeapVector<std::string> list{"a", "b"};
  HeapVector<std::string> copy = list;
  copy.push_back("c");
  copy.at(0) = "z";
  EXPECT_EQ(list, (Names{"a", "b"}));
  EXPECT_EQ(copy, (Names{"z", "b", "c"}));
  EXPECT_EQ(copy[2], "c");

  list = copy;
  EXPECT_EQ(list, copy);
  const HeapVector<std::string>& self = list;
  list = self;
  EXPECT_EQ(list, (Names{"z", "b", "c"}));
  list = HeapVector<std::string>{};
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(copy.size(), 3u);
}

// Equality is the contents', in order, against a holder or the container itself.
TEST(HeapContainer, ComparesByContents) {
  HeapVector<std::string> pushed;
  pushed.push_back("a");
  pushed.push_back("b");
  EXPECT_EQ(pushed, HeapVector<std::string>(Names{"a", "b"}));
  EXPECT_TRUE(Names({"a", "b"}) == pushed);
  EXPECT_NE(pushed, (Names{"b", "a"}));
  EXPECT_NE(pushed, (Names{"a"}));
  EXPECT_EQ(pushed.items(), (Names{"a", "b"}));
}

// A map keeps its key order, and a later value for a key replaces the earlier one.
TEST(HeapContainer, MapKeepsKeyOrder) {
  HeapMap<std::string, std::string> aliases;
  aliases.insert_or_assign("c", "z");
  aliases.insert_or_assign("a", "x");
  aliases.insert_or_assign("c", "y");
  EXPECT_EQ(aliases, (Aliases{{"a", "x"}, {"c", "y"}}));
  std::string keys;
  for (const auto& [key, alias] : aliases) keys += key;
  EXPECT_EQ(keys, "ac");
  EXPECT_EQ(std::as_const(aliases).at("c"), "y");
  EXPECT_THROW((void)std::as_const(aliases).at("b"), std::out_of_range);
  using Map = HeapMap<std::string, std::string>;
  EXPECT_THROW((void)Map{}.at("a"), std::out_of_range);
}

}  // namespace
}  // namespace vorn
