// 256 MiB from a local nginx through the streamed send of a headless window, beside the curl
// command line fetching the same file; the counters give the longest main-thread tick and the
// CPU a send spends. Then
// the main-thread cost of applying a response while the library holds 10,000 requests.
#include "app/selvor_app.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/send_road.h"
#include "gui/testing/test_app.h"
#include "shell/attach_shell.h"
#include "shell/tabs.h"
#include "support/idle_services.h"
#include "support/peers.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <utility>

namespace {

using namespace selvor;
using Clock = std::chrono::steady_clock;

constexpr std::size_t body_bytes = 256u << 20;

struct QuietStorage : IdleCollectionStorage {
  void save_profile_tree(SelvorApp &) override {}
};

// A large log's worth of lines, every page of it different, as a real download is; the reader
// behind the transfer cuts its rows as it does for one.
std::string log_lines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  std::mt19937_64 random(73);
  for (std::uint64_t n = 0; text.size() < bytes; ++n) {
    const std::uint64_t r = random();
    fmt::format_to(std::back_inserter(text),
                   "2027-01-01T{:02}:{:02}:{:02}.{:03}Z GET /api/items/{} {} {} user-{:08x}\n",
                   n / 3600000 % 24, n / 60000 % 60, n / 1000 % 60, n % 1000, r % 100000,
                   200 + (r >> 20) % 3 * 100, (r >> 24) % 65536, r >> 32);
  }
  text.resize(bytes);
  return text;
}

support::NginxPeer &nginx() {
  static auto peer = [] {
    auto p = support::NginxPeer::start();
    const std::string body = log_lines(body_bytes);
    std::ofstream out(p->www() / "big.bin", std::ios::binary);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    return p;
  }();
  return *peer;
}

// Set from any thread when work is posted to the main thread.
struct Posted {
  std::mutex mutex;
  std::condition_variable cv;
  bool posted = false;
  void set() {
    {
      std::lock_guard lock(mutex);
      posted = true;
    }
    cv.notify_one();
  }
  // Whether work was posted before `deadline`; clears it.
  bool wait_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex);
    return cv.wait_until(lock, deadline, [&] { return std::exchange(posted, false); });
  }
};

constexpr auto tick = std::chrono::milliseconds(40);

struct Window {
  gui::TestApp test;
  gui::Entity<SelvorApp> entity;
  // Shared with the main thread's wake, which may outlive a send.
  std::shared_ptr<Posted> posted = std::make_shared<Posted>();
  Window() {
    SelvorApp root;
    root.services = default_app_services();
    root.services.storage = std::make_shared<QuietStorage>();
    entity = test.app().create<SelvorApp>(std::move(root));
    (void)entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
    send::attach_send_road(test.app(), entity);
    app().sends.gui_app->foreground().wake = [posted = posted] { posted->set(); };
  }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity.read()); }
};

// The CPU time of this process's threads (not of the server), of the calling thread alone, or
// of the children waited for.
double cpu_ms(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// What the sends of one benchmark spent, for its counters.
struct SendCosts {
  double longest_tick_ms = 0;
  double cpu_ms = 0;
  double main_cpu_ms = 0;
  int sends = 0;
};

// One streamed send of `url` in a fresh window, from the send until the response is in the tab
// (opening and closing the window are not part of it); its seconds, or none when the body did
// not arrive whole.
std::optional<double> timed_send(const std::string &url, std::size_t bytes, SendCosts &costs) {
  auto window = std::make_unique<Window>();
  Window &w = *window;
  const auto start = Clock::now();
  const double cpu_at_send = cpu_ms(RUSAGE_SELF), main_cpu_at_send = cpu_ms(RUSAGE_THREAD);
  w.app().settings.stream_responses = true;
  shell::new_request_tab(w.app().shell);
  shell::active_request_tab_mut(w.app().shell)->request.url = url;
  (void)w.entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) { send::send_request(a); });
  // As the window runs: a tick every 40 ms, and at once whatever another thread posts to the
  // main thread, the end of the send among it.
  auto next_tick = Clock::now() + tick;
  while (!w.app().sends.sending.empty()) {
    auto tick_start = Clock::now();
    w.test.run_until_parked();
    costs.longest_tick_ms =
        std::max(costs.longest_tick_ms,
                 std::chrono::duration<double, std::milli>(Clock::now() - tick_start).count());
    if (!w.posted->wait_until(next_tick)) {
      w.test.advance_clock(tick);
      next_tick += tick;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  costs.cpu_ms += cpu_ms(RUSAGE_SELF) - cpu_at_send;
  costs.main_cpu_ms += cpu_ms(RUSAGE_THREAD) - main_cpu_at_send;
  ++costs.sends;
  const auto &r = w.app().shell.tabs.request_tabs.back().last_response;
  if (!r || r->size_bytes != bytes)
    return std::nullopt;
  return seconds;
}

// The first send of a process opens the transfer library and starts its threads; the window
// does that once in its life, so one small send before the timing.
void warm_up_sends() {
  static const bool warm = [] {
    SendCosts ignored;
    (void)timed_send(nginx().http_url("/index.html"), 17, ignored);
    return true;
  }();
  (void)warm;
}

void report(benchmark::State &state, const SendCosts &costs) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body_bytes));
  state.counters["longest_tick_ms"] = costs.longest_tick_ms;
  // Per send, all of this process's threads and the main thread's share: on a loaded machine
  // the CPU a send spends varies far less than its wall time.
  const auto sends = static_cast<double>(std::max(costs.sends, 1));
  state.counters["cpu_ms"] = costs.cpu_ms / sends;
  state.counters["main_cpu_ms"] = costs.main_cpu_ms / sends;
}

