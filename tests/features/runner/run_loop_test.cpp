// Runs through the real run task, send road and script host against httpbin.
#include "domain/records/library_tree.h"
#include "features/request/send/transfer_threads.h"
#include "features/runner/run_loop.h"
#include "features/runner/run_results.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_open.h"
#include "features/runner/runner_tabs.h"
#include "features/sidebar/request_actions.h"
#include "script/run/compile_js_text.h"
#include "shell/tabs.h"
#include "support/peers.h"
#include "support/silent_server.h"
#include "tests/features/request/send/send_fixture.h"
#include "tests/features/runner/runner_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace selvor::runner {
namespace {

using testing::runner_folder;
using testing::runner_request;
using testing::script_of;

RequestItem with_scripts(RequestItem r, std::string before, std::string tests = "") {
  if (!before.empty())
    r.request.runtime.scripts.push_back(script_of(ScriptKind::before_request, std::move(before)));
  if (!tests.empty())
    r.request.runtime.scripts.push_back(script_of(ScriptKind::tests, std::move(tests)));
  return r;
}

struct RunnerRunFixture : testing::SendFixture {
  explicit RunnerRunFixture(std::vector<CollectionNode> items) {
    LibraryCollection c;
    c.id = "c1";
    c.name = "Api";
    c.items = std::move(items);
    collections_mut(app()).push_back(std::move(c));
    update([](SelvorApp &a, gui::App &) { open_runner_tab(a, "c1", std::nullopt); });
  }
  RunnerTab &tab() { return app().shell.tabs.runner_tabs.front(); }
  void press(void (*command)(SelvorApp &)) {
    update([&](SelvorApp &a, gui::App &) { command(a); });
  }
  bool finish() {
    return run_until([&] { return tab().run && !tab().run->running(); });
  }
  // "iteration name status|skip reason [note]" per result.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const auto &r : tab().run->results) {
      std::string line = std::to_string(r.iteration) + " " + r.request_name + " ";
      if (r.skip_reason)
        line += *r.skip_reason;
      else if (r.outcome->error)
        line += "error";
      else
        line += std::to_string(r.outcome->status.value_or(0)) +
                (send::result_passed(r) ? " pass" : " fail");
      if (r.note)
        line += " [" + *r.note + "]";
      out.push_back(line);
    }
    return out;
  }
};

std::string httpbin(const std::string &path) { return support::HttpbinPeer::shared().url(path); }

TEST(RunLoop, RunsInOrderRecordsOutcomesAndSummarises) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(support::free_port()) + "/";
  RunnerRunFixture f({with_scripts(runner_request("ok", httpbin("/get")), "",
                                   "pm.test('status', () => pm.response.to.have.status(200));"),
                      runner_folder("f", {runner_request("missing", httpbin("/status/404")),
                                          runner_request("nothing-listens", closed)}),
                      runner_request("blank", "  ")});
  f.press(run_or_resume);
  ASSERT_TRUE(f.finish());
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"0 ok 200 pass", "0 missing 404 fail",
                                                 "0 nothing-listens error", "0 blank No URL"}));
  const auto &r = f.tab().run->results;
  EXPECT_EQ(r[1].folder_path, std::vector<std::string>{"f"});
  EXPECT_TRUE(r[0].outcome->body.empty());
  ASSERT_TRUE(r[0].response_body);
  EXPECT_TRUE(f.app().status_message.starts_with("Run finished — Api: 1/4 passed in "))
      << f.app().status_message;
  EXPECT_FALSE(f.app().status_is_error);

  // A clicked result opens its request in a tab after the runner tab, with its body back.
  f.update([](SelvorApp &a, gui::App &) { open_runner_result(a, 0); });
  ASSERT_EQ(f.app().shell.tabs.request_tabs.size(), 1u);
  const auto &opened = f.app().shell.tabs.request_tabs[0];
  EXPECT_EQ(opened.saved_request_id, "ok");
  ASSERT_TRUE(opened.last_response);
  EXPECT_NE(opened.last_response->body.view().find("\"url\""), std::string::npos);
  EXPECT_EQ(f.tab().opened_request_tab_ids, std::vector<std::string>{opened.id});

  // From the run-order list a request opens with its last response of the run; one the run
  // skipped has none.
  f.update([&](SelvorApp &a, gui::App &) {
    activate_runner_tab(a, f.tab().id);
    open_runner_request(a, "ok");
  });
  ASSERT_EQ(f.app().shell.tabs.request_tabs.size(), 2u);
  const auto &listed = f.app().shell.tabs.request_tabs[1];
  EXPECT_EQ(listed.saved_request_id, "ok");
  ASSERT_TRUE(listed.last_response);
  EXPECT_EQ(listed.last_response->status.value_or(0), 200);
  f.update([&](SelvorApp &a, gui::App &) {
    activate_runner_tab(a, f.tab().id);
    open_runner_request(a, "blank");
  });
  ASSERT_EQ(f.app().shell.tabs.request_tabs.size(), 3u);
  EXPECT_FALSE(f.app().shell.tabs.request_tabs[2].last_response);

  // A plain click on a saved request while the runner shows brings its tab to the front.
  f.update([&](SelvorApp &a, gui::App &) {
    activate_runner_tab(a, f.tab().id);
    sidebar::open_request_in_active_tab(a, "missing");
  });
  EXPECT_FALSE(f.app().shell.tabs.active_runner_id);
  EXPECT_EQ(shell::active_request_tab(f.app().shell).saved_request_id, "missing");
}

