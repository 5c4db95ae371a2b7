// Reads a generated collection of 10,000 request files in 200 folders, beside `cat` over the
// same files. Run: scripts/../bench/collection/compare.sh
#include "domain/opencollection/collection_folder.h"
#include "support/generated_collection.h"
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Compares reading a collection in process with a shell pipeline that only copies the bytes of its
// .yml files to nowhere, which shows how much of the time is plain file reading. Both use the same
// folder and count the same number of items per round, so their rates can be set side by side.
constexpr int folders = support::generated_folders;
constexpr int requests_per_folder = support::generated_requests_per_folder;
const fs::path &collection() { return support::generated_collection(); }

void BM_ReadCollectionFolder(benchmark::State &state) {
  // Fetched ahead of the loop, so the cost of that call is not timed.
  const fs::path &dir = collection();
  for (auto _ : state) {
    auto contents = selvor::opencollection::read_collection_folder(dir);
    // A failed read or a count other than 10,000 ends the run with an error.
    if (!contents || contents->request_count != folders * requests_per_folder) {
      state.SkipWithError("collection did not read");
      break;
    }
    benchmark::DoNotOptimize(contents);
  }
  state.SetItemsProcessed(state.iterations() * folders * requests_per_folder);
}

void BM_CatSameFiles(benchmark::State &state) {
  const std::string command = fmt::format(
      "find '{}' -name '*.yml' -print0 | xargs -0 cat > /dev/null", collection().string());
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cat failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * folders * requests_per_folder);
}

// Wall time, because the work of `cat` happens in child processes, whose processor time this
// process's own clock would miss.
BENCHMARK(BM_ReadCollectionFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CatSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
