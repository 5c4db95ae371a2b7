// One frame of the real main window at 1280 x 800: 20 request tabs, the request page, the
// code panel and the status bar.
#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "app/startup/startup_essentials.h"
#include "gui/qt/qt_renderer.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "shell/tabs.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace selvor;

void BM_Frame_MainWindow20TabsRequestPageCodePanel(benchmark::State &state) {
  register_selvor_actions();
  // Declared before the app and the window, so it is destroyed after them and the data folder's
  // owner outlives both.
  support::TempDir dir;
  auto data = dir.path() / "data";
  std::filesystem::create_directories(data);
  gui::TestApp t;
  SelvorApp built =
      build_selvor_app(t.app(), StartupEssentials{}, default_app_services(), AppFiles{data});
  built.settings.onboarding_done = true;
  built.layout.code_panel_open = true;
  for (int i = 0; i < 20; ++i) {
    shell::new_request_tab(built.shell);
    built.shell.tabs.request_tabs.back().request.url =
        "https://api.example.com/v1/items/" + std::to_string(i);
  }
  // The settings, layout and tabs are filled in above because `built` is moved from here; the
  // window then opens on the finished state.
  auto root = t.app().create<SelvorApp>(std::move(built));
  auto w = t.open(root, {1280, 800});
  w.run_until_parked();
  gui::OffscreenImage image(1280, 800);
  for (auto _ : state) {
    // Nothing in the app changes between iterations, so each one asks for a new frame before
    // drawing. Set-up stays outside the loop, and the time covers drawing and raster.
    w.window().refresh();
    w.window().draw();
    image.render(w.window().scene());
    benchmark::DoNotOptimize(image.pixel(0, 0));
  }
  // Taken from the last frame's scene, to tell a slower frame from one that draws more.
  state.counters["primitives"] = static_cast<double>(w.window().scene().commands().size());
}
BENCHMARK(BM_Frame_MainWindow20TabsRequestPageCodePanel)->Unit(benchmark::kMillisecond);

} // namespace
