/*
 * Opens the app in a real Qt window, presses Ctrl+O and prints how long the folder took to appear,
 * the longest frames and stalls, the memory used and what the window does at rest. The Qt platform
 * is wrapped so that the folder dialog answers by itself and the windows it opens time their
 * frames into a shared log. A round then goes from settling to the key, to a watch that ticks
 * until the open is over, to five seconds of rest and the report. These steps are callbacks posted
 * to the foreground executor, so the event loop runs between them.
 */
#include "real_window_open.h"

#include "app/asset_source.h"
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/startup/run_startup.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/keymap/keystroke.h"
#include "gui/qt/qt_platform.h"
#include "gui/window/window.h"
#include "keymap/app_actions.h"
#include "platform/process_memory.h"
#include "support/process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace selvor::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double mib(std::size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// User and system time of all the process's threads: 1.25 s of user and 0.05 s of system time give
// 1300. Only the difference between two readings is used, for the rest.
double process_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000) +
         (static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000);
}

// The main thread's own CPU: what a frame costs when the thread is not preempted.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (static_cast<double>(t.tv_sec) * 1000) + (static_cast<double>(t.tv_nsec) / 1e6);
}

// One frame of the open: when it began after the key, its wall time and its CPU.
struct FrameTime {
  double at_ms, wall_ms, cpu_ms;
};

// What the frames of the window did, as its platform window saw them.
struct FrameLog {
  // True from the key to the start of the rest. Outside that span frames are not recorded, but
  // last_end is still kept and after_frame still called.
  bool measuring = false;
  Clock::time_point pressed;
  // The longest by wall time and the longest by CPU are kept apart, as they may be different
  // frames: one of 20 ms with 2 ms of CPU was mostly waiting, one of 8 ms with 7 ms of CPU was the
  // most work.
  double longest_ms = 0, longest_at_ms = 0, longest_cpu_ms = 0, longest_cpu_at_ms = 0;
  std::vector<FrameTime> frames;
  Clock::time_point last_end;
  // Called with the frame's end once the log holds that frame. The round sets it at the key and
  // clears it at the rest.
  std::function<void(Clock::time_point)> after_frame;
};

// The Qt window with each frame timed around the draw the platform asks for.
class TimedWindow final : public gui::PlatformWindow {
public:
  TimedWindow(std::unique_ptr<gui::PlatformWindow> inner, std::shared_ptr<FrameLog> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}

  // Only the frame callback is replaced; the others reach the inner window as they came. The new
  // one holds the log by shared pointer and not this object, so it does not depend on the
  // wrapper's lifetime.
  void set_callbacks(gui::PlatformWindowCallbacks callbacks) override {
    auto draw = std::move(callbacks.frame);
    callbacks.frame = [draw = std::move(draw), log = log_] {
      const auto start = Clock::now();
      const double cpu_start = thread_cpu_ms();
      if (draw)
        draw();
      const double cpu = thread_cpu_ms() - cpu_start;
      const auto end = Clock::now();
      log->last_end = end;
      if (log->measuring) {
        const double at = ms_between(log->pressed, start), wall = ms_between(start, end);
        // Recorded after both clocks are read, so growing the vector is not counted in the frame.
        log->frames.push_back({at, wall, cpu});
        if (wall > log->longest_ms) {
          log->longest_ms = wall;
          log->longest_at_ms = at;
        }
        if (cpu > log->longest_cpu_ms) {
          log->longest_cpu_ms = cpu;
          log->longest_cpu_at_ms = at;
        }
      }
      if (log->after_frame)
        log->after_frame(end);
    };
    inner_->set_callbacks(std::move(callbacks));
  }
  // From here on the calls go straight to the inner window.
  gui::Size content_size() const override { return inner_->content_size(); }
  float scale_factor() const override { return inner_->scale_factor(); }
  bool is_active() const override { return inner_->is_active(); }
  bool is_maximized() const override { return inner_->is_maximized(); }
  bool is_fullscreen() const override { return inner_->is_fullscreen(); }
  gui::Decorations decorations() const override { return inner_->decorations(); }
  gui::Tiling tiling() const override { return inner_->tiling(); }
  bool is_transparent() const override { return inner_->is_transparent(); }
  void set_title(const std::string &title) override { inner_->set_title(title); }
  void set_background(gui::WindowBackground b) override { inner_->set_background(b); }
  void set_client_inset(float inset) override { inner_->set_client_inset(inset); }
  void set_cursor(gui::CursorStyle cursor) override { inner_->set_cursor(cursor); }
  void request_frame() override { inner_->request_frame(); }
  void present(const gui::Scene &scene) override { inner_->present(scene); }
  void minimize() override { inner_->minimize(); }
  void toggle_maximized() override { inner_->toggle_maximized(); }
  void toggle_fullscreen() override { inner_->toggle_fullscreen(); }
  void start_move() override { inner_->start_move(); }
  void start_resize(gui::ResizeEdge edge) override { inner_->start_resize(edge); }
  void request_size(gui::Size size) override { inner_->request_size(size); }
  void close() override { inner_->close(); }
  void invalidate_input_handler() override { inner_->invalidate_input_handler(); }
  bool capture_to_png(const std::string &path) override { return inner_->capture_to_png(path); }

private:
  std::unique_ptr<gui::PlatformWindow> inner_;
  std::shared_ptr<FrameLog> log_;
};

