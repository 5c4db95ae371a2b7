// In the real window Tab takes an assertion cell's completion once and leaves the cell the next
// time: what the next cell gets typed stays out of the expression.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(AssertionTabWindow, TabTakesTheCompletionOnceAndThenLeavesTheCell) {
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
                                             "scenarios/assertion_tab_leaves.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text =
      support::read_text_file(collection / "variable-datatypes/typed-vars.yml");
  EXPECT_TRUE(std::regex_search(
      text, std::regex("expression: res\\.status\n *operator: eq\n *value: ['\"]?200['\"]?\n")))
      << text;
}

} // namespace
