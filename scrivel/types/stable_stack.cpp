#include "scrivel/types/stable_stack.h"

#include <sys/mman.h>

namespace scrivel {

namespace {

// Released reservations kept for the thread's next stacks. The entries are plain data, so a
// stack released while the thread ends (after the closer ran) finds the cache closed instead
// of a destroyed object.
struct Entry {
  void *p;
  std::size_t bytes;
};
thread_local Entry entries[4];
thread_local bool closed = false;

struct Closer {
  ~Closer() {
    closed = true;
    for (Entry &e : entries)
      if (e.p)
        ::munmap(e.p, e.bytes);
  }
};
thread_local Closer closer;

} // namespace

void *stable_stack_reserve(std::size_t bytes) {
  if (!closed) {
    (void)&closer; // registers the closer for this thread
    for (Entry &e : entries)
      if (e.p && e.bytes == bytes)
        return std::exchange(e.p, nullptr);
  }
  void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED)
    throw std::bad_alloc();
  return p;
}

void stable_stack_release(void *p, std::size_t bytes, std::size_t touched) noexcept {
  // The pages a stack used beyond its first few go back to the system; the address space may
  // serve again. The first pages stay, so that the thread's next script (a runner's next
  // request) neither unmaps them nor faults them in again.
  const std::size_t kept = bytes < stable_stack_kept_bytes ? bytes : stable_stack_kept_bytes;
  const std::size_t used = touched < bytes ? touched : bytes;
  if (!closed &&
      (used <= kept || ::madvise(static_cast<char *>(p) + kept, used - kept, MADV_DONTNEED) == 0))
    for (Entry &e : entries)
      if (!e.p) {
        e = {p, bytes};
        return;
      }
  ::munmap(p, bytes);
}

} // namespace scrivel
