// Start-up on the headless platform: the time to "window opened" and to "collections
// installed", with no collections and with 10,000 requests in 100 collection folders, with 100
// user theme families beside none, and with crash capture armed beside not. The window must not
// wait for the collections.
#include "app/selvor_app.h"
#include "app/startup/run_startup.h"
#include "crash_capture/crash_capture.h"
#include "domain/opencollection/collection_folder.h"
#include "features/themes/app_themes.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/idle_services.h"
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The product, 100 folders of 100 requests, is the 10,000 of the benchmark arguments. The argument
// itself is only tested for being above zero, so the amount of data on disk is set here, and
// run_startup checks the loaded collections against collection_count.
constexpr int collection_count = 100;
constexpr int requests_per_collection = 100;

// The collection folders of one workspace, written once per run.
const fs::path &collections_folder() {
  // Declared before root, whose initialiser reads its path. Both are built on the first call, and
  // later calls return the same folder.
  static const support::TempDir base;
  static const fs::path root = [] {
    fs::path dir = base.path() / "collections";
    for (int c = 0; c < collection_count; ++c) {
      fs::path folder = dir / fmt::format("c{:03}", c);
      fs::create_directories(folder);
      // The stream is a temporary, closed at the end of the statement, so each file is complete
      // before the next is begun.
      std::ofstream(folder / "opencollection.yml")
          << fmt::format("opencollection: \"1.0.0\"\ninfo:\n  name: Collection {}\n", c);
      for (int r = 0; r < requests_per_collection; ++r)
        std::ofstream(folder / fmt::format("request-{:03}.yml", r))
            << fmt::format("info:\n  name: Request {0}\n  type: http\n  seq: {0}\n\nhttp:\n"
                           "  method: GET\n  url: https://api.example.com/items/{0}\n"
                           "  headers:\n    - name: Accept\n      value: application/json\n",
                           r);
    }
    return dir;
  }();
  return root;
}

// Also the bound run_startup holds the loaded theme entries to: there must be more than this many.
constexpr int theme_family_count = 100;

// 100 user families in the data folder's themes folder, each a renamed built-in family.
void write_theme_families(const fs::path &data) {
  const fs::path dir = data / "themes";
  fs::create_directories(dir);
  const auto docs = selvor::embedded_theme_documents();
  for (int i = 0; i < theme_family_count; ++i) {
    // The built-in documents are used in turn: with 3 of them, family 4 would be a copy of
    // document 1. There must be at least one, since the index is taken modulo their number.
    std::string text(docs[static_cast<std::size_t>(i) % docs.size()]);
    // Every name in the document gets the prefix, so the copies differ from the built-in family
    // and from each other: for i = 7, a name "One" becomes "User 7 One". The 9 is the length of
    // the searched text, which puts the insertion just after the opening quote. The next search
    // starts there, past the match, so the loop moves on and ends.
    for (std::size_t at = 0; (at = text.find("\"name\": \"", at)) != std::string::npos;) {
      at += 9;
      text.insert(at, fmt::format("User {} ", i));
    }
    std::ofstream(dir / fmt::format("family-{:03}.json", i), std::ios::binary) << text;
  }
}

