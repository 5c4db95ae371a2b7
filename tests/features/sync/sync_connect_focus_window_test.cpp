// The focus a sync flow leaves on the settings page, in the real window (`window run` under
// Xvfb) on a git copy of a real collection: keys typed after Connect, and after opening
// another machine's workspace from the page, reach no field behind it and change no file.
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using selvor::testing::run_scenario;

TEST(SyncConnectFocus, KeysAfterTheFlowReachNoFieldBehindTheSettingsPage) {
  support::TempDir dir;
  const fs::path remote = dir.path() / "remote.git", first = dir.path() / "first",
                 second = dir.path() / "second";
  const fs::path collection = selvor::testing::committed_fixture_copy(
      "DEFRA__waste-regulator-case-management", dir.path() / "cases");
  ASSERT_FALSE(collection.empty());
  const auto git = support::run_command("git init -q --bare '" + remote.string() + "' 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  fs::create_directories(first);
  fs::create_directories(second);
  const fs::path scenarios = fs::path(SELVOR_FIXTURES_DIR) / "scenarios";
  // Another machine's workspace in the repository, for the page to offer.
  auto r = run_scenario(scenarios / "sync_workspace_pushed.json", first,
                        " --var REMOTE=" + remote.string());
  ASSERT_EQ(r.status, 0) << r.out;
  r = run_scenario(scenarios / "sync_connect_keys_stay.json", second,
                   " --var REMOTE=" + remote.string() + " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(second, "sync_connect_focus");
  EXPECT_EQ(r.status, 0) << r.out;
}

// Connecting and Sync Now name the workspace as the user knows it ("Default"), never by the
// id its branch is named after; the linked collection's git copy is not written.
TEST(SyncConnectFocus, TheMessagesNameTheWorkspaceByItsName) {
  support::TempDir dir;
  const fs::path remote = dir.path() / "remote.git", home = dir.path() / "home";
  const fs::path collection = selvor::testing::committed_fixture_copy(
      "DEFRA__waste-regulator-case-management", dir.path() / "cases");
  ASSERT_FALSE(collection.empty());
  const auto git = support::run_command("git init -q --bare '" + remote.string() + "' 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  fs::create_directories(home);
  auto r =
      run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/sync_names_the_workspace.json", home,
                   " --var REMOTE=" + remote.string() + " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(home, "sync_names_the_workspace");
  EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
