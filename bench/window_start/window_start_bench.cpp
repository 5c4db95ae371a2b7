// Start-up to the first frame in a real window (run under an X server, e.g. xvfb-run): selvor
// on a fresh data folder beside the smallest Qt window (minimal_qt_window), each launched once
// a round and ended after. Both are timed from outside, by the X server: from the launch until
// the server reports the first drawing into the program's window (its damage extension), the
// same event for both; what the programs say of themselves is not read. Counters: the time to
// the window mapped (`mapped_ms`, the median round's) and the resident memory then (`rss_mib`,
// the largest round's).
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/uio.h>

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
// which always has other clients, never does that. The watcher's connection is held throughout.
//
// The watcher sees each window made on the root and asks the server to report the first drawing
// into it. The damage extension's two requests are written out here, as its protocol gives
// them, so the benchmark needs no library beyond the core one.
class ServerWatch {
public:
  // A connection made while Xvfb resets after the last process's client left is refused or
  // answers no extension: it is made again until the server is back.
  ServerWatch() {
    for (int attempt = 0; attempt < 100 && !ready_; ++attempt) {
      if (attempt > 0) {
        xcb_disconnect(connection_);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connection_ = xcb_connect(nullptr, nullptr);
      }
      ready_ = set_up();
    }
  }
  ~ServerWatch() { xcb_disconnect(connection_); }
  bool ready() const { return ready_; }

private:
  bool set_up() {
    if (xcb_connection_has_error(connection_))
      return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const char name[] = "DAMAGE";
    auto *ext = xcb_query_extension_reply(
        connection_, xcb_query_extension(connection_, sizeof name - 1, name), nullptr);
    if (!ext || !ext->present) {
      std::free(ext);
      return false;
    }
    opcode_ = ext->major_opcode;
    first_event_ = ext->first_event;
    std::free(ext);
    // QueryVersion (minor 0): client 1.1; the server takes no other request of it before this.
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint32_t client_major, client_minor;
    } version{0, 0, 0, 1, 1};
    if (void *reply =
            xcb_wait_for_reply(connection_, send(&version, sizeof version, false), nullptr)) {
      std::free(reply);
      const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
      xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
      xcb_flush(connection_);
      return !xcb_connection_has_error(connection_);
    }
    return false;
  }

public:
  // Events left from an earlier round are dropped.
  void drain() {
    while (auto *e = xcb_poll_for_event(connection_))
      std::free(e);
    watched_.clear();
  }

  struct Seen {
    std::optional<Clock::time_point> mapped, drawn;
  };

  // Waits until a window of the program's size (not the one-pixel helper windows a program
  // makes) is first drawn into, or `until` passes, or `running` says the program has ended.
  template <typename Running> Seen wait(Clock::time_point until, Running running) {
    Seen seen;
    const int fd = xcb_get_file_descriptor(connection_);
    while (!seen.drawn && Clock::now() < until && running()) {
      while (auto *e = xcb_poll_for_event(connection_)) {
        const auto at = Clock::now();
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
          const auto *c = reinterpret_cast<xcb_create_notify_event_t *>(e);
          if (c->width >= 100 && c->height >= 100)
            watch(c->window);
        } else if (type == XCB_MAP_NOTIFY) {
          const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
          if (watched_.contains(m->window) && !seen.mapped)
            seen.mapped = at;
        } else if (type == first_event_) { // DamageNotify
          uint32_t drawable = 0;
          std::memcpy(&drawable, reinterpret_cast<const char *>(e) + 4, sizeof drawable);
          if (watched_.contains(drawable) && !seen.drawn)
            seen.drawn = at;
        }
        std::free(e);
      }
      if (xcb_connection_has_error(connection_))
        break;
      pollfd p{fd, POLLIN, 0};
      (void)::poll(&p, 1, 1);
    }
    return seen;
  }

private:
  // Create (minor 1) a damage object on the window, reporting once when it is first drawn
  // into (level NonEmpty, 3).
  void watch(xcb_window_t window) {
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint32_t damage, drawable;
      uint8_t level, pad[3];
    } create{0, 1, 0, xcb_generate_id(connection_), window, 3, {}};
    send(&create, sizeof create, true);
    xcb_flush(connection_);
    watched_[window] = create.damage;
  }

  unsigned send(void *request, std::size_t size, bool is_void) {
    static_cast<uint8_t *>(request)[0] = opcode_;
    // A core request's second byte is the sender's: it carries the extension's minor opcode.
    const xcb_protocol_request_t info{1, nullptr, opcode_, static_cast<uint8_t>(is_void)};
    iovec parts[3]{{}, {}, {request, size}};
    return xcb_send_request(connection_, is_void ? 0 : XCB_REQUEST_CHECKED, parts + 2, &info);
  }

  xcb_connection_t *connection_ = xcb_connect(nullptr, nullptr);
  xcb_window_t root_ = 0;
  uint8_t opcode_ = 0, first_event_ = 0;
  bool ready_ = false;
  std::map<xcb_window_t, uint32_t> watched_;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Launches the program once a round until the server sees its window drawn into.
void run_until_first_frame(benchmark::State &state, const std::string &program, bool selvor) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server: run under xvfb-run");
    return;
  }
  static ServerWatch watch;
  if (!watch.ready()) {
    state.SkipWithError("the X server has no damage extension");
    return;
  }
  double rss = 0;
  std::vector<double> mapped;
  for (auto _ : state) {
    const support::TempDir dir;
    const fs::path log = dir.path() / "log.txt";
    if (selvor) // a fresh data folder: the first start, as a new user sees it
      setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    watch.drain();
    const auto start = Clock::now();
    auto child = support::ChildProcess::spawn({beside_this_program(program).string()}, log);
    const auto seen =
        watch.wait(start + std::chrono::seconds(30), [&child] { return child.running(); });
    unsetenv("XDG_DATA_HOME");
    if (!seen.drawn) {
      state.SkipWithError((program + " drew no frame: " + support::read_text_file(log)).c_str());
      break;
    }
    rss = std::max(rss, resident_mib(child.pid()));
    if (seen.mapped)
      mapped.push_back(ms_between(start, *seen.mapped));
    state.SetIterationTime(std::chrono::duration<double>(*seen.drawn - start).count());
    child.stop();
  }
  state.counters["rss_mib"] = rss;
  if (!mapped.empty()) {
    std::ranges::sort(mapped);
    state.counters["mapped_ms"] = mapped[mapped.size() / 2];
  }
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
