// The focus a sync flow leaves on the settings page, in the real window (`window run` under
// Xvfb) on a git copy of a real collection: keys typed after Connect, and after opening
// another machine's workspace from the page, reach no field behind it and change no file.
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void keep_shots(const fs::path &dir, const std::string &what) {
  if (const char *keep = std::getenv("SELVOR_KEEP_SHOTS")) {
    fs::create_directories(fs::path(keep) / what);
    fs::copy(dir / "shots", fs::path(keep) / what,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

TEST(SyncConnectFocus, KeysAfterTheFlowReachNoFieldBehindTheSettingsPage) {
  support::TempDir dir;
  const fs::path remote = dir.path() / "remote.git", collection = dir.path() / "cases",
                 first = dir.path() / "first", second = dir.path() / "second";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
               "opencollection/DEFRA__waste-regulator-case-management",
           collection, fs::copy_options::recursive);
  const auto git = support::run_command(
      "git init -q --bare '" + remote.string() + "' && cd '" + collection.string() +
      "' && git init -q -b main && git add -A && git -c user.name=Ada -c "
      "user.email=ada@example.com commit -q -m base 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  fs::create_directories(first);
  fs::create_directories(second);
  // Another machine's workspace in the repository, for the page to offer.
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "sync_workspace_pushed.json",
                                         first, " --var REMOTE=" + remote.string());
  ASSERT_EQ(r.status, 0) << r.out;
  r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "sync_connect_keys_stay.json", second,
      " --var REMOTE=" + remote.string() + " --var COLLECTION=" + collection.string());
  keep_shots(second, "sync_connect_focus");
  EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
