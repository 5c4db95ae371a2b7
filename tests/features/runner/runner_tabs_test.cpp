/*
 * Exercises runner tabs and runs against an app that holds one small collection. The tab tests
 * open, restore, prune and close tabs and check the ids, the active tab and the strip position.
 * The order tests turn the active tab's target, collapsed folders and deselected ids into rows, a
 * selection and a plan. The last ones judge results and start runs that are refused or end without
 * sending. Most calls work on the active tab, so a test opens one first.
 */
#include "features/runner/run_order.h"
#include "features/runner/run_results.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_selection.h"
#include "features/runner/runner_tabs.h"
#include "shell/tabs.h"
#include "tests/features/request/send/send_fixture.h"
#include "tests/features/runner/runner_collection.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

namespace selvor::runner {
namespace {

using testing::shop_collection;

struct Runner : testing::SendFixture {
  Runner() { collections_mut(app()).push_back(shop_collection()); }
  // Dereferences without a check, so a runner tab must be active.
  RunnerTab &active() { return *active_runner_tab(app()); }
  // Lists the ids in the order the tabs are stored, whatever their strip_index.
  std::vector<std::string> tab_ids() {
    std::vector<std::string> ids;
    for (const auto &t : app().shell.tabs.runner_tabs)
      ids.push_back(t.id);
    return ids;
  }
};

TEST(RunnerTabs, OpenActivatesTheTabOfTheSameTarget) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::string("f1"));
  open_runner_tab(app, "c1", std::nullopt);
  // The same collection and folder as the first call, so tab 1 becomes active again and no third
  // tab appears.
  open_runner_tab(app, "c1", std::string("f1"));
  EXPECT_EQ(f.tab_ids(), (std::vector<std::string>{"runner-tab-1", "runner-tab-2"}));
  EXPECT_EQ(app.shell.tabs.active_runner_id, "runner-tab-1");
  EXPECT_EQ(runner_tab_title(app), "Shop / f1");
  EXPECT_EQ(runner_strip_title(app, app.shell.tabs.runner_tabs[1]), "Shop");
  EXPECT_EQ(shell::active_tab_key(app.shell), shell::TabKey::runner("runner-tab-1"));

  open_runner_tab(app, "gone", std::nullopt);
  EXPECT_EQ(app.status_message, "Collection not found");
  EXPECT_TRUE(app.status_is_error);
  EXPECT_EQ(f.tab_ids().size(), 2u);
}

TEST(RunnerTabs, RestoreTakesTheCounterClampsAndFilters) {
  // The counter becomes the highest number among well-formed ids: 3 and 12 give 12. The ids ending
  // in +4 and x keep their tabs but do not count, nor does the 99 of the active id.
  std::vector<SessionRunnerTab> stored(4);
  stored[0].id = "runner-tab-3";
  // Past the two request tabs passed to the restore, so it is clamped to 2.
  stored[0].strip_index = 9;
  // The second id is not among the open request tabs and is dropped.
  stored[0].opened_request_tab_ids = {"request-tab-1", "request-tab-7"};
  // Restored as a set, so the repeated id leaves two entries.
  stored[0].deselected = {"a", "a", "b"};
  stored[1].id = "runner-tab-12";
  stored[2].id = "runner-tab-+4";
  stored[3].id = "runner-x";
  auto restored =
      restore_runner_tabs(stored, std::string("runner-tab-99"), {"request-tab-1", "request-tab-2"});
  ASSERT_EQ(restored.tabs.size(), 4u);
  EXPECT_EQ(restored.runner_tab_counter, 12u);
  EXPECT_EQ(restored.tabs[0].strip_index, 2u);
  EXPECT_EQ(restored.tabs[0].opened_request_tab_ids, std::vector<std::string>{"request-tab-1"});
  EXPECT_EQ(restored.tabs[0].deselected.size(), 2u);
  EXPECT_EQ(restored.tabs[3].id, "runner-x");
  // No restored tab has the id runner-tab-99, so none is active.
  EXPECT_FALSE(restored.active_runner_id);
  EXPECT_EQ(restore_runner_tabs(stored, std::string("runner-tab-12"), {}).active_runner_id,
            "runner-tab-12");
  EXPECT_TRUE(restore_runner_tabs(stored, std::nullopt, {}).tabs[0].opened_request_tab_ids.empty());

  // The session form round-trips the kept fields.
  Runner f;
  install_restored_runner_tabs(f.app(), stored, std::string("runner-tab-3"));
  // The counter stands at 12 after the install, so the new tab gets 13 and cannot share an id with
  // a restored one.
  open_runner_tab(f.app(), "c1", std::nullopt);
  EXPECT_EQ(f.app().shell.tabs.runner_tabs.back().id, "runner-tab-13");
  auto saved = session_runner_tabs(f.app());
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[0].strip_index, 0u);
  EXPECT_EQ(saved[0].id, "runner-tab-3");
}

