#include "assets/embedded_files.h"

#include <benchmark/benchmark.h>

// Looking up an embedded file by path.
static void BM_FindEmbeddedFile(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(selvor::assets::find_embedded_file("fonts/Inter-Regular.otf"));
}
BENCHMARK(BM_FindEmbeddedFile);

BENCHMARK_MAIN();
