// A value kept on the heap behind one pointer and copied with its owner.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorn {

// What a default-made HeapValue holds.
enum class HeapDefault : std::uint8_t {
  Empty,  // nothing, as std::optional
  Value,  // a default-made T: then it is never empty but when moved from
};

// An owned, copyable pointer: one pointer in its record instead of the whole value, for a large
// member that is rarely set (HeapOptional) or the recursive parts of a tree (Box). Copies are
// deep; two compare equal when both are empty or both hold equal values.
template <typename T, HeapDefault made = HeapDefault::Empty>
class HeapValue {
  static constexpr bool optional = made == HeapDefault::Empty;

 public:
  HeapValue()
    requires optional
  = default;
  HeapValue()
    requires(!optional)
      : ptr_(std::make_unique<T>()) {}
  HeapValue(std::nullopt_t)
    requires optional
  {}
  template <typename U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, HeapValue> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> && std::is_constructible_v<T, U &&>)
  HeapValue(U&& value) : ptr_(std::make_unique<T>(std::forward<U>(value))) {}
  HeapValue(const std::optional<T>& value)
    requires optional
  {
    if (value) ptr_ = std::make_unique<T>(*value);
  }
  HeapValue(std::optional<T>&& value)
    requires optional
  {
    if (value) ptr_ = std::make_unique<T>(std::move(*value));
  }
  HeapValue(const HeapValue& other) : ptr_(other ? std::make_unique<T>(*other) : nullptr) {}
  HeapValue(HeapValue&&) noexcept = default;
  HeapValue& operator=(const HeapValue& other) {
    if (this != &other) ptr_ = other ? std::make_unique<T>(*other) : nullptr;
    return *this;
  }
  HeapValue& operator=(HeapValue&&) noexcept = default;
  ~HeapValue() = default;

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  // Null when empty.
  T* get() { return ptr_.get(); }
  const T* get() const { return ptr_.get(); }

  friend bool operator==(const HeapValue& a, const HeapValue& b) {
    return a && b ? *a == *b : a.has_value() == b.has_value();
  }
  // Against std::optional and plain values, for the optional form only: a box stands in a tree
  // whose T is not complete where these would be looked at.
  friend bool operator==(const HeapValue& a, std::nullopt_t)
    requires optional
  {
    return !a;
  }
  friend bool operator==(const HeapValue& a, const std::optional<T>& b)
    requires optional
  {
    return b ? a && *a == *b : !a;
  }
  template <typename U>
    requires(optional && !std::is_same_v<U, HeapValue> && !std::is_same_v<U, std::nullopt_t> &&
             !std::is_same_v<U, std::optional<T>>)
  friend bool operator==(const HeapValue& a, const U& b) {
    return a && *a == b;
  }

 private:
  std::unique_ptr<T> ptr_;
};

// Used like std::optional for a large member that is rarely set: an unset one takes one pointer in
// its record instead of the whole value, which counts in records held by the thousand.
template <typename T>
using HeapOptional = HeapValue<T, HeapDefault::Empty>;

}  // namespace vorn
