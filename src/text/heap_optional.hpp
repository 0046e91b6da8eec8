// An optional value kept on the heap.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorn {

// Used like std::optional for a large member that is rarely set: an unset one takes one pointer in
// its record instead of the whole value, which counts in records held by the thousand.
template <typename T>
class HeapOptional {
 public:
  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  template <typename U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, HeapOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> && std::is_constructible_v<T, U &&>)
  HeapOptional(U&& value) : ptr_(std::make_unique<T>(std::forward<U>(value))) {}
  HeapOptional(const std::optional<T>& value) {
    if (value) ptr_ = std::make_unique<T>(*value);
  }
  HeapOptional(std::optional<T>&& value) {
    if (value) ptr_ = std::make_unique<T>(std::move(*value));
  }
  HeapOptional(const HeapOptional& other) {
    if (other) ptr_ = std::make_unique<T>(*other);
  }
  HeapOptional(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(const HeapOptional& other) {
    if (this != &other) ptr_ = other ? std::make_unique<T>(*other) : nullptr;
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  ~HeapOptional() = default;

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    return a && b ? *a == *b : a.has_value() == b.has_value();
  }
  friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a; }
  friend bool operator==(const HeapOptional& a, const std::optional<T>& b) { return b ? a && *a == *b : !a; }
  // Against a value: as std::optional compares.
  template <typename U>
    requires(!std::is_same_v<U, HeapOptional> && !std::is_same_v<U, std::nullopt_t> &&
             !std::is_same_v<U, std::optional<T>>)
  friend bool operator==(const HeapOptional& a, const U& b) {
    return a && *a == b;
  }

 private:
  std::unique_ptr<T> ptr_;
};

}  // namespace vorn
