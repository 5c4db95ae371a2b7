// Runs of a collection through the headless run task, with the real send road and script host,
// against a local nginx: 1,000 requests with three checks each, 1,000 selected of 10,000, and
// the peak memory of 1,000 results of 1 MiB, and the 1,000 again with the runner page drawn in a
// window as a display draws it (the frames asked for, at most 60 a second). With NEWMAN set to
// newman's path, newman runs the same 1,000 requests and the two times and their ratio are printed.
#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "core/transport/http_client.h"
#include "domain/json/writer.h"
#include "features/request/send/run_summary.h"
#include "features/request/send/send_road.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_tabs.h"
#include "gui/qt/qt_renderer.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "shell/attach_shell.h"
#include "support/idle_services.h"
#include "support/peers.h"
#include "support/process.h"
#include "support/silent_server.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace selvor;
using Clock = std::chrono::steady_clock;

constexpr int requests_per_run = 1000;

const char *const checks =
    "pm.test('status', () => pm.response.to.have.status(200));\n"
    "pm.test('field', () => pm.expect(pm.response.json().ok).to.eql(true));\n"
    "pm.test('header', () => pm.expect(pm.response.headers.get('Server')).to.include('nginx'));\n";

support::NginxPeer &nginx() {
  static auto peer = [] {
    auto p = support::NginxPeer::start();
    support::write_text_file(p->www() / "item.json", "{\"ok\":true,\"name\":\"item\"}\n");
    return p;
  }();
  return *peer;
}

// 1 MiB of JSON lines, different in every file (the run's table keeps one stored body per
// distinct body, so equal bodies would hide the cost) and compressing as such text does.
std::string mebibyte_body(int file) {
  static const char *const words[] = {"alpha", "bravo", "charlie", "delta",  "echo", "foxtrot",
                                      "golf",  "hotel", "india",   "juliet", "kilo", "lima"};
  std::string body;
  body.reserve((1 << 20) + 128);
  std::uint32_t seed = 2166136261u ^ static_cast<std::uint32_t>(file);
  for (int line = 0; body.size() < (1 << 20); ++line) {
    seed = seed * 1664525u + 1013904223u;
    body += fmt::format("{{\"file\":{},\"line\":{},\"word\":\"{}\",\"n\":{}}}\n", file, line,
                        words[(seed >> 16) % 12], seed % 100000);
  }
  body.resize(1 << 20);
  return body;
}

// The files of the memory run, written once, on first use.
const support::NginxPeer &mebibyte_files() {
  static const bool written = [] {
    for (int i = 0; i < 1000; ++i)
      support::write_text_file(nginx().www() / fmt::format("mib-{:04}.json", i), mebibyte_body(i));
    return true;
  }();
  (void)written;
  return nginx();
}

LibraryCollection collection_of(int count, const std::function<std::string(int)> &url_of,
                                bool with_checks) {
  LibraryCollection c;
  c.id = "bench";
  c.name = "Bench";
  for (int i = 0; i < count; ++i) {
    RequestItem r;
    r.id = fmt::format("r{:05}", i);
    r.name = r.id;
    r.request = default_request_state();
    r.request.url = url_of(i);
    if (with_checks) {
      RuntimeScript s;
      s.kind = ScriptKind::tests;
      s.syntax = ScriptSyntax::postman;
      s.code = checks;
      r.request.runtime.scripts.push_back(std::move(s));
    }
    c.items.emplace_back(std::move(r));
  }
  return c;
}

LibraryCollection collection_of(int count, const std::string &url, bool with_checks) {
  return collection_of(
      count, [&](int) { return url; }, with_checks);
}

struct QuietStorage : IdleCollectionStorage {
  void save_profile_tree(SelvorApp &) override {}
};

std::string failure_of(const send::RunnerResult &r) {
  if (!r.outcome)
    return r.request_name + ": " + r.skip_reason.value_or("not sent");
  if (r.outcome->error)
    return r.request_name + ": " + *r.outcome->error;
  for (const auto &t : r.outcome->test_results)
    if (!t.passed)
      return r.request_name + ": " + t.name + ": " + t.error.value_or("failed");
  return r.request_name + ": status " + std::to_string(r.outcome->status.value_or(0));
}

