// The git pages of the main area: the Git Graph (git_graph_page_bench.cpp) and the project
// diff. Run: build/release/bin/bench_git_pages
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
