// Tab out of the last variable of a list adds a row and writes nothing, in the real window on a
// git copy of a real collection: its collection variables, then the workspace's globals.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(BlankRowsWindow, TabOutOfTheLastVariableOfAnyTierWritesNoBlankRow) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  const std::string git = "git -C " + collection.string() +
                          " -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
  ASSERT_EQ(
      support::run_command(git + "init -q && " + git + "add -A && " + git + "commit -qm fixture")
          .status,
      0);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/blank_variable_rows.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(support::run_command(git + "status --porcelain --untracked-files=all").out, "");
  // The global typed in is written, the row Tab added after it is not.
  int globals = 0;
  for (const auto &e : fs::recursive_directory_iterator(dir.path() / "data"))
    if (e.path().filename() == "globals.yml") {
      ++globals;
      const std::string text = support::read_text_file(e.path());
      EXPECT_NE(text.find("- name: g1\n  value: one\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("name: ''"), std::string::npos) << text;
    }
  EXPECT_EQ(globals, 1);
}

} // namespace
