/*
 * Checks how runner rows count, tick and react to presses. The selection cases call the layout
 * functions directly on a hand-built tree. The window cases install a recording runner as the
 * app's service, draw the rows from its tree and selection, press parts of a row and compare the
 * logged calls. The runner's fields are changed directly between steps, so a test has to draw
 * again before it reads the rows.
 */
#include "app/services/empty_script_packages.h"
#include "features/runner/runner_rows.h"
#include "features/runner/runner_selection.h"
#include "features/runner/runner_service.h"
#include "shell/attach_shell.h"
#include "shell/shell_colors.h"
#include "tests/shell/layout_window.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

// A runner tab as a test sets it; the toggles act on its sets as the runner's do.
struct RecordingRunner : runner::CollectionRunner {
  RunnerTree tree;
  std::set<std::string> selected, expanded;
  // One entry per change asked for, in order, so a test sees a double toggle as two entries. Reads
  // are not logged.
  std::vector<std::string> calls;
  std::shared_ptr<const RunnerTree> runner_tree_rows(const SelvorApp &) override {
    // Hands out a fresh copy, so a test may change tree without altering rows already given to a
    // frame.
    return std::make_shared<const RunnerTree>(tree);
  }
  std::set<std::string> selected_runner_requests(const SelvorApp &) override { return selected; }
  void set_selected_runner_requests(SelvorApp &, std::set<std::string> ids) override {
    // The size is logged before the move, which may leave ids empty.
    calls.push_back("set " + std::to_string(ids.size()));
    selected = std::move(ids);
  }
  void toggle_runner_request_selected(SelvorApp &, const std::string &id) override {
    calls.push_back("request " + id);
    // erase returns 0 when the id was not selected, and then it is inserted.
    if (!selected.erase(id))
      selected.insert(id);
  }
  void toggle_runner_folder_selected(SelvorApp &, const std::string &id) override {
    calls.push_back("folder " + id);
  }
  void toggle_runner_folder_expanded(SelvorApp &, const std::string &id) override {
    calls.push_back("expand " + id);
  }
  void open_runner_request_tab(SelvorApp &, const std::string &id) override {
    calls.push_back("open " + id);
  }
};

// The range is half open and indexes request_ids: 0 to 5 covers r0 to r4, while 5 to 5 covers
// nothing.
RunnerTreeRow folder(const std::string &id, std::size_t start, std::size_t end,
                     std::size_t children) {
  RunnerTreeRow r;
  r.id = id;
  r.name = "Folder " + id;
  r.folder = true;
  r.range_start = start;
  r.range_end = end;
  r.child_count = children;
  r.expanded = true;
  return r;
}

// A request covers the single position from at to at + 1. Without a method its row reads GET.
RunnerTreeRow request(const std::string &id, std::size_t at, std::size_t depth,
                      std::optional<std::string> method = std::nullopt) {
  RunnerTreeRow r;
  r.id = id;
  r.name = "Request " + id;
  r.depth = depth;
  r.range_start = at;
  r.range_end = at + 1;
  r.run_position = at;
  r.method = std::move(method);
  return r;
}

// Five requests under one folder, and an empty folder.
RunnerTree sample_tree() {
  RunnerTree t;
  t.request_ids = {"r0", "r1", "r2", "r3", "r4"};
  t.rows = {folder("f", 0, 5, 5),    request("r0", 0, 1, "POST"), request("r1", 1, 1),
            request("r2", 2, 1),     request("r3", 3, 1),         request("r4", 4, 1),
            folder("empty", 5, 5, 0)};
  return t;
}

TEST(RunnerSelection, CountsAndCheckStates) {
  const RunnerTree t = sample_tree();
  struct Case {
    const char *name;
    std::set<std::string> selected;
    // An index into rows, not a run position. The folder takes row 0, so row 3 is r2, and row 6 is
    // the empty folder.
    std::size_t row;
    std::size_t count;
    layout::RowCheck check;
  };
  const std::vector<Case> cases = {
      {"everything", {"r0", "r1", "r2", "r3", "r4"}, 0, 5, layout::RowCheck::all},
      {"a request chosen", {"r2"}, 3, 1, layout::RowCheck::all},
      {"nothing chosen: the folder", {}, 0, 0, layout::RowCheck::none},
      {"nothing chosen: a request", {}, 3, 0, layout::RowCheck::none},
      {"an empty folder is never all selected", {"r0"}, 6, 0, layout::RowCheck::none},
      {"some of the folder", {"r1", "r3"}, 0, 2, layout::RowCheck::some},
      {"a request not chosen", {"r1"}, 1, 0, layout::RowCheck::none},
      {"ids outside the tree do not count", {"zz"}, 0, 0, layout::RowCheck::none},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(layout::count_selected_requests(t, t.rows[c.row], c.selected), c.count) << c.name;
    EXPECT_EQ(layout::row_check(t, t.rows[c.row], c.selected), c.check) << c.name;
  }
  // Range 9 to 10 lies past the five request ids, so the count has to be 0 without reading beyond
  // them.
  RunnerTreeRow outside = request("x", 9, 0);
  EXPECT_EQ(layout::count_selected_requests(t, outside, {}), 0u);
}

