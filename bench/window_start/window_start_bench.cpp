// Start-up to the first frame in a real window (run under an X server, e.g. xvfb-run): selvor
// on a fresh data folder, until its start-up trace says "first frame", beside the smallest Qt
// window (minimal_qt_window), until it has painted; each launched once a round and ended after.
// Counters: the resident memory then (`rss_mib`, the largest round's).
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path beside_this_program(const std::string &name) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

double resident_mib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmRSS:"))
      return std::stod(line.substr(6)) / 1024;
  return 0;
}

// Xvfb resets itself each time its last client leaves, and the next round's connection then
// waits for the reset (7 to 17 ms of the server's time after each round): a desktop's server,
// which always has other clients, never does that. The benchmark holds a connection throughout.
struct HeldDisplay {
  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  ~HeldDisplay() { xcb_disconnect(connection); }
};

// Launches the program once a round until `marker` holds "first frame".
void run_until_first_frame(benchmark::State &state, const std::string &program, bool selvor) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server: run under xvfb-run");
    return;
  }
  static const HeldDisplay held;
  double rss = 0;
  for (auto _ : state) {
    const support::TempDir dir;
    const fs::path log = dir.path() / "log.txt";
    const fs::path marker = selvor ? dir.path() / "trace.txt" : log;
    if (selvor) {
      // A fresh data folder: the first start, as a new user sees it.
      setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
      setenv("SELVOR_STARTUP_TRACE", marker.c_str(), 1);
    }
    const auto start = Clock::now();
    auto child = support::ChildProcess::spawn({beside_this_program(program).string()}, log);
    bool painted = false;
    while (!painted && child.running() && Clock::now() - start < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      painted = support::read_text_file(marker).find("first frame") != std::string::npos;
    }
    const auto seen = Clock::now();
    unsetenv("XDG_DATA_HOME");
    unsetenv("SELVOR_STARTUP_TRACE");
    if (!painted) {
      state.SkipWithError((program + " drew no frame: " + support::read_text_file(log)).c_str());
      break;
    }
    rss = std::max(rss, resident_mib(child.pid()));
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    child.stop();
  }
  state.counters["rss_mib"] = rss;
}

// A copy of this program named bench_window_start_before runs selvor_before: the build before
// a change, timed beside the build after it.
void BM_SelvorFreshStartUntilFirstFrame(benchmark::State &state) {
  std::error_code ec;
  const std::string self = fs::read_symlink("/proc/self/exe", ec).filename().string();
  const std::string own = "bench_window_start";
  run_until_first_frame(state, "selvor" + (self.starts_with(own) ? self.substr(own.size()) : ""),
                        true);
}
void BM_MinimalQtWindowUntilFirstFrame(benchmark::State &state) {
  run_until_first_frame(state, "minimal_qt_window", false);
}
BENCHMARK(BM_SelvorFreshStartUntilFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();
BENCHMARK(BM_MinimalQtWindowUntilFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
