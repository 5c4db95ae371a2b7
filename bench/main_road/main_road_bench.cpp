// The main road on the headless platform with the real services: start to first frame (an empty
// data folder, and one with 10,000 requests in 100 collections), opening and drawing a
// 10,000-request collection in the sidebar, frames and CPU time of 2 s of idling with it open,
// and the resident memory then.
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/startup/run_startup.h"
#include "features/sidebar/open_collection_flow.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/generated_collection.h"
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <set>
#include <variant>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Started {
  std::unique_ptr<gui::TestApp> test;
  std::optional<gui::Entity<selvor::SelvorApp>> entity;
  std::optional<gui::WindowId> window;
  Clock::duration to_first_frame{};
};

// The real start-up; the first frame is drawn as soon as the window holds the root.
Started start(const fs::path &data) {
  Started s;
  s.test = std::make_unique<gui::TestApp>();
  selvor::StartupOptions options;
  options.services = selvor::default_app_services();
  options.data_folder = data;
  auto begin = Clock::now();
  options.on_window_opened = [&](gui::WindowId id, const gui::Entity<selvor::SelvorApp> &e) {
    s.entity = e;
    s.window = id;
    if (auto w = s.test->app().window(id))
      (*w)->draw();
    s.to_first_frame = Clock::now() - begin;
  };
  selvor::on_app_launched(s.test->app(), std::move(options));
  s.test->run_until_parked();
  return s;
}

void quit(Started &s) {
  s.test->app().quit();
  s.test->run_until_parked();
}

void expand_folders(const std::vector<selvor::CollectionNode> &nodes, std::set<std::string> &out) {
  for (const auto &n : nodes)
    if (const auto *f = std::get_if<selvor::FolderNode>(&n)) {
      out.insert(f->id);
      expand_folders(f->children, out);
    }
}

// The program's own open flow (the scan and the preparation as background work, the insertion
// a frame later), run to its end, then every folder expanded.
void open_folder(Started &s, const fs::path &folder) {
  (void)s.entity->update([&](selvor::SelvorApp &a, gui::Context<selvor::SelvorApp> &cx) {
    selvor::sidebar::begin_open_collection(a, folder);
    cx.notify();
  });
  for (int step = 0; step < 100; ++step) {
    s.test->run_until_parked();
    const auto &sidebar = s.entity->read().sidebar;
    if (sidebar.open_collection_selection) {
      (void)s.entity->update([](selvor::SelvorApp &a, gui::Context<selvor::SelvorApp> &) {
        selvor::sidebar::open_selected_collections(a);
      });
      continue;
    }
    if (!sidebar.open_collection_flow)
      break;
    s.test->advance_clock(16ms);
  }
  (void)s.entity->update([&](selvor::SelvorApp &a, gui::Context<selvor::SelvorApp> &cx) {
    a.settings.onboarding_done = true;
    a.sidebar_view = selvor::SidebarView::collections;
    for (const auto &c : a.collections()) {
      a.expanded_collections.insert(c.id);
      expand_folders(c.items, a.expanded_collections);
    }
    cx.notify();
  });
  s.test->run_until_parked();
}

// The open flow, then one frame.
void open_and_draw(Started &s, const fs::path &folder) {
  open_folder(s, folder);
  if (auto w = s.test->app().window(*s.window)) {
    (*w)->refresh();
    (*w)->draw();
  }
}

// A data folder whose workspace links 100 collection folders of 100 requests, made once by
// opening each folder in the program.
const fs::path &large_data_folder() {
  static const support::TempDir base;
  static const fs::path root = [] {
    fs::path data = base.path() / "data";
    std::vector<fs::path> folders;
    for (int c = 0; c < 100; ++c) {
      fs::path folder = base.path() / "collections" / fmt::format("c{:03}", c);
      fs::create_directories(folder);
      std::ofstream(folder / "opencollection.yml")
          << fmt::format("opencollection: \"1.0.0\"\ninfo:\n  name: Collection {}\n", c);
      for (int r = 0; r < 100; ++r)
        std::ofstream(folder / fmt::format("request-{:03}.yml", r))
            << fmt::format("info:\n  name: Request {0}\n  type: http\n  seq: {0}\n\nhttp:\n"
                           "  method: GET\n  url: https://api.example.com/items/{0}\n",
                           r);
      folders.push_back(folder);
    }
    Started seed = start(data);
    for (auto &folder : folders)
      open_folder(seed, folder);
    quit(seed);
    return data;
  }();
  return root;
}

void BM_StartToFirstFrame(benchmark::State &state) {
  selvor::register_selvor_actions();
  support::TempDir empty;
  fs::path data = state.range(0) ? large_data_folder() : empty.path() / "data";
  for (auto _ : state) {
    Started s = start(data);
    if (!s.window)
      state.SkipWithError("the main window did not open");
    state.SetIterationTime(std::chrono::duration<double>(s.to_first_frame).count());
    if (state.range(0) && s.entity && s.entity->read().collections().size() != 100) {
      auto message = fmt::format("{} of the 100 collections were loaded{}",
                                 s.entity->read().collections().size(),
                                 s.entity->read().collections_loading ? ", still loading" : "");
      state.SkipWithError(message.c_str());
    }
    quit(s);
  }
}
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenAndDrawCollection(benchmark::State &state) {
  selvor::register_selvor_actions();
  const fs::path &folder = support::generated_collection();
  for (auto _ : state) {
    support::TempDir data;
    Started s = start(data.path() / "data");
    auto begin = Clock::now();
    open_and_draw(s, folder);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    if (s.entity->read().collections().empty())
      state.SkipWithError("the collection did not open");
    quit(s);
  }
}
BENCHMARK(BM_OpenAndDrawCollection)->UseManualTime()->Unit(benchmark::kMillisecond);

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Two seconds of the clock in frame-sized steps with nothing happening.
void BM_IdleWithCollectionOpen(benchmark::State &state) {
  selvor::register_selvor_actions();
  const fs::path &folder = support::generated_collection();
  support::TempDir data;
  Started s = start(data.path() / "data");
  open_and_draw(s, folder);
  s.test->advance_clock(1s); // the open's own status and animations end
  s.test->run_until_parked();
  auto *w = *s.test->app().window(*s.window);
  std::uint64_t frames = 0;
  double cpu_ms = 0;
  for (auto _ : state) {
    auto before = w->frame_count();
    std::clock_t cpu = std::clock();
    // A frame is drawn whenever one was asked for, as the display would.
    for (int i = 0; i < 125; ++i) {
      s.test->advance_clock(16ms);
      s.test->run_until_parked();
      if (w->frame_requested())
        w->draw();
    }
    cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    frames = w->frame_count() - before;
  }
  state.counters["idle_frames"] = static_cast<double>(frames);
  state.counters["cpu_ms"] = cpu_ms;
  state.counters["rss_mb"] = resident_mb();
  quit(s);
}
BENCHMARK(BM_IdleWithCollectionOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
