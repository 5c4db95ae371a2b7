// The environment panel edits the list it names, in the real window: what is typed there lands
// in that list's file and in no other collection's.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string git_in(const fs::path &dir) {
  return "git -C " + dir.string() +
         " -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
}

void commit_copy(const fs::path &dir) {
  const std::string git = git_in(dir);
  ASSERT_EQ(
      support::run_command(git + "init -q && " + git + "add -A && " + git + "commit -qm fixture")
          .status,
      0);
}

std::string changed_files(const fs::path &dir) {
  const std::string git = git_in(dir);
  return support::run_command(git + "add -A && " + git + "status --porcelain").out;
}

// The panel showed Y's "Local", was closed, and a request of X opened; opened again, an
// environment created from the switcher is the one the panel edits, and its new variable goes
// into X's new file while Y's files stay as they were.
TEST(EnvironmentTargetWindow, AVariableTypedAfterACreateLandsInTheActiveCollection) {
  support::TempDir dir;
  const fs::path fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";
  const fs::path y = dir.path() / "y", x = dir.path() / "x";
  fs::copy(fixtures / "usebruno__bruno", y, fs::copy_options::recursive);
  fs::copy(fixtures / "DEFRA__waste-regulator-case-management", x, fs::copy_options::recursive);
  ASSERT_NO_FATAL_FAILURE(commit_copy(y));
  ASSERT_NO_FATAL_FAILURE(commit_copy(x));
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/environment_panel_target.json", dir.path(),
      " --var Y=" + y.string() + " --var X=" + x.string());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  EXPECT_EQ(changed_files(y), "");
  EXPECT_EQ(changed_files(x), "A  environments/stage-two.yml\n");
  EXPECT_NE(support::read_text_file(x / "environments/stage-two.yml").find("stageVar"),
            std::string::npos);
}

} // namespace
