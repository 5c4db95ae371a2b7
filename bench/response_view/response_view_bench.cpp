// Frames of the response body view over a 100 MiB JSON body (the body compare_jq.sh gives
// jq; read from SELVOR_JSON_BENCH_FILE when set): applying the response, the formatted text
// swapped in, scrolling a page per frame at the top, middle and end, typing a search and a
// fold toggle. Only the rows in view may be built, so each frame stays far under 8 ms, and
// the main thread applies a response within a frame: preparing it is the transfer thread's.
#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "app/startup/run_startup.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/send_road.h"
#include "gui/testing/headless_platform.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "platform/process_memory.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "support/peers.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// The program as it starts on an empty data folder, its storage live, showing the response.
struct Bench {
  support::TempDir dir;
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> entity;
  gui::WindowId window_id{};
  std::string tab;

  Bench() {
    register_selvor_actions();
    body(); // generated once here, outside every timed loop
    StartupOptions options;
    options.services = default_app_services();
    options.data_folder = dir.path() / "data";
    options.on_window_opened = [this](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
      window_id = id;
      entity = e;
    };
    on_app_launched(test.app(), std::move(options));
    test.run_until_parked();
    if (!entity) {
      std::fprintf(stderr, "the main window did not open\n");
      std::abort();
    }
    window().platform_window().resize({1200, 800});
    app().settings.onboarding_done = true;
    app().layout.response_split_fraction = 0.7f;
    shell::new_request_tab(app().shell);
    tab = app().shell.tabs.request_tabs.back().id;
    frame();
  }
  gui::TestWindow window() { return gui::TestWindow(test, window_id); }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity->read()); }
  void frame() {
    test.app().notify(entity->id());
    window().draw();
  }
  // Draws one frame without running queued work: the headless background runs on this
  // thread, and what it holds runs on workers in the program.
  void frame_only() {
    test.app().notify(entity->id());
    auto &w = window().platform_window();
    w.frame_requested = false;
    w.callbacks.frame();
  }
  // Runs the queued background work alone, as the program's workers would.
  void run_workers() {
    while (static_cast<gui::DeterministicBackground &>(test.platform().background()).run_ready())
      ;
  }
  // The response as a send's transfer thread hands it over, prepared off the main thread.
  static send::ReadyResponse prepared() { return send::ready_response(record()); }
  // Applies the prepared response on the main thread and draws its first frame; the
  // formatting waits.
  void apply(send::ReadyResponse r) {
    send::apply_response_to_tab(app(), tab, std::move(r), test.app());
    frame_only();
  }
  // Waits for the formatted text of the response shown and draws it.
  void settle() {
    const ResponseRecord *r = panels::active_response(app());
    while (r && !r->formatted()) {
      test.run_until_parked();
      frame();
      r = panels::active_response(app());
    }
  }
  // The formatted response shown, applied first when none is.
  void shown() {
    if (!panels::active_response(app()))
      apply(prepared());
    settle();
  }
  // The formatted text is in, its landing still queued for the main thread.
  bool formatted_waiting() {
    run_workers();
    return test.platform().foreground().has_ready();
  }
};

Bench &bench() {
  static Bench b;
  return b;
}

