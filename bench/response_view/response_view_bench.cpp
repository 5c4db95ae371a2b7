// Frames of the response body view over a 100 MiB JSON body (the body compare_jq.sh gives
// jq; read from SELVOR_JSON_BENCH_FILE when set): applying the response, the formatted text
// swapped in, scrolling a page per frame at the top, middle and end, typing a search and a
// fold toggle. Only the rows in view may be built, so each frame stays far under 8 ms.
#include "app/build_selvor_app.h"
#include "app/panels/response_body_ops.h"
#include "app/selvor_app.h"
#include "app/send/apply_response.h"
#include "app/send/send_road.h"
#include "app/services/unbuilt_services.h"
#include "app/shell/tabs.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

using namespace selvor;

std::string generate_body(std::size_t target_bytes) {
  std::string out = "[";
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; out.size() < target_bytes; ++i) {
    if (i > 0)
      out += ',';
    out += "{\"id\":" + std::to_string(i) + ",\"name\":\"user-" + std::to_string(next() % 100000) +
           "\",\"email\":\"u" + std::to_string(next() % 1000000) +
           "@example.com\",\"score\":" + std::to_string(next() % 10000) + "." +
           std::to_string(next() % 100) + ",\"active\":" + (next() % 2 ? "true" : "false") +
           ",\"tags\":[\"alpha\",\"beta\",\"gamma\"],\"address\":{\"city\":\"Lisbon\","
           "\"zip\":\"" +
           std::to_string(10000 + next() % 89999) +
           "\",\"geo\":[38.7223,-9.1393]},\"note\":null,\"bio\":\"Lorem ipsum dolor sit amet, "
           "consectetur adipiscing elit \\u00e9\\n\"}";
  }
  out += "]";
  return out;
}

const std::string &body() {
  static const std::string text = [] {
    if (const char *path = std::getenv("SELVOR_JSON_BENCH_FILE")) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return generate_body(100u << 20);
  }();
  return text;
}

ResponseRecord record() {
  ResponseRecord r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}};
  r.body = body();
  r.size_bytes = r.body.size();
  return r;
}

// One main window showing the response, built once for the whole program.
struct Bench {
  support::TempDir dir;
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> entity;
  std::optional<gui::TestWindow> window;
  std::string tab;

  Bench() {
    register_selvor_actions();
    body(); // generated once here, outside every timed loop
    std::filesystem::create_directories(dir.path() / "data");
    SelvorApp built =
        build_selvor_app(test.app(), {}, default_app_services(), AppFiles{dir.path() / "data"});
    entity = test.app().create<SelvorApp>(std::move(built));
    send::attach_send_road(test.app(), *entity, dir.path() / "data");
    window.emplace(test.open(*entity, {1200, 800}));
    app().layout.response_split_fraction = 0.7f;
    shell::new_request_tab(app().shell);
    tab = app().shell.tabs.request_tabs.back().id;
  }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity->read()); }
  void frame() {
    test.app().notify(entity->id());
    window->draw();
  }
  // Draws one frame without running queued work: the headless background runs on this
  // thread, and the formatting it holds runs on a worker in the program.
  void frame_only() {
    test.app().notify(entity->id());
    auto &w = window->platform_window();
    w.frame_requested = false;
    w.callbacks.frame();
  }
  // Applies the body as received and draws its first frame; the formatting waits.
  void apply(ResponseRecord r) {
    send::apply_response_to_tab(app(), tab, std::move(r), test.app());
    frame_only();
  }
  // Waits for the formatted text and draws it.
  void settle() {
    const ResponseRecord *r = panels::active_response(app());
    while (!r || !r->display) {
      test.run_until_parked();
      frame();
      r = panels::active_response(app());
    }
  }
};

Bench &bench() {
  static Bench b;
  return b;
}

void BM_ApplyToFirstFrame(benchmark::State &state) {
  Bench &b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    ResponseRecord r = record();
    state.ResumeTiming();
    b.apply(std::move(r));
  }
  b.settle();
}
BENCHMARK(BM_ApplyToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrettyTextSwappedIn(benchmark::State &state) {
  Bench &b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.apply(record());
    state.ResumeTiming();
    b.settle();
  }
  const ResponseRecord *r = panels::active_response(b.app());
  state.counters["rows"] = static_cast<double>(r->row_starts.size());
}
BENCHMARK(BM_PrettyTextSwappedIn)->Unit(benchmark::kMillisecond)->Iterations(2);

// A page per frame from a row: 0 (top), the middle or the end.
void BM_ScrollFrame(benchmark::State &state) {
  Bench &b = bench();
  b.settle();
  auto &scroll = b.app().panels.response_rows_scroll;
  const std::size_t rows = panels::visible_response_rows(b.app())->size();
  const std::size_t start = state.range(0) == 0 ? 0 : state.range(0) == 1 ? rows / 2 : rows - 1;
  scroll.set_list_position({start, 0});
  b.frame();
  float page = scroll.viewport().size.height;
  bool down = state.range(0) != 2;
  for (auto _ : state) {
    scroll.scroll_by({0, down ? -page : page});
    b.frame();
  }
  state.counters["top_row"] = static_cast<double>(scroll.list_position().item);
}
BENCHMARK(BM_ScrollFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One typed character per frame, alternating "Lisbo" and "Lisbon".
void BM_TypeSearchFrame(benchmark::State &state) {
  Bench &b = bench();
  b.settle();
  b.app().panels.response_search_open = true;
  bool longer = false;
  for (auto _ : state) {
    b.app().shell.field_texts[FieldKind::ResponseSearch] = longer ? "Lisbon" : "Lisbo";
    longer = !longer;
    b.frame();
  }
  b.app().panels.response_search_open = false;
}
BENCHMARK(BM_TypeSearchFrame)->Unit(benchmark::kMillisecond);

void BM_FoldToggleFrame(benchmark::State &state) {
  Bench &b = bench();
  b.settle();
  b.app().panels.response_rows_scroll.set_list_position({4'000'000, 0});
  for (auto _ : state) {
    panels::toggle_response_fold(b.app(), 4'000'001);
    b.frame();
  }
}
BENCHMARK(BM_FoldToggleFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
