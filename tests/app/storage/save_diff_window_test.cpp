// A script typed key by key into the empty Pre tab of a real request that has a Tests script, in
// the real window on a git copy of its collection: Ctrl+S writes the new script's lines and
// nothing else of the file or the folder.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(SaveDiffWindow, AScriptAddedBesideAnotherWritesOnlyItsLines) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "restful-booker";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
               "opencollection/NaomiMiyake__restful-booker-bruno",
           collection, fs::copy_options::recursive);
  const auto git =
      support::run_command("cd '" + collection.string() +
                           "' && git init -q -b main && git add -A && git -c user.name=Ada -c "
                           "user.email=ada@example.com commit -q -m base 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "script_added_typed_keys.json", dir.path(),
      " --var 'COLLECTION=" + collection.string() + "'");
  selvor::testing::keep_shots(dir.path(), "script_added");
  EXPECT_EQ(r.status, 0) << r.out;
  const auto diff = support::run_command("git -C '" + collection.string() + "' diff --numstat");
  EXPECT_EQ(diff.out, "3\t0\tAPI-004 Auth token.yml\n");
}

} // namespace