TEST(RunnerTabs, PruneDropsTabsWhoseTargetIsGone) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::string("f2"));
  open_runner_tab(app, "c1", std::nullopt);
  app.shell.tabs.runner_tabs[1].strip_index = 5;
  // This tab is made through restore, which accepts a folder the collection lacks; dropping such
  // tabs is left to the prune.
  std::vector<SessionRunnerTab> extra(1);
  extra[0].id = "runner-tab-9";
  extra[0].collection_id = "c1";
  extra[0].folder_id = "nowhere";
  auto restored = restore_runner_tabs(extra, std::nullopt, {});
  app.shell.tabs.runner_tabs.push_back(std::move(restored.tabs[0]));
  EXPECT_EQ(runner_strip_title(app, app.shell.tabs.runner_tabs[2]), "Missing collection");
  // Made active first, so the prune has to clear the active id as well. It picks no other tab,
  // unlike closing the active one.
  activate_runner_tab(app, "runner-tab-9");
  prune_runner_tabs(app);
  EXPECT_EQ(f.tab_ids(), (std::vector<std::string>{"runner-tab-1", "runner-tab-2"}));
  EXPECT_FALSE(app.shell.tabs.active_runner_id);
  // The surviving tab is touched too: its strip position of 5 is brought back to 0.
  EXPECT_EQ(app.shell.tabs.runner_tabs[1].strip_index, 0u);
}

TEST(RunnerTabs, CloseEndsARunningRunAndPushesTheTab) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::nullopt);
  open_runner_tab(app, "c1", std::string("f1"));
  // A run without elapsed counts as still running, so closing the tab has to end it. No request is
  // sent for this.
  send::RunnerRun run;
  run.run_id = 7;
  run.results.emplace_back();
  // An empty value is enough to make the field set, so the test can see it cleared.
  run.results.back().response_body = StoredBodies{};
  active_runner_tab(app)->run = run;
  close_active_runner_tab(app);
  EXPECT_EQ(app.shell.tabs.active_runner_id, "runner-tab-1");
  ASSERT_EQ(app.shell.tabs.closed_runner_tabs.size(), 1u);
  const auto &closed = *app.shell.tabs.closed_runner_tabs.back().run;
  EXPECT_TRUE(closed.stopped);
  EXPECT_TRUE(closed.elapsed);
  // The closed run gets another id, so a result that still arrives for run 7 finds no match.
  EXPECT_NE(closed.run_id, 7u);
  // Only the results stay on the stack; their stored bodies are let go.
  EXPECT_FALSE(closed.results[0].response_body);
  // A late result of the closed run lands nowhere.
  record_run_result(app, 7, {});
  EXPECT_EQ(closed.results.size(), 1u);
  // Pushes onto the stack that closed refers into, so that reference is not read from here on.
  close_runner_tab(app, "runner-tab-1");
  EXPECT_FALSE(app.shell.tabs.active_runner_id);
  ASSERT_TRUE(shell::reopen_last_closed_tab(app.shell));
  // The tab closed last comes back under a new id: 1 and 2 were used, so it is 3.
  EXPECT_EQ(f.tab_ids(), std::vector<std::string>{"runner-tab-3"});
}

