// The git panel's status reads on a repository of 100,000 commits and 10,000 files, beside a
// bare `git status`: the quick refresh (status only), the full refresh (its fifteen reads) and
// one git start. The repository is made once with `git fast-import` and kept beside the
// program. Run: build/release/bin/bench_git_status
#include "app/collection_git/git_refresh.h"
#include "platform/child_process.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

constexpr int commits = 100000;
constexpr int files = 10000;

void must(const platform::ChildCall &call) {
  auto out = platform::run_child(call);
  if (!out || out->exit_code != 0) {
    std::fprintf(stderr, "%s failed: %s\n", call.program.c_str(),
                 out ? out->err.c_str() : out.error().c_str());
    std::abort();
  }
}

// Every file in the first commit, then one file changed per commit (each commit's parent is
// the branch's tip so far).
std::string fast_import_stream() {
  std::string s;
  s.reserve(64u << 20);
  for (int c = 0; c < commits; ++c) {
    s += "commit refs/heads/main\n";
    s += "committer Bench <bench@example.com> " + std::to_string(1600000000 + c) + " +0000\n";
    const std::string message = "commit " + std::to_string(c);
    s += "data " + std::to_string(message.size()) + "\n" + message + "\n";
    auto add = [&](int f) {
      const std::string body = "file " + std::to_string(f) + " rev " + std::to_string(c) + "\n";
      s += "M 100644 inline requests/r" + std::to_string(f / 100) + "/f" + std::to_string(f) +
           ".yml\ndata " + std::to_string(body.size()) + "\n" + body;
    };
    if (c == 0)
      for (int f = 0; f < files; ++f)
        add(f);
    else
      add(c % files);
    s += "\n";
  }
  return s;
}

const fs::path &repository() {
  static const fs::path root = [] {
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = self.parent_path() / "bench_git_status_repo";
    if (!fs::exists(dir / ".git" / "selvor-bench-ready")) {
      fs::remove_all(dir, ec);
      fs::create_directories(dir);
      must({"git", {"init", "-q", "-b", "main"}, dir, {}, {}});
      must({"git", {"fast-import", "--quiet"}, dir, {}, fast_import_stream()});
      must({"git", {"checkout", "-q", "-f", "main"}, dir, {}, {}});
      std::ofstream(dir / ".git" / "selvor-bench-ready") << "ok\n";
    }
    return dir;
  }();
  return root;
}

// 300 modified and 200 untracked files, or a clean tree.
void set_dirty(bool dirty) {
  const auto &root = repository();
  must({"git", {"checkout", "-q", "-f", "main"}, root, {}, {}});
  must({"git", {"clean", "-q", "-f", "-d"}, root, {}, {}});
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
