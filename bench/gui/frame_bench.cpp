// One frame of the gui layer: layout, prepaint, paint into the scene and rasterising the scene
// into an image, for a synthetic window of 2,000 elements and for a virtual list scrolled to
// its middle, whose cost must not grow with its row count.
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/qt/qt_renderer.h"
#include "gui/testing/test_app.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace gui;

// A view whose content comes from a function. It is called on each render and has to return a
// whole new element tree, so it must not use up what it captured.
struct BenchView {
  std::function<AnyElement(Window &)> build;
  AnyElement render(Window &w, Context<BenchView> &) { return build(w); }
};

// 2,000 elements: 100 rows, each a row box with a cell box, a label, a value, a badge box
// with its text, in columns; plus a sidebar of boxes.
AnyElement synthetic_window(Window &) {
  auto rows = div().flex_col().grow().gap(2).overflow_hidden();
  size_t count = 0;
  // These are plain children, not a virtual list: all 100 are built for each frame, although at 22
  // plus a gap of 2 the window's height of 720 has room for only 30.
  for (int i = 0; i < 100; ++i) {
    rows.child(
        div()
            .id(ElementId("row", i))
            .flex_row()
            .items_center()
            .gap(8)
            .h(22)
            .px(8)
            .bg(i % 2 ? rgb(0x23252f) : rgb(0x272935))
            .hover([](Style &s) { s.background = Fill::solid(rgb(0x33374a)); })
            .on_mouse_down(MouseButton::left, [](auto &, Window &) {})
            .child(div().w(60).child(text("GET")))
            .child(div().grow().child(text("https://example.com/api/items/" + std::to_string(i))))
            .child(div().px(6).rounded(4).bg(rgb(0x3b3f52)).child(text("200")))
            .child(div().w(50).text_right().child(text(std::to_string(i * 7) + " ms"))));
    count += 10;
  }
  auto side = div().flex_col().w(220).gap(2);
  // Carries on from the rows' tally of 1,000 up to 1,994, which adds 498 pairs of an outer and an
  // inner box.
  for (; count < 2000 - 4; count += 2)
    side.child(div().h(1).bg(rgb(0x30323e)).child(div().w(10).h(1)));
  return div()
      .size_full()
      .flex_row()
      .bg(rgb(0x1e1f26))
      .text_color(rgb(0xe6e6ef))
      .font_family("DejaVu Sans")
      .text_size(13)
      .child(std::move(side))
      .child(std::move(rows));
}

// Opens a window on the view, lets `prepare` set it up untimed, then times the draws. With
// `raster` off the image is never rendered, and the pixel read at the end of each pass costs next
// to nothing.
void run_frames(benchmark::State &state, std::function<AnyElement(Window &)> build,
                const std::function<void(Window &)> &prepare = {}, bool raster = true) {
  TestApp t;
  auto view = t.app().create<BenchView>(BenchView{std::move(build)});
  auto w = t.open(view, {1040, 720});
  if (prepare)
    prepare(w.window());
  // Has the window's size and is reused for all frames, so allocating it is not measured.
  OffscreenImage image(1040, 720);
  for (auto _ : state) {
    w.window().draw();
    if (raster)
      image.render(w.window().scene());
    benchmark::DoNotOptimize(image.pixel(0, 0));
  }
  // Counts the commands of the scene left by the last draw, not a sum over the run.
  state.counters["primitives"] = static_cast<double>(w.window().scene().commands().size());
}

void BM_Frame_SyntheticWindow2000Elements(benchmark::State &state) {
  run_frames(state, synthetic_window);
}
BENCHMARK(BM_Frame_SyntheticWindow2000Elements)->Unit(benchmark::kMillisecond);

// The same frame without rasterising: layout, prepaint and paint into the scene only.
void BM_SceneOnly_SyntheticWindow2000Elements(benchmark::State &state) {
  run_frames(state, synthetic_window, {}, false);
}
BENCHMARK(BM_SceneOnly_SyntheticWindow2000Elements)->Unit(benchmark::kMillisecond);

void BM_Frame_UniformListScrolledToMiddle(benchmark::State &state) {
  size_t rows = static_cast<size_t>(state.range(0));
  // Both lambdas below capture a copy of this handle: one gives it to the list, the other scrolls
  // it. The scroll reaches the list because the copies refer to the same scroll state.
  ScrollHandle scroll;
  run_frames(
      state,
      [rows, scroll](Window &) -> AnyElement {
        return div()
            .size_full()
            .flex_col()
            .font_family("DejaVu Sans")
            .text_size(13)
            .child(uniform_list("rows", rows,
                                [](size_t a, size_t b, Window &) {
                                  // Builds rows a up to but not including b. The indexes count
                                  // from the start of the list, so a row keeps its text and stripe
                                  // wherever the list is scrolled. The height of 24 here has to
                                  // match item_height below.
                                  std::vector<AnyElement> out;
                                  for (size_t i = a; i < b; ++i)
                                    out.push_back(
                                        div()
                                            .h(24)
                                            .px(10)
                                            .flex_row()
                                            .justify_between()
                                            .bg(i % 2 ? rgb(0x23252f) : rgb(0x272935))
                                            .child(text("Row " + std::to_string(i)))
                                            .child(text(std::to_string(i % 1000) + " ms")));
                                  return out;
                                })
                       .item_height(24)
                       .track_scroll(scroll)
                       .grow());
      },
      [rows, scroll](Window &w) mutable {
        // The draw that follows applies the scroll before timing starts, so the timed frames
        // already show the middle, such as row 5,000,000 of 10,000,000.
        scroll.scroll_to_item(rows / 2);
        w.draw();
      });
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Frame_UniformListScrolledToMiddle)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // Must run before anything starts Qt, which is why main is written out here. The last argument 0
  // keeps a platform the caller has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
