#include "support/peers.h"
#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using selvor::testing::run_scenario;

std::vector<std::string> lines_of(const fs::path &file) {
  std::istringstream in(support::read_text_file(file));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

const fs::path fixture = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno";

// The window checks' collection, committed to a git repository of its own under `dir`.
fs::path committed_window_checks(const fs::path &dir) {
  fs::path collection = dir / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  const std::string git = "git -C '" + collection.string() +
                          "' -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
  EXPECT_EQ(
      std::system((git + "init -q && " + git + "add -A && " + git + "commit -qm fixture").c_str()),
      0);
  return collection;
}

// At each of five window sizes, with the environment, code, git, sync and environment panels
// open in turn and then three together: no word breaks, no text is cut by an edge that does not
// scroll or lies over another, no panel leaves the window (`check_layout` steps).
TEST(MainRoad, ThePanelsFitTheWindowAtEverySize) {
  for (const char *size : {"800x600", "1024x768", "1040x720", "1280x800", "1920x1080"}) {
    support::TempDir dir;
    const fs::path collection = committed_window_checks(dir.path());
    auto r =
        run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/layout_panels.json", dir.path(),
                     " --var COLLECTION=" + collection.string() + " --size " + size);
    if (const char *keep = std::getenv("SELVOR_KEEP_SHOTS"))
      fs::copy(dir.path() / "shots", fs::path(keep) / (std::string("layout_panels_") + size),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    EXPECT_EQ(r.status, 0) << size << "\n" << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << size << "\n" << r.out;
  }
}

// At the window's first size and at 1024x768 the graph's Commit column reads "Commit", a row's
// date and author are drawn whole, the commit box keeps its text clear of its buttons, and the
// page passes the layout check.
TEST(MainRoad, TheGitGraphKeepsItsCommitColumn) {
  for (const char *size : {"", " --size 1024x768"}) {
    support::TempDir dir;
    const fs::path collection = committed_window_checks(dir.path());
    auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/git_graph_layout.json",
                          dir.path(), " --var COLLECTION=" + collection.string() + size);
    EXPECT_EQ(r.status, 0) << size << "\n" << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << size << "\n" << r.out;
  }
}

// After a restart the starter tab has no unsaved mark and Ctrl+W closes it without a question.
TEST(MainRoad, TheStarterTabComesBackUnedited) {
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/starter_tab_restart.json",
                        dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// At the window's first size with the environment panel open, a response's time stays in its
// header beside the tabs.
TEST(MainRoad, TheResponseHeaderKeepsItsTimeBesideASidePanel) {
  auto r = selvor::testing::run_window_check("response_meta_side_panel.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// With more tabs than the strip shows, a restart opens the strip on the active (last) tab.
TEST(MainRoad, TheRestoredTabStripShowsTheActiveTab) {
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/tab_strip_restart.json",
                        dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The keymap page, the preset menu and a shortcut being recorded leave an idle window idle.
TEST(MainRoad, TheKeymapPageLeavesTheWindowIdle) {
  support::TempDir dir;
  auto r =
      run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/keymap_idle.json", dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The response search a user reaches by keys: Ctrl+Shift+F opens it, Enter steps through the
// matches and wraps, Shift+Enter steps back, Escape clears the query and then closes the bar,
// Ctrl+A and Ctrl+C take the whole body, and Ctrl+F after a click in the body opens it again.
TEST(MainRoad, TheResponseSearchOpensStepsAndClosesByKeys) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/response_search.json",
                        dir.path(), " --var HTTPBIN=" + httpbin->url(""));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A press on the settings page's dark surround over the response body closes the page and goes
// on to the body, which takes the keys: Ctrl+F then opens the response search.
TEST(MainRoad, APressAroundTheSettingsPageGoesOnToTheResponseBody) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/settings_backdrop_press.json",
                        dir.path(), " --var HTTPBIN=" + httpbin->url(""));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Escape in the collection scripts editor while a send is in flight closes the editor and lets
// the send finish.
TEST(MainRoad, EscapeInTheSharedScriptEditorClosesItNotTheSend) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  auto r = run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/shared_scripts_escape.json", dir.path(),
      " --var HTTPBIN=" + httpbin->url("") + " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A chain longer than the request's limit of 10 ends on a 302 that says, in the body where a
// failure would show, that the limit stopped it.
TEST(MainRoad, ARedirectChainOverTheLimitSaysSoInTheResponse) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/redirect_limit.json", dir.path(),
                        " --var HTTPBIN=" + httpbin->url(""));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A 5 MB body is searched off the main thread: Enter typed before the matches are in waits for
// them rather than freezing the window, the counter shows the whole count, and the steps wrap.
TEST(MainRoad, AFiveMegabyteBodyIsSearchedWithoutFreezingTheWindow) {
  auto nginx = support::NginxPeer::start();
  support::TempDir dir;
  std::string body = "[";
  const int items = 80000;
  for (int i = 0; i < items; ++i)
    body += std::string(i ? "," : "") + R"({"name":"needle )" + std::to_string(i) +
            R"(","note":"a little hay to make the body large enough"})";
  body += "]";
  ASSERT_GT(body.size(), 5u << 20);
  std::ofstream(nginx->www() / "big.json", std::ios::binary) << body;
  auto r = run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/large_response_search.json", dir.path(),
      " --var BIG=" + nginx->http_url("/big.json") + " --var COUNT=" + std::to_string(items));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The walk of a new user: onboarding, autosave turned off (only Ctrl+S writes), Open Collection