TEST(RunLoop, CaptureRulesReachTheirPlacesNotOnlyTheRun) {
  RequestItem ok = runner_request("ok", httpbin("/get"));
  ok.request.vars.post_response = {{"code", "res.status", VarTarget::request, true},
                                   {"seen", "res.status", VarTarget::environment, true},
                                   {"off", "res.status", VarTarget::global, false},
                                   {"host", "res.body.headers.Host", VarTarget::global, true}};
  RunnerRunFixture f({ok});
  f.press(run_or_resume);
  ASSERT_TRUE(f.finish());
  ASSERT_EQ(f.lines(), std::vector<std::string>{"0 ok 200 pass"});
  // No environment is chosen: the environment target falls back to the globals.
  // A rule reads the body as the response brought it, though the run keeps it stored.
  ASSERT_EQ(f.app().globals.size(), 2u);
  EXPECT_EQ(f.app().globals[0].key, "seen");
  EXPECT_EQ(f.app().globals[0].value, "200");
  EXPECT_EQ(f.app().globals[1].key, "host");
  EXPECT_NE(f.app().globals[1].value.find("127.0.0.1"), std::string::npos)
      << f.app().globals[1].value;
  // With no tab, a request target is the saved request in the collection.
  const RequestItem *saved = find_request_in_tree(f.app().collections().front().items, "ok");
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->request.vars.pre_request.size(), 1u);
  EXPECT_EQ(saved->request.vars.pre_request[0].key, "code");
  EXPECT_EQ(saved->request.vars.pre_request[0].value, "200");
}

TEST(RunLoop, ScriptsSkipStopAndChooseTheNextRequest) {
  struct Case {
    const char *name;
    std::vector<CollectionNode> items;
    std::vector<std::string> deselected;
    std::vector<std::string> expected;
  };
  const std::string get = httpbin("/get");
  const std::string three_times = "const n = Number(pm.collectionVariables.get('n') || 0) + 1;"
                                  "pm.collectionVariables.set('n', String(n));"
                                  "if (n < 3) pm.execution.setNextRequest('a');";
  std::vector<Case> cases;
  cases.push_back({"forward past b",
                   {with_scripts(runner_request("a", get), "pm.execution.setNextRequest('c');"),
                    runner_request("b", get), runner_request("c", get)},
                   {},
                   {"0 a 200 pass", "0 c 200 pass"}});
  cases.push_back({"itself three times",
                   {with_scripts(runner_request("a", get), three_times), runner_request("b", get)},
                   {},
                   {"0 a 200 pass", "0 a 200 pass", "0 a 200 pass", "0 b 200 pass"}});
  cases.push_back(
      {"to null ends the iteration",
       {with_scripts(runner_request("a", get), "", "pm.execution.setNextRequest(null);"),
        runner_request("b", get)},
       {},
       {"0 a 200 pass"}});
  cases.push_back(
      {"an unknown name and one outside the run",
       {with_scripts(runner_request("a", get), "pm.execution.setNextRequest('zzz');"),
        with_scripts(runner_request("b", get), "pm.execution.setNextRequest('d');"),
        runner_request("c", get), runner_request("d", get)},
       {"d"},
       {"0 a 200 pass [setNextRequest(\"zzz\") names no request — continued in order]",
        "0 b 200 pass [setNextRequest(\"d\") is not part of this run — continued in order]",
        "0 c 200 pass"}});
  // A stop is Scrivel's own (the peers' null only ends the iteration).
  RequestItem stopping = runner_request("b", get);
  stopping.request.runtime.scripts.push_back(
      script_of(ScriptKind::before_request, "stop_execution(); skip_request();"));
  stopping.request.runtime.scripts.back().syntax = ScriptSyntax::scrivel;
  cases.push_back({"skip, and skip with stop",
                   {with_scripts(runner_request("a", get), "pm.execution.skipRequest();"),
                    std::move(stopping), runner_request("c", get)},
                   {},
                   {"0 a Skipped by script", "0 b Run stopped by script"}});
  cases.push_back({"skip with no next request ends the iteration",
                   {with_scripts(runner_request("a", get),
                                 "pm.execution.setNextRequest(null); pm.execution.skipRequest();"),
                    runner_request("b", get)},
                   {},
                   {"0 a Skipped by script"}});
  for (auto &c : cases) {
    RunnerRunFixture f(std::move(c.items));
    for (const auto &id : c.deselected)
      f.tab().deselected.insert(id);
    f.press(run_or_resume);
    ASSERT_TRUE(f.finish()) << c.name;
    EXPECT_EQ(f.lines(), c.expected) << c.name;
    EXPECT_TRUE(f.app().status_message.starts_with("Run finished — Api: ")) << c.name;
  }
}

