// A git pull into a linked collection whose requests hold unsaved edits, in the real window
// (`window run` under Xvfb): the question about a changed file is asked in front of its own
// tab, and a pull stopped on a conflict keeps saying so while the user answers.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The window checks' collection under git with a remote, where another clone has changed
// health.yml's URL (and, with `conflict`, note.yml against a local commit of its own).
fs::path pulled_collection(const fs::path &dir, bool conflict) {
  const fs::path collection = dir / "collection", bare = dir / "remote.git", other = dir / "other";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  const std::string commit = "git -c user.name=Ada -c user.email=ada@example.com commit -q ";
  const std::string local_edit =
      conflict ? " && cd '" + collection.string() +
                     "' && sed -i 's/note line 5$/note line V/' note.yml && " + commit +
                     "-am 'Local edit'"
               : "";
  const auto git = support::run_command(
      "cd '" + collection.string() +
      "' && git init -q -b main && git config user.name Ada && git config user.email "
      "ada@example.com && git add -A && " +
      commit + "-m base && git init -q --bare -b main '" + bare.string() +
      "' && git remote add origin '" + bare.string() + "' && git push -q -u origin main 2>&1 && " +
      "git clone -q '" + bare.string() + "' '" + other.string() + "' && cd '" + other.string() +
      "' && sed -i 's#127.0.0.1:9/health#127.0.0.1:9/health?v=2#' health.yml" +
      (conflict ? " && sed -i 's/note line 5$/note line five/' note.yml" : "") + " && " + commit +
      "-am 'Remote edits' && git push -q origin main 2>&1" + local_edit);
  EXPECT_EQ(git.status, 0) << git.out;
  return git.status == 0 ? collection : fs::path();
}

// `scenario` after that set-up, its screenshots kept under its name.
selvor::testing::ScenarioRun run(const std::string &scenario, bool conflict) {
  support::TempDir dir;
  const auto collection = pulled_collection(dir.path(), conflict);
  if (collection.empty())
    return {};
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / scenario,
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), fs::path(scenario).stem().string());
  return r;
}

// A pull changes the file of an edited tab behind the one in front: nothing is asked until
// that tab is clicked, then the question is about it; Dismiss keeps its edits.
TEST(PullQuestionsWindow, AChangedFileIsAskedAboutInFrontOfItsTab) {
  auto r = run("disk_conflict_tab_in_front.json", false);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The red words of a pull stopped on a conflict are still there after the question about the
// edited request is read and dismissed.
TEST(PullQuestionsWindow, APullsConflictStaysSaidPastTheQuestion) {
  auto r = run("pull_conflict_words_stay.json", true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