// (with a request file that does not read, listed with its reason), a request from the sidebar,
// an edited URL sent three ways, the response, Ctrl+S, quit and start again: tabs and the
// response come back.
TEST(MainRoad, ANewUserOpensEditsSendsSavesAndRestarts) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fixture, collection, fs::copy_options::recursive);
  const std::string broken = "info:\n  name: Broken\n  type: http\nhttp: [unclosed\n  url: x\n";
  std::ofstream(collection / "broken.yml", std::ios::binary) << broken;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/main_road.json", dir.path(),
                        " --var COLLECTION=" + collection.string() +
                            " --var HTTPBIN=" + httpbin->url(""));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  for (auto shot : {"01-first-start.png", "12-collection-opened.png", "14-broken-file-listed.png",
                    "18-request-opened.png"})
    EXPECT_TRUE(fs::exists(dir.path() / "shots" / shot)) << shot;

  // Ctrl+S changed the URL line of the request file and nothing else; no other file moved.
  auto saved = lines_of(collection / "response-time/delayed-body.yml");
  auto original = lines_of(fixture / "response-time/delayed-body.yml");
  ASSERT_EQ(saved.size(), original.size());
  for (size_t i = 0; i < saved.size(); ++i)
    if (original[i].find("url:") != std::string::npos)
      EXPECT_EQ(saved[i], "  url: \"" + httpbin->url("/get?time=1000") + "\"");
    else
      EXPECT_EQ(saved[i], original[i]) << "line " << i + 1;
  EXPECT_EQ(support::read_text_file(collection / "broken.yml"), broken);
  for (auto &e : fs::recursive_directory_iterator(fixture)) {
    if (!e.is_regular_file() || e.path().filename() == "delayed-body.yml")
      continue;
    auto copy = collection / fs::relative(e.path(), fixture);
    EXPECT_EQ(support::read_text_file(copy), support::read_text_file(e.path())) << copy;
  }
}

// A send to a closed port shows its error in the response area and the status.
TEST(MainRoad, AClosedPortShowsItsErrorInTheResponseAndTheStatus) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fixture, collection, fs::copy_options::recursive);
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/bad_input.json", dir.path(),
                        " --var COLLECTION=" + collection.string() +
                            " --var CLOSED=" + std::to_string(support::free_port()));
  ASSERT_EQ(r.status, 0) << r.out;
}

// The completion list of a Bruno tests script: its rows with signatures and descriptions,
// the rows the translation cannot run marked, and an accepted row inserted as a call.
TEST(MainRoad, AScriptEditorCompletesTheNamesOfItsSyntax) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fixture, collection, fs::copy_options::recursive);
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/script_completions.json",
                        dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir.path() / "shots/18-script-completions.png"));
}

TEST(MainRoad, AFailingStepIsNamedWithTheWindowAsItWas) {
  support::TempDir dir;
  auto scenario = dir.path() / "scenario.json";
  support::write_text_file(scenario, R"({"steps": [
    {"wait_for": {"element": "titlebar"}},
    {"name": "nowhere", "click": "no-such-element"},
    {"name": "never", "wait_for": {"element": "titlebar"}}
  ]})");
  auto r = run_scenario(scenario, dir.path(), "");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("step 1 wait_for: ok\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step 2 nowhere: failed: no element with id no-such-element\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("never"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir.path() / "shots/failed.png"));

  // A step whose value is of the wrong kind fails as a step; the probe does not end.
  support::write_text_file(scenario, R"({"steps": [
    {"wait_for": {"element": "titlebar"}},
    {"name": "numbered", "idle": 500}
  ]})");
  r = run_scenario(scenario, dir.path(), "");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("step 2 numbered: failed: the step is not written as its action reads it"),
            std::string::npos)
      << r.out;
}

TEST(MainRoad, ADialogWithoutAnAnswerAndABadScenarioAreReported) {
  support::TempDir dir;
  auto asks = dir.path() / "asks.json";
  support::write_text_file(asks, R"({"steps": [
    {"wait_for": {"element": "titlebar"}},
    {"keys": "ctrl-o"}
  ]})");
  auto r = run_scenario(asks, dir.path(), "");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("step 2 keys ctrl-o: failed: the window asked"), std::string::npos) << r.out;

  auto bad = dir.path() / "bad.json";
  support::write_text_file(bad, R"({"steps": [{"fly": "away"}]})");
  EXPECT_EQ(run_scenario(bad, dir.path(), "").status, 2);
}

// A body and a Tests script open at their first line and stay readable through two theme
// switches with the URL field focused.
TEST(MainRoad, EditorsOpenAtTheirFirstLine) {
  auto r = selvor::testing::run_window_check("editor_first_line.json", "1440x900");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A long line of a Tests script wraps after its punctuation, never inside a word, with the
// environment panel beside it at the window's first size.
TEST(MainRoad, AWrappedScriptLineKeepsItsWordsWhole) {
  auto r = selvor::testing::run_window_check("script_editor_wrap.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Ctrl+L selects the URL inside the field and from elsewhere; the keys that follow replace it.
TEST(MainRoad, CtrlLSelectsTheUrlAndNoKeyIsLost) {
  auto r = selvor::testing::run_window_check("url_ctrl_l.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