TEST(RunLoop, EachIterationSeesItsDataRowAndTheVariablesBefore) {
  RunnerRunFixture f(
      {with_scripts(runner_request("set", httpbin("/get")),
                    "pm.collectionVariables.set('who', pm.iterationData.get('name'));"),
       with_scripts(
           runner_request("read", httpbin("/get?who={{who}}")), "",
           "pm.test('sees ' + pm.info.iteration, () => "
           "pm.expect(pm.response.json().args.who).to.eql(pm.iterationData.get('name')));")});
  for (const char *name : {"ann", "bob"}) {
    OrderedStringMap row;
    row.set("name", name);
    f.tab().data_rows.push_back(row);
  }
  f.press(run_or_resume);
  ASSERT_TRUE(f.finish());
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"0 set 200 pass", "0 read 200 pass",
                                                 "1 set 200 pass", "1 read 200 pass"}));
  EXPECT_EQ(f.tab().run->results[3].outcome->test_results.at(0).name, "sees 1");
}

// Stop raises the cancel flag of the exchange in flight (the client closes its connection on
// it); Run then sends only what is missing, in every iteration.
TEST(RunLoop, StopDuringASlowRequestAndResumeTheRest) {
  RunnerRunFixture f({runner_request("fast", httpbin("/get")),
                      runner_request("slow", httpbin("/delay/5")),
                      runner_request("last", httpbin("/get?{{n}}"))});
  for (const char *n : {"1", "2"}) {
    OrderedStringMap row;
    row.set("n", n);
    f.tab().data_rows.push_back(row);
  }
  f.press(run_or_resume);
  ASSERT_TRUE(f.run_until([&] { return f.tab().run->results.size() == 1; }));
  ASSERT_TRUE(f.run_until([&] { return f.app().sends.cancel_handles.size() == 1; }));
  const auto flag = f.app().sends.cancel_handles.begin()->second;
  f.press(stop_run);
  EXPECT_TRUE(flag->raised());
  EXPECT_EQ(f.app().status_message, "Run stopped — Api: 1/6 completed");
  f.app().sends.transfers->join_all();
  f.run_until([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(f.tab().run->results.size(), 1u);
  EXPECT_EQ(f.app().status_message, "Run stopped — Api: 1/6 completed");

  // Run resumes: the rest of iteration 0 and all of iteration 1, each with its data row.
  f.tab().deselected.insert("slow");
  f.press(run_or_resume);
  ASSERT_TRUE(f.finish());
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"0 fast 200 pass", "0 last 200 pass",
                                                 "1 fast 200 pass", "1 last 200 pass"}));
  auto last = result_response_summary(f.tab().run->results.back());
  ASSERT_TRUE(last);
  EXPECT_NE(last->body.view().find(R"("args":{"2":""})"), std::string::npos) << last->body.view();
  f.press(run_or_resume);
  EXPECT_TRUE(f.app().status_message.starts_with("Running Api: 0/4")) << f.app().status_message;
  f.press(stop_run);
}

