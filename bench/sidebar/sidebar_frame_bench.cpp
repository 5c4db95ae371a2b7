// Frames of the main window with 10,000 requests in 200 folders open in the sidebar, all
// expanded: scrolling a page per frame, typing a query, and the main thread's share of
// opening that folder; one edited request saved with Ctrl+S until its file is written.
#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/startup/run_startup.h"
#include "features/sidebar/collection_folder_prep.h"
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_services.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "platform/process_memory.h"
#include "real_window_open.h"
#include "support/generated_collection.h"
#include "support/idle_services.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include <sys/resource.h>

namespace {

using namespace selvor;

// Keeps saves in memory: the benchmark measures frames, not the writer.
struct QuietStorage : IdleCollectionStorage {
  int saves = 0;
  void save_profile_tree(SelvorApp &) override { ++saves; }
};

struct Window {
  support::TempDir dir;
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> app;
  std::optional<gui::TestWindow> window;

  explicit Window(bool opened = true) {
    register_selvor_actions();
    AppServices services = default_app_services();
    services.storage = std::make_shared<QuietStorage>();
    auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    SelvorApp built =
        build_selvor_app(test.app(), StartupEssentials{}, std::move(services), AppFiles{data});
    built.collections_loading = false;
    app = test.app().create<SelvorApp>(std::move(built));
    if (!opened) {
      window.emplace(test.open(*app, {1280, 800}));
      window->draw();
      return;
    }
    auto prepared = sidebar::prepare_collection_folder(support::generated_collection());
    (void)app->update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      a.sidebar_view = SidebarView::collections;
      sidebar::insert_opened_collection(a, std::move(*prepared));
      for (const auto &node : a.collections()[0].items)
        if (auto *f = std::get_if<FolderNode>(&node))
          a.expanded_collections.insert(f->id);
    });
    window.emplace(test.open(*app, {1280, 800}));
    window->draw();
  }
  SelvorApp &state() { return const_cast<SelvorApp &>(app->read()); }
};

void BM_Frame_SidebarScrollAPagePerFrame(benchmark::State &state) {
  Window w;
  auto &list = w.state().sidebar.collections_list;
  std::size_t rows = 0, frames = 0;
  for (auto _ : state) {
    float page = list.viewport_height();
    if (list.scroll_top() + 2 * page > list.content_height())
      list.scroll_to(0);
    else
      list.scroll_by(page);
    w.window->window().refresh();
    w.window->draw();
    rows += w.state().sidebar.rows_built_last_frame;
    ++frames;
  }
  state.counters["rows_in_list"] = static_cast<double>(list.item_count());
  state.counters["rows_measured_per_frame"] =
      static_cast<double>(rows) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame_SidebarScrollAPagePerFrame)->Unit(benchmark::kMillisecond);

void BM_Frame_SidebarTypingAQuery(benchmark::State &state) {
  Window w;
  const char *queries[] = {"r", "r1", "r12", "r123", "r12", "r1", ""};
  std::size_t i = 0, rows = 0, frames = 0;
  for (auto _ : state) {
    sidebar::set_field_text(w.state(), FieldKind::SidebarSearch, queries[i++ % 7]);
    w.window->window().refresh();
    w.window->draw();
    rows += w.state().sidebar.rows_built_last_frame;
    ++frames;
  }
  state.counters["rows_measured_per_frame"] =
      static_cast<double>(rows) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame_SidebarTypingAQuery)->Unit(benchmark::kMillisecond);

// The row list alone, without layout or paint.
void BM_BuildRows_AllExpanded(benchmark::State &state) {
  Window w;
  auto &a = w.state();
  sidebar::SidebarRowInputs in;
  in.collections = &a.collections();
  in.expanded = &a.expanded_collections;
  for (auto _ : state)
    benchmark::DoNotOptimize(sidebar::build_sidebar_rows(in).rows.size());
}
BENCHMARK(BM_BuildRows_AllExpanded)->Unit(benchmark::kMillisecond);

