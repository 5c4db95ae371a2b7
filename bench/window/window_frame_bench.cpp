// One frame of the main window's root view (root render, layout, prepaint, paint and raster)
// at 1280 x 800 with 20 request tabs: with the app menu open, and at rest.
#include "gui/qt/qt_renderer.h"
#include "gui/testing/test_app.h"
#include "shell/root_render.h"
#include "shell/shell_host_slots.h"
#include "shell/tabs.h"

#include <benchmark/benchmark.h>

namespace {

using namespace selvor;

struct ShellView {
  shell::ShellState s;
  ui::OverlayBuilders overlays = ui::shell_overlay_builders();

  gui::AnyElement render(gui::Window &window, gui::Context<ShellView> &cx) {
    ui::ShellUpdate update =
        [weak = cx.weak_self()](const std::function<void(shell::ShellState &)> &fn) {
          (void)weak.update([&](ShellView &v, gui::Context<ShellView> &) { fn(v.s); });
        };
    ui::RootFrame f{s,    ui::default_shell_colors(), {}, {}, update, 255, {}, {}, {},
                    true, WindowBackground::opaque,   0};
    f.slots.tab_strip = [&f](gui::Window &w) { return ui::testing::render_tab_strip(f, w); };
    f.slots.main_layout = [&f](gui::Window &w) { return ui::testing::render_main_layout(f, w); };
    f.slots.status_bar = [&f](gui::Window &w) {
      return ui::testing::render_status_bar_left(f, w, "Ready", false);
    };
    return ui::render_root(f, window, overlays);
  }
};

void BM_Frame_RootView20TabsAppMenuOpen(benchmark::State &state) {
  gui::TestApp t;
  auto view = t.app().create<ShellView>();
  (void)view.update([](ShellView &v, gui::Context<ShellView> &) {
    for (int i = 0; i < 20; ++i) {
      shell::new_request_tab(v.s);
      v.s.tabs.request_tabs.back().request.url =
          "https://api.example.com/v1/items/" + std::to_string(i);
    }
    v.s.menus.app_menu_open = true;
  });
  auto w = t.open(view, {1280, 800});
  gui::OffscreenImage image(1280, 800);
  for (auto _ : state) {
    w.window().refresh();
    w.window().draw();
    image.render(w.window().scene());
    benchmark::DoNotOptimize(image.pixel(0, 0));
  }
  state.counters["primitives"] = static_cast<double>(w.window().scene().commands().size());
}
BENCHMARK(BM_Frame_RootView20TabsAppMenuOpen)->Unit(benchmark::kMillisecond);

// The same window asked for a frame with nothing changed, drawn over the frame before as the
// real window draws it: the root render, layout and prepaint, and no pixel.
void BM_Frame_RootView20TabsIdleRedrawn(benchmark::State &state) {
  gui::TestApp t;
  auto view = t.app().create<ShellView>();
  (void)view.update([](ShellView &v, gui::Context<ShellView> &) {
    for (int i = 0; i < 20; ++i)
      shell::new_request_tab(v.s);
  });
  auto w = t.open(view, {1280, 800});
  gui::OffscreenImage image(1280, 800);
  image.render(w.window().scene());
  for (auto _ : state) {
    w.window().refresh();
    w.window().draw();
    image.draw_over(w.window().scene());
    benchmark::DoNotOptimize(image.pixel(0, 0));
  }
}
BENCHMARK(BM_Frame_RootView20TabsIdleRedrawn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
