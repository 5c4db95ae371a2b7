// The tab and workspace roads a user walks in the real window (`window run` under Xvfb): every
// field shows the request it edits, no edit is lost to a click, a close or a workspace switch,
// and no file is written that the user did not change.
#include "support/process.h"
#include "support/run_command.h"
#include "support/scripted_server.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

using selvor::testing::run_scenario;

fs::path scenario(const std::string &name) {
  return fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / name;
}

const fs::path fixture = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno";

std::map<std::string, std::string> files_of(const fs::path &folder) {
  std::map<std::string, std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      out[fs::relative(e.path(), folder).string()] = support::read_text_file(e.path());
  return out;
}

// Runs a scenario over a copy of the collection; every file but `changed` keeps its bytes.
void walk(const std::string &name, const std::string &changed, const std::string &vars = "") {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fixture, collection, fs::copy_options::recursive);
  auto r =
      run_scenario(scenario(name), dir.path(), " --var COLLECTION=" + collection.string() + vars);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  const auto before = files_of(fixture), after = files_of(collection);
  ASSERT_EQ(after.size(), before.size());
  for (const auto &[file, bytes] : before)
    if (file != changed) {
      EXPECT_EQ(after.at(file), bytes) << file;
    }
}

// Runs a scenario over a git copy of the collection: its own steps check the copy's diff.
void walk_git_copy(const std::string &name) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fixture, collection, fs::copy_options::recursive);
  const auto git = support::run_command("cd '" + collection.string() +
                                        "' && git init -q -b main && git add -A && git -c "
                                        "user.name=Ada -c user.email=ada@example.com commit -q "
                                        "-m base 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  auto r = run_scenario(scenario(name), dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), name);
  EXPECT_EQ(r.status, 0) << r.out;
}

// Open A, open B from the tree: the URL and the script editor show B's text; after Ctrl+N a
// request opened from the tree shows in the focused URL field, and what is typed and saved
// goes into that request's file only.
TEST(TabRoads, EveryFieldShowsTheRequestItEdits) {
  walk("fields_follow_request.json", "response-time/delayed-headers.yml");
}

// An edited scratch tab survives a tree click and asks before it closes; Ctrl+Shift+T brings
// it back; an edited linked request is written by autosave.
TEST(TabRoads, NoEditIsLostToAClickOrAClose) {
  walk("tabs_keep_edits.json", "response-time/delayed-headers.yml", " --var SCRATCH=request-tab-2");
}

// With autosave off, an edited linked request is marked in its tab and Save All writes it.
TEST(TabRoads, SaveAllWritesTheModifiedTab) {
  walk("modified_tabs.json", "response-time/delayed-body.yml", " --var TAB=request-tab-1");
}

// A request opened twice (Ctrl+click): what the second tab saves is what the first shows, and
// the first's Ctrl+S leaves the file as the second wrote it.
TEST(TabRoads, TwoTabsOfOneRequestShowItsLastSave) { walk_git_copy("two_tabs_one_request.json"); }

// A script typed into the empty Pre of a request with a tests script and saved: after a
// restart the tab is clean, and only that file differs from its commit.
TEST(TabRoads, ASavedTabIsCleanAfterARestart) { walk_git_copy("tab_restart_saved_clean.json"); }

// Tab out of the last request variable adds the table's blank row, which no file holds: no
// unsaved mark, Ctrl+S writes nothing, and after a restart the tab is still clean.
TEST(TabRoads, ABlankRowTabAddsIsCleanAfterARestart) {
  walk_git_copy("tab_restart_blank_row_clean.json");
}

// A query value typed into: the URL follows it and keeps the rest as written, its variables
// still variables.
TEST(TabRoads, AParamEditKeepsTheUrlAsWritten) {
  support::TempDir dir;
  const fs::path collection = selvor::testing::committed_fixture_copy(
      "MatthiasOs__renault-api-bruno", dir.path() / "renault");
  ASSERT_FALSE(collection.empty());
  auto r = run_scenario(scenario("param_edit_keeps_url.json"), dir.path(),
                        " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "param_edit");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(support::run_command("git -C '" + collection.string() +
                                 "' diff -U0 --no-color Cars.yml | tail -n +5")
                .out,
            "@@ -8 +8 @@ http:\n"
            "-  url: https://api-wired-prod-1-euw1.wrd-aws.com/commerce/v1/accounts/"
            "{{account_id}}/vehicles?country={{country}}\n"
            "+  url: https://api-wired-prod-1-euw1.wrd-aws.com/commerce/v1/accounts/"
            "{{account_id}}/vehicles?country={{country}}2\n"
            "@@ -16 +16 @@ http:\n"
            "-      value: \"{{country}}\"\n"
            "+      value: \"{{country}}2\"\n");
}

