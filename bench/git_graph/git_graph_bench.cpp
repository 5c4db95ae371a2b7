// The Git Graph's rows on a repository of 100,000 commits and 10,000 files, without and with a
// commit-graph file, beside `git log --graph --oneline --all -n 400`: 400 rows ready (git,
// parse, lanes), a refresh that finds the rows current, and parse and lanes of 100,000 rows
// from text in memory beside `git log --graph --oneline --all`. The commit-graph file is
// written only into the benchmark's own clone. A commit adding a 300 MB file is opened as the
// commit page reads it, with the growth of the resident set as a counter.
// Run: build/release/bin/bench_git_graph
#include "domain/git/diff_readers.h"
#include "domain/git/git_log.h"
#include "domain/git/graph_lanes.h"
#include "features/git/git_refresh.h"
#include "platform/child_process.h"
#include "support/generated_repository.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

fs::path beside_program(const char *name) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

// 0: the generated repository as it is; 1: a clone of it with a commit-graph file.
const fs::path &repository(bool with_commit_graph) {
  static const fs::path plain = [] {
    fs::path dir = beside_program("bench_git_status_repo");
    support::make_generated_repository(dir);
    return dir;
  }();
  static const fs::path graphed = [] {
    fs::path dir = beside_program("bench_git_graph_clone");
    if (!fs::exists(dir / ".git" / "objects" / "info" / "commit-graph")) {
      std::error_code ec;
      fs::remove_all(dir, ec);
      support::must_run({"git", "clone", "-q", plain.string(), dir.string()}, {});
      support::must_run({"git", "commit-graph", "write", "--reachable"}, dir);
    }
    return dir;
  }();
  return with_commit_graph ? graphed : plain;
}

void BM_GitLogGraph400(benchmark::State &state) {
  const auto &root = repository(state.range(0) != 0);
  for (auto _ : state) {
    auto out = platform::run_child(
        {"git", {"log", "--graph", "--oneline", "--all", "-n", "400"}, root, {}, {}});
    benchmark::DoNotOptimize(out);
  }
}

void BM_GraphRowsReady400(benchmark::State &state) {
  const auto root = repository(state.range(0) != 0).string();
  for (auto _ : state) {
    auto rows = git::load_history_rows(root, std::nullopt, 400);
    if (!rows || rows->size() != 400)
      state.SkipWithError("no rows");
    auto lanes = git::layout_graph_lanes(*rows);
    benchmark::DoNotOptimize(lanes);
  }
}

// The 5 s refresh with the page open: one for-each-ref, then the rows on screen are current.
void BM_RefreshFindsRowsCurrent(benchmark::State &state) {
  const auto root = repository(false).string();
  collection_git::RefreshRequest request;
  request.want_graph = true;
  request.graph_key = collection_git::read_graph_part(root, request).key;
  for (auto _ : state) {
    auto part = collection_git::read_graph_part(root, request);
    if (!part.unchanged)
      state.SkipWithError("rows read again");
    benchmark::DoNotOptimize(part);
  }
}

void BM_GitLogGraphAll(benchmark::State &state) {
  const auto &root = repository(false);
  for (auto _ : state) {
    auto out = platform::run_child({"git", {"log", "--graph", "--oneline", "--all"}, root, {}, {}});
    benchmark::DoNotOptimize(out);
  }
}

void BM_ParseAndLanes100k(benchmark::State &state) {
  const auto root = repository(false).string();
  const auto text = git::run_git(root, {"log", "--all", "--topo-order", "--decorate=full",
                                        std::string(git::graph_log_format)});
  if (!text) {
    state.SkipWithError("no log");
    return;
  }
  // Where the time goes: the parse and the lanes apart, each its fastest run.
  double parse_ms = 1e9, lanes_ms = 1e9;
  std::size_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto rows = git::parse_graph_log(*text);
    const auto parsed = std::chrono::steady_clock::now();
    auto lanes = git::layout_graph_lanes(rows);
    const auto laid = std::chrono::steady_clock::now();
    parse_ms =
        std::min(parse_ms, std::chrono::duration<double, std::milli>(parsed - start).count());
    lanes_ms = std::min(lanes_ms, std::chrono::duration<double, std::milli>(laid - parsed).count());
    count = rows.size();
    benchmark::DoNotOptimize(lanes);
  }
  state.counters["rows"] = static_cast<double>(count);
  state.counters["parse_ms"] = parse_ms;
  state.counters["lanes_ms"] = lanes_ms;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key)
    if (key == "VmRSS:" && status >> value)
      return value;
  return 0;
}

const fs::path &huge_commit_repository() {
  static const fs::path dir = [] {
    fs::path d = beside_program("bench_git_graph_huge");
    if (!fs::exists(d / ".git" / "selvor-bench-ready")) {
      std::error_code ec;
      fs::remove_all(d, ec);
      fs::create_directories(d);
      support::must_run({"git", "init", "-q", "-b", "main"}, d);
      {
        std::ofstream big(d / "big.txt");
        const std::string line(99, 'x');
        for (int i = 0; i < 3'000'000; ++i)
          big << line << '\n';
      }
      support::must_run({"git", "add", "big.txt"}, d);
      support::must_run({"git", "-c", "user.name=Bench", "-c", "user.email=bench@example.com",
                         "commit", "-q", "-m", "big"},
                        d);
      std::ofstream(d / ".git" / "selvor-bench-ready") << "ok\n";
    }
    return d;
  }();
  return dir;
}

void BM_OpenCommitAdding300MB(benchmark::State &state) {
  const auto root = huge_commit_repository().string();
  const auto sha = git::run_git_trimmed(root, {"rev-parse", "HEAD"});
  long growth = 0;
  for (auto _ : state) {
    const long before = resident_kib();
    auto files = git::load_commit_diff(root, *sha);
    growth = std::max(growth, resident_kib() - before);
    if (!files || files->empty() || files->front().omitted == 0)
      state.SkipWithError("not read");
    benchmark::DoNotOptimize(files);
  }
  state.counters["rss_growth_mib"] = static_cast<double>(growth) / 1024.0;
}

BENCHMARK(BM_GitLogGraph400)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRowsReady400)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshFindsRowsCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitLogGraphAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseAndLanes100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCommitAdding300MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
