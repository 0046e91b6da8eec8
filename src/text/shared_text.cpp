/*
 * A short text is copied into bytes_ with its length in the tag byte; a longer one goes into a
 * heap block holding a reference count, the hash and the size before the bytes, and bytes_ holds
 * the block's address under the tag kShared.
 */
#include "text/shared_text.hpp"

#include <cstring>
#include <new>

namespace vorn {

SharedText::SharedText(std::string_view text) : bytes_{} {
  if (text.size() <= kInlineCapacity) {
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[kInlineCapacity] = static_cast<char>(text.size());
    return;
  }
  // Header plus exactly `size` bytes; the count starts at 1 for this owner.
  void* storage = ::operator new(offsetof(Block, data) + text.size());
  Block* block =
      ::new (storage) Block{{1}, std::hash<std::string_view>()(text), text.size(), {}};
  std::memcpy(block->data, text.data(), text.size());
  std::memcpy(bytes_, &block, sizeof block);
  bytes_[kInlineCapacity] = static_cast<char>(kShared);
}

SharedText::Block* SharedText::block() const noexcept {
  Block* block;
  std::memcpy(&block, bytes_, sizeof block);
  return block;
}

SharedText::SharedText(const SharedText& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  if (is_shared()) block()->references.fetch_add(1, std::memory_order_relaxed);
}

SharedText::SharedText(SharedText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // Tag 0 leaves the source an empty inline text, so its destructor frees nothing.
  other.bytes_[kInlineCapacity] = 0;
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
  // The temporary takes a reference first, then move assignment releases the old text.
  if (this != &other) *this = SharedText(other);
  return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
  if (this != &other) {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kInlineCapacity] = 0;
  }
  return *this;
}

void SharedText::release() noexcept {
  if (!is_shared()) return;
  // The last owner must see every write the other owners made before letting go.
  Block* shared = block();
  // fetch_sub returns the count before the decrement: 1 means this was the last owner.
  if (shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    shared->~Block();
    ::operator delete(shared);
  }
  bytes_[kInlineCapacity] = 0;
}

}  // namespace vorn
