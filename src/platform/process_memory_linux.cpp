/*
 * Reads the resident size from /proc and passes paging advice to the kernel through madvise. The
 * buffer functions share one helper that narrows a byte range to its whole pages, and each
 * supplies only the advice to give.
 */
#include "platform/process_memory.h"

#include <cstdint>
#include <cstdio>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace selvor::platform {

std::size_t resident_set_bytes() {
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f)
    return 0;
  unsigned long size = 0, resident = 0;
  // The first two fields of statm are the total and the resident size, both counted in pages, so
  // the second is multiplied by the page size below.
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (n != 2)
    return 0;
  long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * static_cast<std::size_t>(page) : 0;
}

namespace {

// Calls `advise` on the whole pages inside the buffer.
template <class F> void whole_pages(void *data, std::size_t bytes, F advise) {
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || bytes == 0)
    return;
  const auto size = static_cast<std::uintptr_t>(page);
  // The start is rounded up and the end down: with 4096-byte pages, 10000 bytes at address 5000
  // give 8192 to 12288, a single page. A buffer without a whole page in it is left alone.
  char *first = static_cast<char *>(data);
  const std::uintptr_t into_first = reinterpret_cast<std::uintptr_t>(first) % size;
  char *begin = into_first == 0 ? first : first + (size - into_first);
  char *end = first + bytes - (reinterpret_cast<std::uintptr_t>(first + bytes) % size);
  if (end > begin)
    advise(begin, static_cast<std::size_t>(end - begin));
}

} // namespace

void prefer_huge_pages(void *data, std::size_t bytes) {
  whole_pages(data, bytes,
              [](char *begin, std::size_t n) { (void)madvise(begin, n, MADV_HUGEPAGE); });
}

void populate_pages(void *data, std::size_t bytes) {
  whole_pages(data, bytes,
              [](char *begin, std::size_t n) { (void)madvise(begin, n, MADV_POPULATE_WRITE); });
}

void release_pages(void *data, std::size_t bytes) {
  // This advice discards what the pages held, so the inward rounding is what keeps live bytes
  // beside the range intact.
  whole_pages(data, bytes,
              [](char *begin, std::size_t n) { (void)madvise(begin, n, MADV_DONTNEED); });
}

void return_free_memory() { (void)malloc_trim(0); }

} // namespace selvor::platform