// The Qt platform whose folder dialog answers with one folder at once, as a user who had it
// ready would: the round times the program, not the dialog.
class AnsweringPlatform final : public gui::Platform {
public:
  AnsweringPlatform(gui::Platform &inner, std::string folder, std::shared_ptr<FrameLog> log)
      : inner_(inner), folder_(std::move(folder)), log_(std::move(log)) {}

  const gui::Clock &clock() const override { return inner_.clock(); }
  gui::ForegroundExecutor &foreground() override { return inner_.foreground(); }
  gui::BackgroundExecutor &background() override { return inner_.background(); }
  gui::TextSystem &text_system() override { return inner_.text_system(); }
  void set_asset_source(std::shared_ptr<const gui::AssetSource> assets) override {
    inner_.set_asset_source(std::move(assets));
  }
  const gui::AssetSource *asset_source() const override { return inner_.asset_source(); }
  std::expected<std::unique_ptr<gui::PlatformWindow>, gui::Error>
  open_window(const gui::WindowOptions &options) override {
    // A failure is passed on as it is. A window that opened is wrapped before the app gets it, so
    // its callbacks are set through the timing wrapper.
    auto opened = inner_.open_window(options);
    if (!opened)
      return opened;
    return std::make_unique<TimedWindow>(std::move(*opened), log_);
  }
  std::optional<gui::Bounds> primary_display_bounds() const override {
    return inner_.primary_display_bounds();
  }
  void write_to_clipboard(const std::string &text) override { inner_.write_to_clipboard(text); }
  std::optional<gui::ClipboardItem> read_from_clipboard() const override {
    return inner_.read_from_clipboard();
  }
  // Links, file reveals, beeps and restarts are swallowed, so a round starts nothing outside
  // itself; a link is reported as opened.
  bool open_url(const std::string &) override { return true; }
  void reveal_path(const std::string &) override {}
  void beep() override {}
  gui::Task<std::optional<std::vector<std::string>>>
  prompt_for_paths(const gui::PathPromptOptions &) override {
    return gui::ready_task(std::optional(std::vector{folder_}));
  }
  gui::Task<std::optional<std::string>> prompt_for_new_path(const std::string &,
                                                            const std::string &) override {
    return gui::ready_task(std::optional<std::string>());
  }
  void decode(gui::ImageData &image) override { inner_.decode(image); }
  int run(std::function<void()> on_launched) override { return inner_.run(std::move(on_launched)); }
  void quit() override { inner_.quit(); }
  void restart_after_exit(const std::string &) override {}

private:
  // Not owned: the inner platform must outlive this one.
  gui::Platform &inner_;
  std::string folder_;
  std::shared_ptr<FrameLog> log_;
};