// Stop, Rerun and closing the tab each close the connection of the exchange in flight, here
// to a server that never answers.
TEST(RunLoop, StopRerunAndClosingTheTabCloseTheConnectionInFlight) {
  struct Case {
    const char *name;
    void (*press)(SelvorApp &);
  };
  const Case cases[] = {{"Stop", stop_run},
                        {"Rerun", rerun_runner_tab},
                        {"closing the tab", [](SelvorApp &a) { close_active_runner_tab(a); }}};
  for (const auto &c : cases) {
    std::optional<support::SilentServer> silent(std::in_place);
    RunnerRunFixture f({runner_request("waits", silent->url("/wait"))});
    f.press(run_or_resume);
    ASSERT_TRUE(f.run_until([&] { return silent->wait_for_request(std::chrono::milliseconds(1)); }))
        << c.name;
    f.press(c.press);
    EXPECT_TRUE(silent->wait_for_close(std::chrono::seconds(10))) << c.name;
    // Rerun's fresh run waits on the server in turn; the server going away ends any exchange
    // a fault left waiting.
    f.press(stop_run);
    silent.reset();
    f.app().sends.transfers->join_all();
  }
}

// The run's requests go through one kept transfer thread: a rerun finds each script compiled.
TEST(RunLoop, ARerunFindsItsScriptsCompiled) {
  const std::string check = "pm.test('status', () => pm.response.to.have.status(200));";
  RunnerRunFixture f({with_scripts(runner_request("a", httpbin("/get")), "", check),
                      with_scripts(runner_request("b", httpbin("/get?b")), "", check)});
  // The programs kept by the thread that takes the next send.
  auto compiled = [&] {
    EXPECT_TRUE(f.run_until([&] { return f.app().sends.transfers->running() == 0; }));
    std::promise<std::size_t> size;
    auto kept = size.get_future();
    (void)f.app().sends.transfers->run(
        [&size] { size.set_value(script::compiled_program_cache_size()); });
    return kept.get();
  };
  f.press(run_or_resume);
  ASSERT_TRUE(f.finish());
  const std::size_t after_first = compiled();
  EXPECT_GT(after_first, 0u);
  f.press(rerun_runner_tab);
  ASSERT_TRUE(f.finish());
  EXPECT_EQ(compiled(), after_first);
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"0 a 200 pass", "0 b 200 pass"}));
}

// A run prepares its requests from the library as the run found it, taken again after a request
// captured values: a request moved into a folder meanwhile runs from its old place until a
// capture brings the move in, though the run had already found the others' places twice.
TEST(RunLoop, ARequestMovedDuringTheRunKeepsItsPlaceUntilACapture) {
  for (const bool captures : {false, true}) {
    RequestItem slow = runner_request("slow", httpbin("/delay/1"));
    if (captures)
      slow = with_scripts(std::move(slow), "", "pm.globals.set('seen', '1');");
    RunnerRunFixture f({runner_folder("f", {runner_request("a", httpbin("/get")),
                                            runner_request("b", httpbin("/get"))}),
                        std::move(slow), runner_request("moved", httpbin("/get"))});
    f.press(run_or_resume);
    ASSERT_TRUE(f.run_until([&] { return f.tab().run->results.size() == 2; }));
    f.update([](SelvorApp &a, gui::App &) {
      auto &items = collections_mut(a).front().items;
      FolderNode g = runner_folder("g", {std::move(items.back())});
      g.runtime.scripts.push_back(script_of(ScriptKind::tests, "pm.test('in g', () => {});"));
      items.back() = std::move(g);
    });
    ASSERT_TRUE(f.finish());
    ASSERT_EQ(f.lines(), (std::vector<std::string>{"0 a 200 pass", "0 b 200 pass",
                                                   "0 slow 200 pass", "0 moved 200 pass"}));
    const auto &moved = f.tab().run->results.back();
    if (!captures) {
      EXPECT_TRUE(moved.outcome->test_results.empty());
      continue;
    }
    ASSERT_EQ(moved.outcome->test_results.size(), 1u);
    EXPECT_EQ(moved.outcome->test_results[0].name, "in g");
  }
}

EnvVar variable_row(std::string key, std::string value) {
  EnvVar row;
  row.key = std::move(key);
  row.value = std::move(value);
  return row;
}

