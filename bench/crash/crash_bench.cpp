// Crash capture from outside: the time from a fault in a program with forty threads to the
// end of that program once the dump server has written its dump, and the dump's size. The
// program is selvor-probe's "crash provoke many", with selvor as its dump server.
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path bin_folder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

void BM_FaultToDump(benchmark::State &state) {
  const fs::path bin = bin_folder();
  double bytes = 0;
  for (auto _ : state) {
    support::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("SELVOR_GENERATE_MINIDUMPS", "1", 1);
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    auto log = home.path() / "probe.log";
    auto run = support::ChildProcess::spawn(
        {(bin / "selvor-probe").string(), "crash", "provoke", "many", (bin / "selvor").string()},
        log);
    run.wait();
    auto ended = std::chrono::steady_clock::now().time_since_epoch();
    std::string out = support::read_text_file(log);
    auto at = out.find("fault ");
    if (at == std::string::npos) {
      state.SkipWithError("the program did not fault");
      return;
    }
    auto fault = std::chrono::nanoseconds(std::stoll(out.substr(at + 6)));
    state.SetIterationTime(std::chrono::duration<double>(ended - fault).count());
    for (const auto &e : fs::recursive_directory_iterator(home.path()))
      if (e.path().extension() == ".dmp")
        bytes = static_cast<double>(e.file_size());
  }
  state.counters["dump_bytes"] = bytes;
}

BENCHMARK(BM_FaultToDump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
