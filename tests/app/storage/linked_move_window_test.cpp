// A folder of a linked collection renamed in the real window (`window run` under Xvfb, typed
// key by key) on a git copy: its request files move to the new directory byte for byte.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LinkedMoveWindow, ARenamedFolderTakesItsRequestFilesAlongUnchanged) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "group");
  std::ofstream(collection / "group/folder.yml") << "info:\n  name: group\n";
  fs::copy_file(collection / "health.yml", collection / "group/inner.yml");
  auto git = support::run_command("cd '" + collection.string() +
                                  "' && git init -q -b main && git add -A && git -c user.name=Ada "
                                  "-c user.email=ada@example.com commit -q -m base 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;

  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "rename_folder_moves_files.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "");
  EXPECT_EQ(r.status, 0) << r.out;

  // Git sees the request file renamed with nothing in it changed; only the folder's own file
  // says the new name.
  git = support::run_command("cd '" + collection.string() +
                             "' && git add -A && git diff --cached -M --name-status 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  EXPECT_NE(git.out.find("R100\tgroup/inner.yml\tmoved-folder/inner.yml"), std::string::npos)
      << git.out;
  EXPECT_EQ(support::read_text_file(collection / "moved-folder/inner.yml"),
            support::read_text_file(collection / "health.yml"));
}

} // namespace
