// Frees the document snapshots that analyses replace on a thread of its own, so that neither an
// analysis nor its publication waits while a large state is taken apart.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "server/document_store.hpp"

namespace vorn {

// Used by the one thread that runs the handlers. The memory of a snapshot of a large text goes
// back to the system once it is freed, that of smaller ones once the snapshots freed have held much
// more text than the ones that replaced them: the allocator would keep it for the process otherwise.
class Reaper {
 public:
  Reaper();
  // Frees whatever is still queued, then ends the thread.
  ~Reaper();
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

  // Lets go of `state` on the reaper's thread; a snapshot someone else still holds stays valid
  // for as long as they hold it. `kept_text` is the size of the text that replaced it.
  void drop(DocumentStore::Snapshot state, std::size_t kept_text);

  // Lets go of `state` before returning, after everything queued before it: what the process
  // holds afterwards no longer depends on how far the thread has got.
  void drop_now(DocumentStore::Snapshot state, std::size_t kept_text);

 private:
  struct Dropped {
    DocumentStore::Snapshot state;
    std::size_t kept_text = 0;
  };

  void run();
  void free_one(Dropped dropped);

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable drained_;
  std::deque<Dropped> queue_;
  bool freeing_ = false;  // the thread holds one taken off the queue
  bool stopping_ = false;
  std::size_t text_freed_since_trim_ = 0;  // only touched by whoever frees, one at a time
  std::thread thread_;  // not joinable when it could not be started: everything is freed at once
};

}  // namespace vorn
