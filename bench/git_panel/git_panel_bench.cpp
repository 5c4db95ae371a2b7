// Frames of the git panel over 10,000 changed files, flat and as a tree: a frame that scrolls
// a page (only the visible rows are built), rebuilding the rows after the status changed, and
// a frame that reuses them because nothing changed. Run: build/release/bin/bench_git_panel
#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "features/git/changes_list.h"
#include "features/git/git_panel_state.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/idle_services.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace selvor;
namespace cg = collection_git;

constexpr int files = 10000;

git::RepoStatus status_of(int revision) {
  git::RepoStatus s;
  s.root = "/bench/repo";
  s.header.branch = "main";
  for (int f = 0; f < files; ++f) {
    git::StatusEntry e;
    // A hundred files share a folder, so file 250 is requests/r2/f250.yml and the tree view has
    // 100 folders to group.
    e.path = "requests/r" + std::to_string(f / 100) + "/f" + std::to_string(f) + ".yml";
    // The revision shifts which files are staged: 0, 3, 6 at revision 0 and 2, 5, 8 at revision 1.
    // Two revisions in a row therefore differ, while the paths and their number stay the same.
    e.x = (f + revision) % 3 == 0 ? U'M' : U' ';
    e.y = f % 7 == 0 ? U'?' : U'M';
    // Git marks an untracked file with ? in both columns, so this overrides the staged mark chosen
    // above, as for file 0 at revision 0.
    if (e.y == U'?')
      e.x = U'?';
    s.entries.push_back(std::move(e));
  }
  return s;
}

// Members are destroyed in reverse order: the window and the app entity go before the TestApp they
// were made from, and the temporary folder goes last.
struct Panel {
  support::TempDir dir;
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> app;
  std::optional<gui::TestWindow> window;

  explicit Panel(bool tree) {
    register_selvor_actions();
    AppServices services = default_app_services();
    services.storage = std::make_shared<IdleCollectionStorage>();
    auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    SelvorApp built =
        build_selvor_app(test.app(), StartupEssentials{}, std::move(services), AppFiles{data});
    built.collections_loading = false;
    app = test.app().create<SelvorApp>(std::move(built));
    (void)app->update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      LibraryCollection c;
      c.id = "c1";
      c.name = "repo";
      c.linked_path = "/bench/repo";
      collections_mut(a).push_back(c);
      auto &git = cg::panel(a);
      // The target names the collection added above, and the status below carries that
      // collection's linked folder, so panel, collection and status agree on one repository.
      git.selected_target_id = "c1";
      git.panel_open = true;
      git.prefs.dock = GitPanelDock::right;
      git.prefs.tree_view = tree;
      git.status = status_of(0);
      git.status_folder = "/bench/repo";
    });
    window.emplace(test.open(*app, {1280, 800}));
    window->draw();
  }
  SelvorApp &state() { return const_cast<SelvorApp &>(app->read()); }
};

void BM_Frame_GitPanelScrollAPage(benchmark::State &state) {
  Panel p(state.range(0) != 0);
  auto &list = cg::panel(p.state()).view.changes_list;
  for (auto _ : state) {
    const float page = list.viewport_height();
    // Two pages must remain below the current top for another step, so a frame shows a full page
    // of rows whenever the content is that long.
    if (list.scroll_top() + 2 * page > list.content_height())
      list.scroll_to(0);
    else
      list.scroll_by(page);
    p.window->window().refresh();
    p.window->draw();
  }
  state.counters["rows"] = static_cast<double>(list.item_count());
}
BENCHMARK(BM_Frame_GitPanelScrollAPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GitPanelRowsRebuilt(benchmark::State &state) {
  Panel p(state.range(0) != 0);
  int revision = 0;
  for (auto _ : state) {
    // The constructor installed revision 0, so the first pass already brings a changed status.
    // Building the 10,000 entries and dropping the old ones is part of the measured time.
    cg::panel(p.state()).status = status_of(++revision);
    benchmark::DoNotOptimize(cg::cached_changes_rows(p.state()));
  }
}
BENCHMARK(BM_GitPanelRowsRebuilt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// No frame is drawn and the status is left alone between calls, so this measures the row lookup by
// itself.
void BM_GitPanelRowsReused(benchmark::State &state) {
  Panel p(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(cg::cached_changes_rows(p.state()));
}
BENCHMARK(BM_GitPanelRowsReused)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