// What the open flow does on the main thread once the background read is done: the insert of
// the 10,000-request collection and the next frame.
void BM_MainThread_InsertOpenedFolder(benchmark::State &state) {
  Window w;
  for (auto _ : state) {
    state.PauseTiming();
    auto prepared = sidebar::prepare_folders_task({support::generated_collection()});
    auto &a = w.state();
    a.library = std::make_shared<std::vector<LibraryCollection>>();
    sidebar::begin_open_collection(a, support::generated_collection());
    a.sidebar.open_collection_flow->phase = sidebar::OpenPhase::adding;
    auto generation = a.sidebar.open_collection_generation;
    state.ResumeTiming();
    sidebar::insert_prepared_collections(a, generation, std::move(*prepared));
    w.window->window().refresh();
    w.window->draw();
  }
}
BENCHMARK(BM_MainThread_InsertOpenedFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

double resident_mib() { return static_cast<double>(platform::resident_set_bytes()) / (1 << 20); }

double cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000) +
         (static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000);
}

std::string text_of(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ctrl+O's road once the folder is chosen: the scan, the read and the insert of the
// 10,000-request collection until the sidebar has drawn it (the background steps run on this
// thread here), with the memory it adds; then the frames of the transitions it starts
// (`settle_frames`) and the window left alone for five seconds, which should draw no frame
// and take no CPU.
void BM_OpenWithCtrlOUntilTheSidebarShowsIt(benchmark::State &state) {
  // The memory counters keep the largest round's: later rounds reuse what the first one freed.
  double growth = 0, open_rss = 0, settle_frames = 0, rest_frames = 0, rest_cpu = 0;
  // Written once per process: the first round would otherwise time the writing of its files.
  (void)support::generated_collection();
  for (auto _ : state) {
    state.PauseTiming();
    Window w(false);
    const double before = resident_mib();
    state.ResumeTiming();
    (void)w.app->update([](SelvorApp &a, gui::Context<SelvorApp> &) {
      sidebar::begin_open_collection(a, support::generated_collection());
    });
    for (int k = 0;
         k < 1000 && (w.state().collections().empty() || w.state().sidebar.open_collection_flow);
         ++k)
      w.test.advance_clock(std::chrono::milliseconds(16)); // the flow's timers, a frame apart
    if (w.state().collections().empty()) {
      state.SkipWithError("the collection did not open");
      return;
    }
    w.window->window().refresh();
    w.window->draw();
    state.PauseTiming();
    const double after = resident_mib();
    open_rss = std::max(open_rss, after);
    growth = std::max(growth, after - before);
    // The transitions the install starts are the open's: the test clock draws them a frame
    // per step of its own, far above a display's rate, so they are counted apart.
    const auto drawn = w.window->window().frame_count();
    for (int i = 0; i < 1000 && w.window->window().frame_requested(); ++i)
      w.test.advance_clock(std::chrono::milliseconds(16));
    settle_frames =
        std::max(settle_frames, static_cast<double>(w.window->window().frame_count() - drawn));
    const auto frames = w.window->window().frame_count();
    const double cpu = cpu_ms();
    for (int i = 0; i < 5000 / 16; ++i)
      w.test.advance_clock(std::chrono::milliseconds(16));
    rest_frames = static_cast<double>(w.window->window().frame_count() - frames);
    rest_cpu = cpu_ms() - cpu;
    state.ResumeTiming();
  }
  state.counters["rss_growth_mib"] = growth;
  state.counters["rss_open_mib"] = open_rss;
  state.counters["settle_frames"] = settle_frames;
  state.counters["rest_frames_5s"] = rest_frames;
  state.counters["rest_cpu_ms_5s"] = rest_cpu;
}
BENCHMARK(BM_OpenWithCtrlOUntilTheSidebarShowsIt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The number after `key=` in a line of `key=value` words, or none.
std::optional<double> value_after(const std::string &line, const std::string &key) {
  const auto at = line.find(" " + key + "=");
  if (at == std::string::npos)
    return std::nullopt;
  return std::stod(line.substr(at + key.size() + 2));
}

// The same Ctrl+O in the real window: this program run again as selvor's window on the Qt
// platform (under an X server, e.g. xvfb-run), on a fresh data folder, the folder dialog
// answered at once; timed from the key to the first frame that shows a folder row, by the
// frames themselves. Counters: the longest frame (`longest_frame_ms`) and the longest time the
// main thread was busy (`longest_stall_ms`) from the key until the open has settled, the
// resident memory before and after it and its peak, and the frames and processor time of the
// five seconds at rest that follow. Each counter keeps the worst round's.
void BM_RealWindowOpenWithCtrlO(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server: run under xvfb-run");
    return;
  }
  const auto &folder = support::generated_collection();
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::map<std::string, double> worst;
  const char *keys[] = {"longest_frame_ms", "longest_frame_cpu_ms", "longest_stall_ms",
                        "rss_before_mib",   "rss_after_mib",        "rss_peak_mib",
                        "rest_frames_5s",   "rest_cpu_ms_5s"};
  for (auto _ : state) {
    const support::TempDir dir;
    const auto log = dir.path() / "log.txt";
    auto child =
        support::ChildProcess::spawn({self.string(), std::string(bench::real_window_open_flag),
                                      folder.string(), (dir.path() / "data").string()},
                                     log);
    const int status = child.wait();
    std::string line;
    std::istringstream in(text_of(log));
    for (std::string l; std::getline(in, l);)
      if (l.starts_with("real-window-open "))
        line = l;
    const auto first_row = value_after(line, "first_row_ms");
    if (status != 0 || !first_row) {
      state.SkipWithError(("the real window did not open the folder: " + text_of(log)).c_str());
      return;
    }
    state.SetIterationTime(*first_row / 1000);
    for (const char *key : keys)
      worst[key] = std::max(worst[key], value_after(line, key).value_or(0));
    // When the worst frame came, from the key: its round's.
    if (value_after(line, "longest_frame_ms").value_or(0) >= worst["longest_frame_ms"])
      worst["longest_frame_at_ms"] = value_after(line, "longest_frame_at_ms").value_or(0);
  }
  for (const auto &[key, value] : worst)
    state.counters[key] = value;
}
BENCHMARK(BM_RealWindowOpenWithCtrlO)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The program started on a data folder of its own with its real storage, on the headless
// platform: what it saves is written to files by the storage writer.
struct StartedApp {
  support::TempDir dir;
  gui::TestApp test;
  gui::WindowId window_id{};
  std::optional<gui::Entity<SelvorApp>> entity;

  explicit StartedApp(std::optional<std::filesystem::path> data = std::nullopt) {
    register_selvor_actions();
    StartupOptions options;
    options.services = default_app_services();
    options.data_folder = data ? *data : dir.path() / "data";
    options.on_window_opened = [this](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
      window_id = id;
      entity = e;
    };
    on_app_launched(test.app(), std::move(options));
    settle();
    state().settings.onboarding_done = true;
    settle();
  }
  ~StartedApp() {
    if (entity) {
      window().platform_window().close();
      test.run_until_parked();
    }
  }
  SelvorApp &state() { return const_cast<SelvorApp &>(entity->read()); }
  gui::TestWindow window() { return gui::TestWindow(test, window_id); }
  void settle() {
    for (int i = 0; i < 6; ++i) {
      test.run_until_parked();
      test.advance_clock(std::chrono::milliseconds(20));
      if (entity)
        window().draw();
    }
  }
};

// A copy of the generated collection, whole or cut to its first `requests` requests.
std::filesystem::path copy_of_generated(const std::filesystem::path &to, int requests) {
  namespace fs = std::filesystem;
  const fs::path &from = support::generated_collection();
  if (requests < 0) {
    fs::create_directories(to.parent_path());
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
  }
  fs::create_directories(to / "folder-000");
  fs::copy(from / "opencollection.yml", to / "opencollection.yml");
  fs::copy(from / "folder-000" / "folder.yml", to / "folder-000" / "folder.yml");
  for (int r = 0; r < requests; ++r) {
    const std::string name =
        "request-" + std::string(r < 10 ? "0" : "") + std::to_string(r) + ".yml";
    fs::copy(from / "folder-000" / name, to / "folder-000" / name);
  }
  return to;
}

// One request of a linked collection edited in its tab and saved with Ctrl+S, until the storage
// writer has written its file: the 10,000-request collection (Arg 1) beside the same collection
// cut to 46 files (Arg 0).
void BM_CtrlSUntilTheEditedFileIsWritten(benchmark::State &state) {
  StartedApp w;
  const std::filesystem::path folder =
      copy_of_generated(w.dir.path() / "linked" / "bench", state.range(0) == 1 ? -1 : 44);
  w.test.platform().answer_next_open_dialog(std::vector<std::string>{folder.string()});
  (void)w.entity->update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    a.services.sidebar->open_collection_folder(a);
  });
  for (int k = 0; k < 1000 && w.state().collections().empty(); ++k)
    w.settle();
  if (w.state().collections().empty()) {
    state.SkipWithError("the collection did not open");
    return;
  }
  const LibraryCollection &c = w.state().collections()[0];
  const auto *first = std::get_if<FolderNode>(&c.items[0]);
  const auto *item = first ? std::get_if<RequestItem>(&first->children[0]) : nullptr;
  if (!item) {
    state.SkipWithError("no request in the first folder");
    return;
  }
  const std::filesystem::path file = folder / "folder-000" / "request-00.yml";
  shell::RequestTab tab;
  tab.id = "request-tab-900";
  tab.request = item->request;
  tab.collection_id = c.id;
  tab.saved_request_id = item->id;
  w.state().shell.tabs.request_tabs.push_back(tab);
  w.state().shell.tabs.active_request_tab_id = tab.id;
  w.settle();
  // The save that records the link, and reads the folder's files for the baseline, belongs to
  // the open: the rounds time the user's saves after it.
  w.state().services.storage->flush_storage_writer();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string url = "http://127.0.0.1:9/edited/" + std::to_string(++round);
    w.state().shell.tabs.request_tabs.back().request.url = url;
    w.window().window().refresh();
    w.window().draw();
    state.ResumeTiming();
    if (!w.window().keystrokes("ctrl-s")) {
      state.SkipWithError("Ctrl+S was not taken");
      return;
    }
    w.state().services.storage->flush_storage_writer();
    state.PauseTiming();
    if (text_of(file).find(url) == std::string::npos) {
      state.SkipWithError("the edited file does not hold the new URL");
      return;
    }
    state.ResumeTiming();
  }
}
// A data folder whose workspace links a copy of the 10,000-request collection, made once per
// process by the program itself (Ctrl+O, then its save).
const std::filesystem::path &data_folder_with_linked_collection() {
  static const support::TempDir base;
  static const std::filesystem::path data = [] {
    const auto folder = copy_of_generated(base.path() / "linked" / "bench", -1);
    StartedApp w(base.path() / "selvor-qarn");
    w.test.platform().answer_next_open_dialog(std::vector<std::string>{folder.string()});
    (void)w.entity->update([](SelvorApp &a, gui::Context<SelvorApp> &) {
      a.services.sidebar->open_collection_folder(a);
    });
    for (int k = 0; k < 1000 && w.state().collections().empty(); ++k)
      w.settle();
    w.state().services.storage->flush_storage_writer();
    return base.path() / "selvor-qarn";
  }();
  return data;
}

