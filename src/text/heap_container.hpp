// A standard container kept on the heap.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vorn {

// Used like the container it holds for a member that is mostly empty: an empty one takes one
// pointer in its record instead of the container's own size (a vector's 24 bytes, a map's 48),
// which counts in records held by the thousand. It copies, moves and compares like the container;
// only the operations its users need are passed on.
template <typename Container>
class HeapContainer {
 public:
  using value_type = typename Container::value_type;
  using const_iterator = typename Container::const_iterator;

  HeapContainer() = default;
  HeapContainer(Container items) {
    if (!items.empty()) ptr_ = std::make_unique<Container>(std::move(items));
  }
  HeapContainer(std::initializer_list<value_type> items) : HeapContainer(Container(items)) {}
  HeapContainer(const HeapContainer& other) : HeapContainer(other.items()) {}
  HeapContainer(HeapContainer&&) noexcept = default;
  HeapContainer& operator=(const HeapContainer& other) {
    if (this != &other) *this = HeapContainer(other);
    return *this;
  }
  HeapContainer& operator=(HeapContainer&&) noexcept = default;
  ~HeapContainer() = default;

  // The contents as the container itself, for code that takes one.
  const Container& items() const {
    static const Container none;
    return ptr_ ? *ptr_ : none;
  }

  bool empty() const { return !ptr_ || ptr_->empty(); }
  std::size_t size() const { return ptr_ ? ptr_->size() : 0; }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  const value_type& operator[](std::size_t index) const { return (*ptr_)[index]; }
  template <typename Key>
  decltype(auto) at(const Key& key) const {
    return items().at(key);
  }
  template <typename Key>
  decltype(auto) at(const Key& key) {
    return edit().at(key);
  }

  void push_back(value_type item) { edit().push_back(std::move(item)); }
  template <typename Key, typename Value>
  void insert_or_assign(Key&& key, Value&& value) {
    edit().insert_or_assign(std::forward<Key>(key), std::forward<Value>(value));
  }

  friend bool operator==(const HeapContainer& a, const HeapContainer& b) { return a.items() == b.items(); }
  friend bool operator==(const HeapContainer& a, const Container& b) { return a.items() == b; }

 private:
  Container& edit() {
    if (!ptr_) ptr_ = std::make_unique<Container>();
    return *ptr_;
  }

  std::unique_ptr<Container> ptr_;
};

template <typename T>
using HeapVector = HeapContainer<std::vector<T>>;

template <typename Key, typename Value>
using HeapMap = HeapContainer<std::map<Key, Value>>;

}  // namespace vorn