// The part a send's transfer thread does before the main thread sees the response.
void BM_PrepareOffMainThread(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResponseRecord r = record();
    state.ResumeTiming();
    benchmark::DoNotOptimize(send::ready_response(std::move(r)));
  }
}
BENCHMARK(BM_PrepareOffMainThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main thread's share: applying the prepared response (tab, project entry, history,
// stored response, save queued) and its first frame, the previous response freed off it.
void BM_ApplyToFirstFrame(benchmark::State &state) {
  Bench &b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.settle(); // the previous response formatted and shown, as a user would see it
    send::ReadyResponse r = Bench::prepared();
    state.ResumeTiming();
    b.apply(std::move(r));
  }
  b.settle();
}
BENCHMARK(BM_ApplyToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the apply to the first frame of the pretty text, the formatting included (here on
// this thread; on a worker in the program).
void BM_PrettyTextSwappedIn(benchmark::State &state) {
  Bench &b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    send::ReadyResponse r = Bench::prepared();
    state.ResumeTiming();
    b.apply(std::move(r));
    b.settle();
  }
  const ResponseRecord *r = panels::active_response(b.app());
  state.counters["rows"] = static_cast<double>(r->row_starts.size());
}
BENCHMARK(BM_PrettyTextSwappedIn)->Unit(benchmark::kMillisecond)->Iterations(2);

// The main thread's share of the swap: the formatted text landing in the tab and its frame.
void BM_SwapInOnMainThread(benchmark::State &state) {
  Bench &b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.apply(Bench::prepared());
    const bool waiting = b.formatted_waiting();
    state.ResumeTiming();
    if (!waiting)
      state.SkipWithError("the formatted text did not come");
    b.test.platform().foreground().run_ready();
    b.frame_only();
  }
  b.settle();
}
BENCHMARK(BM_SwapInOnMainThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// A page per frame from a row: 0 (top), the middle or the end.
void BM_ScrollFrame(benchmark::State &state) {
  Bench &b = bench();
  b.shown();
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

// A page per frame through the body as received (one 100 MiB line in 512-byte rows), before
// its formatting lands: only the part of each row that fills the window is laid out.
void BM_ScrollReceivedFrame(benchmark::State &state) {
  Bench &b = bench();
  b.apply(Bench::prepared());
  auto &scroll = b.app().panels.response_rows_scroll;
  scroll.set_list_position({0, 0});
  b.frame_only();
  const float page = scroll.viewport().size.height;
  for (auto _ : state) {
    scroll.scroll_by({0, -page});
    b.frame_only();
  }
  state.counters["top_row"] = static_cast<double>(scroll.list_position().item);
  b.settle();
}
BENCHMARK(BM_ScrollReceivedFrame)->Unit(benchmark::kMillisecond);

// One typed character per frame, alternating "Lisbo" and "Lisbon".
void BM_TypeSearchFrame(benchmark::State &state) {
  Bench &b = bench();
  b.shown();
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

// The 5 MB body a user searches (80,000 short items, each a match of "needle").
const std::string &five_megabytes() {
  static const std::string text = [] {
    std::string out = "[";
    for (int i = 0; i < 80000; ++i)
      out += std::string(i ? "," : "") + R"({"name":"needle )" + std::to_string(i) +
             R"(","note":"a little hay to make the body large enough"})";
    return out + "]";
  }();
  return text;
}

