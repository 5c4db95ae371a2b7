// Reads a generated collection of 10,000 request files in 200 folders, beside `cat` over the
// same files. Run: scripts/../bench/collection/compare.sh
#include "domain/opencollection/collection_folder.h"
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int folders = 200;
constexpr int requests_per_folder = 50;

// Generated once per run in a temporary folder, removed with it at exit (one static object,
// so the folder's path outlives every use of it).
const fs::path &collection() {
  static const support::TempDir base;
  static const fs::path root = [] {
    fs::path dir = base.path() / "bench";
    fs::create_directories(dir / "environments");
    std::ofstream(dir / "opencollection.yml")
        << "opencollection: \"1.0.0\"\ninfo:\n  name: Bench\n";
    std::ofstream(dir / "environments" / "dev.yml")
        << "name: dev\nvariables:\n  - name: base\n    value: http://127.0.0.1:8080\n";
    for (int f = 0; f < folders; ++f) {
      const fs::path folder = dir / fmt::format("folder-{:03}", f);
      fs::create_directory(folder);
      std::ofstream(folder / "folder.yml")
          << fmt::format("info:\n  name: Folder {}\n  type: folder\n  seq: {}\n", f, f);
      for (int r = 0; r < requests_per_folder; ++r) {
        std::ofstream(folder / fmt::format("request-{:02}.yml", r))
            << fmt::format("info:\n  name: Request {0}\n  type: http\n  seq: {0}\n\n"
                           "http:\n  method: POST\n  url: '{{{{base}}}}/api/items/{0}?page=1'\n"
                           "  params:\n    - name: page\n      value: '1'\n      type: query\n"
                           "  headers:\n    - name: Accept\n      value: application/json\n"
                           "    - name: X-Trace\n      value: '{{{{trace}}}}'\n"
                           "  body:\n    type: json\n    data: |-\n      {{\n        \"id\": "
                           "{0},\n        \"name\": \"item\"\n      }}\n"
                           "  auth: inherit\n\n"
                           "runtime:\n  scripts:\n    - type: tests\n      code: |-\n        "
                           "test(\"ok\", () => expect(res.status).to.equal(200));\n\n"
                           "settings:\n  encodeUrl: true\n  timeout: 0\n",
                           r);
      }
    }
    return dir;
  }();
  return root;
}

void BM_ReadCollectionFolder(benchmark::State &state) {
  const fs::path &dir = collection();
  for (auto _ : state) {
    auto contents = selvor::opencollection::read_collection_folder(dir);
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

BENCHMARK(BM_ReadCollectionFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CatSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
