/*
 * Arms crash capture with the given program, waits until it reports itself armed, and then crashes
 * or idles in the way the first argument asks. The wait matters: a fault before arming is complete
 * would not be captured. Progress is printed on stdout for whoever started the process.
 */
#include "probe.h"

#include "crash_capture/crash_capture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The volatile write can't be optimised away, noinline keeps a frame for this function, and the
// sanitizers are kept from reporting the null write themselves.
[[gnu::noinline]] __attribute__((no_sanitize("undefined", "address"))) void fault() {
  volatile char *zero = nullptr;
  *zero = 1;
}

int run_crash_provoke(probe::Args args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: selvor-probe crash provoke thread|two|many|wait|twice SELVOR\n");
    return 2;
  }
  std::string kind(args[0]);
  selvor::crash::arm_crash_capture(std::string(args[1]));
  // At most 500 waits of 20 ms, so about 10 seconds before it gives up.
  for (int i = 0; i < 500 && !selvor::crash::crash_capture_armed(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!selvor::crash::crash_capture_armed()) {
    std::printf("not armed\n");
    return 1;
  }
  std::printf("armed\n");
  // Flushed now, because a crash would lose text still in the buffer.
  std::fflush(stdout);
  if (kind == "thread") {
    std::thread(fault).join();
  } else if (kind == "two") {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(2);
    for (int i = 0; i < 2; ++i)
      threads.emplace_back([&] {
        // Each thread counts itself in and spins until the count is 2, so the faults come almost
        // at the same moment.
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        fault();
      });
    for (auto &t : threads)
      t.join();
  } else if (kind == "many") {
    // Forty threads in all, the main one faulting; the time of the fault goes first.
    std::vector<std::thread> idle;
    idle.reserve(39);
    std::atomic<bool> stop{false};
    for (int i = 0; i < 39; ++i)
      idle.emplace_back([&] {
        while (!stop.load())
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      });
    std::printf("fault %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count()));
    std::fflush(stdout);
    fault();
  } else if (kind == "twice") {
    // A second monitor finds the handlers taken and has to let its own server go.
    selvor::crash::arm_crash_capture(std::string(args[1]));
    while (true)
      std::this_thread::sleep_for(std::chrono::seconds(1));
  } else if (kind == "wait") {
    while (true)
      std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // Reached for an unknown kind, after arming, or when a fault did not end the process.
  return 1;
}

} // namespace

SELVOR_PROBE_COMMAND("crash provoke",
                     "crash provoke thread|two|many|wait|twice SELVOR   arm crash capture with "
                     "SELVOR as the dump server, then crash a background thread, two at once, the "
                     "main one of forty, wait, or arm again and wait",
                     run_crash_provoke);
