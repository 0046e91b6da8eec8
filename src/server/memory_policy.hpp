// How the server holds its memory and when it gives memory back to the system.
//
// Each keystroke builds and frees about as much as the one before. Memory given back after it
// would be faulted in again by the next one, a page at a time: for a large document that costs
// more than the analysis itself. So freed memory stays with the process while the editor keeps
// sending work, and goes back only where it is unlikely to be needed soon: after a close, after
// an analysis that failed (it may have taken far more than any good one), after a document's text
// shrank by much, and once the server has had nothing to do for a moment. The price is a heap as
// large as the largest recent analysis needed while the user types.
//
// The largest block of an analysis, a parse's node list, is reserved for the whole text but at
// most just under 32 MiB (`reserve_nodes`, src/peg/peg.cpp), so that it too stays in the heap.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

namespace vorn {

// Sets the allocator up for the server: called once, before any other thread starts.
void configure_allocator();

// Gives the heap's free memory back to the system, but for a few MB at its top that the next
// allocations take.
void trim_memory();

// When freed memory goes back. Used by the one thread that runs the handlers.
class MemoryPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  // `trim` gives memory back; tests count its calls.
  explicit MemoryPolicy(std::function<void()> trim = trim_memory) : trim_(std::move(trim)) {}

  // How long the server has nothing to do before it gives back what the work before freed, and
  // the least time between two such trims: each costs the next keystroke the faults of what it
  // gave back, so one that a slow client or a short pause calls for at every keystroke would
  // bring back what keeping the memory saves.
  std::chrono::milliseconds idle_delay{2000};
  std::chrono::milliseconds idle_trim_interval{30000};

  // After a document's state was replaced (`old_text` 0 when it had none) and the old state and
  // whatever the analysis built besides the new one were freed.
  void replaced(std::size_t old_text, std::size_t new_text);
  // After a document's close, its state freed.
  void closed();
  // After an analysis that failed, everything it built freed.
  void failed();
  // After `idle_delay` with nothing to do, at `now`: trims when work freed memory since the last
  // trim, unless that trim is too recent; then returns when to look again.
  std::optional<Clock::time_point> idle(Clock::time_point now);

 private:
  void trim(Clock::time_point now);

  std::function<void()> trim_;
  bool freed_ = false;  // work freed memory since the last trim
  std::optional<Clock::time_point> last_trim_;
};

}  // namespace vorn
