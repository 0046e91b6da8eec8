// Node lists change where they keep their nodes with their size: the heap, or a mapping of their own
// once large. Each storage must go back the way it came.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "peg/peg.hpp"

namespace vorn::peg {
namespace {

TEST(NodeList, KeepsItsNodesAcrossBothKindsOfStorage) {
  constexpr std::size_t large = std::size_t{2} << 20;  // 32 MiB of nodes
  NodeList nodes;
  for (std::uint32_t i = 0; i < 100; ++i) nodes.emplace_back(RuleId(i), i + 1, i, i + 1);
  const NodeList small = nodes;
  nodes.resize(large);
  nodes.back() = Node(7, 3, 1, 2);
  const NodeList copy = nodes;
  nodes.resize(small.size());
  nodes.shrink_to_fit();
  EXPECT_EQ(nodes, small);
  ASSERT_EQ(copy.size(), large);
  EXPECT_EQ(copy.back(), Node(7, 3, 1, 2));
  EXPECT_EQ(NodeList(copy.begin(), copy.begin() + 100), small);
}

}  // namespace
}  // namespace vorn::peg