// A root object with the collection, the send road attached and a runner tab open on it.
class HeadlessRun {
public:
  // With `drawn`, the whole window is built and shows the runner page while the run goes on.
  HeadlessRun(LibraryCollection c, int keep, bool drawn = false) {
    SelvorApp root;
    if (drawn) {
      register_selvor_actions();
      std::filesystem::create_directories(data_.path() / "data");
      root = build_selvor_app(test_.app(), StartupEssentials{}, default_app_services(),
                              AppFiles{data_.path() / "data"});
      root.settings.onboarding_done = true;
    }
    root.services = default_app_services();
    root.services.storage = std::make_shared<QuietStorage>();
    std::vector<std::string> left_out;
    int n = 0;
    for (const auto &node : c.items)
      if (n++ >= keep)
        left_out.push_back(std::get<RequestItem>(node).id);
    root.library->push_back(std::move(c));
    entity_ = test_.app().create<SelvorApp>(std::move(root));
    update([&](SelvorApp &a) {
      attach_shell(a);
      runner::open_runner_tab(a, "bench", std::nullopt);
      runner::active_runner_tab(a)->deselected.insert(left_out.begin(), left_out.end());
    });
    send::attach_send_road(test_.app(), *entity_);
    // The transfer library opens at a process's first send. bench_send's timed sends begin
    // with it open, so a run starts with it open too.
    if (!transport::HttpClient::default_client().send(
            {"GET", nginx().http_url("/item.json"), {}, std::nullopt, 0}))
      std::fprintf(stderr, "the warm-up send failed\n");
    if (drawn) {
      window_.emplace(test_.open(*entity_, {1280, 800}));
      // The headless platform draws at once whenever a frame is asked for; a display draws a
      // frame asked for at its next refresh. The loop below does, 60 a second at most.
      window_->platform_window().callbacks.frame = [this] { frame_asked_ = true; };
      // A window has drawn its frames (the shadow blurred, glyphs cached) and finished its
      // opening animations long before anyone presses Run.
      image_.render(window_->window().scene());
      for (int i = 0; i < 120; ++i) {
        test_.advance_clock(std::chrono::milliseconds(16));
        if (std::exchange(frame_asked_, false)) {
          window_->window().draw();
          image_.render(window_->window().scene());
        }
      }
    }
  }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  template <class F> void update(F &&fn) {
    (void)entity_->update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  }
  void settle() { test_.run_until_parked(); }
  // Runs the tab once to its end; the number of results that passed.
  std::size_t run() {
    update([](SelvorApp &a) { runner::rerun_runner_tab(a); });
    auto running = [&] {
      const auto *tab = runner::active_runner_tab(app());
      return tab && tab->run && tab->run->running();
    };
    frames = 0;
    auto painted = Clock::now();
    auto ticked = painted;
    while (true) {
      test_.run_until_parked();
      if (window_ && frame_asked_ && Clock::now() - painted >= std::chrono::milliseconds(16)) {
        frame_asked_ = false;
        window_->window().draw();
        image_.render(window_->window().scene());
        benchmark::DoNotOptimize(image_.pixel(0, 0));
        painted = Clock::now();
        ++frames;
      }
      if (!running())
        break;
      // The app's clock keeps pace with the real one, as it does on a display.
      const auto now = Clock::now();
      test_.advance_clock(now - ticked);
      ticked = now;
      std::this_thread::yield();
    }
    std::size_t passed = 0;
    for (const auto &r : runner::active_runner_tab(app())->run->results) {
      passed += send::result_passed(r) ? 1 : 0;
      if (!send::result_passed(r) && first_failure.empty())
        first_failure = failure_of(r);
    }
    return passed;
  }
  // What the first result that did not pass reported.
  std::string first_failure;
  // The frames the last run drew.
  int frames = 0;

private:
  support::TempDir data_;
  gui::TestApp test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  std::optional<gui::TestWindow> window_;
  gui::OffscreenImage image_{1280, 800};
  bool frame_asked_ = false;
};

double selvor_ms = 0, drawn_ms = 0, newman_ms = 0;

