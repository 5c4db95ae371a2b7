#include "support/peers.h"
#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <fmt/format.h>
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
    selvor::testing::keep_shots(dir.path(), std::string("layout_panels_") + size);
    EXPECT_EQ(r.status, 0) << size << "\n" << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << size << "\n" << r.out;
  }
}

// One side-panel case of the sweep: the steps that open it and those that close it again.
struct PanelCase {
  const char *name;
  std::vector<std::string> open, close;
};

// A step that clicks `id` and one that waits for `shown` (or its absence).
std::vector<std::string> press(const std::string &id, const std::string &shown, bool absent) {
  return {R"({"click": ")" + id + R"("})",
          absent ? R"({"wait_for": {"absent": ")" + shown + R"("}})"
                 : R"({"wait_for": {"element": ")" + shown + R"("}})"};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In one window, resized between the checks: each side panel alone and the environment panel
// beside the git panel (the other right-hand panels take its place), at five sizes, in the
// default dark theme and in a light one, with a request (a parameter, a header with a note), its
// response and the response search shown. No text lies over another, none leaves the window,
// none is cut where it cannot scroll, no word is broken, no value cell is left narrower than
// its key or note, no control of the search row is cut by its pane.
TEST(MainRoad, EverySidePanelFitsEverySizeInADarkAndALightTheme) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  std::string note = support::read_text_file(collection / "note.yml");
  // A query parameter and a header with a note: their rows are checked beside every panel.
  note.replace(note.find("\"http://127.0.0.1:9/notes\""), 26,
               "\"{{host}}/anything/notes?page=1\"\n  headers:\n    - name: X-Request-Tag\n"
               "      value: '{{token}}'\n      description: why it is sent");
  support::write_text_file(collection / "note.yml", note);
  fs::create_directories(collection / "environments");
  support::write_text_file(
      collection / "environments/Local.yml",
      "name: Local\n\nvariables:\n  - name: host\n    value: " + httpbin->url("") +
          "\n  - name: token\n    value: a-longer-value-for-the-row\n");
  const std::string git = "git -C '" + collection.string() +
                          "' -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
  ASSERT_EQ(
      std::system((git + "init -q && " + git + "add -A && " + git + "commit -qm fixture").c_str()),
      0);

  std::vector<std::string> steps{
      R"({"wait_for": {"element": "onboarding-finish"}})",
      R"({"click": "onboarding-finish"})",
      R"({"wait_for": {"element": "import-page"}})",
      R"({"click": "onboarding-finish"})",
      R"({"wait_for": {"element": "url-field"}})",
      // The sync panel's button shows only with the advanced panel turned on.
      R"({"keys": "ctrl-,"})",
      R"({"wait_for": {"element": "settings-overlay"}})",
      R"({"type": "advanced"})",
      R"({"wait_for": {"element": "settings-page"}})",
      R"({"scroll": {"element": "settings-page", "dy": -3000}})",
      R"({"wait_for": {"element": "settings-sync-advanced-panel-toggle"}})",
      R"({"click": "settings-sync-advanced-panel-toggle-1"})",
      R"({"wait_for": {"status": "Sync panel shown in the status bar"}})",
      R"({"keys": "ctrl-a backspace"})",
      R"({"keys": "escape"})",
      R"({"wait_for": {"absent": "settings-overlay"}})",
      R"({"answer_dialog": "${COLLECTION}"})",
      R"({"keys": "ctrl-o"})",
      R"({"wait_for": {"status": "Opened linked collection"}})",
      R"({"click": "collection-item-main-oc-note.yml"})",
      R"({"wait_for": {"element": "url-field", "text": "{{host}}/anything/notes?page=1"}})",
      R"({"click": "env-manager-button"})",
      R"({"click": "env-switcher-button"})",
      R"({"wait_for": {"element": "env-switcher-row-1", "contains": "Local"}})",
      R"({"click": "env-switcher-row-1"})",
      R"({"wait_for": {"status": "Environment: Local"}})",
      R"({"click": "env-manager-button"})",
      R"({"wait_for": {"absent": "env-side-panel"}})",
      R"({"click": "send-button"})",
      R"({"wait_for": {"element": "response-pill-status", "contains": "200"}})",
      // The response search row stays open through the sweep.
      R"({"keys": "ctrl-shift-f"})",
      R"({"wait_for": {"element": "response-search-bar"}})",
      R"({"type": "notes"})",
      R"({"wait_for": {"element": "response-search-counter", "contains": "/"}})",
      R"({"click": "response-body-surface"})",
  };
  const auto code = press("code-panel-toggle-button", "code-side-panel", false);
  const auto env = press("env-manager-button", "env-side-panel", false);
  const auto sync = press("sync-panel-toggle-button", "sync-panel", false);
  const auto scripts = press("shared-scripts-chip", "scripts-side-panel", false);
  const auto git_panel = press("collection-git-toggle-button", "git-panel", false);
  // The git panel docked on the left closes back to the collections it took the place of.
  const auto git_closed =
      joined(press("collection-git-toggle-button", "git-panel", true),
             {R"({"wait_for": {"element": "collection-item-main-oc-note.yml"}})"});
  // Settings › Git puts the git panel on the right, between the main area and the side panels.
  const std::vector<std::string> dock_right{
      R"({"keys": "ctrl-,"})",
      R"({"wait_for": {"element": "settings-overlay"}})",
      R"({"type": "dock the git"})",
      R"({"wait_for": {"element": "settings-git-dock-right-toggle"}})",
      R"({"click": "settings-git-dock-right-toggle-1"})",
      R"({"keys": "ctrl-a backspace"})",
      R"({"keys": "escape"})",
      R"({"wait_for": {"absent": "settings-overlay"}})"};
  const std::vector<PanelCase> cases{
      {"none", {}, {}},
      {"code", code, press("code-panel-toggle-button", "code-side-panel", true)},
      {"environment", env, press("env-manager-button", "env-side-panel", true)},
      {"sync", sync, press("sync-panel-toggle-button", "sync-panel", true)},
      {"scripts", scripts, press("shared-scripts-chip", "scripts-side-panel", true)},
      {"git", git_panel, git_closed},
      {"git-environment", joined(git_panel, env),
       joined(press("env-manager-button", "env-side-panel", true), git_closed)},
      {"git-right-environment", joined(joined(dock_right, git_panel), env),
       joined(joined(press("env-manager-button", "env-side-panel", true),
                     press("collection-git-toggle-button", "git-panel", true)),
              dock_right)},
  };
  const std::vector<std::string> sizes{"800x600", "1024x768", "1040x720", "1280x800", "1920x1080"};
  // Each case shows another tab of the request and of the response; the light theme shifts them.
  const std::vector<std::string> response_tabs{"response-tab-body", "response-tab-headers",
                                               "response-tab-tests"};
  int request_tab = 0; // Params, where a request opens
  for (const char *theme : {"dark", "light"}) {
    const bool light = std::string(theme) == "light";
    if (light)
      steps.insert(steps.end(), {R"({"keys": "ctrl-t"})",
                                 R"({"wait_for": {"element": "theme-selector-overlay"}})",
                                 R"({"type": "one light"})", R"({"keys": "enter"})",
                                 R"({"wait_for": {"status": "Theme: One Light"}})"});
    for (size_t k = 0; k < cases.size(); ++k) {
      const auto &c = cases[k];
      steps.insert(steps.end(), c.open.begin(), c.open.end());
      // Ctrl+] steps through the request's eight tabs.
      for (const int want = static_cast<int>(k + (light ? 4 : 0)) % 8; request_tab != want;
           request_tab = (request_tab + 1) % 8)
        steps.push_back(R"({"keys": "ctrl-]"})");
      steps.push_back(R"({"click": ")" + response_tabs[(k + (light ? 1 : 0)) % 3] + R"("})");
      for (const auto &size : sizes) {
        steps.push_back(
            fmt::format(R"({{"name": "{}-{}-{}", "resize": "{}"}})", theme, c.name, size, size));
        steps.push_back(R"({"check_layout": {"go_on": true}})");
      }
      steps.insert(steps.end(), c.close.begin(), c.close.end());
    }
  }
  std::string scenario = "{\"steps\": [\n";
  for (size_t i = 0; i < steps.size(); ++i)
    scenario += "  " + steps[i] + (i + 1 < steps.size() ? ",\n" : "\n");
  scenario += "]}\n";
  const fs::path scenario_file = dir.path() / "sweep.json";
  support::write_text_file(scenario_file, scenario);

  auto r = run_scenario(scenario_file, dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "side_panel_sweep");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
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