TEST(RunOrder, RowsCoverTheirRequestsAndCollapseHidesOnlyRows) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::nullopt);
  auto tree = runner_order_rows(app);
  std::vector<std::string> shown;
  // Writes a row as id:depth:start-end, with the range half open over request_ids.
  for (const auto &r : tree.rows)
    shown.push_back(r.id + ":" + std::to_string(r.depth) + ":" + std::to_string(r.range_start) +
                    "-" + std::to_string(r.range_end));
  // f1 covers 1 to 3, which takes in r2 and, through the nested f2, r3. The empty folder sits
  // after r3 and so gets 3-3.
  EXPECT_EQ(shown, (std::vector<std::string>{"r1:0:0-1", "f1:0:1-3", "r2:1:1-2", "f2:1:2-3",
                                             "r3:2:2-3", "empty:1:3-3", "r4:0:3-4"}));
  EXPECT_EQ(tree.request_ids, (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
  EXPECT_TRUE(tree.has_folders);

  toggle_request_selection(app, "r2");
  toggle_folder_collapsed(app, "f1");
  tree = runner_order_rows(app);
  // Collapsing f1 hides r2, f2, r3 and empty, so 7 rows become 3. The four request ids and the
  // selection are not affected by it.
  EXPECT_EQ(tree.rows.size(), 3u);
  EXPECT_EQ(tree.request_ids.size(), 4u);
  EXPECT_FALSE(tree.rows[1].expanded);
  EXPECT_EQ(app.services.runner->selected_runner_requests(app).size(), 3u);
  collapse_all_folders(app);
  // f1, f2 and empty: folders without requests and folders inside a collapsed one are included.
  EXPECT_EQ(f.active().collapsed_folders.size(), 3u);
  EXPECT_FALSE(runner_order_rows(app).any_expanded);
  expand_all_folders(app);
  EXPECT_TRUE(f.active().collapsed_folders.empty());
}

// The rows a frame draws are filled again in place once no frame holds them: a row that was a
// request and is now a folder, or the other way, keeps nothing of what it was.
TEST(RunOrder, RowsFilledAgainInPlaceReadAsAFreshBuild) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::nullopt);
  // Flattens the row fields into text, with a dash for an unset position or method, so a value
  // left over from an earlier fill shows as a difference.
  auto text = [](const RunnerTree &t) {
    std::vector<std::string> out;
    for (const auto &r : t.rows)
      out.push_back(fmt::format("{} {} {} {} {}-{} {} {} {} {}", r.id, r.name,
                                r.run_position ? std::to_string(*r.run_position) : "-",
                                r.method.value_or("-"), r.range_start, r.range_end, r.depth,
                                r.child_count, r.folder, r.expanded));
    out.push_back(
        fmt::format("{} {} {}", fmt::join(t.request_ids, ","), t.has_folders, t.any_expanded));
    return out;
  };
  // Kept as an address to compare and never dereferenced. The pointer returned here is released at
  // once, which leaves the service free to refill the tree.
  const RunnerTree *kept = app.services.runner->runner_tree_rows(app).get();
  // Naming a folder twice collapses and then expands it. With f2 collapsed, row 4 turns from
  // request r3 into the folder empty and row 5 from that folder into r4; the second pass turns
  // them back.
  for (const char *folder : {"f2", "f2", "f1", "f1"}) {
    toggle_folder_collapsed(app, folder);
    // Released at the end of each pass; held any longer, it would force the next build into
    // another object.
    const auto drawn = app.services.runner->runner_tree_rows(app);
    SCOPED_TRACE(folder);
    EXPECT_EQ(drawn.get(), kept);
    EXPECT_EQ(text(*drawn), text(runner_order_rows(app)));
  }
  // Held by a frame still drawn, the rows stay as they were while the next ones are built.
  const auto held = app.services.runner->runner_tree_rows(app);
  const auto before = text(*held);
  toggle_folder_collapsed(app, "f1");
  const auto next = app.services.runner->runner_tree_rows(app);
  EXPECT_NE(next.get(), held.get());
  EXPECT_EQ(text(*held), before);
  EXPECT_EQ(text(*next), text(runner_order_rows(app)));
}

