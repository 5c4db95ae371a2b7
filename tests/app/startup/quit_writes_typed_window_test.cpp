// Quitting right after typing, in the real window (`window run` under Xvfb) on a git copy of
// a real collection: Ctrl+Q, the window's close button and SIGTERM each write the edit that
// autosave had not written yet before the process ends, and nothing else.
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    const fs::path collection = dir.path() / "cases";
    fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
                 "opencollection/DEFRA__waste-regulator-case-management",
             collection, fs::copy_options::recursive);
    const auto git = support::run_command("cd '" + collection.string() +
                                          "' && git init -q -b main && git add -A && git -c "
                                          "user.name=Ada -c user.email=ada@example.com commit -q "
                                          "-m base 2>&1");
    ASSERT_EQ(git.status, 0) << git.out;
    auto r = selvor::testing::run_scenario(
        fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "quit_writes_typed.json", dir.path(),
        " --var COLLECTION=" + collection.string() + " --var WAY=" + way);
    if (const char *keep = std::getenv("SELVOR_KEEP_SHOTS")) {
      fs::create_directories(fs::path(keep) / way);
      fs::copy(dir.path() / "shots", fs::path(keep) / way,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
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
