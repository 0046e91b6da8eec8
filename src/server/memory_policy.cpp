#include "server/memory_policy.hpp"

#include <malloc.h>

namespace vorn {

namespace {

// A state holds about ten times its text, so a text shorter by this much left tens of MB that the
// next keystrokes will not fill again.
constexpr std::size_t much_shorter = 1024 * 1024;

// Left at the top of the heap by a trim, for the allocations that come right after it.
constexpr std::size_t trim_pad = 4 * 1024 * 1024;

}  // namespace

void configure_allocator() {
#ifdef __GLIBC__
  // One heap for every thread: the reader allocates each message's whole text and the handler
  // thread frees it, so an arena of the reader's own would keep free space the analyses cannot use.
  mallopt(M_ARENA_MAX, 1);
  // Blocks up to 32 MiB (the most the allocator accepts) come from the heap, where the next
  // keystroke finds them again, rather than being mapped and unmapped each time; and freeing gives
  // the heap's top back only once 128 MiB of it are free. Everything else waits for a trim.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

void trim_memory() {
#ifdef __GLIBC__
  malloc_trim(trim_pad);
#endif
}

void MemoryPolicy::replaced(std::size_t old_text, std::size_t new_text) {
  if (old_text >= new_text + much_shorter) {
    trim(Clock::now());
  } else {
    freed_ = true;
  }
}

void MemoryPolicy::closed() { trim(Clock::now()); }

void MemoryPolicy::failed() { trim(Clock::now()); }

std::optional<MemoryPolicy::Clock::time_point> MemoryPolicy::idle(Clock::time_point now) {
  if (!freed_) return std::nullopt;
  if (last_trim_ && now < *last_trim_ + idle_trim_interval) return *last_trim_ + idle_trim_interval;
  trim(now);
  return std::nullopt;
}

void MemoryPolicy::trim(Clock::time_point now) {
  freed_ = false;
  last_trim_ = now;
  trim_();
}

}  // namespace vorn
