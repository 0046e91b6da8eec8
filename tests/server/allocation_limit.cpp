#include "allocation_limit.hpp"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace vorn::test {
namespace {

std::atomic<std::size_t> most_bytes{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t size) noexcept {
  if (size > most_bytes.load(std::memory_order_relaxed)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bound) { most_bytes.store(bound); }

AllocationLimit::~AllocationLimit() { most_bytes.store(std::numeric_limits<std::size_t>::max()); }

}  // namespace vorn::test

// Every form that memory from these may be given back through is replaced too, so a block is
// always freed by the allocator that made it (the sanitizers check that). The array and aligned
// forms keep their own pairs.
void* operator new(std::size_t size) {
  void* block = vorn::test::allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vorn::test::allocate(size); }

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