// With every request unticked the rows read unticked, and ticking one selects only that one.
TEST(RunOrder, EveryRequestUntickedThenTickingOne) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::nullopt);
  deselect_all_requests(app);
  const auto tree = runner_order_rows(app);
  const auto selected = app.services.runner->selected_runner_requests(app);
  const auto &folder = tree.rows[1];
  ASSERT_EQ(folder.id, "f1");
  EXPECT_EQ(layout::count_selected_requests(tree, folder, selected), 0u);
  EXPECT_EQ(layout::row_check(tree, folder, selected), layout::RowCheck::none);
  EXPECT_EQ(layout::row_check(tree, tree.rows[0], selected), layout::RowCheck::none);

  // Row 2 is r2. Ticking it has to take one id out of the four deselected ones, not select the
  // whole run.
  layout::toggle_runner_row(app, tree.rows[2]);
  EXPECT_EQ(app.services.runner->selected_runner_requests(app), std::set<std::string>{"r2"});
  // One of the folder's two requests is ticked, so its check box ticks the rest and adds r3.
  layout::toggle_runner_checkbox(app, folder);
  EXPECT_EQ(app.services.runner->selected_runner_requests(app),
            (std::set<std::string>{"r2", "r3"}));
}

TEST(RunOrder, FolderSelectionTicksAllThenUnticksAll) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::nullopt);
  toggle_request_selection(app, "r3");
  // f1 is partly ticked, as r3 is off, so the first toggle completes it. The second finds it full
  // and unticks r2 and the nested r3.
  toggle_folder_selection(app, "f1");
  EXPECT_TRUE(f.active().deselected.empty());
  toggle_folder_selection(app, "f1");
  EXPECT_EQ(f.active().deselected, (IdSet{"r2", "r3"}));
  deselect_all_requests(app);
  EXPECT_EQ(f.active().deselected.size(), 4u);
  select_all_requests(app);
  EXPECT_TRUE(f.active().deselected.empty());
}

TEST(RunOrder, PlanKeepsOrderPathsAndDropsUnticked) {
  const auto c = shop_collection();
  // The last argument names the requests to leave out.
  auto whole = plan_runner_items(c, std::nullopt, {"r2"});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->label, "Shop");
  std::vector<std::string> got;
  // Shows the innermost folder of the path, so r3 inside f1 and f2 reads r3@f2, and a request at
  // the top has nothing after the sign.
  for (const auto &i : whole->items)
    got.push_back(i.request.id + "@" + (i.folder_path.empty() ? "" : i.folder_path.back()));
  EXPECT_EQ(got, (std::vector<std::string>{"r1@", "r3@f2", "r4@"}));
  auto folder = plan_runner_items(c, std::string("f1"), {});
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->label, "Shop / f1");
  // Paths start below the folder being run: r2 lies directly in f1 and has none, and r3 has f2
  // alone.
  EXPECT_TRUE(folder->items[0].folder_path.empty());
  EXPECT_EQ(folder->items[1].folder_path, std::vector<std::string>{"f2"});
  EXPECT_EQ(plan_runner_items(c, std::string("x"), {}).error(), "Folder not found");
  // With everything unticked the plan is valid but empty; the refusal comes when a run is started.
  EXPECT_TRUE(plan_runner_items(c, std::nullopt, {"r1", "r2", "r3", "r4"})->items.empty());
}

