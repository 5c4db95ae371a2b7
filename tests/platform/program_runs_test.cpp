#include "platform/program_runs.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramRuns, AnswersWhetherTheProgramRanAndSucceeded) {
  EXPECT_TRUE(selvor::platform::program_runs("git", {"--version"}));
  EXPECT_FALSE(selvor::platform::program_runs("false", {}));
  EXPECT_FALSE(selvor::platform::program_runs("selvor-no-such-program", {"--version"}));
  // Arguments are passed as they are, never through a shell.
  // Arguments go as they are, never through a shell: "$(true)" is not empty.
  EXPECT_TRUE(selvor::platform::program_runs("test", {"-n", "$(true)"}));
  EXPECT_FALSE(selvor::platform::program_runs("test", {"-z", "$(true)"}));
}

} // namespace