std::string curl_command() {
  return fmt::format("curl -s -o /dev/null {} > /dev/null 2>&1", nginx().http_url("/big.bin"));
}

// One fetch by the curl command line, with its shell; its seconds, or none when it failed.
std::optional<double> timed_fetch(const std::string &command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0)
    return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StreamedSend256MiB(benchmark::State &state) {
  const std::string url = nginx().http_url("/big.bin");
  warm_up_sends();
  SendCosts costs;
  for (auto _ : state) {
    const auto seconds = timed_send(url, body_bytes, costs);
    if (!seconds) {
      state.SkipWithError("the body did not arrive whole");
      return;
    }
    state.SetIterationTime(*seconds);
  }
  report(state, costs);
}
BENCHMARK(BM_StreamedSend256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CurlCommandLine256MiB(benchmark::State &state) {
  const std::string command = curl_command();
  const double cpu_before = cpu_ms(RUSAGE_CHILDREN);
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body_bytes));
  // Per fetch, curl's and its shell's.
  state.counters["cpu_ms"] =
      (cpu_ms(RUSAGE_CHILDREN) - cpu_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CurlCommandLine256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The two side by side from one server: a send and a curl fetch in turn, the first of each pair
// changing sides, so that both meet the same server at the same moments. Each process starts an
// nginx of its own, and how fast one serves swings by a fifth between processes (where the
// system places it beside its client). The iteration's time is the send's; `curl_ms` is the
// fetches' mean and `ratio` the one over the other.
void BM_StreamedSendBesideCurl256MiB(benchmark::State &state) {
  const std::string url = nginx().http_url("/big.bin");
  const std::string command = curl_command();
  warm_up_sends();
  SendCosts costs;
  double sends_s = 0, curl_s = 0;
  bool curl_first = false;
  for (auto _ : state) {
    const auto fetch = [&] {
      const auto seconds = timed_fetch(command);
      curl_s += seconds.value_or(0);
      return seconds.has_value();
    };
    if (curl_first && !fetch()) {
      state.SkipWithError("curl failed");
      return;
    }
    const auto seconds = timed_send(url, body_bytes, costs);
    if (!seconds) {
      state.SkipWithError("the body did not arrive whole");
      return;
    }
    if (!curl_first && !fetch()) {
      state.SkipWithError("curl failed");
      return;
    }
    curl_first = !curl_first;
    sends_s += *seconds;
    state.SetIterationTime(*seconds);
  }
  report(state, costs);
  const auto n = static_cast<double>(state.iterations());
  state.counters["curl_ms"] = curl_s * 1e3 / n;
  state.counters["ratio"] = sends_s / curl_s;
}
BENCHMARK(BM_StreamedSendBesideCurl256MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(16);

// The same rounds with curl on both sides: how far two identical clients stray from each other in
// a round here, which is as finely as a round can judge the send beside curl. The iteration's
// time is the one side's fetch, `curl_ms` the other's mean.
void BM_CurlBesideCurl256MiB(benchmark::State &state) {
  const std::string command = curl_command();
  double other_s = 0;
  bool other_first = false;
  for (auto _ : state) {
    const auto first = timed_fetch(command);
    const auto second = timed_fetch(command);
    if (!first || !second) {
      state.SkipWithError("curl failed");
      return;
    }
    state.SetIterationTime(other_first ? *second : *first);
    other_s += other_first ? *first : *second;
    other_first = !other_first;
  }
  state.counters["curl_ms"] = other_s * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CurlBesideCurl256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

void BM_ApplyResponseWith10000Requests(benchmark::State &state) {
  Window w;
  LibraryCollection c;
  c.id = "c";
  for (int i = 0; i < 10000; ++i) {
    RequestItem item;
    item.id = fmt::format("r{}", i);
    item.name = item.id;
    item.request.url = fmt::format("http://example.test/{}", i);
    c.items.push_back(std::move(item));
  }
  collections_mut(w.app()).push_back(std::move(c));
  shell::new_request_tab(w.app().shell);
  auto &tab = *shell::active_request_tab_mut(w.app().shell);
  tab.request.url = "http://example.test/5000";
  const std::string id = tab.id;
  ResponseRecord r;
  r.status = 200;
  r.status_text = "OK";
  r.body = "{\"ok\":true}";
  for (auto _ : state) {
    (void)w.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      send::apply_response_to_tab(a, id, r, cx.app());
    });
  }
}
BENCHMARK(BM_ApplyResponseWith10000Requests)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
