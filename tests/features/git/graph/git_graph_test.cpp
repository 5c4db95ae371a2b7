/*
 * Drives the Git Graph page, the History list, and the commit and stash diff pages against real
 * scratch repositories in a headless window. A test builds commits, links the repository, acts
 * through the same functions the interface uses, and then reads the panel state. Work started by
 * an action lands only when the window settles or a refresh finishes, so expectations placed
 * before that point describe the loading state and those after it the answer. Several tests use
 * this gap on purpose, starting a second action before the first is answered to prove that late
 * results are dropped. Recorded git command lines show what was read, and how often.
 */
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_operations.h"
#include "features/git/graph/git_graph.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/testing/headless_platform.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace selvor::testing {
namespace {

namespace cg = collection_git;

// Adds graph helpers to the panel window. They work on the live panel state, so a test may set a
// selection or a flag directly and then send a key.
struct GraphWindow : GitPanelWindow {
  cg::GitPanelState &git() { return cg::panel(app()); }
  // `n` commits of "a.txt", one a minute; the subjects are "c1" .. "cn".
  void commits(int n, int first = 1) {
    // The file content is the loop number, so each commit has a change to record. Passing `first`
    // continues both numbering and time: commits(1, 4) after commits(3) makes "c4" one minute
    // newer than "c3", which puts it on row 0.
    for (int i = first; i < first + n; ++i) {
      repo.write("a.txt", std::to_string(i) + "\n");
      repo.commit("c" + std::to_string(i), 1'700'000'000 + 60 * i);
    }
  }
  // Opening the page alone does not give a test its rows; the refresh that follows lets the read
  // complete before anything is checked.
  void open_graph() {
    cg::open_git_graph_page(app());
    refresh();
  }
  // True means the list took the key; false leaves it for whatever else is listening.
  bool key(std::string_view k, gui::Modifiers m = {}) { return cg::graph_list_key(app(), k, m); }
  // The selection is an index into graph_rows, not a commit, so it must be in range for the rows
  // currently loaded.
  std::optional<std::string> selected_subject() {
    if (!git().graph_selected)
      return std::nullopt;
    return git().graph_rows[*git().graph_selected].subject;
  }
  // Graph reads, or with `marker` the runs holding it.
  std::size_t log_runs(std::string_view marker = "--topo-order") {
    // Taking the runs also empties the record, so each call counts only what ran since the
    // previous take. Tests that need a clean start discard the earlier runs first.
    const auto runs = take_runs();
    return static_cast<std::size_t>(std::ranges::count_if(
        runs, [&](const std::string &r) { return r.find(marker) != std::string::npos; }));
  }
};

TEST(GitGraph, RowsAreReadWhileThePageIsInFrontAndReusedWhileTheRefsHold) {
  GraphWindow w;
  w.commits(3);
  w.repo.run("git branch feature/x && git tag v1");
  w.link(w.repo.root);
  EXPECT_TRUE(w.git().graph_rows.empty()) << "no page, no graph read";
  w.open_graph();
  ASSERT_EQ(w.git().graph_rows.size(), 3u);
  EXPECT_TRUE(w.git().graph_loaded);
  // There is one lane entry per row, and a history without merges needs a single lane.
  EXPECT_EQ(w.git().graph_lanes.size(), 3u);
  EXPECT_EQ(w.git().graph_max_lanes, 1u);
  const auto &refs = w.git().graph_rows[0].refs;
  EXPECT_NE(std::ranges::find(refs, git::RefDecoration{"feature/x", git::RefKind::local}),
            refs.end());
  EXPECT_NE(std::ranges::find(refs, git::RefDecoration{"v1", git::RefKind::tag}), refs.end());

  (void)w.take_runs();
  // An untracked file changes the status but moves no ref, so the refresh has something new to
  // report and still no reason to read the graph.
  w.repo.write("b.txt", "work in progress\n");
  w.refresh();
  EXPECT_EQ(w.log_runs(), 0u) << "the refs are unchanged: the rows on screen stay";
  EXPECT_EQ(w.git().graph_rows.size(), 3u);

  // A commit moves the current branch, which is what makes the rows stale; exactly one graph read
  // replaces them.
  w.commits(1, 4);
  w.refresh();
  EXPECT_EQ(w.log_runs(), 1u);
  ASSERT_EQ(w.git().graph_rows.size(), 4u);
  EXPECT_EQ(w.git().graph_rows[0].subject, "c4");

  // Another page in front: no graph read at all.
  w.app().shell.tabs.git_graph_page_shown = false;
  // "c5" now exists, yet the four old rows stay in place while the page is hidden.
  w.commits(1, 5);
  w.refresh();
  EXPECT_EQ(w.git().graph_rows.size(), 4u);
  // Reading the graph must not write into the user's repository. Git keeps its commit-graph cache
  // either as one file or as a directory of split files, so both paths are checked.
  EXPECT_FALSE(std::filesystem::exists(w.repo.root / ".git/objects/info/commit-graph"));
  EXPECT_FALSE(std::filesystem::exists(w.repo.root / ".git/objects/info/commit-graphs"));
}

// The page brought forward while a refresh reads the status: its rows are read beside that
// refresh, not after a second one.
TEST(GitGraph, TheRowsAreReadBesideTheStatusNotAfterIt) {
  GraphWindow w;
  w.commits(2);
  w.link(w.repo.root);
  // Polling starts the requested refresh without waiting for it. The assertion on refresh_running
  // guards the premise of the test: without a refresh under way, the page would simply start its
  // own.
  w.git().refresh_full_requested = true;
  cg::poll_git_status(w.app());
  ASSERT_TRUE(w.git().refresh_running);
  (void)w.take_runs();
  cg::open_git_graph_page(w.app());
  w.window.settle();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  const auto runs = w.take_runs();
  const auto log = std::ranges::find_if(
      runs, [](const std::string &r) { return r.find("--topo-order") != std::string::npos; });
  // Checked before the count because a missing graph read would make the range below cover every
  // run and hide the failure.
  ASSERT_NE(log, runs.end());
  // Counts status reads only up to the first graph read. A status that runs later does not matter
  // here.
  EXPECT_EQ(std::count_if(runs.begin(), log,
                          [](const std::string &r) {
                            return r.find("status --porcelain") != std::string::npos;
                          }),
            1)
      << "only the refresh under way reads the status before the rows";
}

TEST(GitGraph, PathHistoryAcrossARenameAndBack) {
  GraphWindow w;
  w.commits(2);
  // A commit that does not touch the followed file, placed between its edits and its rename. It
  // has to vanish from the path history but be present in the full graph.
  w.repo.write("other.txt", "o\n");
  w.repo.commit("other", 1'700'001'000);
  w.repo.run("git mv a.txt b.txt");
  w.repo.commit("moved", 1'700'002'000);
  w.link(w.repo.root);
  w.open_graph();
  ASSERT_EQ(w.git().graph_rows.size(), 4u);
  // Row 1 is "other". Selecting it and letting its detail load gives the switch to Path History
  // something to clear.
  cg::select_graph_row(w.app(), 1);
  w.window.settle();
  const auto generation = w.git().graph_generation;

  cg::open_path_history(w.app(), "b.txt");
  // The generation goes up by one at the switch itself, before the new rows are read, and the
  // selection goes with it because its index belonged to the old rows.
  EXPECT_EQ(w.git().graph_generation, generation + 1);
  EXPECT_FALSE(w.git().graph_selected);
  EXPECT_FALSE(w.git().graph.commit_detail);
  w.refresh();
  std::vector<std::string> subjects;
  for (const auto &r : w.git().graph_rows)
    subjects.push_back(r.subject);
  // Asking for "b.txt" also finds "c2" and "c1", which only knew the file as "a.txt".
  EXPECT_EQ(subjects, (std::vector<std::string>{"moved", "c2", "c1"}));
  ASSERT_EQ(w.git().graph_lanes.size(), 3u);
  for (const auto &lane : w.git().graph_lanes)
    EXPECT_EQ(lane.lane, 0u) << "one chain";
  EXPECT_EQ(w.app().services.git->git_graph_subject(w.app()).history_path, "b.txt");

  // Revealing a commit leaves Path History and selects it once the full rows arrive.
  const std::string other = w.repo.run("git rev-parse HEAD~1").substr(0, 40);
  cg::reveal_commit_in_graph(w.app(), other);
  EXPECT_FALSE(w.git().graph.path_filter);
  // The hash is held as a pending request because the filtered rows do not contain this commit.
  // The refresh brings the full rows, turns the hash into a selection and clears the request.
  EXPECT_EQ(w.git().graph_reveal_sha, other);
  w.refresh();
  EXPECT_EQ(w.selected_subject(), "other");
  EXPECT_FALSE(w.git().graph_reveal_sha);
}

TEST(GitGraph, SelectionKeysOfBothLists) {
  GraphWindow w;
  w.commits(12);
  w.link(w.repo.root);
  w.open_graph();
  ASSERT_EQ(w.git().graph_rows.size(), 12u);
  // One key press: the selection set before it, where nullopt means none, and the row expected
  // afterwards.
  struct Step {
    const char *key;
    std::optional<std::size_t> before;
    std::size_t after;
  };
  // Rows are newest first: row 0 is "c12".
  const std::vector<Step> graph_steps = {
      {"home", std::nullopt, 0}, {"end", std::nullopt, 11},   {"pageup", 5, 0},
      {"pagedown", 5, 11},       {"pageup", std::nullopt, 0}, {"end", 3, 11},
  };
  for (const auto &s : graph_steps) {
    w.git().graph_selected = s.before;
    EXPECT_TRUE(w.key(s.key)) << s.key;
    EXPECT_EQ(w.git().graph_selected, s.after) << s.key;
  }
  w.git().graph_selected.reset();
  // Without a selection, moving enters the list from the opposite end: up lands on the last row,
  // down on the first.
  cg::move_commit_selection(w.app(), -1);
  EXPECT_EQ(w.git().graph_selected, 11u) << "Up without a selection";
  w.git().graph_selected.reset();
  cg::move_commit_selection(w.app(), 1);
  EXPECT_EQ(w.git().graph_selected, 0u) << "Down without a selection";
  EXPECT_FALSE(w.key("home", {.alt = true}));
  EXPECT_FALSE(w.key("home", {.control = true}));
  EXPECT_FALSE(w.key("c")) << "a character key without Ctrl";

  // Escape clears the selection first, then closes the search.
  w.git().graph.search_open = true;
  // Row 0 is still selected from the move above, so this first Escape has a selection to clear.
  // The third one finds neither a selection nor an open search and is passed on.
  EXPECT_TRUE(w.key("escape"));
  EXPECT_FALSE(w.git().graph_selected);
  EXPECT_TRUE(w.git().graph.search_open);
  EXPECT_TRUE(w.key("escape"));
  EXPECT_FALSE(w.git().graph.search_open);
  EXPECT_FALSE(w.key("escape"));
  EXPECT_TRUE(w.key("f", {.control = true}));
  EXPECT_TRUE(w.git().graph.search_open);
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitGraphSearch))
      << "the field has the keys typed next";
  // Ctrl+F left the focus in the search field, which would swallow the next key meant for the
  // list.
  w.app().shell.focus.focused_field = FieldId::none();
  w.git().graph_selected = 2;
  EXPECT_TRUE(w.key("c", {.control = true}));
  EXPECT_FALSE(w.git().graph_selected);

  // A focused text field keeps the keys; Tab in the search field gives them back.
  w.app().shell.focus.focused_field = field(FieldKind::GitGraphSearch);
  EXPECT_FALSE(w.key("home"));
  EXPECT_TRUE(cg::handle_graph_key(w.app(), gui::Keystroke{{}, "tab", std::nullopt}));
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  // An open menu of the panel keeps them too.
  w.git().view.remote_menu_open = true;
  EXPECT_FALSE(w.key("home"));
  w.git().view.remote_menu_open = false;

  // The History list: Page keys move ten rows.
  w.app().shell.tabs.git_graph_page_shown = false;
  w.git().history_tab = true;
  w.refresh();
  ASSERT_EQ(w.git().history.size(), 12u);
  // From row 11, Page Up lands on 1, a full ten rows. From row 8, Page Down would reach 18 and is
  // clamped to 11, the last row.
  const std::vector<Step> history_steps = {
      {"pageup", 11, 1},   {"pageup", 5, 0},          {"pagedown", 0, 10},
      {"pagedown", 8, 11}, {"home", std::nullopt, 0},
  };
  for (const auto &s : history_steps) {
    w.git().view.history_selection = s.before;
    EXPECT_TRUE(w.key(s.key)) << s.key;
    EXPECT_EQ(w.git().view.history_selection, s.after) << s.key;
    EXPECT_TRUE(w.git().view.history_keyboard_selection);
  }
  EXPECT_FALSE(w.key("f3")) << "F3 belongs to the Git Graph";
  w.git().picker_open = true;
  EXPECT_FALSE(w.key("home")) << "the picker is open over the list";
}

TEST(GitGraph, SearchStepsWrapsAndFollowsTheCaseToggle) {
  GraphWindow w;
  const std::vector<std::string> subjects{"Fix login", "add api", "fix logout", "docs",
                                          "FIX cache"};
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    w.repo.write("a.txt", subjects[i] + "\n");
    w.repo.commit(subjects[i], 1'700'000'000 + static_cast<std::int64_t>(i) * 60);
  }
  w.link(w.repo.root);
  w.open_graph();
  ASSERT_EQ(w.git().graph_rows.size(), 5u);
  // Rows: 0 "FIX cache", 1 "docs", 2 "fix logout", 3 "add api", 4 "Fix login".
  auto &g = w.git().graph;
  // The surrounding spaces are ignored and case does not matter yet, so the query finds "FIX
  // cache", "fix logout" and "Fix login" on rows 0, 2 and 4.
  g.search_text = "  fix ";
  cg::run_graph_search(w.app());
  EXPECT_TRUE(g.search_running);
  EXPECT_TRUE(cg::graph_search_matches(g).empty()) << "nothing while it runs";
  w.window.settle();
  EXPECT_EQ(cg::graph_search_matches(g), (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(w.git().graph_selected, 0u);
  (void)w.take_runs();
  // Running an unchanged query moves to the next match: 0 to 2 here, then 4, then back to 0.
  cg::run_graph_search(w.app());
  EXPECT_EQ(w.git().graph_selected, 2u);
  cg::run_graph_search(w.app());
  cg::run_graph_search(w.app());
  EXPECT_EQ(w.git().graph_selected, 0u) << "wrapped";
  EXPECT_EQ(w.log_runs("--grep="), 0u) << "the same query steps, it does not search again";

  // Row 3 is not a match. F3 starts from the selected row rather than from the last match visited,
  // so it goes to 4.
  w.git().graph_selected = 3;
  EXPECT_TRUE(w.key("f3"));
  EXPECT_EQ(w.git().graph_selected, 4u);
  EXPECT_TRUE(w.key("f3"));
  EXPECT_EQ(w.git().graph_selected, 0u) << "F3 after the last match";
  EXPECT_TRUE(w.key("f3", {.shift = true}));
  EXPECT_EQ(w.git().graph_selected, 4u) << "Shift+F3 before the first match";

  // Results belong to the query and the case setting they were read with. Changing the setting
  // makes them invalid at once, and a new run is needed to get others.
  g.match_case = true;
  EXPECT_TRUE(cg::graph_search_matches(g).empty()) << "the toggle hides the old matches";
  cg::run_graph_search(w.app());
  w.window.settle();
  // Exactly one search since the last take, which also shows that the F3 steps above ran none.
  EXPECT_EQ(w.log_runs("--grep="), 1u);
  // Only "fix logout" on row 2 is written in lower case.
  EXPECT_EQ(cg::graph_search_matches(g), (std::vector<std::size_t>{2}));

  // Finding nothing is a normal result and must stay distinct from a failed search.
  g.search_text = "no such words";
  cg::run_graph_search(w.app());
  w.window.settle();
  EXPECT_TRUE(cg::graph_search_matches(g).empty());
  EXPECT_FALSE(g.search_failed);
  cg::close_graph_search(w.app());
  EXPECT_FALSE(g.search_query);
  EXPECT_TRUE(g.search_text.empty());
}

TEST(GitGraph, TheDetailOfTheLastSelectedRowIsTheOneShown) {
  GraphWindow w;
  w.repo.write("dir/one.txt", "1\n2\n");
  w.repo.commit("first", 1'700'000'000);
  w.repo.write("dir/one.txt", "1\nTWO\n3\n");
  w.repo.write("top.txt", "t\n");
  w.repo.commit("second\n\nThe body.", 1'700'000'100);
  w.repo.run("git remote add origin git@github.com:owner/repo.git");
  w.link(w.repo.root);
  w.open_graph();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  // Two moves before any answer: only the second row's detail lands.
  cg::select_graph_row(w.app(), 0);
  cg::select_graph_row(w.app(), 1);
  w.window.settle();
  ASSERT_TRUE(w.git().graph.commit_detail);
  EXPECT_EQ(w.git().graph.commit_detail->header.message, "first");
  cg::select_graph_row(w.app(), 0);
  w.window.settle();
  const auto &d = *w.git().graph.commit_detail;
  EXPECT_EQ(d.header.message, "second\n\nThe body.");
  EXPECT_EQ(d.header.author_email, "ada@example.com");
  EXPECT_EQ(d.files.size(), 2u);
  // In dir/one.txt the line "2" goes and "TWO" and "3" come, giving two added and one deleted;
  // top.txt adds one more line, so the totals are 3 and 1.
  EXPECT_EQ(d.added, 3u);
  EXPECT_EQ(d.deleted, 1u);
  ASSERT_TRUE(w.git().graph.hosting_link);
  // The remote is in SSH form; the link is the matching web address without the ".git" ending.
  EXPECT_EQ(w.git().graph.hosting_link->url, "https://github.com/owner/repo");

  // A selection cleared while the read runs drops the answer.
  w.git().graph.commit_detail.reset();
  cg::select_graph_row(w.app(), 1);
  w.git().graph_selected.reset();
  w.window.settle();
  EXPECT_FALSE(w.git().graph.commit_detail);
}

TEST(GitGraph, TheCommitMenuAndTheCommitPageReadTheHostOffTheMainThread) {
  GraphWindow w;
  w.repo.write("a.txt", "a\n");
  w.repo.commit("first", 1'700'000'000);
  w.repo.run("git remote add origin git@github.com:owner/repo.git");
  w.link(w.repo.root);
  const std::string sha = w.repo.run("git rev-parse HEAD").substr(0, 40);
  // Both entry points must behave alike, so they run through the same checks.
  const std::vector<std::pair<const char *, std::function<void()>>> opens = {
      {"commit menu",
       [&] {
         cg::CommitMenu menu;
         menu.sha = sha;
         cg::open_commit_menu(w.app(), menu);
       }},
      {"commit page", [&] { cg::open_project_diff(w.app(), sha, "first"); }},
  };
  for (const auto &[name, open] : opens) {
    SCOPED_TRACE(name);
    // A link read for another repository is never offered for this one.
    w.git().graph.hosting_link = git::HostingLink{"https://example.com/other/repo", "GitHub"};
    // A root that differs from the linked repository marks the link as foreign. Opening has to
    // drop it immediately, and the right one appears only after the window settles.
    w.git().graph.hosting_link_root = "/elsewhere";
    open();
    EXPECT_FALSE(w.git().graph.hosting_link);
    w.window.settle();
    ASSERT_TRUE(w.git().graph.hosting_link);
    EXPECT_EQ(w.git().graph.hosting_link->url, "https://github.com/owner/repo");
  }
}

// The history menu opened from a graph row shows once, whether the git panel (while it is
// shown) or the page hosts it.
TEST(GitGraph, TheHistoryMenuShowsOnThePageUnlessTheGitPanelHostsIt) {
  GraphWindow w;
  w.commits(2);
  w.link(w.repo.root);
  w.open_graph();
  struct Case {
    const char *name;
    bool open;
    GitPanelDock dock;
    bool sidebar_collapsed;
  };
  // An open panel docked left is tried with the sidebar expanded and collapsed, since being open
  // does not by itself mean being on screen. A count of 0 would mean that nobody draws the menu, 2
  // that both hosts do.
  const Case cases[] = {
      {"panel closed", false, GitPanelDock::left, false},
      {"docked right", true, GitPanelDock::right, true},
      {"docked left, sidebar expanded", true, GitPanelDock::left, false},
      {"docked left, sidebar collapsed", true, GitPanelDock::left, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    w.git().panel_open = c.open;
    w.git().prefs.dock = c.dock;
    w.app().layout.sidebar_collapsed = c.sidebar_collapsed;
    // The fields above were set directly, so the change has to be announced before the window is
    // drawn and the row is located.
    cg::notify_git_panel(w.app());
    w.window.settle();
    auto win = w.window.window();
    win.draw();
    auto row = win.find("git-graph-row-0");
    ASSERT_TRUE(row);
    win.mouse_down(row->center(), gui::MouseButton::right);
    win.mouse_up(row->center(), gui::MouseButton::right);
    w.window.settle();
    ASSERT_TRUE(w.git().commit_menu);
    EXPECT_EQ(std::ranges::count_if(win.window().elements(),
                                    [](const auto &e) { return e.id == "git-history-menu"; }),
              1);
    // Without this, the next case could pass on the menu left by this one.
    w.git().commit_menu.reset();
  }
}

TEST(GitGraph, ColumnsDragsAndTheTargetSwitch) {
  cg::GitGraphState g;
  // All five columns start visible; hiding four leaves only column 1.
  cg::toggle_graph_column(g, 2);
  cg::toggle_graph_column(g, 3);
  cg::toggle_graph_column(g, 4);
  cg::toggle_graph_column(g, 0);
  EXPECT_EQ(g.visible_columns, (std::array<bool, 5>{false, true, false, false, false}));
  cg::toggle_graph_column(g, 1);
  EXPECT_TRUE(g.visible_columns[1]) << "the only visible column stays";
  cg::toggle_graph_column(g, 0);
  g.path_filter = "a.txt";
  // With a path filter set, column 1 is the last one that counts, so hiding it is refused although
  // column 0 is still marked visible. Toggling column 0 changes nothing either.
  cg::toggle_graph_column(g, 1);
  cg::toggle_graph_column(g, 0);
  EXPECT_EQ(g.visible_columns, (std::array<bool, 5>{true, true, false, false, false}))
      << "in Path History the Graph column does not count";

  struct Drag {
    float from, to;
    float left, right;
  };
  // The sum of the column shares, 0.86. Pointer movement is scaled by it: 10 of 1000 pixels shift
  // 0.01 * 0.86 = 0.0086 from the right column to the left one.
  const float total = 0.6192F + 0.1032F + 0.086F + 0.0516F;
  // A drag only trades width between the two neighbours, so their sum stays 0.7224. Neither may
  // fall below 0.02 * 0.86 = 0.0172: dragging 900 pixels right leaves the right column at that
  // minimum and gives the left one 0.7052.
  const std::vector<Drag> drags = {
      {100, 110, 0.6192F + 10.0F / 1000 * total, 0.1032F - 10.0F / 1000 * total},
      {100, 1000, 0.6192F + 0.1032F - 0.02F * total, 0.02F * total},
      {1000, 0, 0.02F * total, 0.6192F + 0.1032F - 0.02F * total},
      {500, 0, 0.6192F - 0.5F * total, 0.1032F + 0.5F * total},
  };
  for (const auto &d : drags) {
    cg::GitGraphState s;
    s.list_bounds->width = 1000;
    s.drag = {cg::GraphDrag::Kind::column, 0, 1};
    s.drag_x = d.from;
    cg::drag_graph_divider(s, d.to);
    EXPECT_NEAR(s.column_widths[0], d.left, 1e-5) << d.to;
    EXPECT_NEAR(s.column_widths[1], d.right, 1e-5) << d.to;
    // The stored position advances with each move, so the next move adds only its own distance.
    EXPECT_EQ(s.drag_x, d.to);
  }
  cg::GitGraphState pane;
  pane.drag = {cg::GraphDrag::Kind::detail, 0, 0};
  // Dragging left widens the detail pane and dragging right narrows it, within 300 to 900.
  pane.drag_x = 500;
  cg::drag_graph_divider(pane, 400);
  EXPECT_EQ(pane.detail_width, 400);
  cg::drag_graph_divider(pane, -2000);
  EXPECT_EQ(pane.detail_width, 900);
  cg::drag_graph_divider(pane, 5000);
  EXPECT_EQ(pane.detail_width, 300);

  cg::toggle_detail_folder(g, "dir");
  EXPECT_TRUE(g.folded_folders.contains("dir"));
  cg::toggle_detail_folder(g, "dir");
  EXPECT_TRUE(g.folded_folders.empty());

  cg::GitPanelState git;
  git.graph = g;
  git.graph.column_widths[0] = 0.5F;
  git.graph.detail_width = 444;
  git.graph.search_query = "fix";
  git.graph.graph_page_open = true;
  // The reset keeps how the page is laid out and that it is open, and drops what belonged to the
  // repository's contents, such as the search and the path filter.
  cg::reset_graph_state(git);
  EXPECT_EQ(git.graph.column_widths[0], 0.5F);
  EXPECT_EQ(git.graph.detail_width, 444);
  EXPECT_EQ(git.graph.visible_columns, g.visible_columns);
  EXPECT_TRUE(git.graph.graph_page_open);
  EXPECT_FALSE(git.graph.search_query);
  EXPECT_FALSE(git.graph.path_filter);
}

TEST(CommitDiffPage, LoadsInTheBackgroundAndDropsStaleAnswers) {
  GraphWindow w;
  w.repo.write("a.txt", "one\n");
  w.repo.commit("first", 1'700'000'000);
  w.repo.write("a.txt", "one\ntwo\n");
  w.repo.write("b.txt", "b\n");
  w.repo.commit("second", 1'700'000'100);
  w.link(w.repo.root);
  const std::string head = w.repo.run("git rev-parse HEAD").substr(0, 40);
  const std::string first = w.repo.run("git rev-parse HEAD~1").substr(0, 40);

  cg::open_project_diff(w.app(), head, "second");
  ASSERT_TRUE(w.git().project_diff);
  EXPECT_TRUE(w.app().shell.tabs.project_diff_page_shown);
  EXPECT_EQ(w.git().project_diff->commit_subject, "second");
  // An unset file list means loading, which differs from a commit with an empty list.
  EXPECT_FALSE(w.git().project_diff->files) << "loading";
  // A second commit's page before the first answer: only its own answer lands.
  cg::open_project_diff(w.app(), first, "first");
  w.window.settle();
  auto &page = *w.git().project_diff;
  ASSERT_TRUE(page.files);
  // "first" created only a.txt; two files here would mean that the answer for "second" had landed.
  ASSERT_EQ(page.files->size(), 1u);
  EXPECT_EQ((*page.files)[0].path, "a.txt");
  ASSERT_TRUE(page.commit_header);
  EXPECT_EQ(page.commit_header->sha, first);
  EXPECT_EQ(w.app().services.git->project_diff_commit(w.app()), first);

  // Closed before the answer: nothing comes back to life.
  cg::open_project_diff(w.app(), head, "second");
  cg::close_project_diff_page(w.app());
  w.window.settle();
  EXPECT_FALSE(w.git().project_diff);

  // A bad sha leaves the page open with git's reason.
  cg::open_project_diff(w.app(), "0123456789012345678901234567890123456789", "gone");
  w.window.settle();
  ASSERT_TRUE(w.git().project_diff);
  EXPECT_TRUE(w.git().project_diff->load_error);
  EXPECT_FALSE(w.git().project_diff->commit_header);

  // Enter in the Git Graph: nothing without a selection, the selected commit with one.
  cg::close_project_diff_page(w.app());
  w.open_graph();
  // Fails only if the key is taken and a page exists; whether Enter is taken without a selection
  // is left open.
  EXPECT_FALSE(w.key("enter") && w.git().project_diff);
  w.git().graph_selected = 0;
  EXPECT_TRUE(w.key("enter"));
  w.window.settle();
  ASSERT_TRUE(w.git().project_diff);
  EXPECT_EQ(w.git().project_diff->commit, head);
  EXPECT_EQ(w.git().project_diff->files->size(), 2u);

  // A ref chip's click: that commit's page.
  w.app().services.git->set_diff_commit(w.app(), {first, "first", {}, "main"}, {});
  w.window.settle();
  EXPECT_EQ(w.git().project_diff->commit, first);
}

TEST(CommitDiffPage, StashPagesAndTheirActions) {
  GraphWindow w;
  w.repo.write("a.txt", "a\n");
  w.repo.commit("base", 1'700'000'000);
  // The files are untracked, hence -u. Each new stash takes index 0 and pushes the others down, so
  // "two" is 0, "one" is 1 and "zero" is 2.
  for (const char *name : {"zero", "one", "two"}) {
    w.repo.write(std::string(name) + ".txt", std::string(name) + "\n");
    w.repo.run(std::string("git stash -q -u -m ") + name);
  }
  w.link(w.repo.root);
  ASSERT_EQ(w.git().stashes.size(), 3u);
  // Stash 2, then stash 1 before either answer: stash 1's changes are the ones shown.
  cg::view_stash(w.app(), 2);
  cg::view_stash(w.app(), 1);
  w.window.settle();
  auto &page = *w.git().project_diff;
  EXPECT_EQ(page.commit, "stash@{1}");
  EXPECT_EQ(page.stash, 1u);
  EXPECT_EQ(page.commit_subject, "one");
  ASSERT_TRUE(page.files);
  ASSERT_EQ(page.files->size(), 1u);
  EXPECT_EQ((*page.files)[0].path, "one.txt");
  ASSERT_TRUE(page.commit_header);

  cg::act_on_viewed_stash(w.app(), cg::StashAction::drop);
  ASSERT_TRUE(w.git().confirmation);
  EXPECT_EQ(w.git().confirmation->title, "Drop this stash?");
  // Dropping waits for a confirmation; discarding it leaves all three stashes in place.
  w.git().confirmation.reset();

  cg::act_on_viewed_stash(w.app(), cg::StashAction::apply);
  EXPECT_EQ(w.git().operation, "Applying stash");
  EXPECT_TRUE(w.git().project_diff) << "apply leaves the page open";
  w.finish();
  EXPECT_TRUE(std::filesystem::exists(w.repo.root / "one.txt"));
  // Git does not restore an untracked file from a stash over an existing one, so the applied copy
  // must go before the same stash is restored.
  std::filesystem::remove(w.repo.root / "one.txt");

  cg::act_on_viewed_stash(w.app(), cg::StashAction::restore);
  EXPECT_FALSE(w.git().project_diff) << "restore closes the page before it starts";
  EXPECT_EQ(w.git().operation, "Restoring stash");
  w.finish();
  w.refresh();
  // Restoring removes the stash from the list, where applying left it.
  EXPECT_EQ(w.git().stashes.size(), 2u);

  // A page on a stash that is gone closes with the next refresh.
  cg::view_stash(w.app(), 1);
  w.window.settle();
  w.repo.run("git stash clear");
  w.refresh();
  EXPECT_FALSE(w.git().project_diff);
}

TEST(GitGraph, ACopiedValueIsMarkedForTwoSeconds) {
  GraphWindow w;
  w.commits(2);
  w.link(w.repo.root);
  w.open_graph();
  auto &clip = w.window.test().platform().clipboard;
  cg::copy_selected_commit_sha(w.app());
  EXPECT_FALSE(clip) << "no selection, nothing copied";
  w.git().graph_selected = 0;
  cg::copy_selected_commit_sha(w.app());
  ASSERT_TRUE(clip);
  const std::string sha = w.git().graph_rows[0].hash;
  EXPECT_EQ(clip->texts.front(), sha);

  cg::copy_commit_detail_value(w.app(), "sha", sha);
  // Time comes from the foreground executor's clock, the one the test advances, so no real waiting
  // is involved. The mark is kept per kind of value: copying the hash does not mark the email.
  const auto copied = [&](std::string_view kind) {
    return cg::copied_recently(w.git().graph, kind, w.git().gui_app->foreground().now());
  };
  EXPECT_TRUE(copied("sha"));
  EXPECT_FALSE(copied("email"));
  w.window.test().advance_clock(std::chrono::milliseconds(1900));
  EXPECT_TRUE(copied("sha"));
  // 1900 + 200 = 2100 ms, just past the two seconds.
  w.window.test().advance_clock(std::chrono::milliseconds(200));
  EXPECT_FALSE(copied("sha"));
}

} // namespace
} // namespace selvor::testing
