// Scrivel running the programs under programs/, the same ones compare.sh gives Lua.
#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// SCRIVEL_BENCH_PROGRAMS wins whenever it is set. Otherwise the folder is found from __FILE__, the
// source path as the compiler was given it, so a relative one resolves only from the directory the
// build used.
std::filesystem::path programs_dir() {
  if (const char *dir = std::getenv("SCRIVEL_BENCH_PROGRAMS"))
    return dir;
  return std::filesystem::path(__FILE__).parent_path() / "programs";
}

// A file that can't be opened gives an empty string rather than an error, since nothing is
// inserted from its buffer. run_program takes empty text to mean the program was not found.
std::string read_program(const char *name) {
  std::ifstream in(programs_dir() / (std::string(name) + ".scrivel"));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// host_limits: the data-size limits a request script runs under, so every change of a value
// is measured against them.
void run_program(benchmark::State &state, const char *name, bool host_limits = false) {
  std::string source = read_program(name);
  if (source.empty()) {
    state.SkipWithError("program not found; set SCRIVEL_BENCH_PROGRAMS");
    return;
  }
  // Compiled once, outside the loop: the timings hold evaluation and not parsing.
  scrivel::Engine compiler;
  auto program = compiler.compile(source);
  if (!program) {
    state.SkipWithError(scrivel::fmt_eval_error(*program.error()).c_str());
    return;
  }
  for (auto _ : state) {
    // A new engine and scope for each iteration, so no variable of one run is seen by the next.
    // Their construction is part of the measured time.
    scrivel::Engine engine;
    if (host_limits) {
      // 64 << 20 is 67,108,864 for strings, and 8 << 20 is 8,388,608 for arrays and for maps.
      engine.limits.string_size_limit = std::uint64_t{64} << 20;
      engine.limits.array_size_limit = std::uint64_t{8} << 20;
      engine.limits.map_size_limit = std::uint64_t{8} << 20;
    }
    scrivel::Scope scope;
    auto result = engine.eval_program(**program, scope);
    if (!result) {
      state.SkipWithError(scrivel::fmt_eval_error(*result.error()).c_str());
      return;
    }
    benchmark::DoNotOptimize(result->kind());
  }
}

void BM_fib(benchmark::State &s) { run_program(s, "fib"); }
void BM_loop(benchmark::State &s) { run_program(s, "loop"); }
void BM_string(benchmark::State &s) { run_program(s, "string"); }
void BM_array(benchmark::State &s) { run_program(s, "array"); }
// The same program as BM_array: the difference between the two is what keeping to the limits
// costs.
void BM_array_limited(benchmark::State &s) { run_program(s, "array", true); }
void BM_sort(benchmark::State &s) { run_program(s, "sort"); }
void BM_split(benchmark::State &s) { run_program(s, "split"); }
void BM_map(benchmark::State &s) { run_program(s, "map"); }

BENCHMARK(BM_fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_string)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_array_limited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_map)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
