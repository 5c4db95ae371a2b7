// Saving a profile of 10,000 requests: a full first save into an empty data folder, and a save
// after one edit, which must rewrite only the changed file. Run: bench/storage/compare.sh
#include "app/storage/apply_plan.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/generated_collection.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

// The generated collection as a collection kept in the profile, with ids made here.
const persistence::ProfileTreeSnapshot &profile() {
  static const persistence::ProfileTreeSnapshot snapshot = [] {
    auto contents = opencollection::read_collection_folder(support::generated_collection());
    if (!contents)
      std::abort();
    LibraryCollection collection = std::move(contents->collections.front());
    collection.id = "0190a000-0000-7000-8000-00000000bench";
    collection.linked_path.clear();
    int n = 0;
    for (auto &node : collection.items) {
      auto &folder = std::get<FolderNode>(node);
      folder.id = "folder-" + std::to_string(n++);
      for (auto &child : folder.children)
        std::get<RequestItem>(child).id = "request-" + std::to_string(n++);
    }
    persistence::ProfileTreeSnapshot s;
    s.collections.push_back(std::move(collection));
    return s;
  }();
  return snapshot;
}

fs::path fresh_folder() {
  std::string pattern = (fs::temp_directory_path() / "selvor-storage-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

storage::AppliedPlan save(const fs::path &root, const persistence::ProfileTreeSnapshot &s) {
  std::set<fs::path> aside;
  return storage::apply_tree_write_plan(persistence::write_profile_tree(root, s, {}), aside);
}

void BM_FirstSave(benchmark::State &state) {
  std::size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path root = fresh_folder();
    state.ResumeTiming();
    written = save(root, profile()).files_written;
    state.PauseTiming();
    fs::remove_all(root);
    state.ResumeTiming();
  }
  state.counters["files_written"] = static_cast<double>(written);
}

void BM_SaveAfterOneEdit(benchmark::State &state) {
  const fs::path root = fresh_folder();
  auto snapshot = profile();
  save(root, snapshot);
  auto &folder = std::get<FolderNode>(snapshot.collections[0].items[100]);
  auto &request = std::get<RequestItem>(folder.children[25]).request;
  const std::string url = request.url;
  std::size_t written = 0;
  bool edited = false;
  for (auto _ : state) {
    edited = !edited;
    request.url = edited ? url + "&edited=1" : url;
    written = save(root, snapshot).files_written;
  }
  state.counters["files_written"] = static_cast<double>(written);
  fs::remove_all(root);
}

BENCHMARK(BM_FirstSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
