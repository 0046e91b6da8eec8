// Parse trees built by hand, for shapes no real text produces.
#pragma once

#include <initializer_list>
#include <string>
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

inline void flatten(const HandNode& node, peg::NodeList& out) {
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

// A node given by its leaf texts alone: `lay` writes the leaves one after another, a space
// between, and computes every offset, so shapes no real text produces need no counting.
struct Laid {
  Rule rule;
  std::string_view text;  // a leaf's text; ignored for a node with children
  std::vector<Laid> children = {};
};

inline HandNode lay(const Laid& node, std::string& text) {
  HandNode out{node.rule, text.size(), 0, {}};
  if (node.children.empty()) {
    text += node.text;
  } else {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      if (i > 0) text += ' ';
      out.children.push_back(lay(node.children[i], text));
    }
  }
  out.end = text.size();
  return out;
}

// A tree with the one top-level node `root` over `text`, which `lay` fills; `text` must outlive
// the tree.
inline ParseTree laid_tree(const Laid& root, std::string& text) {
  text.clear();
  HandNode node = lay(root, text);
  return hand_tree(text, {node});
}

}  // namespace vorn::test
