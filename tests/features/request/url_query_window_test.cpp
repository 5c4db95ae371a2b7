// The URL bar and its query rows in the real window (`window run` under Xvfb), on a git copy
// of a linked collection: a file whose rows say another query than its URL reads as the URL
// says, and a key typed into the URL rewrites the url line alone; a pull that brings such a
// file and the next start say so as an open does.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// `scenario` on the window checks' collection with merged.yml, a merge that took one side's
// url line (pageSize=50) and the other side's rows (30), committed in git; with `real_file`,
// also a real file that keeps its query in the URL alone.
selvor::testing::ScenarioRun run_on_merged(const std::string &scenario, bool real_file) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  if (real_file)
    fs::copy_file(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
                      "opencollection/DEFRA__waste-regulator-case-management/list-cases.yml",
                  collection / "list-cases.yml");
  std::ofstream(collection / "merged.yml")
      << "info:\n  name: merged\n  type: http\n  seq: 9\nhttp:\n  method: GET\n"
         "  url: \"{{baseUrl}}/cases?pageSize=50\"\n  params:\n    - name: pageSize\n"
         "      value: \"30\"\n      type: query\n";
  const auto git =
      support::run_command("cd '" + collection.string() +
                           "' && git init -q -b main && git add -A && git -c user.name=Ada -c "
                           "user.email=ada@example.com commit -q -m base 2>&1");
  if (git.status != 0)
    return {git.status, git.out};
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / scenario,
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), fs::path(scenario).stem().string());
  return r;
}

TEST(UrlQueryWindow, TheUrlBarsQueryIsTheOneReadTypedAndSaved) {
  auto r = run_on_merged("url_query_typed_keys.json", true);
  EXPECT_EQ(r.status, 0) << r.out;
}

// A pull whose merge takes the other side's url line beside this side's rows, then a restart.
TEST(UrlQueryWindow, APullAndAStartSayWhichQueryTheyTook) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection", bare = dir.path() / "remote.git",
                 other = dir.path() / "other";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  std::ofstream(collection / "merged.yml")
      << "info:\n  name: merged\n  type: http\n  seq: 9\nhttp:\n  method: GET\n"
         "  url: \"{{baseUrl}}/cases?pageSize=30\"\n  params:\n    - name: pageSize\n"
         "      value: \"30\"\n      type: query\n";
  const std::string commit = "git -c user.name=Ada -c user.email=ada@example.com commit -q ";
  const auto git = support::run_command(
      "cd '" + collection.string() + "' && git init -q -b main && git add -A && " + commit +
      "-m base && git init -q --bare -b main '" + bare.string() + "' && git remote add origin '" +
      bare.string() + "' && git push -q -u origin main 2>&1 && git clone -q '" + bare.string() +
      "' '" + other.string() + "' && cd '" + other.string() +
      "' && sed -i 's/pageSize=30/pageSize=50/' merged.yml && " + commit +
      "-am 'Fifty a page' && git push -q origin main 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "url_query_notice_roads.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "url_query_notice");
  EXPECT_EQ(r.status, 0) << r.out;
}

// The start-up's word that a file's rows differ from its URL goes once an edit of that request
// is saved: the file then agrees, and the next start says nothing of it.
TEST(UrlQueryWindow, TheStartsWordOnAQueryGoesWhenTheFileAgrees) {
  auto r = run_on_merged("url_query_notice_goes.json", false);
  EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