// The rows in a window of their own, over the test's root object.
struct RowsHost {
  gui::WeakEntity<SelvorApp> app;
  gui::AnyElement render(gui::Window &, gui::Context<RowsHost> &) {
    auto list = gui::div().id("runner-rows").flex_col().w(600);
    // The closure holds its own weak handle, so it can be called after render has returned and
    // does not keep the app alive.
    shell::ViewUpdate update = [weak = app](const shell::AppChange &fn) {
      (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
        attach_shell(a, cx);
        fn(a, cx);
        cx.notify();
      });
    };
    if (auto e = app.upgrade()) {
      const SelvorApp &a = e->read();
      // Asks for rows 0 to 100 of a tree with seven; the surplus indexes must build nothing.
      list.children(ui::build_runner_request_rows(*a.services.runner->runner_tree_rows(a),
                                                  a.services.runner->selected_runner_requests(a), 0,
                                                  100, update, ui::default_shell_colors()));
    }
    return list;
  }
};

struct RunnerRows : LayoutWindow {
  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
  // Members are initialised in declaration order, so host has to stay above rows, whose window is
  // opened on it.
  gui::Entity<RowsHost> host = w.test().app().create<RowsHost>(RowsHost{w.entity().downgrade()});
  gui::TestWindow rows = w.test().open(host, {700, 400});
  RunnerRows() {
    app().services.runner = runner;
    runner->tree = sample_tree();
    runner->selected = {"r0", "r1", "r2", "r3", "r4"};
    draw();
  }
  void draw() {
    // Setting the runner's fields tells the window nothing, so it is refreshed by hand before
    // pending work runs and the rows are drawn.
    rows.window().refresh();
    rows.run_until_parked();
    rows.draw();
  }
  // A press on the row's own part, left of its name.
  void press_row(std::string_view id) {
    // ASSERT_TRUE leaves just this helper: a missing row is reported, nothing is pressed and the
    // calling test goes on.
    const auto b = rows.find(id);
    ASSERT_TRUE(b) << id;
    const gui::Point p{b->origin.x + 20, b->origin.y + b->size.height / 2};
    rows.mouse_down(p);
    rows.mouse_up(p);
  }
  std::string text(std::string_view id) { return rows.text_of(id).value_or("<none>"); }
  std::string count_of(std::string_view row) {
    // The counts share one id, so the row is found by its part of the id path. Callers end it with
    // a slash so that a longer id with the same beginning does not match.
    for (const auto &r : rows.find_all("runner-count"))
      if (r.id_path.find(row) != std::string::npos)
        return r.text;
    return "<none>";
  }
};

TEST(RunnerRows, RowsShowPositionMethodNameAndCounts) {
  RunnerRows f;
  // The text runs together the position counted from 1, the method and the name: run_position 0
  // gives 1.
  EXPECT_EQ(f.text("runner-row-r0"), "1POSTRequest r0");
  EXPECT_EQ(f.text("runner-row-r1"), "2GETRequest r1") << "no method reads GET";
  EXPECT_EQ(f.count_of("runner-row-f/"), "5/5");
  EXPECT_EQ(f.count_of("runner-row-empty/"), "0/0");
  f.runner->selected = {"r0", "r1"};
  f.draw();
  EXPECT_EQ(f.count_of("runner-row-f/"), "2/5");
  EXPECT_FALSE(f.rows.find("runner-row-r9")) << "indexes past the tree build nothing";
}

TEST(RunnerRows, UntickingOneRequestOfTheWholeRunKeepsTheOthers) {
  RunnerRows f;
  // All five are selected, so the press must ask for one toggle of r2, not replace the whole set.
  f.press_row("runner-row-r2");
  f.draw();
  EXPECT_EQ(f.runner->calls, (std::vector<std::string>{"request r2"}));
  EXPECT_EQ(f.runner->selected, (std::set<std::string>{"r0", "r1", "r3", "r4"}));
}

TEST(RunnerRows, TheNameOpensTheCheckBoxTogglesOnceAndFoldersExpand) {
  RunnerRows f;
  f.runner->selected = {"r0"};
  f.draw();
  f.rows.click("runner-open-r1");
  EXPECT_EQ(f.runner->calls, std::vector<std::string>{"open r1"}) << "no toggle with the open";
  f.runner->calls.clear();
  // The box lies inside a row that toggles on a press too, so a single entry shows that the press
  // was handled once.
  for (const auto &r : f.rows.find_all("runner-check"))
    if (r.id_path.find("runner-row-r1/") != std::string::npos) {
      f.rows.mouse_down(r.bounds.center());
      f.rows.mouse_up(r.bounds.center());
    }
  EXPECT_EQ(f.runner->calls, std::vector<std::string>{"request r1"});
  f.runner->calls.clear();
  f.draw();
  f.press_row("runner-row-f");
  f.press_row("runner-row-empty");
  EXPECT_EQ(f.runner->calls, (std::vector<std::string>{"expand f", "expand empty"}))
      << "every folder row opens and closes, an empty one too";
}

} // namespace
} // namespace selvor::testing