// A request clicked (or double-clicked) in the sidebar while the Git Graph page is in front
// comes to the front in its tab: the page does not stay over it.
TEST(MainRoad, ARequestOpenedOverTheGitGraphIsShown) {
  support::TempDir dir;
  const fs::path collection = committed_window_checks(dir.path());
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/request_opens_over_graph.json",
                        dir.path(), " --var COLLECTION=" + collection.string());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The git panel at its narrowest (240 px) names what it counts: the header's "+3 −2" stays
// whole beside View Diff and the branch name shows whole beside the collection's; a commit
// message longer than the box wraps instead of showing only its end; the status bar's git
// button hides only itself, giving the column its collections back, and shows itself again.
TEST(MainRoad, TheNarrowGitPanelShowsItsCountsBranchAndWholeMessage) {
  support::TempDir dir;
  const fs::path collection = committed_window_checks(dir.path());
  std::string note = support::read_text_file(collection / "note.yml");
  note.replace(note.find("      note line 1\n      note line 2\n"), 36, "      note line one\n");
  note.replace(note.find("      note line 40\n"), 19,
               "      note line 40\n      note line 41\n      note line 42\n");
  support::write_text_file(collection / "note.yml", note);
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/git_panel_narrow.json",
                        dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "git_panel_narrow");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// What a request's scripts print shows in the Tests tab under their tests, in Scrivel and in
