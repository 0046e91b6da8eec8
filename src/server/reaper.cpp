#include "server/reaper.hpp"

#include <malloc.h>

#include <system_error>

namespace vorn {

namespace {

// About twenty times as much state as text is freed with it. The state of a text this large is
// given back as soon as it is freed, though its document's next analysis faults much of it in
// again: kept, the heap would stay as large as that analysis ever needs while its parse holds the
// node store (mapped apart from the heap) besides, and the peak would be the sum of the two.
constexpr std::size_t large_text = 1024 * 1024;

}  // namespace

Reaper::Reaper() {
  try {
    thread_ = std::thread(&Reaper::run, this);
  } catch (const std::system_error&) {
    // No thread to spare: the snapshots are freed where they are dropped.
  }
}

Reaper::~Reaper() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void Reaper::drop(DocumentStore::Snapshot state, std::size_t kept_text) {
  if (state == nullptr) return;
  if (!thread_.joinable()) {
    free_one(Dropped{std::move(state), kept_text});
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(Dropped{std::move(state), kept_text});
  }
  queued_.notify_one();
}

void Reaper::drop_now(DocumentStore::Snapshot state, std::size_t kept_text) {
  {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return queue_.empty() && !freeing_; });
  }
  if (state != nullptr) free_one(Dropped{std::move(state), kept_text});
}

void Reaper::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Dropped next = std::move(queue_.front());
    queue_.pop_front();
    freeing_ = true;
    lock.unlock();
    free_one(std::move(next));
    lock.lock();
    freeing_ = false;
    if (queue_.empty()) drained_.notify_all();
  }
}

void Reaper::free_one(Dropped dropped) {
  const std::size_t freed_text = dropped.state->text.size();
  dropped.state.reset();
  if (freed_text < large_text) {
    if (freed_text <= dropped.kept_text) return;
    text_freed_since_trim_ += freed_text - dropped.kept_text;
    if (text_freed_since_trim_ < large_text) return;
  }
  text_freed_since_trim_ = 0;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace vorn
