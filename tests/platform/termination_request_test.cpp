// A request to end the process (SIGTERM) reaches the function given, on a thread of its own,
// each time one comes, and the process goes on.
#include "platform/termination_request.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

TEST(TerminationRequest, EachSigtermRunsTheFunctionGivenAndTheProcessGoesOn) {
  std::mutex m;
  std::condition_variable cv;
  int requests = 0;
  selvor::platform::on_termination_request([&] {
    std::lock_guard lock(m);
    ++requests;
    cv.notify_all();
  });
  for (int want : {1, 2}) {
    ASSERT_EQ(::raise(SIGTERM), 0);
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return requests == want; }))
        << requests;
  }
  // A request after the function is taken back would end the test's process: none is sent.
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_NE(now.sa_handler, SIG_DFL);
  selvor::platform::on_termination_request({});
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

} // namespace
