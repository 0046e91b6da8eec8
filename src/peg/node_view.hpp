// Read-only views over a parse tree, typed by a grammar's rule enumeration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "peg/peg.hpp"

namespace vorn::peg {

// The nodes of one parse with the text they index into. `base` is added to every offset a view
// reports, so a tree parsed from a tail of a text can report whole-text positions.
struct TextTree {
  Tree tree;
  std::string_view text;  // the parsed text; not owned
  std::uint64_t base = 0;
};

// One node of a TextTree: cheap to copy, valid while the tree and its text live.
template <class RuleEnum>
class NodeView {
 public:
  NodeView() = default;
  NodeView(const TextTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  RuleEnum rule() const { return static_cast<RuleEnum>(node().rule); }
  std::uint64_t start() const { return node().start() + tree_->base; }
  std::uint64_t end() const { return node().end() + tree_->base; }
  std::string_view text() const {
    const Node& n = node();
    return tree_->text.substr(n.start(), n.end() - n.start());
  }
  const TextTree& tree() const { return *tree_; }
  std::uint32_t index() const { return index_; }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = NodeView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = NodeView;
    Iterator() = default;
    Iterator(const TextTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
    NodeView operator*() const { return {tree_, index_}; }
    Iterator& operator++() {
      index_ = tree_->tree.nodes[index_].next;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const TextTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
  };

  struct Range {
    Iterator first, last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
    bool empty() const { return first == last; }
  };

  // The direct children, in source order.
  Range children() const { return {{tree_, index_ + 1}, {tree_, node().next}}; }

  // The n-th direct child (0-based), if there is one.
  std::optional<NodeView> child(std::size_t n) const {
    for (NodeView c : children()) {
      if (n-- == 0) return c;
    }
    return std::nullopt;
  }

  // The top-level nodes of a tree.
  static Range top(const TextTree& tree) {
    auto size = static_cast<std::uint32_t>(tree.tree.nodes.size());
    return {{&tree, 0}, {&tree, size}};
  }

 private:
  const Node& node() const { return tree_->tree.nodes[index_]; }
  const TextTree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

}  // namespace vorn::peg