// Looks through the elements the window holds for a visible one whose id starts with
// "folder-header-". One such row is enough to end the wait for the first row.
bool shows_folder_row(gui::Window &window) {
  return std::ranges::any_of(window.elements(), [](const gui::ElementRecord &r) {
    return r.visible && r.id.starts_with("folder-header-");
  });
}

// The state and steps of one round. The posted callbacks capture this, so the object must stay in
// place until the platform's run has returned.
struct Round {
  Round(gui::App &a, std::shared_ptr<FrameLog> l) : app(a), log(std::move(l)) {}
  gui::App &app;
  std::shared_ptr<FrameLog> log;
  gui::WindowId window{};
  std::optional<gui::Entity<SelvorApp>> entity;
  Clock::time_point pressed;
  // Empty until a frame ends with a folder row in it, then left at that frame's time.
  std::optional<double> first_row_ms;
  double longest_stall_ms = 0, rss_before = 0, rss_after = 0, rss_peak = 0;
  // Starts as a failure, so a loop that ends early, as when the window is closed, does not pass
  // for a finished round. Only the report sets 0.
  int status = 1;

  // Looked up by id at each use and null once the window is gone, so no step keeps a pointer
  // across a wait.
  gui::Window *win() {
    auto w = app.window(window);
    return w ? *w : nullptr;
  }
  // The due time is taken from the executor's own clock, which need not be the steady clock of the
  // measurements.
  void after(gui::Duration d, std::function<void()> fn) {
    app.foreground().post_at(app.foreground().now() + d, std::move(fn));
  }
  void fail(const char *why) {
    std::fprintf(stderr, "real window open: %s\n", why);
    status = 1;
    app.quit();
  }
  // Both are needed: a collection is in the list and the flow that opens it has ended.
  bool opened() const {
    const SelvorApp &a = entity->read();
    return !a.collections().empty() && !a.sidebar.open_collection_flow;
  }

  // Until the window has drawn and asks for no further frame.
  void settle(int tries, std::function<void()> then) {
    // Looks again every 50 ms. After 100 further tries, about five seconds, it goes on even if the
    // window still asks for frames; only a missing window fails the round.
    after(50ms, [this, tries, then = std::move(then)] {
      auto *w = win();
      if (!w)
        return fail("the window is gone");
      // The frame count keeps a window that has not drawn yet from passing as settled merely
      // because no frame is requested.
      if ((w->frame_requested() || w->frame_count() == 0) && tries < 100)
        return settle(tries + 1, then);
      then();
    });
  }

  void press() {
    auto *w = win();
    if (!w)
      return fail("the window is gone");
    auto keys = gui::parse_keystrokes("ctrl-o");
    if (!keys)
      return fail("no Ctrl+O keystroke");
    // The peak is reset next to the first reading, so rss_peak covers the open and not the startup
    // before it.
    support::reset_peak_resident();
    rss_before = mib(platform::resident_set_bytes());
    // The time runs to the end of the draw that shows the row, not to its start. Later frames
    // return at once, which saves them the search through the elements.
    log->after_frame = [this](Clock::time_point end) {
      if (first_row_ms)
        return;
      if (auto *w = win(); w && shows_folder_row(*w))
        first_row_ms = ms_between(pressed, end);
    };
    // The log is armed and both copies of the press time are set before the key is dispatched, so
    // a frame drawn during the dispatch is already counted from the right moment.
    log->measuring = true;
    pressed = Clock::now();
    log->pressed = pressed;
    for (auto &k : *keys)
      w->dispatch(gui::KeyDownEvent{k, false});
    w->refresh();
    watch(Clock::now());
  }