// Five tabs to /anything/alpha ... /anything/epsilon squeezed into the strip (the last reached
// by the sign at its end) each show the end of their path, which tells them apart.
TEST(TabRoads, SqueezedPathTabsShowTheirEnds) {
  support::TempDir dir;
  auto r = run_scenario(scenario("tab_labels_keep_their_end.json"), dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Seven tabs to /post squeezed into the strip at 1040 px: the current one shows "/post" whole
// beside its close button, as the others do.
TEST(TabRoads, TheCurrentSqueezedTabShowsItsLabelAsTheOthersDo) {
  support::TempDir dir;
  auto r = run_scenario(scenario("tab_active_label.json"), dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A tab dragged by the pointer (press, moves with a frame after each, release) onto another
// takes its place; closed and brought back with Ctrl+Shift+T it comes back to that place.
TEST(TabRoads, ADraggedTabMovesAndAReopenedOneComesBackInPlace) {
  support::TempDir dir;
  auto r = run_scenario(scenario("tab_drag_reorder.json"), dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A press on the "›" of the request panel's squeezed tab strip brings the next tabs in, each
// starting past the "‹" that then shows, never under it.
TEST(TabRoads, TheStripHintsLeaveTheTabsReadable) {
  support::TempDir dir;
  auto r = run_scenario(scenario("tab_hints_beside_tabs.json"), dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Twelve tabs at 1040 and at 1920 px: brought to the last one, or turned by the wheel back and
// forth, the strip never shows a sliver of a tab at its left edge.
TEST(TabRoads, TheLeftmostTabIsShownWholeNotAsASliver) {
  for (const char *size : {"", " --size 1920x1080"}) {
    support::TempDir dir;
    auto r = run_scenario(scenario("tab_strip_no_sliver.json"), dir.path(), size);
    ASSERT_EQ(r.status, 0) << size << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  }
}

// 4, 8 and 16 tabs at 1040 and at 1920 px (where the tab area keeps its cap): the tabs fill the
// strip, the active one is whole in view, the signs at its ends count the tabs beyond them, and
// a press on one brings the nearest of those into view.
TEST(TabRoads, TheStripCountsTheTabsBeyondItsEnds) {
  for (const char *size : {"", " --size 1920x1080"}) {
    support::TempDir dir;
    auto r = run_scenario(scenario("tab_strip_hidden_tabs.json"), dir.path(), size);
    ASSERT_EQ(r.status, 0) << size << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  }
}

// Body on the first tab, a new tab on Params, Headers on it: each tab shows its own panel when
// it is chosen again, and after a restart. The response panel the same: Tests on the first tab,
// a new tab on Body, Headers on it, each kept.
TEST(TabRoads, EachTabKeepsItsOwnRequestPanel) {
  for (const char *name : {"request_panel_per_tab.json", "response_panel_per_tab.json"})
    for (const char *size : {"", " --size 1920x1080"}) {
      support::TempDir dir;
      auto r = run_scenario(scenario(name), dir.path(), size);
      ASSERT_EQ(r.status, 0) << name << size << r.out;
      EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
    }
}

// Default -> Second -> Default -> Second, then a restart: each workspace shows its own tab.
TEST(TabRoads, AWorkspaceSwitchKeepsEachWorkspacesTabs) {
  support::TempDir dir;
  auto r = run_scenario(scenario("workspace_switch.json"), dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A response shown, an import with its report, then a new workspace and back: the new
// workspace shows no report of the other's import, and the tab comes back with its response.
TEST(TabRoads, AWorkspaceSwitchLeavesTheReportBehindAndBringsBackResponses) {
  support::ScriptedServer peer(200, "application/json", "{\"kept\":1}");
  support::TempDir dir;
  const fs::path postman = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                           "gothinkster__realworld__Conduit.postman_collection.json";
  auto r = run_scenario(scenario("workspace_switch_leftovers.json"), dir.path(),
                        " --var URL=" + peer.url("/kept") + " --var POSTMAN=" + postman.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  EXPECT_EQ(peer.requests().size(), 1u);
}

// Five tabs on paths that differ only at their end (/anything/alpha … /anything/epsilon) show
// those ends: a tab label that is a path is cut at its front, not its end.
TEST(TabRoads, PathTabsShowTheEndThatDiffers) {
  auto r = selvor::testing::run_window_check("tab_labels_show_their_ends.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