// The milliseconds of each step in a start-up trace file, by the step's name.
std::map<std::string, double> startup_trace_steps(const std::filesystem::path &file) {
  std::map<std::string, double> steps;
  std::istringstream in(text_of(file));
  for (std::string line; std::getline(in, line);) {
    // "[startup] " + the name padded to 24 + " " + the milliseconds + " ms"
    const auto ms = line.rfind(" ms");
    const auto number = line.rfind(' ', ms - 1);
    if (!line.starts_with("[startup] ") || ms == std::string::npos || number == std::string::npos)
      continue;
    std::string name = line.substr(10, number - 10);
    name.erase(name.find_last_not_of(' ') + 1);
    steps.insert_or_assign(name, std::stod(line.substr(number + 1, ms - number - 1)));
  }
  return steps;
}

// The program started on a data folder that links the 10,000-request collection, from the
// launch until the collection is installed in the sidebar (its full read, not only its
// header), timed by the program's own start-up trace; with the resident memory then (counter
// `rss_installed_mib`, the largest round's; the process holds the benchmark's own copy of the
// collection too) and what the start added to it (`rss_growth_mib`), and the trace's steps
// before it: the window opened (`window_ms`) and the collection read (`read_ms`).
void BM_StartWithTheLinkedCollectionUntilInstalled(benchmark::State &state) {
  const auto &data = data_folder_with_linked_collection();
  const support::TempDir trace_dir;
  const auto trace = trace_dir.path() / "trace.txt";
  setenv("SELVOR_STARTUP_TRACE", trace.c_str(), 1);
  double installed_rss = 0, growth = 0, window_ms = 0, read_ms = 0;
  for (auto _ : state) {
    std::filesystem::remove(trace);
    const double before = resident_mib();
    gui::TestApp test;
    std::optional<gui::Entity<SelvorApp>> entity;
    gui::WindowId window_id{};
    StartupOptions options;
    options.services = default_app_services();
    options.data_folder = data;
    options.on_window_opened = [&](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
      window_id = id;
      entity = e;
    };
    on_app_launched(test.app(), std::move(options));
    auto installed = [&] {
      if (!entity || entity->read().collections_loading)
        return false;
      const auto &lib = entity->read().collections();
      return !lib.empty() && !lib[0].header_only && !lib[0].items.empty();
    };
    for (int k = 0; k < 100000 && !installed(); ++k)
      test.run_until_parked();
    if (!installed()) {
      state.SkipWithError("the linked collection was not installed");
      break;
    }
    installed_rss = std::max(installed_rss, resident_mib());
    growth = std::max(growth, resident_mib() - before);
    auto steps = startup_trace_steps(trace);
    if (!steps.contains("qarn run") || !steps.contains("collections installed")) {
      state.SkipWithError("the start-up trace has no launch or install step");
      break;
    }
    const double launched = steps["qarn run"];
    state.SetIterationTime((steps["collections installed"] - launched) / 1000);
    window_ms = steps["window opened"] - launched;
    read_ms = steps["collections loaded"] - launched;
    // The next round starts as the program does after this one quit.
    entity->read().services.storage->flush_storage_writer();
    gui::TestWindow(test, window_id).platform_window().close();
    test.run_until_parked();
  }
  unsetenv("SELVOR_STARTUP_TRACE");
  state.counters["rss_installed_mib"] = installed_rss;
  state.counters["rss_growth_mib"] = growth;
  state.counters["window_ms"] = window_ms;
  state.counters["read_ms"] = read_ms;
}
// The resident and the largest resident size of a process, in MiB, from /proc.
std::pair<double, double> process_rss_mib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  double rss = 0, peak = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:"))
      rss = std::stod(line.substr(6)) / 1024;
    else if (line.starts_with("VmHWM:"))
      peak = std::stod(line.substr(6)) / 1024;
  }
  return {rss, peak};
}

