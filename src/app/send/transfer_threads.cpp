/*
 * Joins transfer threads, the finished ones in passing or all of them at the end.
 */
#include "app/send/transfer_threads.h"

namespace selvor::send {

void TransferThreads::reap_locked() {
  std::erase_if(threads_, [](Entry &e) {
    if (!e.done->load())
      return false;
    e.thread.join();
    return true;
  });
}

void TransferThreads::join_all() {
  std::vector<Entry> all;
  {
    // The list is emptied under the lock but joined outside it, so a slow transfer does not block
    // other callers.
    std::lock_guard lock(mutex_);
    all.swap(threads_);
  }
  for (auto &e : all)
    if (e.thread.joinable())
      e.thread.join();
}

std::size_t TransferThreads::running() {
  std::lock_guard lock(mutex_);
  reap_locked();
  return threads_.size();
}

} // namespace selvor::send
