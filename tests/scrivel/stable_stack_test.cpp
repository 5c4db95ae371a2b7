#include "scrivel/types/stable_stack.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace scrivel {
namespace {

// Whether the page holding byte `offset` of the reservation at `base` is in memory.
bool resident(void *base, std::size_t offset) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  char *at = static_cast<char *>(base) + offset / page * page;
  EXPECT_EQ(::mincore(at, page, &in), 0);
  return (in & 1) != 0;
}

// A stack dropped after a deep run gives back the pages beyond the kept ones and keeps the
// first; the next stack on the thread takes the same reservation and stores as a fresh one.
TEST(StableStack, ReleaseKeepsOnlyTheFirstPagesOfADeepStack) {
  // On a thread of its own: the reservations it keeps are its alone.
  std::thread([] {
    constexpr std::size_t elements = std::size_t{1} << 20;
    const std::size_t deep = 4 * stable_stack_kept_bytes / sizeof(std::uint64_t);
    void *first = nullptr;
    {
      StableStack<std::uint64_t, elements> s;
      for (std::size_t i = 0; i < deep; ++i)
        s.push_back(i);
      first = s.data();
      ASSERT_TRUE(resident(first, 3 * stable_stack_kept_bytes));
    }
    EXPECT_TRUE(resident(first, 0));
    EXPECT_TRUE(resident(first, stable_stack_kept_bytes - 1));
    EXPECT_FALSE(resident(first, stable_stack_kept_bytes));
    EXPECT_FALSE(resident(first, 3 * stable_stack_kept_bytes));

    StableStack<std::uint64_t, elements> again;
    again.push_back(7);
    EXPECT_EQ(again.data(), first);
    EXPECT_EQ(again.size(), 1u);
    EXPECT_EQ(again.back(), 7u);
  }).join();
}

} // namespace
} // namespace scrivel