// Arms crash capture once for the rest of the process, with selvor beside this program as the
// dump server, as the program's start does; the milliseconds until the server answered.
double arm_capture_once(const fs::path &home) {
  // Runs on the first call only. Later calls ignore home and return the first result, a failure
  // included.
  static const double ms = [&] {
    // The environment is changed before arming, so that it is in place when capture starts, and it
    // stays changed for the rest of the process.
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("SELVOR_GENERATE_MINIDUMPS", "1", 1);
    std::error_code ec;
    // The link names the running executable, so the folder does not depend on the working
    // directory.
    const auto bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const auto start = Clock::now();
    selvor::crash::arm_crash_capture(bin / "selvor");
    // Arming is polled every millisecond for up to ten seconds, so the reported time is no finer
    // than that sleep.
    while (!selvor::crash::crash_capture_armed() && Clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop ends either armed or out of time, and asking again tells the two apart. A steady
    // clock cannot give a negative duration, so -1 is free to mean failure.
    if (!selvor::crash::crash_capture_armed())
      return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }();
  return ms;
}

// Reads collection folders as they lie on disk, for the loads of the start-up.
class FolderStorage : public selvor::IdleCollectionStorage {
public:
  explicit FolderStorage(bool with_collections) : with_(with_collections) {}
  // Touches no disk: it gives one workspace without collections and marks them as deferred,
  // leaving their reading to the functions below.
  selvor::ProfileTree load_profile_tree(const fs::path &, selvor::LoadProblems &) override {
    selvor::ProfileTree t;
    t.workspaces = {{"ws", "Default"}};
    t.active_workspace_id = "ws";
    t.collections_deferred = true;
    return t;
  }
  fs::path workspace_folder(const fs::path &, const std::string &) override {
    return collections_folder().parent_path();
  }
  std::vector<fs::path> list_collection_folders(const fs::path &folder,
                                                selvor::LoadProblems &) override {
    std::vector<fs::path> out;
    // Without collections the list is empty whatever the folder holds, so both kinds of row can
    // share one folder on disk.
    if (with_)
      for (auto &e : fs::directory_iterator(folder))
        out.push_back(e.path());
    // Directory iteration has no set order. The names are padded to three digits, so sorting by
    // path gives c000 to c099 in number order.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::optional<selvor::LibraryCollection> read_collection_header(const fs::path &folder,
                                                                  const selvor::SecretOverlays &,
                                                                  selvor::LoadProblems &) override {
    selvor::LibraryCollection c;
    // The id is the folder's name, taken without opening a file. load_collections gives the same
    // id, so a header and its loaded collection can be matched.
    c.id = folder.filename().string();
    c.name = c.id;
    return c;
  }
  std::vector<selvor::LibraryCollection> load_collections(const fs::path &folder,
                                                          const selvor::SecretOverlays &,
                                                          selvor::LoadProblems &p) override {
    std::vector<selvor::LibraryCollection> out;
    // A folder that cannot be read is left out, and the shorter result then fails the size check
    // in run_startup.
    for (auto &entry : list_collection_folders(folder, p))
      if (auto read = selvor::opencollection::read_collection_folder(entry)) {
        auto c = std::move(read->collections.front());
        c.id = entry.filename().string();
        out.push_back(std::move(c));
      }
    return out;
  }
  // Does nothing, so a save during start-up adds no disk writes to the measurement.
  void save_profile_tree(selvor::SelvorApp &) override {}

private:
  bool with_;
};

// Arguments: requests (0 or 10,000), user theme families (0 or 100), crash capture armed (0 or 1).
void run_startup(benchmark::State &state, bool to_window) {
  selvor::register_selvor_actions();
  const bool with = state.range(0) > 0;
  const bool families = state.range(1) > 0;
  const bool armed = state.range(2) > 0;
  // Called for its effect: the files are written here, ahead of the clock, and not during the
  // first timed load.
  if (with)
    collections_folder();
  support::TempDir data;
  if (families)
    write_theme_families(data.path());
  // Static, unlike data, because capture stays armed after this call returns and its home must
  // last as long.
  static const support::TempDir crash_home;
  if (armed) {
    const double ms = arm_capture_once(crash_home.path());
    if (ms < 0) {
      state.SkipWithError("crash capture did not arm (is selvor built beside this program?)");
      return;
    }
    state.counters["arm_ms"] = ms;
  }
  for (auto _ : state) {
    gui::TestApp test;
    selvor::StartupOptions options;
    options.services = selvor::default_app_services();
    options.services.storage = std::make_shared<FolderStorage>(with);
    options.services.themes = std::make_shared<selvor::AppThemes>(data.path());
    options.data_folder = data.path();
    std::optional<gui::Entity<selvor::SelvorApp>> entity;
    Clock::time_point opened{};
    // Captures locals of this iteration by reference, so it must not be called after the iteration
    // ends.
    options.on_window_opened = [&](gui::WindowId, const gui::Entity<selvor::SelvorApp> &e) {
      opened = Clock::now();
      entity = e;
    };
    // The app, services and options are ready by now, so their set-up is not timed.
    auto start = Clock::now();
    selvor::on_app_launched(test.app(), std::move(options));
    test.run_until_parked();
    auto installed = Clock::now();
    // If the window never opened, opened still holds its default value and the time below would
    // mean nothing.
    if (!entity || entity->read().collections_loading)
      state.SkipWithError("the collections were not installed");
    else if (with && entity->read().collections().size() != collection_count)
      state.SkipWithError("not every collection was loaded");
    else if (families && entity->read().themes.entries.size() <= theme_family_count)
      state.SkipWithError("the user theme families were not loaded");
    // Both benchmarks do the whole start-up; the flag only picks which of the two moments ends the
    // reported time.
    auto end = to_window ? opened : installed;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

void BM_WindowOpened(benchmark::State &state) { run_startup(state, true); }
void BM_CollectionsInstalled(benchmark::State &state) { run_startup(state, false); }

// Armed rows last: capture stays armed for the rest of the process.
BENCHMARK(BM_WindowOpened)
    ->Args({0, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({0, 100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionsInstalled)
    ->Args({0, 0, 0})
    ->Args({10000, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOpened)->Args({0, 0, 1})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Stands outside the unnamed namespace because the macro defines main.
BENCHMARK_MAIN();
