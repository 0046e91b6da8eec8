// Appending one list to another by moving its items.
#pragma once

#include <iterator>
#include <utility>
#include <vector>

namespace vorn {

// Moves the items of `from` to the end of `to`: lists accumulate over repeated blocks.
template <typename T>
void append(std::vector<T>& to, std::vector<T>&& from) {
  if (to.empty()) {
    to = std::move(from);
  } else {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }
}

}  // namespace vorn
