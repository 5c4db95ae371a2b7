#pragma once

#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/asset_source.h"
#include "gui/platform/platform.h"
#include "gui/testing/fake_clock.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

class QtTextSystem;

// Background work queued and run on the test's own thread, in order, by run_until_parked.
class DeterministicBackground final : public BackgroundExecutor {
public:
  explicit DeterministicBackground(const FakeClock &clock) : clock_(clock) {}
  void post(std::function<void()> fn) override { ready_.push_back(std::move(fn)); }
  void post_after(Duration d, std::function<void()> fn) override {
    delayed_.push_back({clock_.now() + d, std::move(fn)});
  }
  // Runs what is due; returns whether anything ran.
  bool run_ready();
  bool next_timer(Instant &when) const;

private:
  const FakeClock &clock_;
  std::deque<std::function<void()>> ready_;
  std::vector<std::pair<Instant, std::function<void()>>> delayed_;
};

// A window without an OS window: a size, a scale factor and flags that tests set.
class HeadlessWindow final : public PlatformWindow {
public:
  explicit HeadlessWindow(Size size) : size_(size) {}
  ~HeadlessWindow() override;
  void set_callbacks(PlatformWindowCallbacks cb) override { callbacks = std::move(cb); }
  Size content_size() const override { return size_; }
  float scale_factor() const override { return scale; }
  bool is_active() const override { return active; }
  bool is_maximized() const override { return maximized; }
  bool is_fullscreen() const override { return fullscreen; }
  Decorations decorations() const override {
    return client_drawn ? Decorations::client : Decorations::server;
  }
  Tiling tiling() const override { return maximized || fullscreen ? Tiling::all() : tiling_flags; }
  bool is_transparent() const override { return transparent; }
  void set_title(const std::string &t) override { title = t; }
  void set_background(WindowBackground b) override { background = b; }
  void set_client_inset(float inset) override { client_inset = inset; }
  void set_cursor(CursorStyle c) override { cursor = c; }
  void request_frame() override { frame_requested = true; }
  void request_animation_frame() override { animation_frame_requested = true; }
  void present(const Scene &) override { ++presented; }
  void minimize() override { minimized = true; }
  void toggle_maximized() override { maximized = !maximized; }
  void toggle_fullscreen() override { fullscreen = !fullscreen; }
  void start_move() override { ++moves; }
  void start_resize(ResizeEdge e) override { resizes.push_back(e); }
  void close() override;
  void request_size(Size s) override { resize(s); }
  void resize(Size s);
  bool accessibility_active() const override { return reader; }
  void accessibility_changed(const AccessTree &tree) override {
    ++trees;
    last_tree = &tree;
  }

  PlatformWindowCallbacks callbacks;
  Size size_;
  float scale = 1;
  bool active = true, maximized = false, fullscreen = false, minimized = false;
  Tiling tiling_flags;
  // As under a compositor; tests of an opaque window clear it.
  bool transparent = true;
  bool client_drawn = true;
  std::string title;
  WindowBackground background = WindowBackground::opaque;
  float client_inset = 0;
  CursorStyle cursor = CursorStyle::arrow;
  bool frame_requested = false;
  bool animation_frame_requested = false;
  std::optional<Instant> drawn_at; // the clock's time at the last frame
  int presented = 0;
  int moves = 0;
  std::vector<ResizeEdge> resizes;
  bool closed = false;
  std::vector<HeadlessWindow *> *registry = nullptr;
  // A screen reader listens: frames build their tree of described elements.
  bool reader = false;
  int trees = 0;
  const AccessTree *last_tree = nullptr;
};

// The platform of tests: fake clock, deterministic executors, Qt's text system on the
// offscreen backend, in-memory clipboard and scripted dialogs.
class HeadlessPlatform final : public Platform {
public:
  HeadlessPlatform();
  ~HeadlessPlatform() override;

  const Clock &clock() const override { return clock_; }
  ForegroundExecutor &foreground() override { return foreground_; }
  BackgroundExecutor &background() override { return background_; }
  TextSystem &text_system() override;
  void set_asset_source(std::shared_ptr<const AssetSource> assets) override;
  const AssetSource *asset_source() const override { return assets_.get(); }
  std::expected<std::unique_ptr<PlatformWindow>, Error>
  open_window(const WindowOptions &options) override;
  std::optional<Bounds> primary_display_bounds() const override { return display; }
  void write_to_clipboard(const std::string &text) override { clipboard = ClipboardItem{{text}}; }
  std::optional<ClipboardItem> read_from_clipboard() const override { return clipboard; }
  bool open_url(const std::string &url) override {
    opened_urls.push_back(url);
    return opens_urls;
  }
  void reveal_path(const std::string &path) override { revealed_paths.push_back(path); }
  void beep() override { ++beeps; }
  Task<std::optional<std::vector<std::string>>>
  prompt_for_paths(const PathPromptOptions &options) override;
  Task<std::optional<std::string>> prompt_for_new_path(const std::string &directory,
                                                       const std::string &name) override;
  void decode(ImageData &image) override;
  int run(std::function<void()> on_launched) override;
  void quit() override { ++quit_requests; }
  void restart_after_exit(const std::string &path) override { restart_paths.push_back(path); }

  FakeClock &fake_clock() { return clock_; }
  // Runs foreground and background work and draws windows that asked for a frame, until
  // nothing is left to do at the current time.
  void run_until_parked();
  // Moves the clock, firing timers in order of their deadlines.
  void advance_clock(Duration d);
  std::vector<HeadlessWindow *> windows() const;

  // Scripted services.
  void answer_next_open_dialog(std::optional<std::vector<std::string>> paths) {
    open_answers.push_back(std::move(paths));
  }
  void answer_next_save_dialog(std::optional<std::string> path) {
    save_answers.push_back(std::move(path));
  }

  std::optional<Bounds> display = Bounds{{0, 0}, {1920, 1080}};
  std::optional<ClipboardItem> clipboard;
  std::vector<std::string> opened_urls, revealed_paths, restart_paths;
  // Whether a program takes the addresses `open_url` is given.
  bool opens_urls = true;
  int beeps = 0;
  int quit_requests = 0;
  std::deque<std::optional<std::vector<std::string>>> open_answers;
  std::deque<std::optional<std::string>> save_answers;
  std::vector<PathPromptOptions> asked_open;
  std::vector<std::pair<std::string, std::string>> asked_save;
  std::vector<WindowOptions> opened_windows;

private:
  FakeClock clock_;
  ForegroundExecutor foreground_{clock_};
  DeterministicBackground background_{clock_};
  std::unique_ptr<QtTextSystem> text_;
  std::shared_ptr<const AssetSource> assets_;
  std::vector<HeadlessWindow *> windows_;
};

} // namespace gui
