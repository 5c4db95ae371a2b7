// Saving a profile of 10,000 requests: a full first save into an empty data folder, and a save
// after one edit through the storage writer, as the window saves, which must rewrite only the
// changed file. Its anchor is one file replaced and flushed to the device. Run:
// bench/storage/compare.sh
#include "core/storage/apply_plan.h"
#include "core/storage/storage_writer.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/persistence/profile_tree_writer.h"
#include "platform/atomic_file.h"
#include "support/generated_collection.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void BM_FirstSave(benchmark::State &state) {
  std::size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path root = fresh_folder();
    state.ResumeTiming();
    std::set<fs::path> aside;
    written =
        storage::apply_tree_write_plan(persistence::write_profile_tree(root, profile(), {}), aside)
            .files_written;
    state.PauseTiming();
    fs::remove_all(root);
    state.ResumeTiming();
  }
  state.counters["files_written"] = static_cast<double>(written);
}

// The files of a first save, written without flushing each to the device: the writer's own
// first save then finds them as it would write them and flushes none.
void lay_out(const fs::path &root, const persistence::ProfileTreeSnapshot &snapshot) {
  for (const auto &[path, bytes] : persistence::write_profile_tree(root, snapshot, {}).writes) {
    fs::create_directories(path.parent_path());
    fs::permissions(path.parent_path(), fs::perms::owner_all);
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  }
}

// The window's road: each save hands the writer a snapshot sharing the library, and waits.
void BM_SaveAfterOneEdit(benchmark::State &state) {
  const fs::path root = fresh_folder();
  storage::StorageWriter writer;
  std::size_t written = 0;
  writer.set_outcome_handler([&](const storage::StorageOutcome &o) { written = o.files_written; });
  auto snapshot = profile();
  lay_out(root, snapshot);
  writer.queue_profile_tree(root, snapshot, {});
  writer.flush();
  state.counters["first_save_files_written"] = static_cast<double>(written);
  // Edited in place, as the window edits its library while no save holds it.
  auto library = std::make_shared<std::vector<LibraryCollection>>(snapshot.collections.items());
  const std::string url =
      std::get<RequestItem>(std::get<FolderNode>((*library)[0].items[100]).children[25])
          .request.url;
  bool edited = false;
  std::uint64_t generation = 1;
  for (auto _ : state) {
    edited = !edited;
    auto &folder = std::get<FolderNode>((*library)[0].items[100]);
    auto &item = std::get<RequestItem>(folder.children[25]);
    item.request.url = edited ? url + "&edited=1" : url;
    persistence::ProfileTreeSnapshot next;
    next.collections = persistence::SharedList<LibraryCollection>(library);
    // The edit as the editor knows it: one request since the last save.
    next.edits = persistence::LibraryEdits{generation, generation + 1, {item.id}};
    ++generation;
    writer.queue_profile_tree(root, std::move(next), {});
    writer.flush();
  }
  state.counters["files_written"] = static_cast<double>(written);
  fs::remove_all(root);
}

// The writer's planning alone after one edit: what the save costs before any file is touched.
// With /1 the snapshot says which request was edited; with /0 it does not, and every level is
// compared with what it was last saved from.
void BM_PlanAfterOneEdit(benchmark::State &state) {
  const bool known = state.range(0) != 0;
  const fs::path root = fresh_folder();
  auto snapshot = profile();
  lay_out(root, snapshot);
  persistence::SaveMemo memo;
  persistence::RenderKeys rendered;
  (void)persistence::write_profile_tree(root, snapshot, {}, &rendered, &memo);
  auto library = std::make_shared<std::vector<LibraryCollection>>(snapshot.collections.items());
  auto &request =
      std::get<RequestItem>(std::get<FolderNode>((*library)[0].items[100]).children[25]).request;
  const std::string url = request.url;
  snapshot.collections = persistence::SharedList<LibraryCollection>(library);
  const std::string id =
      std::get<RequestItem>(std::get<FolderNode>((*library)[0].items[100]).children[25]).id;
  bool edited = false;
  std::size_t planned = 0;
  std::uint64_t generation = 1;
  snapshot.edits = persistence::LibraryEdits{0, generation, {}};
  (void)persistence::write_profile_tree(root, snapshot, {}, &rendered, &memo);
  for (auto _ : state) {
    edited = !edited;
    request.url = edited ? url + "&edited=1" : url;
    if (known)
      snapshot.edits = persistence::LibraryEdits{generation, generation + 1, {id}};
    else
      snapshot.edits.reset();
    ++generation;
    planned = persistence::write_profile_tree(root, snapshot, {}, &rendered, &memo).writes.size();
  }
  state.counters["files_planned"] = static_cast<double>(planned);
  fs::remove_all(root);
}

void BM_OneFileReplaced(benchmark::State &state) {
  const fs::path root = fresh_folder();
  const fs::path file = root / "request.yml";
  const std::string text(2048, 'x');
  bool edited = false;
  for (auto _ : state) {
    edited = !edited;
    if (!platform::write_file_atomically(file, edited ? text + "edited\n" : text))
      state.SkipWithError("the file could not be written");
  }
  fs::remove_all(root);
}

BENCHMARK(BM_FirstSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PlanAfterOneEdit)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(BM_OneFileReplaced)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