// The longest main-thread slice while a query is typed into the response search, a character
// a frame, then Enter pressed before its matches are all in and three more times after: each
// character or step with its frame, and each landing of a piece of the background search with
// the frame after it. The pieces themselves run between the slices, as the program's workers run
// them beside the main thread. Arg: the body in MB, 5 (`five_megabytes`) or 100 (`body`).
void BM_SearchLongestFrame(benchmark::State &state) {
  Bench &b = bench();
  ResponseRecord r = record();
  const bool small = state.range(0) == 5;
  if (small)
    r.body = five_megabytes();
  r.size_bytes = r.body.size();
  b.apply(send::ready_response(std::move(r)));
  b.settle();
  const std::string query = small ? "needle" : "Lisbon";
  auto &fg = b.test.platform().foreground();
  using Clock = std::chrono::steady_clock;
  double longest_ms = 0;
  const auto timed = [&](auto &&work) {
    const auto start = Clock::now();
    work();
    longest_ms = std::max(longest_ms,
                          std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  // Enter in the search field: the step the key runs, then its frame.
  const auto enter = [&] {
    timed([&] {
      if (auto row = panels::search_response_body(b.app(), false))
        panels::reveal_response_line(b.app(), *row);
      b.frame_only();
    });
  };
  const auto land_pieces = [&] {
    for (;;) {
      b.run_workers();
      if (!fg.has_ready())
        return;
      timed([&] {
        fg.run_ready();
        b.frame_only();
      });
    }
  };
  const auto edit = [&](FieldEdit e, std::string_view text = {}) {
    b.app().services.text_input->edit(b.app(), e, text);
  };
  std::size_t count = 0;
  for (auto _ : state) {
    b.app().panels.response_search_open = true;
    shell::focus_field(b.app().shell, field(FieldKind::ResponseSearch));
    b.frame();
    for (std::size_t n = 1; n <= query.size(); ++n) {
      timed([&] {
        edit(FieldEdit::insert_text, query.substr(n - 1, 1));
        b.frame_only();
      });
      if (n < query.size())
        land_pieces();
    }
    enter();
    land_pieces();
    for (int k = 0; k < 3; ++k) {
      enter();
      land_pieces();
    }
    count = panels::response_search_matches(b.app())->size();
    edit(FieldEdit::select_all);
    edit(FieldEdit::delete_back);
    b.app().panels.response_search_open = false;
    b.frame();
  }
  state.counters["longest_frame_ms"] = longest_ms;
  state.counters["matches"] = static_cast<double>(count);
}
BENCHMARK(BM_SearchLongestFrame)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

// nginx serving the body, for the GET below and its curl anchor.
support::NginxPeer &nginx() {
  static auto peer = [] {
    auto p = support::NginxPeer::start();
    std::ofstream(p->www() / "body.json", std::ios::binary) << body();
    return p;
  }();
  return *peer;
}

// A GET of the body from nginx in the window as a user sends it (streamed), until its
// formatted text is shown. The counters: the status shown (the response applied) and the
// formatted text, in ms from the send (of the last round); the resident size the body added
// once formatted, and at its peak, both as multiples of the body. The background work (the
// formatting) runs on this thread, between the main thread's turns.
void BM_GetLargeJsonUntilFormatted(benchmark::State &state) {
  Bench &b = bench();
  const std::string url = nginx().http_url("/body.json");
  auto &fg = b.test.platform().foreground();
  using Clock = std::chrono::steady_clock;
  const auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  double status_ms = 0, formatted_ms = 0, held = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shell::new_request_tab(b.app().shell);
    b.tab = b.app().shell.tabs.request_tabs.back().id;
    shell::active_request_tab_mut(b.app().shell)->request.url = url;
    b.frame();
    b.test.run_until_parked();
    const std::size_t before = platform::resident_set_bytes();
    support::reset_peak_resident();
    state.ResumeTiming();
    const auto start = Clock::now();
    status_ms = 0;
    (void)b.entity->update([](SelvorApp &a, gui::Context<SelvorApp> &) { send::send_request(a); });
    for (;;) {
      fg.run_ready();
      const ResponseRecord *r = panels::active_response(b.app());
      if (status_ms == 0 && !b.app().sends.sending.contains(b.tab) && r)
        status_ms = ms_since(start);
      b.run_workers();
      fg.run_ready();
      r = panels::active_response(b.app());
      if (status_ms > 0 && r && r->formatted())
        break;
      b.frame_only();
      // The clock moves without running what falls due: the turns above run it, in order.
      b.test.platform().fake_clock().advance(std::chrono::milliseconds(16));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    b.frame_only();
    formatted_ms = ms_since(start);
    const double body_bytes = static_cast<double>(body().size());
    // The most of any round: a later round may reuse memory an earlier one freed.
    held =
        std::max(held, static_cast<double>(platform::resident_set_bytes() - before) / body_bytes);
    peak =
        std::max(peak, static_cast<double>(support::peak_resident_bytes() - before) / body_bytes);
    state.PauseTiming();
    shell::close_tab(b.app().shell, b.tab);
    b.test.run_until_parked();
    state.ResumeTiming();
  }
  state.counters["status_ms"] = status_ms;
  state.counters["formatted_ms"] = formatted_ms;
  state.counters["formatted_after_status_ms"] = formatted_ms - status_ms;
  state.counters["rss_held_x_body"] = held;
  state.counters["rss_peak_x_body"] = peak;
}
BENCHMARK(BM_GetLargeJsonUntilFormatted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The anchor: the same GET by the curl command line, the last byte in.
void BM_CurlGetLargeJson(benchmark::State &state) {
  const std::string command = "curl -s -o /dev/null '" + nginx().http_url("/body.json") + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
}
BENCHMARK(BM_CurlGetLargeJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The resident size of a process and its largest so far, in bytes, from /proc.
std::pair<double, double> process_resident_bytes(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  double rss = 0, peak = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:"))
      rss = std::stod(line.substr(6)) * 1024;
    else if (line.starts_with("VmHWM:"))
      peak = std::stod(line.substr(6)) * 1024;
  }
  return {rss, peak};
}

// One GET in the real window: the probe built beside this program opens a request tab for
// `path` on nginx, clicks Send and watches the frames until the formatted text's first fold
// shows. The milliseconds from the click, and the probe's largest resident size (polled until it
// quits); none when it failed.
std::optional<std::pair<double, double>> real_window_get(const std::string &path) {
  std::error_code ec;
  const auto probe =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "selvor-probe";
  const support::TempDir dir;
  std::ofstream(dir.path() / "get.yml")
      << "info:\n  name: get\n  type: http\n  seq: 1\nhttp:\n  method: GET\n  url: \""
      << nginx().http_url(path) << "\"\n";
  auto child = support::ChildProcess::spawn(
      {probe.string(), "window", "elements", "--size", "1200x800", "--data",
       (dir.path() / "data").string(), "--onboarded", "--request",
       (dir.path() / "get.yml").string(), "--click", "send-button", "--until", "response-fold-0"},
      dir.path() / "log.txt");
  double peak = 0;
  while (child.running()) {
    peak = std::max(peak, process_resident_bytes(child.pid()).second);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (child.wait() != 0)
    return std::nullopt;
  std::ifstream log(dir.path() / "log.txt");
  for (std::string line; std::getline(log, line);)
    if (const auto at = line.find("\"element_ms\": "); at != std::string::npos)
      return std::pair{std::stod(line.substr(at + 14)), peak};
  return std::nullopt;
}

// The GET of the body as a user sees it, in the real window (run under an X server, e.g.
// xvfb-run): each round's time is the window's, from the click on Send to the first frame of the
// pretty text, less curl's GET of the same body in the same round: what the window spends after
// the last byte. Counters: the two times of the median round (`window_ms`, `curl_ms`), and the
// probe's largest peak resident size beyond its peak on a two-value body, as a multiple of the
// body (`rss_peak_x_body`).
void BM_RealWindowPrettyTextAfterTheLastByte(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server: run under xvfb-run");
    return;
  }
  std::ofstream(nginx().www() / "small.json") << "[1,2]";
  const auto small = real_window_get("/small.json");
  if (!small) {
    state.SkipWithError("the probe failed on the small body (is selvor-probe built?)");
    return;
  }
  const std::string curl = "curl -s -o /dev/null '" + nginx().http_url("/body.json") + "'";
  using Clock = std::chrono::steady_clock;
  std::vector<std::array<double, 3>> rounds;
  double peak = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(curl.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
    const double curl_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const auto got = real_window_get("/body.json");
    if (!got) {
      state.SkipWithError("the probe did not show the formatted body");
      return;
    }
    state.SetIterationTime((got->first - curl_ms) / 1000);
    rounds.push_back({got->first - curl_ms, got->first, curl_ms});
    peak = std::max(peak, (got->second - small->second) / static_cast<double>(body().size()));
  }
  std::sort(rounds.begin(), rounds.end());
  const auto &median = rounds[rounds.size() / 2];
  state.counters["window_ms"] = median[1];
  state.counters["curl_ms"] = median[2];
  state.counters["rss_peak_x_body"] = peak;
}
BENCHMARK(BM_RealWindowPrettyTextAfterTheLastByte)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_FoldToggleFrame(benchmark::State &state) {
  Bench &b = bench();
  b.shown();
  b.app().panels.response_rows_scroll.set_list_position({4'000'000, 0});
  for (auto _ : state) {
    panels::toggle_response_fold(b.app(), 4'000'001);
    b.frame();
  }
}
BENCHMARK(BM_FoldToggleFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
