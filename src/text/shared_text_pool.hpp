// One block per distinct long text among the texts of one pass.
#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "text/shared_text.hpp"

namespace vorn {

// Equal long texts that come through one pool share one block, so they compare equal by
// identity and a table keyed by them hashes and compares each in constant time however long it
// is. Texts short enough to live in place pass through untouched: the usual names cost nothing.
class SharedTextPool {
 public:
  // `text` as a shared text; a long one refers to the pool's block of that text.
  SharedText make(std::string_view text);
  // An equal text whose block is the pool's. A block met before is known by its address, so only
  // the first meeting of each block reads its text.
  SharedText same(const SharedText& text);

 private:
  struct ByBlock {
    std::size_t operator()(const SharedText& text) const noexcept { return text.hash(); }
    bool operator()(const SharedText& a, const SharedText& b) const noexcept {
      return a.shares_block_with(b);
    }
  };

  std::unordered_set<SharedText, SharedTextHash, std::equal_to<>> texts_;  // long ones only
  std::unordered_map<SharedText, SharedText, ByBlock, ByBlock> met_;  // a block met to the pool's
};

}  // namespace vorn