// Postman syntax; an XML comment in the response body is drawn as typed.
TEST(MainRoad, ScriptOutputShowsUnderTheTests) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  const fs::path col = dir.path() / "col";
  fs::create_directories(col);
  fs::copy_file(fs::path(SELVOR_FIXTURES_DIR) / "window_checks/opencollection.yml",
                col / "opencollection.yml");
  const auto request = [&](const std::string &name, const std::string &path,
                           const std::string &syntax, const std::string &code) {
    support::write_text_file(col / (name + ".yml"),
                             "info:\n  name: " + name +
                                 "\n  type: http\n  seq: 1\nhttp:\n"
                                 "  method: GET\n  url: \"" +
                                 httpbin->url(path) +
                                 "\"\nruntime:\n  scripts:\n    - type: after-response\n"
                                 "      syntax: " +
                                 syntax + "\n      code: |-\n        " + code + "\n");
  };
  request("slides", "/xml", "scrivel",
          "print(\"slides fetched\"); test(\"ok\", res.status == 200)");
  request("postman", "/get", "postman", "console.log(\"from postman\");");
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/script_console_xml.json",
                        dir.path(), " --var COLLECTION=" + col.string());
  selvor::testing::keep_shots(dir.path(), "script_console_xml");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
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

// With the environment panel open at the window's first size the search row keeps its steps
// and counter inside the pane; a search belongs to its tab's response: another tab shows none
// until it searches, and the tab that searched has its query and matches back.
TEST(MainRoad, TheResponseSearchFitsItsPaneAndStaysWithItsTab) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/response_search_per_tab.json",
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

// A script line of template placeholders wraps before a `${`, never inside one, and the save
// writes the typed line alone.
TEST(MainRoad, AWrappedScriptLineKeepsItsPlaceholdersWhole) {
  support::TempDir dir;
  const auto collection = selvor::testing::committed_window_checks(dir.path() / "collection");
  ASSERT_FALSE(collection.empty());
  auto r = selvor::testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/script_placeholder_wrap.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A Bruno script is coloured from its whole text: a comment and a template over two lines keep
// their colour on the second, and a regex literal's quote opens no string.
TEST(MainRoad, AScriptIsColouredFromItsWholeText) {
  auto r = selvor::testing::run_window_check("script_colours.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Ctrl+L selects the URL inside the field and from elsewhere; the keys that follow replace it.
TEST(MainRoad, CtrlLSelectsTheUrlAndNoKeyIsLost) {
  auto r = selvor::testing::run_window_check("url_ctrl_l.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A Scrivel syntax error tints its line and is said under the editor while typing; text typed
// after Escape left the editor is told to have reached no field.
TEST(MainRoad, AScriptSyntaxErrorShowsInTheEditor) {
  auto r = selvor::testing::run_window_check("script_editor_errors.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The word that typing reached no field goes once a field is clicked and typed in.
TEST(MainRoad, TheNoFieldHintGoesWhenAFieldIsClicked) {
  auto r = selvor::testing::run_window_check("typed_hint_clears.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The newest send shows at the top of a history longer than the sidebar, and after a restart
// every row still says how its response ended.
TEST(MainRoad, TheHistoryShowsItsNewestSendAndKeepsStatusesOverARestart) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/history_newest_send.json",
                        dir.path(), " --var HTTPBIN=" + httpbin->url(""));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
