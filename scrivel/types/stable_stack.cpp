#include "scrivel/types/stable_stack.h"

#include <sys/mman.h>

namespace scrivel {

void *stable_stack_reserve(std::size_t bytes) {
  void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED)
    throw std::bad_alloc();
  return p;
}

void stable_stack_release(void *p, std::size_t bytes) noexcept { ::munmap(p, bytes); }

} // namespace scrivel
