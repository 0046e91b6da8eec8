// Growing lists that accumulate over repeated blocks: room for one more block, and appending
// one list to another by moving its items; and letting a list that is no longer read go.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace vorn {

// Makes room for `more` items: exactly for the first block, so large lists hold no slack, and at
// least doubling for later ones, so that many small blocks stay linear.
template <typename T>
void reserve_more(std::vector<T>& list, std::size_t more) {
  const std::size_t needed = list.size() + more;
  if (needed > list.capacity()) list.reserve(std::max(needed, list.empty() ? needed : 2 * list.capacity()));
}

// Moves the items of `from` to the end of `to`: lists accumulate over repeated blocks.
template <typename T>
void append(std::vector<T>& to, std::vector<T>&& from) {
  if (to.empty()) {
    to = std::move(from);
  } else {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }
}

// Frees the list's storage, not only its items.
template <typename T>
void release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

}  // namespace vorn
