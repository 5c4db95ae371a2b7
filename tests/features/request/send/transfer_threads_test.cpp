// The transfer threads: kept between sends, never one send waiting behind another.
#include "features/request/send/transfer_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace selvor::send {
namespace {

using namespace std::chrono_literals;

// The id of the thread a send ran on, once it has run.
std::thread::id thread_of_send(TransferThreads &threads) {
  std::promise<std::thread::id> ran;
  auto id = ran.get_future();
  (void)threads.run([&ran] { ran.set_value(std::this_thread::get_id()); });
  return id.get();
}

bool settles(TransferThreads &threads) {
  for (int i = 0; i < 1000 && threads.running() != 0; ++i)
    std::this_thread::sleep_for(5ms);
  return threads.running() == 0;
}

TEST(TransferThreads, AThreadThatFinishedTakesTheNextSend) {
  TransferThreads threads;
  const auto first = thread_of_send(threads);
  EXPECT_NE(first, std::this_thread::get_id());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(settles(threads));
    EXPECT_EQ(thread_of_send(threads), first) << "send " << i + 2;
  }
}

// Sends made one after another, each as soon as the last answered (a run's requests): the
// thread that looks for its next send takes each, no other thread starts.
TEST(TransferThreads, BackToBackSendsKeepOneThread) {
  TransferThreads threads;
  const auto first = thread_of_send(threads);
  for (int i = 0; i < 20; ++i) {
    // Done once the thread has handed its send back; no pause after.
    while (threads.running() != 0)
      std::this_thread::yield();
    EXPECT_EQ(thread_of_send(threads), first) << "send " << i + 2;
  }
  ASSERT_TRUE(settles(threads));
  // Long past its look for a next send: the thread sleeps and is woken.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(thread_of_send(threads), first) << "the send after the thread slept";
}

// A slow transfer holds its thread; the next send gets another at once.
TEST(TransferThreads, ASendNeverWaitsBehindOneInFlight) {
  TransferThreads threads;
  std::promise<void> second_ran;
  auto released = second_ran.get_future();
  std::promise<bool> first_saw;
  auto saw = first_saw.get_future();
  (void)threads.run(
      [&] { first_saw.set_value(released.wait_for(10s) == std::future_status::ready); });
  EXPECT_EQ(threads.running(), 1u);
  (void)threads.run([&] { second_ran.set_value(); });
  EXPECT_TRUE(saw.get()) << "the second send waited for the first";
  threads.join_all();
  EXPECT_EQ(threads.running(), 0u);
}

// Quitting waits for what is in flight; a send after it still runs.
TEST(TransferThreads, JoinAllWaitsForTheTransfersInFlight) {
  TransferThreads threads;
  std::atomic<int> finished = 0;
  for (int i = 0; i < 3; ++i)
    (void)threads.run([&] {
      std::this_thread::sleep_for(50ms);
      ++finished;
    });
  threads.join_all();
  EXPECT_EQ(finished.load(), 3);
  EXPECT_EQ(threads.running(), 0u);
  EXPECT_NE(thread_of_send(threads), std::this_thread::get_id());
}

} // namespace
} // namespace selvor::send
