// One frame of the main window at 1280 x 800 with the sync side panel open on 10,000 pending
// changes (the list draws its first 100) and the encryption dialog over it: the real sync,
// connected to a git daemon on 127.0.0.1, whose preview found a collection of 10,000 requests.
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/startup/run_startup.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "features/sync/app_git_sync.h"
#include "gui/qt/qt_renderer.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/generated_collection.h"
#include "support/git_peers.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

void BM_Frame_SyncPanel10000PendingEncryptionDialog(benchmark::State &state) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path data = dir.path() / "data", folder = data / "linked-collections" / "Bench";
  // The workspace links a copy of the generated collection in the program's own folder,
  // written plainly: flushing 10,000 files one by one is not what is measured.
  fs::create_directories(folder.parent_path());
  fs::copy(support::generated_collection(), folder, fs::copy_options::recursive);
  {
    persistence::ProfileTreeSnapshot s;
    s.active_workspace_id = "bench";
    for (const auto &[path, text] :
         persistence::write_profile_tree(data, s, {{"bench", "Bench"}}).writes) {
      fs::create_directories(path.parent_path());
      support::write_text_file(path, text);
    }
    support::write_text_file(
        persistence::workspace_folder_path(data, "bench") / "workspace.json",
        R"({"kind":"selvor-workspace","schema_version":1,"id":"bench","name":"Bench",)"
        R"("order":1000,"linked_collections":[{"id":"bench-collection","path":")" +
            folder.string() + R"("}]})");
  }
  gui::TestApp test;
  StartupOptions options;
  options.services = default_app_services();
  options.data_folder = data;
  std::optional<gui::Entity<SelvorApp>> entity;
  gui::WindowId id = 0;
  options.on_window_opened = [&](gui::WindowId opened, const gui::Entity<SelvorApp> &e) {
    id = opened;
    entity = e;
  };
  on_app_launched(test.app(), std::move(options));
  test.run_until_parked();
  if (!entity)
    std::abort();
  SelvorApp &app = const_cast<SelvorApp &>(entity->read());
  gui::TestWindow w(test, id);
  auto sync = std::dynamic_pointer_cast<sync::AppGitSync>(app.services.git_sync);
  if (!sync)
    std::abort();
  // Runs the program until `done` holds.
  auto until = [&](const std::function<bool()> &done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
      test.run_until_parked();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done())
      std::abort();
  };
  until([&] {
    return !app.collections_loading &&
           std::ranges::none_of(app.collections(), &LibraryCollection::header_only);
  });
  app.settings.onboarding_done = true;
  app.settings.show_advanced_sync_panel = true;
  app.services.storage->save_profile_tree(app);
  app.shell.field_texts[FieldKind::SyncRemoteUrl] = peer->url();
  sync->submit_sync_remote(app);
  until([&] { return sync->sync_settings_view(app).state == 0; });
  app.layout.sync_panel_open = true;
  std::size_t pending = 0;
  until([&] {
    sync->watcher_tick(app);
    const auto entries = sync->pending_sync_changes(app).entries;
    pending = entries ? entries->size() : 0;
    return pending >= 10000;
  });
  sync->check_branch_env_key(app);
  until([&] { return sync->sync_settings_view(app).state == 7; });
  w.platform_window().resize({1280, 800});
  w.draw();
  gui::OffscreenImage image(1280, 800);
  {
    // What the panel's view costs a frame once its rows are built (twice a frame: the panel
    // and its prompt card ask for it).
    benchmark::DoNotOptimize(app.services.sync_panel->sync_panel_view(app));
    const auto start = std::chrono::steady_clock::now();
    constexpr int views = 20;
    for (int i = 0; i < views; ++i)
      benchmark::DoNotOptimize(app.services.sync_panel->sync_panel_view(app));
    state.counters["panel_view_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        views;
  }
  for (auto _ : state) {
    w.window().refresh();
    w.window().draw();
    image.render(w.window().scene());
    benchmark::DoNotOptimize(image.pixel(0, 0));
  }
  state.counters["pending"] = static_cast<double>(pending);
  state.counters["primitives"] = static_cast<double>(w.window().scene().commands().size());
  w.platform_window().close();
  test.run_until_parked();
}
BENCHMARK(BM_Frame_SyncPanel10000PendingEncryptionDialog)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

} // namespace
