// The start-up read of a data folder holding 10,000 requests (profile, workspace, and the
// collection scan the window runs after it opens), beside `cat` over the same files.
// Run: bench/storage_read/compare.sh
#include "core/storage/apply_plan.h"
#include "core/storage/tree_read/profile_reader.h"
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

// Removes its folder at exit; made inside the folder's own initialisation, so it outlives it.
struct Cleanup {
  fs::path path;
  ~Cleanup() {
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the process.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The generated collection saved once as a collection kept in the profile.
const fs::path &data_folder() {
  static const fs::path root = [] {
    auto contents = opencollection::read_collection_folder(support::generated_collection());
    if (!contents)
      std::abort();
    LibraryCollection collection = std::move(contents->collections.front());
    collection.id = "0190a000-0000-7000-8000-00000000bench";
    collection.linked_path.clear();
    // One counter serves folders, requests and environments, so no number repeats: a first folder
    // with two requests gives folder-0, request-1 and request-2, and the next folder is folder-3.
    int n = 0;
    for (auto &node : collection.items) {
      // std::get throws on any other kind of node, so the generated collection must be folders at
      // the top with only requests inside.
      auto &folder = std::get<FolderNode>(node);
      folder.id = "folder-" + std::to_string(n++);
      for (auto &child : folder.children)
        std::get<RequestItem>(child).id = "request-" + std::to_string(n++);
    }
    for (auto &env : collection.environments)
      env.id = "env-" + std::to_string(n++);
    persistence::ProfileTreeSnapshot s;
    // Must equal the workspace id passed to write_profile_tree below, as BM_StartupRead takes the
    // active id from the loaded tree to choose what to read.
    s.active_workspace_id = "bench";
    s.collections.push_back(std::move(collection));
    // mkdtemp replaces the X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "selvor-read-bench-XXXXXX").string();
    fs::path folder = mkdtemp(pattern.data());
    std::set<fs::path> aside;
    auto applied = storage::apply_tree_write_plan(
        persistence::write_profile_tree(folder, s, {{"bench", "Bench"}}), aside);
    if (applied.error)
      std::abort();
    static const Cleanup cleanup{folder};
    return folder;
  }();
  return root;
}

// Counts through all depths. A folder adds only what it contains: one request beside a folder of
// two gives 3.
std::size_t requests(const std::vector<CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    n += std::holds_alternative<RequestItem>(node) ? 1
                                                   : requests(std::get<FolderNode>(node).children);
  return n;
}

void BM_StartupRead(benchmark::State &state) {
  // Fetched before the loop, so generating and saving the data is not timed.
  const fs::path &root = data_folder();
  std::size_t read = 0;
  for (auto _ : state) {
    persistence::LoadFailures failures;
    // The first read gives the profile, and the second adds the workspace's collections to that
    // same tree, so their order is fixed.
    auto loaded = storage::load_profile_tree(root, failures);
    storage::UnreadPaths unread;
    storage::load_workspace_tree(root, *loaded.tree.active_workspace_id, true, loaded.tree,
                                 failures, unread);
    // A partial read would look faster than a whole one, so any failure ends the run.
    if (!failures.empty())
      std::abort();
    read = requests(loaded.tree.collections.front().items);
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["requests"] = static_cast<double>(read);
}

void BM_CatSameFiles(benchmark::State &state) {
  // Names are separated by null bytes, so spaces in a path do not split it.
  const std::string command =
      "find '" + data_folder().string() + "' -type f -print0 | xargs -0 cat > /dev/null";
  // The status is that of xargs, the last command of the pipe, which is nonzero when a cat fails.
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      std::abort();
}

BENCHMARK(BM_StartupRead)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
// Wall time is needed here, since the work is done in child processes whose CPU time is not this
// process's own.
BENCHMARK(BM_CatSameFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
