// Parse trees built by hand, for shapes no real text produces.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "grammar/grammar.hpp"

namespace vorn::test {

struct HandNode {
  Rule rule;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::vector<HandNode> children;
};

inline void flatten(const HandNode& node, std::vector<peg::Node>& out) {
  std::size_t index = out.size();
  out.push_back({static_cast<peg::RuleId>(node.rule), 0, node.start, node.end});
  for (const HandNode& child : node.children) flatten(child, out);
  out[index].next = static_cast<std::uint32_t>(out.size());
}

// A tree over `text` whose top-level nodes are `top`.
inline ParseTree hand_tree(std::string_view text, std::initializer_list<HandNode> top,
                           std::uint64_t base = 0) {
  ParseTree tree;
  tree.text = text;
  tree.base = base;
  for (const HandNode& node : top) flatten(node, tree.tree.nodes);
  return tree;
}

}  // namespace vorn::test
