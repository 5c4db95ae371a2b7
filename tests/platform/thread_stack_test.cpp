/*
 * Runs work that needs a deep stack and checks which thread it lands on: the caller's when its
 * stack has room, another one otherwise. It also checks that exceptions come back to the caller
 * and that StackThread joins when destroyed or assigned over.
 */
#include "platform/thread_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace selvor::platform {
namespace {

constexpr std::size_t big = std::size_t{32} << 20;

// Touches `bytes` of the stack it runs on; overflows a default 8 MiB stack.
std::size_t touch(std::size_t bytes) {
  if (bytes < 4096)
    return 0;
  volatile char block[4000];
  std::memset(const_cast<char *>(block), 1, sizeof block);
  // Each level adds 1, so touch(big / 2) goes 4096 levels deep and returns 4096. Adding after the
  // call keeps every block in use until the deeper ones return.
  return block[0] + touch(bytes - 4096);
}

TEST(ThreadStack, AThreadWithABigStackRunsDeepWorkAndScriptsOnItself) {
  std::thread::id outer, inner;
  std::size_t touched = 0;
  // The extra 1 MiB covers what the thread has already used when run_with_stack asks for big. The
  // unique_ptr makes the callable move-only.
  StackThread t(big + (std::size_t{1} << 20), [&, owned = std::make_unique<int>(7)] {
    outer = std::this_thread::get_id();
    run_with_stack(big, [&] {
      inner = std::this_thread::get_id();
      touched = touch(big / 2) + static_cast<std::size_t>(*owned);
    });
  });
  ASSERT_TRUE(t.joinable());
  t.join();
  EXPECT_FALSE(t.joinable());
  EXPECT_EQ(inner, outer) << "a stack that holds the work needs no thread of its own";
  EXPECT_GT(touched, 0u);
}

TEST(ThreadStack, AShortStackGetsAThreadOfItsOwnAndItsFailureBack) {
  std::thread::id inner;
  run_with_stack(big, [&] {
    inner = std::this_thread::get_id();
    (void)touch(big / 2);
  });
  EXPECT_NE(inner, std::this_thread::get_id());
  EXPECT_THROW(run_with_stack(big, [] { throw std::runtime_error("no"); }), std::runtime_error);
}

TEST(ThreadStack, AThreadNotJoinedIsJoinedWhenItGoes) {
  bool ran = false;
  {
    StackThread t(big, [&] { ran = true; });
  }
  EXPECT_TRUE(ran);
  StackThread a(big, [] {});
  StackThread b(big, [] {});
  // a has not been joined yet; the same assignment on a std::thread would end the process.
  a = std::move(b);
  a.join();
  EXPECT_FALSE(a.joinable());
}

} // namespace
} // namespace selvor::platform
