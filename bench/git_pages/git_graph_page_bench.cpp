// Frames of the Git Graph page with its rows in memory: scrolling a page of 400 rows and of
// 4,000 (after "Load more commits"), and Down held through 100 rows with the detail pane's
// read left to the background (it never runs on the frame). The counter max_frame_ms is the
// slowest frame of the run; the goal is every frame under 8 ms.
#include "app/selvor_app.h"
#include "domain/git/graph_lanes.h"
#include "domain/records/library_tree.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "gui/testing/test_app.h"
#include "page_app.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using namespace selvor;
namespace cg = collection_git;

std::string sha_of(std::size_t i) {
  std::string s = std::to_string(i);
  return std::string(40 - s.size(), 'a') + s;
}

// Four branches side by side that merge every 50 commits, with a tag now and then.
std::vector<git::GraphCommit> graph_commits(std::size_t n) {
  std::vector<git::GraphCommit> rows;
  for (std::size_t i = 0; i < n; ++i) {
    git::GraphCommit c;
    c.hash = sha_of(i);
    if (i + 4 < n)
      c.parents.push_back(sha_of(i + 4));
    if (i % 50 == 0 && i + 1 < n)
      c.parents.push_back(sha_of(i + 1));
    c.subject = "Change the request file number " + std::to_string(i) + " and its tests";
    c.author = i % 3 == 0 ? "Ada Lovelace" : "Grace Hopper";
    c.time = 1'700'000'000 - static_cast<std::int64_t>(i) * 600;
    if (i % 97 == 0)
      c.refs.push_back({"v" + std::to_string(i), git::RefKind::tag});
    rows.push_back(std::move(c));
  }
  return rows;
}

struct Page {
  support::TempDir dir;
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> app;
  std::optional<gui::TestWindow> window;

  explicit Page(std::size_t rows) {
    app = make_page_app(test, dir.path());
    (void)app->update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      LibraryCollection c;
      c.id = "c1";
      c.name = "repo";
      c.linked_path = "/bench/repo";
      collections_mut(a).push_back(c);
      auto &git = cg::panel(a);
      git.selected_target_id = "c1";
      git::RepoStatus status;
      status.root = "/bench/repo";
      status.header.branch = "main";
      git.status = status;
      git.status_folder = "/bench/repo";
      a.shell.tabs.git_graph_tab_open = true;
      a.shell.tabs.git_graph_page_shown = true;
      git.graph.graph_page_open = true;
      git.graph.graph_limit = static_cast<std::uint32_t>(rows);
      auto commits = graph_commits(rows);
      auto lanes = git::layout_graph_lanes(commits);
      cg::install_graph_rows(git, std::move(commits), std::move(lanes));
      // No git behind this state: the detail's read is the background's, not the frame's.
      git.gui_app = nullptr;
    });
    window.emplace(test.open(*app, {1400, 900}));
    window->draw();
  }
  SelvorApp &state() { return const_cast<SelvorApp &>(app->read()); }
  SlowestFrame slowest;
  // Draws one frame.
  void frame() {
    slowest.time([&] {
      window->window().refresh();
      window->draw();
    });
  }
  void report(benchmark::State &state) const {
    state.counters["max_frame_ms"] = slowest.wall_ms;
    state.counters["max_frame_cpu_ms"] = slowest.cpu_ms;
  }
};

void BM_Frame_GraphScrollAPage(benchmark::State &state) {
  Page p(static_cast<std::size_t>(state.range(0)));
  auto &list = cg::panel(p.state()).graph.list;
  for (auto _ : state) {
    const float page = list.viewport_height();
    if (list.scroll_top() + 2 * page > list.content_height())
      list.scroll_to(0);
    else
      list.scroll_by(page);
    p.frame();
  }
  state.counters["rows"] = static_cast<double>(list.item_count());
  p.report(state);
}
BENCHMARK(BM_Frame_GraphScrollAPage)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_Frame_GraphDownHeld100Rows(benchmark::State &state) {
  Page p(400);
  for (auto _ : state) {
    cg::panel(p.state()).graph_selected.reset();
    for (int i = 0; i < 100; ++i) {
      cg::move_commit_selection(p.state(), 1);
      p.frame();
    }
  }
  p.report(state);
}
BENCHMARK(BM_Frame_GraphDownHeld100Rows)->Unit(benchmark::kMillisecond);

} // namespace
