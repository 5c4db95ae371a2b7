#include "platform/instance_lock.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <thread>

namespace {
namespace fs = std::filesystem;
using selvor::platform::InstanceLock;

TEST(InstanceLock, OneHolderAtATimeAndAKilledHolderLeavesNoStaleLock) {
  support::TempDir dir;
  const fs::path file = dir.path() / "selvor.lock";
  {
    auto first = InstanceLock::acquire(file);
    ASSERT_TRUE(first);
    // A second holder in this very process is refused too, and told who holds it.
    auto second = InstanceLock::acquire(file);
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().held_elsewhere);
    EXPECT_EQ(second.error().owner, static_cast<long>(::getpid()));
  }
  EXPECT_TRUE(InstanceLock::acquire(file));

  // Another program holds the same kind of lock until it is killed.
  auto holder = support::ChildProcess::spawn({"flock", file.string(), "sleep", "60"},
                                             dir.path() / "flock.log");
  bool refused = false;
  for (int i = 0; i < 500 && !refused; ++i) {
    auto taken = InstanceLock::acquire(file);
    refused = !taken && taken.error().held_elsewhere;
    if (!refused)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(refused) << "the flock program never took the lock";
  ASSERT_EQ(::kill(-holder.pid(), SIGKILL), 0);
  holder.wait();
  // The killed `sleep` shares the lock's descriptor and is reaped by init, not by us: its
  // lock goes when the kernel has closed that descriptor, a moment later.
  bool taken = false;
  for (int i = 0; i < 500 && !taken; ++i) {
    taken = InstanceLock::acquire(file).has_value();
    if (!taken)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(taken);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