// The same start in the real window: selvor, built beside this program, launched on the data
// folder (run under an X server, e.g. xvfb-run), from the launch until its start-up trace says
// the collection is installed; with its resident memory then (`rss_installed_mib`, the largest
// round's), its peak so far (`rss_peak_mib`) and the trace's own milliseconds from main: to
// the install (`trace_installed_ms`), the first frame and the end of the read. Each round's
// program is ended once it has said so.
void BM_RealWindowStartWithTheLinkedCollection(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server: run under xvfb-run");
    return;
  }
  const auto &data = data_folder_with_linked_collection();
  // A copy of this program named bench_sidebar_before runs selvor_before beside it: the build
  // before a change, timed beside the build after it.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string name = self.filename().string();
  const std::string suffix =
      name.starts_with("bench_sidebar") ? name.substr(std::string("bench_sidebar").size()) : "";
  const auto program = self.parent_path() / ("selvor" + suffix);
  const support::TempDir trace_dir;
  const auto trace = trace_dir.path() / "trace.txt";
  setenv("SELVOR_STARTUP_TRACE", trace.c_str(), 1);
  setenv("XDG_DATA_HOME", data.parent_path().c_str(), 1);
  double installed_rss = 0, peak_rss = 0, trace_ms = 0, first_frame_ms = 0, read_ms = 0;
  for (auto _ : state) {
    std::filesystem::remove(trace);
    const auto start = std::chrono::steady_clock::now();
    auto child = support::ChildProcess::spawn({program.string()}, trace_dir.path() / "log.txt");
    std::map<std::string, double> steps;
    while (child.running() && !steps.contains("collections installed") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      steps = startup_trace_steps(trace);
    }
    const auto seen = std::chrono::steady_clock::now();
    if (!steps.contains("collections installed")) {
      state.SkipWithError("selvor did not install the collection (see its log)");
      break;
    }
    const auto [rss, peak] = process_rss_mib(child.pid());
    installed_rss = std::max(installed_rss, rss);
    peak_rss = std::max(peak_rss, peak);
    trace_ms = steps["collections installed"];
    first_frame_ms = steps["first frame"];
    read_ms = steps["collections loaded"];
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    child.stop();
  }
  unsetenv("SELVOR_STARTUP_TRACE");
  unsetenv("XDG_DATA_HOME");
  state.counters["rss_installed_mib"] = installed_rss;
  state.counters["rss_peak_mib"] = peak_rss;
  state.counters["trace_installed_ms"] = trace_ms;
  state.counters["trace_first_frame_ms"] = first_frame_ms;
  state.counters["trace_read_ms"] = read_ms;
}
BENCHMARK(BM_RealWindowStartWithTheLinkedCollection)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

BENCHMARK(BM_StartWithTheLinkedCollectionUntilInstalled)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

BENCHMARK(BM_CtrlSUntilTheEditedFileIsWritten)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && argv[1] == selvor::bench::real_window_open_flag)
    return selvor::bench::run_real_window_open(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
