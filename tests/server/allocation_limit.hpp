// Running code out of memory on purpose: while an AllocationLimit lives, every request to the
// global operator new for more than its bound throws std::bad_alloc, in every thread. This test
// binary replaces operator new and delete for it (allocation_limit.cpp); smaller requests are
// served as usual, so a test that sends one large message can run the server out of memory for
// that message only.
#pragma once

#include <cstddef>

namespace vorn::test {

class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t most_bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace vorn::test