TEST(RunResults, OutcomeRuleAndFilters) {
  auto sent = [](std::uint16_t status, std::vector<TestResult> tests) {
    RunnerResult r;
    ResponseRecord o;
    o.status = status;
    o.ok = status >= 200 && status < 300;
    o.test_results = std::move(tests);
    r.outcome = std::move(o);
    return r;
  };
  // The fourth field is filled here and empty in own. A test with it filled does not decide the
  // outcome, so the 404 falls back to its status and fails, while the own passing test outweighs a
  // 500.
  const TestResult nested{"t", true, std::nullopt, {"B"}, false};
  const TestResult own{"t", true, std::nullopt, {}, false};
  RunnerResult no_url;
  no_url.skip_reason = "No URL";
  struct Case {
    const char *name;
    RunnerResult result;
    bool passed;
    std::vector<std::uint8_t> shown_by;
  };
  const std::vector<Case> cases = {
      {"nested tests only and a 404", sent(404, {nested}), false, {0, 2}},
      {"an own passing test and a 500", sent(500, {own}), true, {0, 1}},
      {"a 200 without tests", sent(200, {}), true, {0, 1}},
      {"no URL", no_url, false, {0, 3}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(send::result_passed(c.result), c.passed) << c.name;
    std::vector<std::uint8_t> shown;
    // Filter 0 shows all results, 1 the passed, 2 the failed and 3 the skipped. A skipped result
    // has not passed, yet 2 leaves it out.
    for (std::uint8_t filter = 0; filter < 4; ++filter)
      if (filter_selects(filter, c.result))
        shown.push_back(filter);
    EXPECT_EQ(shown, c.shown_by) << c.name;
  }
}

TEST(RunStart, RefusalsLeaveTheRunAsItWas) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::string("empty"));
  run_or_resume(app);
  EXPECT_EQ(app.status_message, "Nothing to run — Shop / empty has no requests selected");
  EXPECT_TRUE(app.status_is_error);
  EXPECT_FALSE(f.active().run);
  EXPECT_FALSE(f.active().show_results);
  open_runner_tab(app, "c1", std::nullopt);
  // Cleared after the tab was opened, so it is the start of the run that finds the target gone.
  collections_mut(app).clear();
  run_or_resume(app);
  EXPECT_EQ(app.status_message, "Collection not found");
  // There is no run to stop, so the earlier message has to stay.
  stop_run(app);
  EXPECT_EQ(app.status_message, "Collection not found");
}

// Without a URL anywhere nothing is sent: one "No URL" result per request and iteration.
TEST(RunStart, EmptyUrlsFinishAtOnce) {
  Runner f;
  auto &app = f.app();
  open_runner_tab(app, "c1", std::nullopt);
  f.active().iterations = 2;
  // Set to something other than 0 to show that starting a run resets the filter.
  f.active().result_filter = 2;
  toggle_request_selection(app, "r4");
  run_or_resume(app);
  const auto &run = *f.active().run;
  // Three requests remain without r4, and two iterations make 6 results. Iterations count from 0,
  // so the last result belongs to iteration 1.
  ASSERT_EQ(run.results.size(), 6u);
  EXPECT_EQ(run.results[5].iteration, 1u);
  EXPECT_EQ(run.results[5].skip_reason, "No URL");
  EXPECT_TRUE(run.elapsed);
  EXPECT_EQ(app.status_message, "Run finished — Shop: 0/6 passed in 0ms");
  EXPECT_TRUE(f.active().show_results);
  EXPECT_EQ(f.active().result_filter, 0);
  // The run has already ended, so stopping must not replace its closing message.
  stop_run(app);
  EXPECT_EQ(app.status_message, "Run finished — Shop: 0/6 passed in 0ms");
}

} // namespace
} // namespace selvor::runner