  // A tick a millisecond apart: how late it comes is how long the main thread was busy.
  void watch(Clock::time_point due) {
    // A tick due at 10 ms that runs at 27 ms gives a stall of 17 ms. This also catches work done
    // outside the frames, which the frame log can't see.
    const auto now = Clock::now();
    longest_stall_ms = std::max(longest_stall_ms, ms_between(due, now));
    if (ms_between(pressed, now) > 30'000)
      return fail("the folder did not open within 30 s");
    // The frames of the transitions the install starts belong to the open: the rest begins
    // once the window has drawn nothing for half a second.
    auto *w = win();
    // The quiet half second alone is not enough, as the window may draw nothing while the folder
    // is still loading; so the row must have been shown and the flow ended too.
    if (first_row_ms && opened() && w && !w->frame_requested() && now - log->last_end > 500ms)
      return rest();
    // Counted from the end of this tick, so the tick's own checks are not taken for a stall of the
    // next.
    const auto next = Clock::now() + 1ms;
    after(1ms, [this, next] { watch(next); });
  }

  void rest() {
    // Recording stops before the rest begins, so a frame drawn at rest can't change the figures of
    // the open. Clearing the hook is possible here because this runs from a tick and not from
    // inside the hook.
    log->measuring = false;
    log->after_frame = nullptr;
    rss_after = mib(platform::resident_set_bytes());
    rss_peak = mib(support::peak_resident_bytes());
    auto *w = win();
    if (!w)
      return fail("the window is gone");
    // Starting points for the five seconds: a frame count of 42 now and 44 later is reported as
    // rest_frames_5s=2.
    const auto frames = w->frame_count();
    const double cpu = process_cpu_ms();
    after(5s, [this, frames, cpu] {
      auto *w = win();
      if (!w)
        return fail("the window is gone");
      // Each frame of the open, for a look at where its time went.
      for (const FrameTime &f : log->frames)
        std::printf("real-window-frame at_ms=%.2f wall_ms=%.3f cpu_ms=%.3f\n", f.at_ms, f.wall_ms,
                    f.cpu_ms);
      // first_row_ms has a value here, since the watch goes on to the rest only once it is set.
      std::printf(
          "real-window-open first_row_ms=%.2f longest_frame_ms=%.2f longest_frame_at_ms=%.1f "
          "longest_frame_cpu_ms=%.3f longest_frame_cpu_at_ms=%.1f "
          "longest_stall_ms=%.2f rss_before_mib=%.1f rss_after_mib=%.1f "
          "rss_peak_mib=%.1f rest_frames_5s=%llu rest_cpu_ms_5s=%.1f\n",
          *first_row_ms, log->longest_ms, log->longest_at_ms, log->longest_cpu_ms,
          log->longest_cpu_at_ms, longest_stall_ms, rss_before, rss_after, rss_peak,
          static_cast<unsigned long long>(w->frame_count() - frames), process_cpu_ms() - cpu);
      std::fflush(stdout);
      status = 0;
      app.quit();
    });
  }
};

} // namespace

// The arguments are the program, the flag, the folder to open and the data folder. The result is 2
// for too few of them, otherwise the round's status: 0 after a full report, 1 if not.
int run_real_window_open(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s %s FOLDER DATA_DIR\n", argv[0], real_window_open_flag.data());
    return 2;
  }
  // The order of these objects matters: each of platform, app and round refers to the one before
  // it, and they are destroyed in reverse.
  gui::QtPlatform qt;
  qt.set_asset_source(std::make_shared<EmbeddedAssetSource>());
  auto log = std::make_shared<FrameLog>();
  AnsweringPlatform platform(qt, argv[2], log);
  register_selvor_actions();
  gui::App app(platform);
  Round round(app, log);
  StartupOptions options;
  options.services = default_app_services();
  options.data_folder = std::filesystem::path(argv[3]);
  // Gives the round its window and entity, which its steps need, and then starts them. Capturing
  // the round by reference works because it outlives the run below.
  options.on_window_opened = [&round](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
    round.window = id;
    round.entity = e;
    (void)e.update([](SelvorApp &s, gui::Context<SelvorApp> &cx) {
      s.settings.onboarding_done = true;
      cx.notify();
    });
    // The window mapped and drawn at its size before the key.
    round.after(400ms, [&round] { round.settle(0, [&round] { round.press(); }); });
  };
  // Returns once a step has called quit, so the status is read after the round is over. The
  // options are moved out, so the launch callback can serve only one launch.
  platform.run([&] { on_app_launched(app, std::move(options)); });
  return round.status;
}

} // namespace selvor::bench