// A collection deleted or edited while a run goes on: the remaining requests still run with the
// collection's scripts and variables and their folders' variables as the run found them.
TEST(RunLoop, TheRemainingRequestsRunWithTheCollectionAsTheRunFoundIt) {
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "deleted" : "edited");
    FolderNode folder =
        runner_folder("f", {with_scripts(runner_request("after", httpbin("/get")), "",
                                         "pm.test(`who ${pm.variables.get('who')} "
                                         "where ${pm.variables.get('where')}`, () => {});")});
    folder.variables.push_back(variable_row("where", "folder"));
    RunnerRunFixture f({runner_request("slow", httpbin("/delay/1")), std::move(folder)});
    f.update([](SelvorApp &a, gui::App &) {
      auto &c = collections_mut(a).front();
      c.variables.push_back(variable_row("who", "start"));
      c.runtime.scripts.push_back(
          script_of(ScriptKind::tests, "pm.test('from the collection', () => {});"));
    });
    f.press(run_or_resume);
    ASSERT_TRUE(f.run_until([&] { return f.app().sends.cancel_handles.size() == 1; }));
    f.update([&](SelvorApp &a, gui::App &) {
      auto &list = collections_mut(a);
      if (deleted) {
        list.clear();
        return;
      }
      list.front().variables.front().value = "edited";
      list.front().runtime.scripts.clear();
      std::get<FolderNode>(list.front().items.back()).variables.clear();
    });
    ASSERT_TRUE(f.finish());
    ASSERT_EQ(f.lines(), (std::vector<std::string>{"0 slow 200 pass", "0 after 200 pass"}));
    std::vector<std::string> names;
    for (const auto &t : f.tab().run->results.back().outcome->test_results)
      names.push_back(t.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"from the collection", "who start where folder"}));
  }
}

// The answer of a closed tab's run arrives after the close: it writes neither a result nor the
// cookie jar.
TEST(RunLoop, ALateAnswerOfAClosedTabLeavesTheJarAlone) {
  RunnerRunFixture f({runner_request("sets", httpbin("/response-headers?Set-Cookie=late%3D1"))});
  f.app().settings.cookies_enabled = true;
  f.press(run_or_resume);
  ASSERT_TRUE(f.run_until([&] { return f.app().sends.cancel_handles.size() == 1; }));
  // The exchange finishes; its completion waits on the foreground, not yet run.
  f.app().sends.transfers->join_all();
  f.press([](SelvorApp &a) { close_active_runner_tab(a); });
  f.run_until([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(f.app().cookie_jar.empty());
  const auto &closed = *f.app().shell.tabs.closed_runner_tabs.back().run;
  EXPECT_TRUE(closed.results.empty());
  EXPECT_TRUE(closed.stopped);

  // The same answer of a live run lands in the jar.
  RunnerRunFixture live({runner_request("sets", httpbin("/response-headers?Set-Cookie=late%3D1"))});
  live.press(run_or_resume);
  ASSERT_TRUE(live.finish());
  ASSERT_EQ(live.app().cookie_jar.size(), 1u);
  EXPECT_EQ(live.app().cookie_jar[0].name, "late");
}

// The guard counts past the planned total, so only a chain that keeps looping trips it.
TEST(RunLoop, ALoopingChainStopsPastThePlannedTotal) {
  RunnerRunFixture f({with_scripts(runner_request("a", httpbin("/get")),
                                   "pm.execution.setNextRequest('a'); pm.execution.skipRequest();"),
                      runner_request("b", httpbin("/get"))});
  f.press(run_or_resume);
  ASSERT_TRUE(f.run_until([&] { return !f.tab().run->running(); }, std::chrono::seconds(120)));
  EXPECT_EQ(f.tab().run->results.size(), 5002u);
  EXPECT_EQ(f.app().status_message,
            "Run stopped after 5002 requests — setNextRequest keeps looping");
  EXPECT_TRUE(f.app().status_is_error);
}

// Results redraw the page once a pause, so a fast run is not held up behind frames: with the
// clock standing still only the run's end redraws, a pause that passes mid-run redraws once
// more, and nothing redraws after the end.
TEST(RunLoop, ResultsLandingTogetherAskForOneRedraw) {
  std::vector<CollectionNode> items;
  for (int i = 0; i < 6; ++i)
    items.push_back(runner_request("r" + std::to_string(i), httpbin("/get")));
  RunnerRunFixture f(std::move(items));
  int redraws = 0;
  auto observing = f.test().app().observe_id(f.entity().id(), [&] {
    ++redraws;
    return gui::Keep::yes;
  });
  for (const bool pause_passes : {false, true}) {
    redraws = 0;
    f.press(rerun_runner_tab);
    // The clock stands still but for one step past the pause after the first result.
    bool passed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (f.tab().run->running() && std::chrono::steady_clock::now() < until) {
      f.test().run_until_parked();
      if (pause_passes && !passed && !f.tab().run->results.empty()) {
        ASSERT_LT(f.tab().run->results.size(), 6u);
        f.test().advance_clock(std::chrono::milliseconds(300));
        passed = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(f.tab().run->running()) << pause_passes;
    EXPECT_EQ(f.tab().run->results.size(), 6u) << pause_passes;
    f.test().advance_clock(std::chrono::seconds(1));
    EXPECT_EQ(redraws, pause_passes ? 2 : 1) << pause_passes;
  }
}

} // namespace
} // namespace selvor::runner
