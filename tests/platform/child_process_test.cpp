#include "platform/child_process.h"

#include <gtest/gtest.h>

namespace selvor::platform {
namespace {

TEST(ChildProcess, RunsByArgvAndDrainsBothOutputs) {
  // Arguments go as they are, never through a shell.
  auto echoed = run_child({"printf", {"%s|", "$(true)", "a b"}, {}, {}, {}});
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->out, "$(true)|a b|");
  // Large output on both streams and large input at once: no deadlock.
  const std::string input(1 << 20, 'x');
  auto big = run_child({"sh", {"-c", "cat; head -c 300000 /dev/zero >&2; exit 7"}, "/", {}, input});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->exit_code, 7);
  EXPECT_EQ(big->out, input);
  EXPECT_EQ(big->err.size(), 300000u);
  // A child that ignores its input and exits does not stop us with SIGPIPE.
  auto early = run_child({"true", {}, {}, {}, input});
  ASSERT_TRUE(early);
  EXPECT_EQ(early->exit_code, 0);
}

TEST(ChildProcess, SetsTheFolderEnvironmentAndEmptyInput) {
  auto out = run_child(
      {"sh", {"-c", "pwd; printf '%s' \"$SELVOR_X\"; cat"}, "/tmp", {{"SELVOR_X", "set"}}, {}});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->out, "/tmp\nset");
}

TEST(ChildProcess, ReportsWhatCannotStart) {
  EXPECT_EQ(run_child({"selvor-no-such-program", {}, {}, {}, {}}),
            std::unexpected("No such file or directory (os error 2)"));
  EXPECT_EQ(run_child({"true", {}, "/no/such/folder", {}, {}}),
            std::unexpected("No such file or directory (os error 2)"));
}

} // namespace
} // namespace selvor::platform
