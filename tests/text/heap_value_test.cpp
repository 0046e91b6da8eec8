// Values kept on the heap: the optional form starts empty, the boxed form starts with a value;
// both copy deeply, leave nothing behind when moved from, and compare by what they hold.
#include <optional>
#include <string>
#include <utility>

#include "text/heap_value.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Optional = HeapOptional<std::string>;
using Boxed = HeapValue<std::string, HeapDefault::Value>;

static_assert(sizeof(Optional) == sizeof(void*));
static_assert(sizeof(Boxed) == sizeof(void*));

TEST(HeapValue, DefaultMadeIsEmptyOrHoldsADefaultValue) {
  EXPECT_FALSE(Optional().has_value());
  EXPECT_EQ(Optional(), std::nullopt);
  EXPECT_FALSE(Optional(std::optional<std::string>()).has_value());
  ASSERT_TRUE(Boxed().has_value());
  EXPECT_EQ(*Boxed(), "");
}

// A copy owns a value of its own; a move hands the value over and leaves the source empty.
template <typename Held>
void copies_deeply_and_moves_out() {
  Held original(std::string("text"));
  Held copy = original;
  *copy += "!";
  EXPECT_EQ(*original, "text");
  EXPECT_EQ(*copy, "text!");
  copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_NE(copy.get(), original.get());

  const std::string* held = original.get();
  Held taker = std::move(original);
  EXPECT_EQ(taker.get(), held);
  EXPECT_FALSE(original.has_value());  // NOLINT(bugprone-use-after-move): what is left behind
  EXPECT_FALSE(Held(original).has_value());
  copy = original;
  EXPECT_EQ(copy.get(), nullptr);
}

TEST(HeapValue, CopiesDeeplyAndMovesOut) {
  copies_deeply_and_moves_out<Optional>();
  copies_deeply_and_moves_out<Boxed>();
}

TEST(HeapValue, ComparesAsStdOptional) {
  const Optional empty;
  const Optional a(std::string("a"));
  const std::optional<std::string> none;
  EXPECT_EQ(empty, Optional());
  EXPECT_NE(empty, a);
  EXPECT_EQ(a, Optional(std::optional<std::string>("a")));
  EXPECT_NE(a, Optional(std::string("b")));
  EXPECT_EQ(empty, none);
  EXPECT_NE(a, none);
  EXPECT_EQ(a, std::optional<std::string>("a"));
  EXPECT_EQ(a, "a");
  EXPECT_NE(a, "b");
  EXPECT_NE(empty, "a");
  EXPECT_EQ(Boxed(std::string("a")), Boxed(std::string("a")));
  EXPECT_NE(Boxed(std::string("a")), Boxed());
}

}  // namespace
}  // namespace vorn
