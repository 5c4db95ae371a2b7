// The runner page in a started window: its iteration and data file controls, the question
// about files of this computer, the filter tabs and the scroll areas.
#include "features/request/send/local_files.h"
#include "features/runner/run_results.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_page.h"
#include "features/runner/runner_tabs.h"
#include "features/themes/theme_services.h"
#include "gui/scene/scene.h"
#include "gui/text/text_system.h"
#include "shell/shell_colors.h"
#include "shell/tabs.h"
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace selvor::runner {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The rest is appended straight after the url line, so it lands inside the http block only when
// its lines are indented by two spaces, as the upload's body is. The method is always POST; a test
// that needs another one writes its file itself.
void write_request(const fs::path &file, const std::string &name, int seq, const std::string &url,
                   const std::string &rest = "") {
  support::write_text_file(file, fmt::format("info:\n  name: {}\n  type: http\n  seq: {}\n"
                                             "http:\n  method: POST\n  url: \"{}\"\n{}",
                                             name, seq, url, rest));
}

// Members are initialised in this order: root and files are derived from dir, so dir has to come
// first. The window comes last and is therefore destroyed first, while the directory's owner still
// exists.
struct RunnerPage {
  support::TempDir dir;
  fs::path root = dir.path() / "collection";
  fs::path files = dir.path() / "files";
  testing::StartedWindow w;

  RunnerPage() {
    fs::create_directories(root);
    fs::create_directories(files);
    support::write_text_file(root / "opencollection.yml",
                             "opencollection: \"1.0.0\"\ninfo:\n  name: Page\n");
  }
  // Request files go into root before this call, which loads the collection and brings its runner
  // tab to the front. The tests below rely on that tab being the active one when they call tab().
  void open() {
    w.open(root);
    ASSERT_EQ(w.app().collections().size(), 1u);
    open_runner_tab(w.app(), w.app().collections().front().id, std::nullopt);
    w.settle();
  }
  // Looks the active runner tab up again on each call and dereferences it, so it may be called
  // only while a runner page is in front. Once a request tab is active, use find_runner_tab with
  // an id instead.
  RunnerTab &tab() { return *active_runner_tab(w.app()); }
  std::string text(const std::string &id) { return w.window().text_of(id).value_or("<none>"); }
  // Draws and runs work until the tab's run has ended.
  bool settle_until_ended() {
    // The deadline uses real time, not the window's test clock: answers come from a real server,
    // and advance_clock does not make them arrive sooner.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      w.settle();
      // A run that paused for a question counts as ended too, since it is no longer running; a
      // test tells the two apart by the run's stopped flag.
      if (tab().run && !tab().run->running())
        return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // An index past the results throws through at(), while a result without a response, such as a
  // skipped one, gives "<not sent>".
  std::string body_of(std::size_t i) {
    auto response = result_response_summary(tab().run->results.at(i));
    return response ? std::string(response->body) : "<not sent>";
  }
  // A snapshot of the collection's files by path and text. Two equal snapshots show that a run
  // added, removed and changed nothing there; the files directory lies outside root and does not
  // count.
  std::map<fs::path, std::string> contents() const {
    std::map<fs::path, std::string> out;
    for (const auto &entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        out[entry.path()] = support::read_text_file(entry.path());
    return out;
  }
};

// The strip's close button closes its own runner tab; the page in front stays in front.
// "Avg. resp." counts the results a server answered: failures to connect have no response
// time (a run of them read 100 ms over rows of 0ms), nor do requests that were not sent.
TEST(RunnerPage, TheAverageResponseCountsAnsweredRequestsOnly) {
  // An answer is a result with a status and no error, whatever the status is.
  const auto answered = [](std::uint16_t status, std::uint64_t ms) {
    send::RunnerResult r;
    r.outcome = ResponseRecord{};
    r.outcome->status = status;
    r.outcome->duration_ms = ms;
    return r;
  };
  // Has an outcome and a duration but no status. Its 100 ms would show up in the average if
  // durations alone were counted.
  send::RunnerResult refused;
  refused.outcome = ResponseRecord{};
  refused.outcome->error = "Could not connect to 127.0.0.1:9";
  refused.outcome->duration_ms = 100;
  send::RunnerResult skipped;
  skipped.skip_reason = "No URL";
  struct Case {
    const char *name;
    std::vector<send::RunnerResult> results;
    const char *shown;
  };
  // In the mixed case (30 + 41) / 2 is 35.5, shown as 35 ms: the fraction is dropped. Counting the
  // refused result as well would give (30 + 100 + 41) / 3 = 57 ms.
  const Case cases[] = {
      {"nothing yet", {}, "–"},
      {"only failures to connect", {refused, refused}, "–"},
      {"answers beside a failure and a skip",
       {answered(200, 30), refused, skipped, answered(500, 41)},
       "35 ms"},
      {"a 404 is an answer", {answered(404, 7)}, "7 ms"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ui::average_response_text(c.results), c.shown) << c.name;
}

// Two runner tabs stand behind a request tab; closing the first by its button must remove that one
// alone and leave the request tab active.
TEST(RunnerPage, ClosingABackgroundRunnerTabLeavesTheActivePage) {
  RunnerPage p;
  p.open();
  // A copy, not a reference: push_back may move the list's elements, and the id has to differ
  // because tabs are found and closed by it.
  RunnerTab second = p.tab();
  second.id = "runner-tab-9";
  p.w.app().shell.tabs.runner_tabs.push_back(second);
  // Taken while the runner tab is still active; after the next line tab() would have nothing to
  // return.
  const std::string first = p.tab().id;
  shell::new_request_tab(p.w.app().shell);
  const auto request = p.w.app().shell.tabs.active_request_tab_id;
  p.w.settle();
  ASSERT_EQ(active_runner_tab(p.w.app()), nullptr);
  std::optional<gui::Bounds> close;
  // Both runner tabs draw a close button, so the tab's id in the path picks the right one. The
  // press goes to the button's centre as a real mouse down and up, through the window's own hit
  // testing.
  for (const auto &r : p.w.window().window().elements())
    if (r.id_path.ends_with(first + "/tab-close"))
      close = r.bounds;
  ASSERT_TRUE(close);
  p.w.window().mouse_down(close->center());
  p.w.window().mouse_up(close->center());
  p.w.settle();
  EXPECT_EQ(find_runner_tab(p.w.app(), first), nullptr);
  ASSERT_NE(find_runner_tab(p.w.app(), "runner-tab-9"), nullptr);
  EXPECT_EQ(active_runner_tab(p.w.app()), nullptr);
  EXPECT_EQ(p.w.app().shell.tabs.active_request_tab_id, request);
}

TEST(RunnerPage, IterationsAndADataFileDecideTheRunsThenTheWindowRests) {
  const auto &httpbin = support::HttpbinPeer::shared();
  RunnerPage f;
  write_request(f.root / "who.yml", "who", 1, httpbin.url("/anything/{{name}}"));
  write_request(f.root / "missing.yml", "missing", 2, httpbin.url("/status/404"));
  f.open();

  // The count never goes below one.
  f.w.click("runner-iterations-up");
  // From 1 two steps up give 3. The four steps down below then go 2, 1, 1, 1, so the last two meet
  // the lower bound.
  f.w.click("runner-iterations-up");
  EXPECT_EQ(f.tab().iterations, 3u);
  EXPECT_EQ(f.text("runner-iterations"), "3");
  for (int i = 0; i < 4; ++i)
    f.w.click("runner-iterations-down");
  EXPECT_EQ(f.tab().iterations, 1u);
  // The count stays at 2, different from the three rows loaded later, so the end of the test can
  // tell the restored count from the number of rows.
  f.w.click("runner-iterations-up");

  struct BadFile {
    const char *name, *text, *message;
  };
  // Four ways to fail: an object where an array is needed, JSON cut off in the middle, a quote
  // that is never closed, and a header without rows. The messages are compared as beginnings,
  // since details may follow. After each failure the tab must still hold no rows.
  for (const auto &bad :
       {BadFile{"rows.json", R"({"name": "x"})",
                "The data file rows.json must hold an array of objects"},
        BadFile{"cut.json", R"([{"name": "x")", "The data file cut.json could not be read: "},
        BadFile{"quote.csv", "name\n\"alice\n", "The data file quote.csv has a quote that is"},
        BadFile{"empty.csv", "name\n", "The data file empty.csv has no rows"}}) {
    support::write_text_file(f.files / bad.name, bad.text);
    // The answer is queued before the click, because the click is what opens the dialog that takes
    // it.
    f.w.test().platform().answer_next_open_dialog(
        std::vector<std::string>{(f.files / bad.name).string()});
    f.w.click("runner-data-file");
    f.w.settle();
    EXPECT_TRUE(f.w.app().status_message.starts_with(bad.message))
        << bad.name << ": " << f.w.app().status_message;
    EXPECT_TRUE(f.tab().data_rows.empty()) << bad.name;
  }

  // The first line is the header that names the variable used in the url of "who", so four lines
  // make three rows.
  support::write_text_file(f.files / "people.csv", "name\nalice\nbob\ncarol\n");
  f.w.test().platform().answer_next_open_dialog(
      std::vector<std::string>{(f.files / "people.csv").string()});
  f.w.click("runner-data-file");
  f.w.settle();
  EXPECT_EQ(f.w.app().status_message, "Data file people.csv: 3 rows");
  {
    // The dialog offers the files a data file can be, under a title of its own.
    const auto &asked = f.w.test().platform().asked_open.back();
    EXPECT_EQ(asked.prompt, "Choose a Data File");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].patterns, (std::vector<std::string>{"*.csv", "*.json"}));
  }
  EXPECT_EQ(f.text("runner-iterations"), "3") << "one iteration per row, whatever the count";
  EXPECT_EQ(f.text("runner-data-name"), "one per row of people.csv");

  f.w.click("runner-start");
  ASSERT_TRUE(f.settle_until_ended());
  // Three rows times two requests. The results run iteration by iteration, so "who" sits at 0, 2
  // and 4 and "missing" at 1, 3 and 5; the loop below reads index 2 * i. The server echoes the url
  // it was asked for, which shows the row's name in place of {{name}}.
  ASSERT_EQ(f.tab().run->results.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NE(
        f.body_of(2 * i).find(std::string("/anything/") + std::array{"alice", "bob", "carol"}[i]),
        std::string::npos)
        << f.body_of(2 * i);

  // Each row says which data row it came from.
  EXPECT_NE(f.text("runner-results-list").find("Iteration 1 · "), std::string::npos);
  EXPECT_NE(f.text("runner-results-list").find("Iteration 3 · "), std::string::npos)
      << f.text("runner-results-list");

  // A finished run draws nothing more.
  f.w.settle();
  auto window = f.w.window();
  // The count is taken after settling, so frames still owed to the run's end are not included. Two
  // seconds on the test clock then give a leftover timer or animation the time to show itself.
  const auto frames = window.window().frame_count();
  f.w.test().advance_clock(2s);
  f.w.settle();
  EXPECT_EQ(window.window().frame_count(), frames);
  EXPECT_FALSE(window.window().frame_requested());

  // The filter tabs: Failed lists the three 404s from the top; pressing it again keeps it.
  ASSERT_TRUE(window.click("runner-filter-Failed"));
  f.w.settle();
  EXPECT_EQ(f.tab().result_filter, 2u);
  // Six results split evenly: three answers with 200 pass and three with 404 fail.
  EXPECT_EQ(f.tab().results_list_state.item_count(), 3u);
  EXPECT_EQ(f.tab().results_list_state.top_item(), 0u);
  ASSERT_TRUE(window.click("runner-filter-Failed"));
  EXPECT_EQ(f.tab().result_filter, 2u);
  // The text of an element joins its label and its count without a space.
  EXPECT_EQ(f.text("runner-filter-Passed"), "Passed3");

  // Entering the results shows the scrollbar; leaving lets it fade after a second.
  auto &fade = f.w.app().shell.animations.scrollbar_fades[1];
  ASSERT_TRUE(window.hover("runner-results-scroll-area"));
  f.w.settle();
  // The target is where the fade is heading, so it can be checked right after entering or leaving,
  // without moving the clock.
  EXPECT_EQ(fade.target[0], 1.f);
  EXPECT_TRUE(window.find("runner-results-scrollbar"));
  window.mouse_move({2, 2});
  f.w.settle();
  EXPECT_EQ(fade.target[0], 0.f);
  // A thumb drag let go over the results but outside the column fades the scrollbars out.
  ASSERT_TRUE(window.hover("runner-results-scroll-area"));
  f.w.settle();
  ASSERT_EQ(fade.target[0], 1.f);
  // The drag is set directly instead of grabbing the thumb, since only the release matters here.
  // The release point is 10 from the area's left edge: inside the scroll area, so the area itself
  // is not what the pointer has left.
  f.w.app().layout.runner_scrollbar_drag = 3.f;
  const gui::Bounds area = *window.find("runner-results-scroll-area");
  window.mouse_up({area.origin.x + 10, area.origin.y + area.size.height / 2});
  f.w.settle();
  EXPECT_FALSE(f.w.app().layout.runner_scrollbar_drag);
  EXPECT_EQ(fade.target[0], 0.f);

  // New run: Clear goes back to the count.
  ASSERT_TRUE(window.click("runner-new-run"));
  f.w.settle();
  f.w.click("runner-data-clear");
  EXPECT_TRUE(f.tab().data_rows.empty());
  // The data file only covered the count while it was loaded; the 2 set before it comes back.
  EXPECT_EQ(f.text("runner-iterations"), "2");
}

// The run pauses at the upload twice, once for Cancel and once for Send, then a rerun passes
// without a question. The same run goes on throughout until the rerun, so the first request's
// result is kept rather than sent again.
TEST(RunnerPage, AFileOfThisComputerWaitsForTheAnswerThenTheRunGoesOn) {
  const auto &httpbin = support::HttpbinPeer::shared();
  RunnerPage f;
  support::write_text_file(f.files / "payload.txt", "bytes of this computer");
  write_request(f.root / "first.yml", "first", 1, httpbin.url("/anything/first"));
  write_request(f.root / "upload.yml", "upload", 2, httpbin.url("/post"),
                "  body:\n    type: file\n    data:\n      - filePath: " +
                    (f.files / "payload.txt").string() + "\n        selected: true\n");
  // Taken before the collection is opened, so the comparison at the end covers opening it as well
  // as the runs.
  const auto before = f.contents();
  f.open();

  f.w.click("runner-start");
  ASSERT_TRUE(f.settle_until_ended());
  ASSERT_TRUE(f.w.shown("local-files-confirmation"));
  // The pause is a stopped run: running() is false, which ends the wait above, and stopped tells
  // that requests are left.
  EXPECT_TRUE(f.tab().run->stopped);
  ASSERT_EQ(f.tab().run->results.size(), 1u) << "the upload is neither read nor recorded";

  f.w.click("local-files-cancel");
  EXPECT_EQ(f.w.app().status_message,
            "The request was not sent: its local files were not confirmed");
  EXPECT_EQ(f.tab().run->results.size(), 1u);

  // Run on the run order resumes the paused run.
  f.w.click("runner-new-run");
  // Start continues behind the recorded result: the upload is the one request left, so the
  // question comes at once.
  f.w.click("runner-start");
  ASSERT_TRUE(f.settle_until_ended());
  ASSERT_TRUE(f.w.shown("local-files-confirmation")) << "Cancel is not remembered";
  f.w.click("local-files-send");
  ASSERT_TRUE(f.settle_until_ended());
  // One result from before the pause and one for the upload; a run started over would also have to
  // record "first" again.
  ASSERT_EQ(f.tab().run->results.size(), 2u);
  EXPECT_FALSE(f.tab().run->stopped);
  EXPECT_NE(f.body_of(1).find("bytes of this computer"), std::string::npos) << f.body_of(1);

  // Confirmed for that host: a rerun sends it without asking.
  f.w.test().advance_clock(rerun_settle);
  f.w.click("runner-run-again");
  ASSERT_TRUE(f.settle_until_ended());
  EXPECT_FALSE(f.w.app().sends.local_files.ask);
  EXPECT_EQ(f.tab().run->results.size(), 2u);
  EXPECT_EQ(f.contents(), before);
}

// Rerun takes Stop's place as the run ends: a press right then was meant for Stop and leaves
// the finished run alone (no DELETE sent again); a press after a moment reruns.
TEST(RunnerPage, ALateStopPressDoesNotRerun) {
  const auto &httpbin = support::HttpbinPeer::shared();
  RunnerPage f;
  // Written by hand because write_request fixes the method to POST, and this test is about a
  // request that must not be repeated by accident.
  support::write_text_file(f.root / "remove.yml",
                           "info:\n  name: remove\n  type: http\n  seq: 1\nhttp:\n  method: "
                           "DELETE\n  url: \"" +
                               httpbin.url("/delete") + "\"\n");
  f.open();
  f.w.click("runner-start");
  ASSERT_TRUE(f.settle_until_ended());
  // The id is what tells the runs apart: either of them ends with exactly one result, so the
  // number of results could not show a restart.
  const auto first = f.tab().run->run_id;
  ASSERT_EQ(f.tab().run->results.size(), 1u);

  // The test clock has not moved since the run ended, so this press falls inside the settling
  // time.
  f.w.click("runner-run-again");
  f.w.settle();
  ASSERT_TRUE(f.tab().run);
  EXPECT_EQ(f.tab().run->run_id, first) << "the late press restarted the run";
  EXPECT_FALSE(f.tab().run->running());
  EXPECT_EQ(f.tab().run->results.size(), 1u);

  // The same button is pressed again with nothing changed but the clock, so the time that has
  // passed is what decides.
  f.w.test().advance_clock(rerun_settle);
  f.w.click("runner-run-again");
  ASSERT_TRUE(f.settle_until_ended());
  EXPECT_NE(f.tab().run->run_id, first);
  EXPECT_EQ(f.tab().run->results.size(), 1u);
}

} // namespace
} // namespace selvor::runner

namespace selvor::runner {
namespace {

// The page's figures and badges are drawn in the monospace family, found on this computer.
TEST(RunnerPage, FiguresAndBadgesAreInJetBrainsMono) {
  testing::StartedWindow w;
  auto &text = w.test().app().text_system();
  const auto families = text.font_families();
  // The family is looked up by name first, because the equal widths below would hold for another
  // monospace font too.
  EXPECT_NE(std::ranges::find(families, "JetBrains Mono"), families.end());
  gui::Font mono;
  mono.family = "JetBrains Mono";
  // Rules out that the two widths are equal merely because both are zero.
  EXPECT_GT(text.width("1111", mono, 12), 0.f);
  EXPECT_FLOAT_EQ(text.width("1111", mono, 12), text.width("MMMM", mono, 12));
}

} // namespace
} // namespace selvor::runner

namespace selvor::runner {
namespace {

// Makes the result of an answered request without sending one. The duration is fixed at 7 ms,
// which the rows below expect to read.
RunnerResult sent(std::string id, std::uint16_t status, std::string status_text, std::uint64_t size,
                  std::vector<TestResult> tests = {}) {
  RunnerResult r;
  // The id is copied here and moved on the next line; the other order would leave request_id with
  // a moved-from string.
  r.request_id = id;
  r.request_name = std::move(id);
  r.method = "GET";
  ResponseRecord o;
  o.status = status;
  o.status_text = std::move(status_text);
  // Follows the status alone: 302, 404 and 0 are not ok, and failed tests do not change it.
  o.ok = status >= 200 && status < 300;
  o.size_bytes = size;
  o.duration_ms = 7;
  o.test_results = std::move(tests);
  r.outcome = std::move(o);
  return r;
}

// What the results page draws for each kind of result, and for the run around them.
TEST(RunnerPage, TheResultsPageDrawsEachKindOfResult) {
  RunnerPage f;
  write_request(f.root / "a.yml", "a", 1, "http://127.0.0.1:9/");
  f.open();
  RunnerResult skipped;
  skipped.request_id = skipped.request_name = "skipped";
  skipped.skip_reason = "Skipped by script";
  // Turned from an answer into a failure to connect: the status is removed and an error set, while
  // the size of 0 and the duration stay. The page must not show that size as "0 B".
  RunnerResult failed = sent("failed", 0, "", 0);
  failed.outcome->status.reset();
  failed.outcome->error = "Could not connect";
  // Two of three pass, so the row reads "2/3 checks" and counts as failed although its status is
  // 200.
  const std::vector<TestResult> checks = {{"first", true, std::nullopt, {}, false},
                                          {"second", false, "expected 1 to equal 2", {}, false},
                                          {"third", true, std::nullopt, {}, false}};
  // The sizes stand on both sides of the unit's border: 1023 still reads in bytes, 1024 becomes
  // 1.0 KB.
  const std::vector<RunnerResult> all = {sent("ok", 200, "OK", 1024),
                                         sent("missing", 404, "NOT FOUND", 1023), skipped,
                                         sent("checked", 200, "OK", 10, checks), failed};

  struct Row {
    std::string id;
    std::vector<std::string> shown, not_shown;
  };
  const Row rows[] = {
      {"ok", {"200 OK", "7ms", "1.0 KB"}, {"checks"}},
      {"missing", {"404 NOT FOUND", "1023 B"}, {"checks"}},
      {"skipped", {"Skipped — Skipped by script"}, {"ms"}},
      {"checked", {"Failed", "2/3 checks", "PASS", "FAIL", "second", "expected 1 to equal 2"}, {}},
      {"failed", {"Failed", "FAIL", "Request failed", "Could not connect"}, {"0 B", "checks"}},
  };
  // The run is put into the tab by hand, so each kind of result is there without a server and the
  // request written above is never sent. With no elapsed time set it counts as still running.
  send::RunnerRun run;
  run.label = "Page";
  run.results = all;
  // One less than the five results, as happens when scripts repeat requests; the first page below
  // needs this.
  run.planned_total = 4;
  f.tab().run = run;
  f.tab().show_results = true;
  f.w.settle();
  for (const auto &row : rows) {
    const auto text = f.text("runner-result-" + row.id);
    for (const auto &s : row.shown)
      EXPECT_NE(text.find(s), std::string::npos) << row.id << " lacks " << s << ": " << text;
    for (const auto &s : row.not_shown)
      EXPECT_EQ(text.find(s), std::string::npos) << row.id << " shows " << s << ": " << text;
  }

  struct Page {
    const char *name;
    std::vector<RunnerResult> results;
    bool running;
    std::uint8_t filter;
    std::vector<std::string> shown, not_shown;
  };
  // With five results of four planned the total is left out, so "Running 5/" must not appear. In
  // the last case filter 2 is Failed: one result passed and the other was skipped, and a skip is
  // no failure, so the list is empty.
  const Page pages[] = {
      {"more results than planned", all, true, 0, {"Running 5", "Duration–"}, {"Running 5/"}},
      {"no result yet", {}, true, 0, {"Running 0/4", "Waiting for the first result…"}, {}},
      {"only skipped results", {skipped}, false, 0, {"Avg. resp.–", "Passed"}, {"Duration–"}},
      {"no failure to filter", {all[0], skipped}, false, 2, {"No requests match this filter."}, {}},
  };
  for (const auto &p : pages) {
    run.results = p.results;
    // The same run object serves each page, so the time is cleared first and set again only for a
    // page whose run has ended. An elapsed time is what marks the end; without it the duration
    // shows a dash.
    run.elapsed.reset();
    if (!p.running)
      run.elapsed = std::chrono::milliseconds(1234);
    f.tab().run = run;
    f.tab().result_filter = p.filter;
    // The tab is set directly rather than through a click, so the window is told to draw from the
    // new state before its text is read.
    f.w.window().window().refresh();
    f.w.settle();
    const auto text = f.text("runner-results");
    for (const auto &s : p.shown)
      EXPECT_NE(text.find(s), std::string::npos) << p.name << " lacks " << s << ": " << text;
    for (const auto &s : p.not_shown)
      EXPECT_EQ(text.find(s), std::string::npos) << p.name << " shows " << s << ": " << text;
  }
}

// The results' scrollbar paints one thumb in the elements' fill and no track.
TEST(RunnerPage, TheResultsScrollbarPaintsItsThumbAlone) {
  RunnerPage f;
  write_request(f.root / "a.yml", "a", 1, "http://127.0.0.1:9/");
  f.open();
  const ui::ShellColors c = ui::shell_colors_of(theme_colors(f.w.app()));
  send::RunnerRun run;
  run.label = "Many";
  // Enough rows to overflow the window, since the scrollbar needs something to scroll.
  for (int i = 0; i < 80; ++i)
    run.results.push_back(sent("r" + std::to_string(i), 200, "OK", 10));
  run.planned_total = run.results.size();
  f.tab().run = run;
  f.tab().show_results = true;
  f.w.settle();
  auto window = f.w.window();
  ASSERT_TRUE(window.hover("runner-results-scroll-area"));
  // Entering the area starts the fade-in; a second lets it finish, so the thumb is painted in its
  // full colour and can be compared exactly.
  f.w.test().advance_clock(std::chrono::seconds(1));
  f.w.settle();
  auto bar = window.find("runner-results-scrollbar");
  ASSERT_TRUE(bar);
  std::vector<gui::Hsla> fills;
  // A fill belongs to the bar when its centre lies in it and it is narrow. The width keeps out
  // rows and backgrounds that merely pass behind the bar, and fully transparent fills paint
  // nothing.
  for (const auto *q : window.window().scene().all<gui::QuadPrimitive>())
    if (bar->contains(q->bounds.center()) && q->bounds.size.width <= 6.5f &&
        q->background.color.a > 0)
      fills.push_back(q->background.color);
  ASSERT_EQ(fills.size(), 1u) << "one thumb, no track";
  EXPECT_EQ(fills[0], c.element_background);
}

// The fills the page paints: the status tints under the pills and badges, and the primary
// button's fill at rest, under the pointer and held, in both of its modes.
TEST(RunnerPage, TintsAndThePrimaryButtonsFills) {
  RunnerPage f;
  write_request(f.root / "a.yml", "a", 1, "http://127.0.0.1:9/");
  f.open();
  const ui::ShellColors c = ui::shell_colors_of(theme_colors(f.w.app()));
  send::RunnerRun run;
  run.label = "Page";
  // One result for each tint: success, warning and error from the status, and a 200 with a passed
  // test, whose badge must use the same tint as its status.
  run.results = {sent("ok", 200, "OK", 10), sent("moved", 302, "FOUND", 10),
                 sent("missing", 404, "NOT FOUND", 10),
                 sent("checked", 200, "OK", 10, {{"first", true, std::nullopt, {}, false}})};
  run.planned_total = 4;
  run.elapsed = std::chrono::milliseconds(5);
  f.tab().run = run;
  f.tab().show_results = true;
  f.w.settle();
  auto window = f.w.window();
  // The see-through fills painted inside a box.
  auto tints_in = [&](const std::string &id) {
    std::vector<gui::Hsla> out;
    auto b = window.find(id);
    EXPECT_TRUE(b) << id;
    // The expectation above records the failure but does not leave the lambda, so an absent
    // element has to return here before it is dereferenced.
    if (!b)
      return out;
    // An alpha below one half separates the tints from solid fills such as text backgrounds or
    // buttons, which would otherwise be compared as well.
    for (const auto *q : window.window().scene().all<gui::QuadPrimitive>())
      if (b->contains(q->bounds.center()) && q->background.color.a > 0 &&
          q->background.color.a < 0.5f)
        out.push_back(q->background.color);
    return out;
  };
  struct Tinted {
    const char *id;
    gui::Hsla tint;
  };
  const Tinted rows[] = {{"runner-result-ok", c.success.with_alpha(0.10f)},
                         {"runner-result-moved", c.warning.with_alpha(0.12f)},
                         {"runner-result-missing", c.error.with_alpha(0.10f)},
                         {"runner-result-checked", c.success.with_alpha(0.10f)}};
  for (const auto &row : rows) {
    const auto tints = tints_in(row.id);
    // Without this an element that paints no tint would pass, as the loop below would compare
    // nothing.
    ASSERT_FALSE(tints.empty()) << row.id;
    for (const auto &t : tints)
      EXPECT_EQ(t, row.tint) << row.id << " alpha " << t.a;
  }

  // Matches the box's exact bounds, so fills of its children do not count. When several match, the
  // last in the scene is returned; with none the result is empty and equals no colour.
  auto fill_of = [&](const std::string &id) {
    std::optional<gui::Hsla> out;
    auto b = window.find(id);
    EXPECT_TRUE(b) << id;
    if (b)
      for (const auto *q : window.window().scene().all<gui::QuadPrimitive>())
        if (q->bounds == *b && q->background.color.a > 0)
          out = q->background.color;
    return out;
  };
  struct Mode {
    const char *name;
    bool running;
    const char *id;
    gui::Hsla rest, pressed;
  };
  // Under the pointer the fill moves 14 percent of the way from the resting colour to the text
  // colour, whichever of the two modes is drawn.
  const Mode modes[] = {
      {"rerun", false, "runner-run-again", c.text_accent, c.text_accent.towards(c.text, 0.14f)},
      // A Stop that can stop is drawn live, not in the grey of a button that cannot.
      {"stop", true, "runner-stop", c.error, c.error.towards(c.text, 0.14f)},
  };
  for (const auto &m : modes) {
    // A copy for each mode: clearing its time makes it a running run, which shows Stop, while the
    // original keeps its 5 ms and shows Rerun.
    auto shown = run;
    if (m.running)
      shown.elapsed.reset();
    f.tab().run = shown;
    // The pointer still rests on the button of the mode before, and Stop takes the same place, so
    // it has to leave first or the resting fill would be read as hovered.
    window.mouse_move({1, 1});
    window.window().refresh();
    f.w.settle();
    EXPECT_EQ(fill_of(m.id), m.rest) << m.name;
    ASSERT_TRUE(window.hover(m.id)) << m.name;
    window.draw();
    EXPECT_EQ(fill_of(m.id), m.pressed) << m.name << " under the pointer";
  }
}

} // namespace
} // namespace selvor::runner
