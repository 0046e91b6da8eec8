// Room for the items of one more block in a list that accumulates over repeated blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorn {

// Makes room for `more` items: exactly for the first block, so large lists hold no slack, and at
// least doubling for later ones, so that many small blocks stay linear.
template <typename T>
void reserve_more(std::vector<T>& list, std::size_t more) {
  const std::size_t needed = list.size() + more;
  if (needed > list.capacity()) list.reserve(std::max(needed, list.empty() ? needed : 2 * list.capacity()));
}

}  // namespace vorn
