// Frames of the project diff page at the readers' limits: 400 files holding 30,000 lines, in
// the split and the unified layout, scrolled a page at a time. The slowest frame is reported
// beside the mean. Run: build/release/bin/bench_git_pages --benchmark_filter=ProjectDiff
#include "app/selvor_app.h"
#include "features/git/git_panel_state.h"
#include "gui/testing/test_app.h"
#include "page_app.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace selvor;
namespace cg = collection_git;

constexpr std::size_t files = 400;
// Divisible by the three hunks of a file, so each hunk gets 25 lines and 400 files come to 30,000.
constexpr std::size_t lines_per_file = 75;

// Three hunks a file: context around a run of removed lines followed by added ones, with a
// word-level change on each pair.
git::DiffFile diff_file(std::size_t f) {
  git::DiffFile file;
  file.path = "requests/r" + std::to_string(f / 20) + "/request-" + std::to_string(f) + ".yml";
  std::uint64_t at = 1;
  for (std::size_t h = 0; h < 3; ++h) {
    git::DiffHunk hunk;
    hunk.header = "@@ -" + std::to_string(at) + ",25 +" + std::to_string(at) + ",25 @@";
    for (std::size_t l = 0; l < lines_per_file / 3; ++l) {
      git::DiffLine line;
      const std::string text =
          "  field_" + std::to_string(l) + ": \"value " + std::to_string(f * 100 + l) + "\" # note";
      if (l % 5 == 2) {
        line = {at, std::nullopt, text, git::LineKind::remove};
        ++file.removed;
        // Keyed by the hunk's index and the line's index within it. The ranges are half-open
        // character offsets: 10 to 18 fits inside even the shortest text, and the second range of
        // an added line covers the eight characters of " changed".
        file.word_diffs[{h, l}] = {{10, 18}};
      } else if (l % 5 == 3) {
        line = {std::nullopt, at, text + " changed", git::LineKind::add};
        ++file.added;
        file.word_diffs[{h, l}] = {{10, 18},
                                   {static_cast<std::size_t>(text.size()), text.size() + 8}};
      } else {
        line = {at, at, text, git::LineKind::context};
      }
      ++at;
      hunk.lines.push_back(std::move(line));
    }
    file.hunks.push_back(std::move(hunk));
  }
  return file;
}

struct DiffPage {
  support::TempDir dir;
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> app;
  std::optional<gui::TestWindow> window;

  explicit DiffPage(bool split) {
    app = make_page_app(test, dir.path());
    (void)app->update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      auto &git = cg::panel(a);
      git::RepoStatus status;
      status.root = "/bench/repo";
      std::vector<git::DiffFile> diff;
      for (std::size_t f = 0; f < files; ++f) {
        diff.push_back(diff_file(f));
        // The path is taken from the file just pushed, so the status and the diff list the same
        // files in the same order, each modified but not staged.
        status.entries.push_back({diff.back().path, std::nullopt, U' ', U'M'});
      }
      git.status = std::move(status);
      cg::ProjectDiffPage page;
      page.split = split;
      page.word_diff = true;
      cg::install_diff_files(page, std::move(diff));
      git.project_diff = std::move(page);
      a.shell.tabs.project_diff_page_shown = true;
    });
    window.emplace(test.open(*app, {1600, 1000}));
    // The benchmark reads the list's viewport height before it draws, so the page must have been
    // laid out once by then. This draw also stays out of the timings.
    window->draw();
  }
  SelvorApp &state() { return const_cast<SelvorApp &>(app->read()); }
};

void BM_Frame_ProjectDiffScrollAPage(benchmark::State &state) {
  DiffPage p(state.range(0) != 0);
  auto &list = cg::panel(p.state()).project_diff->list;
  SlowestFrame slowest;
  for (auto _ : state) {
    const float page = list.viewport_height();
    // Wraps to the top when a full page no longer fits. With 5,000 of content and a page of 900, a
    // top of 3,200 still moves to 4,100, and the next step goes to 0.
    if (list.scroll_top() + 2 * page > list.content_height())
      list.scroll_to(0);
    else
      list.scroll_by(page);
    // The scroll call stays outside this timer, though the benchmark's mean includes it.
    slowest.time([&] {
      p.window->window().refresh();
      p.window->draw();
    });
  }
  state.counters["rows"] = static_cast<double>(list.item_count());
  state.counters["slowest_ms"] = slowest.wall_ms;
  state.counters["slowest_cpu_ms"] = slowest.cpu_ms;
}
BENCHMARK(BM_Frame_ProjectDiffScrollAPage)
    ->ArgName("split")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace
