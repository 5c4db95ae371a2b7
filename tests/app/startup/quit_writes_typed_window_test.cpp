// Quitting right after typing, in the real window (`window run` under Xvfb) on a git copy of
// a real collection: Ctrl+Q, the window's close button and SIGTERM each write the edit that
// autosave had not written yet before the process ends, and nothing else.
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string git_in(const fs::path &repo, const std::string &args) {
  return support::run_command("git -C '" + repo.string() + "' " + args + " 2>&1").out;
}

TEST(QuitWritesTyped, EachWayOfQuittingWritesTheEditTypedJustBefore) {
  for (const char *way : {"ctrl-q", "close", "sigterm"}) {
    SCOPED_TRACE(way);
    support::TempDir dir;
    const fs::path collection = selvor::testing::committed_fixture_copy(
        "DEFRA__waste-regulator-case-management", dir.path() / "cases");
    ASSERT_FALSE(collection.empty());
    auto r = selvor::testing::run_scenario(
        fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "quit_writes_typed.json", dir.path(),
        " --var COLLECTION=" + collection.string() + " --var WAY=" + way);
    selvor::testing::keep_shots(dir.path(), way);
    EXPECT_EQ(r.status, 0) << r.out;
    // Read once the process has ended: no later start wrote it.
    EXPECT_EQ(git_in(collection, "status --porcelain --untracked-files=all"),
              " M cancel-case.yml\n");
    EXPECT_EQ(git_in(collection, "diff -U0 --no-color cancel-case.yml | tail -n +5"),
              "@@ -7 +7 @@ http:\n"
              "-  url: \"{{baseUrl}}/cases/{{caseId}}/actions/cancel\"\n"
              "+  url: \"{{baseUrl}}/cases/{{caseId}}/actions/cancelNow\"\n");
  }
}

} // namespace
