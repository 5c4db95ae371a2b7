#include "platform/crash_link.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace selvor::platform {
namespace {

// A message that does not go out says why, for the crash monitor's report.
TEST(CrashLink, ASendThatFailsSaysWhy) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  ASSERT_TRUE(send_crash_message(ends[0], crash_ping, {}));
  EXPECT_EQ(read_crash_reply(ends[1]), std::optional<std::uint32_t>(crash_ping));
  ::close(ends[1]);
  auto sent = send_crash_message(ends[0], crash_session_record, "{}");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message, "Broken pipe");
  ::close(ends[0]);
}

} // namespace
} // namespace selvor::platform
