// An immutable text whose copies cost a constant number of bytes, however long it is.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

// Used where one text is copied into many records (the endpoints of a bus connection, the copies
// of a figure pattern): up to 15 bytes live in place, a longer text in one heap block that every
// copy shares. The count is atomic because copies may be freed on another thread than the one
// that made them.
class SharedText {
 public:
  static constexpr std::size_t kInlineCapacity = 15;

  SharedText() noexcept : bytes_{} {}
  explicit SharedText(std::string_view text);
  SharedText(const SharedText& other) noexcept;
  SharedText(SharedText&& other) noexcept;
  SharedText& operator=(const SharedText& other) noexcept;
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText() { release(); }

  std::string_view view() const noexcept {
    return is_shared() ? std::string_view(block()->data, block()->size)
                       : std::string_view(bytes_, tag());
  }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const noexcept { return is_shared() ? block()->size : tag(); }
  bool empty() const noexcept { return size() == 0; }

  // Whether both are one shared block: equal without reading the text.
  bool shares_block_with(const SharedText& other) const noexcept {
    return is_shared() && other.is_shared() && block() == other.block();
  }

  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.shares_block_with(b) || a.view() == b.view();
  }
  friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }

  // std::hash of the text; a long text's is computed once, when its block is made.
  std::size_t hash() const noexcept {
    return is_shared() ? block()->hash : std::hash<std::string_view>()(view());
  }

 private:
  struct Block {
    std::atomic<std::size_t> references;
    std::size_t hash;
    std::size_t size;
    char data[1];  // `size` bytes
  };
  static constexpr std::uint8_t kShared = 0xFF;

  std::uint8_t tag() const noexcept { return static_cast<std::uint8_t>(bytes_[kInlineCapacity]); }
  bool is_shared() const noexcept { return tag() == kShared; }
  Block* block() const noexcept;
  void release() noexcept;

  // An inline text's bytes, or the block's address; the last byte is the tag: the length of an
  // inline text, or kShared.
  alignas(Block*) char bytes_[kInlineCapacity + 1];
};
static_assert(sizeof(SharedText) == 16);

}  // namespace vorn

template <>
struct std::hash<vorn::SharedText> {
  std::size_t operator()(const vorn::SharedText& text) const noexcept { return text.hash(); }
};

namespace vorn {

// Hashes shared and plain texts alike, so that a table keyed by shared texts (with
// std::equal_to<>) can be asked with a plain one without making a shared text of it.
struct SharedTextHash {
  using is_transparent = void;
  std::size_t operator()(const SharedText& text) const noexcept { return text.hash(); }
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>()(text);
  }
};

}  // namespace vorn
