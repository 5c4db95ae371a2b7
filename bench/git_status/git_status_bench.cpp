// The git panel's status reads on a repository of 100,000 commits and 10,000 files, beside a
// bare `git status`: the quick refresh (status only), the full refresh (its fifteen reads) and
// one git start. The repository is made once with `git fast-import` and kept beside the
// program. Run: build/release/bin/bench_git_status
#include "features/git/git_refresh.h"
#include "platform/child_process.h"
#include "support/generated_repository.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

const fs::path &repository() {
  static const fs::path root = [] {
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = self.parent_path() / "bench_git_status_repo";
    support::make_generated_repository(dir);
    return dir;
  }();
  return root;
}

// 300 modified and 200 untracked files, or a clean tree.
void set_dirty(bool dirty) {
  const auto &root = repository();
  support::must_run({"git", "checkout", "-q", "-f", "main"}, root);
  support::must_run({"git", "clean", "-q", "-f", "-d"}, root);
  if (!dirty)
    return;
  for (int f = 0; f < 300; ++f)
    std::ofstream(root / "requests" / ("r" + std::to_string(f / 100)) /
                      ("f" + std::to_string(f) + ".yml"),
                  std::ios::app)
        << "edited\n";
  fs::create_directories(root / "new");
  for (int f = 0; f < 200; ++f)
    std::ofstream(root / "new" / ("n" + std::to_string(f) + ".yml")) << "new\n";
}

void BM_BareGitStatus(benchmark::State &state) {
  set_dirty(state.range(0) != 0);
  for (auto _ : state) {
    auto out =
        platform::run_child({"git",
                             {"status", "--porcelain=v1", "-z", "-b", "--untracked-files=all"},
                             repository(),
                             {},
                             {}});
    benchmark::DoNotOptimize(out);
  }
}

void BM_Refresh(benchmark::State &state, bool full) {
  set_dirty(state.range(0) != 0);
  collection_git::RefreshRequest request;
  request.folder = repository().string();
  request.known_root = request.folder;
  request.full = full;
  request.want_history = full;
  request.want_diff_stats = false;
  for (auto _ : state) {
    auto result = collection_git::read_git_status(request, {});
    if (!result.status)
      state.SkipWithError("no status");
    benchmark::DoNotOptimize(result);
  }
}

void BM_QuickRefresh(benchmark::State &state) { BM_Refresh(state, false); }
void BM_FullRefresh(benchmark::State &state) { BM_Refresh(state, true); }

void BM_GitStart(benchmark::State &state) {
  for (auto _ : state) {
    auto out = platform::run_child({"git", {"--version"}, {}, {}, {}});
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(BM_BareGitStatus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRefresh)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitStart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