void BM_RunnerThousandChecked(benchmark::State &state) {
  HeadlessRun run(collection_of(requests_per_run, nginx().http_url("/item.json"), true),
                  requests_per_run);
  for (auto _ : state) {
    const auto start = Clock::now();
    if (run.run() != requests_per_run) {
      state.SkipWithError(run.first_failure.c_str());
      return;
    }
    selvor_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * requests_per_run);
}
BENCHMARK(BM_RunnerThousandChecked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The page drawn while results land costs the run little.
void BM_RunnerThousandCheckedPageDrawn(benchmark::State &state) {
  HeadlessRun run(collection_of(requests_per_run, nginx().http_url("/item.json"), true),
                  requests_per_run, true);
  for (auto _ : state) {
    const auto start = Clock::now();
    if (run.run() != requests_per_run) {
      state.SkipWithError(run.first_failure.c_str());
      return;
    }
    drawn_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["frames"] = run.frames;
  state.SetItemsProcessed(state.iterations() * requests_per_run);
}
BENCHMARK(BM_RunnerThousandCheckedPageDrawn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Per request within reach of the small case: the unticked 9,000 cost no time per request.
void BM_RunnerThousandOfTenThousand(benchmark::State &state) {
  HeadlessRun run(collection_of(10 * requests_per_run, nginx().http_url("/item.json"), true),
                  requests_per_run);
  for (auto _ : state)
    if (run.run() != requests_per_run) {
      state.SkipWithError(run.first_failure.c_str());
      return;
    }
  state.SetItemsProcessed(state.iterations() * requests_per_run);
}
BENCHMARK(BM_RunnerThousandOfTenThousand)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Stop while the request waits on a server that never answers, until that server sees the
// connection closed (goal: 100 ms).
void BM_RunnerStopClosesTheConnection(benchmark::State &state) {
  support::SilentServer silent;
  HeadlessRun run(collection_of(1, silent.url("/wait"), false), 1);
  double slowest = 0;
  for (auto _ : state) {
    run.update([](SelvorApp &a) { runner::rerun_runner_tab(a); });
    run.settle();
    if (!silent.wait_for_request(std::chrono::seconds(10))) {
      state.SkipWithError("the request never arrived");
      return;
    }
    const auto pressed = Clock::now();
    run.update([](SelvorApp &a) { runner::stop_run(a); });
    const auto closed = silent.wait_for_close(std::chrono::seconds(10));
    if (!closed) {
      state.SkipWithError("the connection stayed open after Stop");
      return;
    }
    const double ms = std::chrono::duration<double, std::milli>(*closed - pressed).count();
    slowest = std::max(slowest, ms);
    state.SetIterationTime(ms / 1000.0);
    run.settle();
  }
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_RunnerStopClosesTheConnection)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

double status_mb(const char *key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key))
      return std::strtod(line.c_str() + std::strlen(key), nullptr) / 1024.0;
  return 0;
}

// Each result keeps its own 1 MiB body stored compactly, never as text.
void BM_RunnerPeakMemoryOfMebibyteResults(benchmark::State &state) {
  const auto &files = mebibyte_files();
  HeadlessRun run(collection_of(
                      requests_per_run,
                      [&](int i) { return files.http_url(fmt::format("/mib-{:04}.json", i)); },
                      false),
                  requests_per_run);
  double idle = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    idle = status_mb("VmRSS:");
    state.ResumeTiming();
    if (run.run() != requests_per_run) {
      state.SkipWithError(run.first_failure.c_str());
      return;
    }
    peak = status_mb("VmHWM:");
  }
  state.counters["idle_MB"] = idle;
  state.counters["peak_MB"] = peak;
  state.counters["above_idle_MB"] = peak - idle;
}
BENCHMARK(BM_RunnerPeakMemoryOfMebibyteResults)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The same 1,000 requests and checks as a Postman collection.
std::string postman_collection(const std::string &url) {
  std::string exec;
  for (std::string_view rest = checks; !rest.empty();) {
    const auto end = rest.find('\n');
    if (!exec.empty())
      exec += ',';
    append_json_string(exec, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  std::string quoted_url;
  append_json_string(quoted_url, url);
  std::string items;
  for (int i = 0; i < requests_per_run; ++i)
    items += fmt::format("{}{{\"name\":\"r{:05}\",\"request\":{{\"method\":\"GET\",\"url\":{}}},"
                         "\"event\":[{{\"listen\":\"test\",\"script\":{{\"exec\":[{}]}}}}]}}",
                         i ? "," : "", i, quoted_url, exec);
  return "{\"info\":{\"name\":\"Bench\",\"schema\":\"https://schema.getpostman.com/json/"
         "collection/v2.1.0/collection.json\"},\"item\":[" +
         items + "]}";
}

void BM_NewmanThousandChecked(benchmark::State &state) {
  const char *newman = std::getenv("NEWMAN");
  if (!newman || !*newman) {
    state.SkipWithError("set NEWMAN to newman's path to compare");
    return;
  }
  support::TempDir dir;
  support::write_text_file(dir.path() / "bench.json",
                           postman_collection(nginx().http_url("/item.json")));
  const std::string command =
      fmt::format("'{}' run '{}' --reporters json --reporter-json-export '{}' > /dev/null 2>&1",
                  newman, (dir.path() / "bench.json").string(), (dir.path() / "out.json").string());
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("newman failed");
      return;
    }
    newman_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * requests_per_run);
}
BENCHMARK(BM_NewmanThousandChecked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (selvor_ms > 0 && drawn_ms > 0)
    std::printf(
        "1,000 checked requests with the runner page drawn: %.0f ms, %.1f %% over headless\n",
        drawn_ms, 100.0 * (drawn_ms - selvor_ms) / selvor_ms);
  if (selvor_ms > 0 && newman_ms > 0)
    std::printf("1,000 checked requests: selvor %.0f ms, newman %.0f ms, %.1f times faster\n",
                selvor_ms, newman_ms, newman_ms / selvor_ms);
  return 0;
}
