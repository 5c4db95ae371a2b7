/*
 * Runs windows, timers and background work on the calling thread under a clock that only moves on
 * request. run_until_parked alternates between ready work and requested frames until neither is
 * left, and advance_clock repeats that at each timer deadline on the way to its target. Windows
 * belong to their callers, while the platform keeps raw pointers to them that each window removes
 * when destroyed. Dialogs answer at once from queues filled beforehand.
 */
#include "gui/testing/headless_platform.h"

#include "gui/qt/qt_renderer.h"
#include "gui/qt/qt_text_system.h"
#include "gui/scene/image_data.h"

#include <algorithm>
#include <unordered_map>

namespace gui {

// Moves due entries to the back of the ready queue in posting order, not deadline order. Work
// posted by a running function joins the same drain, but delayed work waits for the next call,
// even with no delay.
bool DeterministicBackground::run_ready() {
  bool any = false;
  Instant now = clock_.now();
  for (size_t i = 0; i < delayed_.size();) {
    if (delayed_[i].first <= now) {
      ready_.push_back(std::move(delayed_[i].second));
      delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  while (!ready_.empty()) {
    auto fn = std::move(ready_.front());
    ready_.pop_front();
    fn();
    any = true;
  }
  return any;
}

bool DeterministicBackground::next_timer(Instant &when) const {
  if (delayed_.empty())
    return false;
  when = std::min_element(delayed_.begin(), delayed_.end(), [](auto &a, auto &b) {
           return a.first < b.first;
         })->first;
  return true;
}

// `closed` is set before the callback, so a nested close() returns at once and the callback runs a
// single time.
void HeadlessWindow::close() {
  if (closed)
    return;
  if (callbacks.should_close && !callbacks.should_close())
    return;
  closed = true;
  if (callbacks.closed)
    callbacks.closed();
}

// The registry is the platform's own list, so the platform must outlive its windows.
HeadlessWindow::~HeadlessWindow() {
  if (registry)
    std::erase(*registry, this);
}

void HeadlessWindow::resize(Size s) {
  size_ = s;
  if (callbacks.resized)
    callbacks.resized();
}

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() = default;

TextSystem &HeadlessPlatform::text_system() {
  if (!text_) {
    // Qt's font classes need an application object, so it has to come first.
    ensure_qt_application(/*offscreen=*/true);
    text_ = std::make_unique<QtTextSystem>();
  }
  return *text_;
}

void HeadlessPlatform::set_asset_source(std::shared_ptr<const AssetSource> assets) {
  assets_ = std::move(assets);
}

// The caller owns the window. The size in `bounds`, when given, wins over `size`.
std::expected<std::unique_ptr<PlatformWindow>, Error>
HeadlessPlatform::open_window(const WindowOptions &options) {
  opened_windows.push_back(options);
  auto w = std::make_unique<HeadlessWindow>(options.bounds ? options.bounds->size : options.size);
  w->title = options.title;
  windows_.push_back(w.get());
  w->registry = &windows_;
  return std::unique_ptr<PlatformWindow>(std::move(w));
}

std::vector<HeadlessWindow *> HeadlessPlatform::windows() const { return windows_; }

Task<std::optional<std::vector<std::string>>>
HeadlessPlatform::prompt_for_paths(const PathPromptOptions &options) {
  asked_open.push_back(options);
  std::optional<std::vector<std::string>> answer;
  if (!open_answers.empty()) {
    answer = std::move(open_answers.front());
    open_answers.pop_front();
  }
  // No selection counts as none.
  if (answer && answer->empty())
    answer.reset();
  return ready_task(std::move(answer));
}

Task<std::optional<std::string>> HeadlessPlatform::prompt_for_new_path(const std::string &directory,
                                                                       const std::string &name) {
  asked_save.push_back({directory, name});
  std::optional<std::string> answer;
  if (!save_answers.empty()) {
    answer = std::move(save_answers.front());
    save_answers.pop_front();
  }
  return ready_task(std::move(answer));
}

void HeadlessPlatform::decode(ImageData &image) { qt_decode_image(image); }

// Returns once nothing is left to do at the current time, without waiting for quit().
int HeadlessPlatform::run(std::function<void()> on_launched) {
  if (on_launched)
    on_launched();
  run_until_parked();
  return 0;
}

void HeadlessPlatform::run_until_parked() {
  // A window that keeps asking for frames gets a few at this instant; the rest wait for the
  // clock to move. An animation's frame waits for the clock at once: at the same instant it
  // would draw the same picture again.
  std::unordered_map<HeadlessWindow *, int> frames;
  // Bounds the passes, so work that keeps posting more work cannot loop here forever.
  for (int guard = 0; guard < 10000; ++guard) {
    bool any = foreground_.run_ready();
    any = background_.run_ready() || any;
    // A copy, since a frame callback may open a window and so change windows_ during the loop.
    auto windows = windows_;
    const Instant now = clock_.now();
    for (auto *w : windows) {
      const bool due = w->frame_requested || (w->animation_frame_requested && w->drawn_at != now);
      if (due && !w->closed && frames[w]++ < 4) {
        // Cleared before the callback, so a request made while drawing counts for the next pass.
        w->frame_requested = false;
        w->animation_frame_requested = false;
        w->drawn_at = now;
        if (w->callbacks.frame)
          w->callbacks.frame();
        any = true;
      }
    }
    if (!any)
      return;
  }
}

// With a timer 4 ms away, advancing by 10 ms stops at 4 ms, runs what is due, then goes on to 10
// ms. Work due exactly at the target also runs, because the check comes after run_until_parked.
void HeadlessPlatform::advance_clock(Duration d) {
  Instant target = clock_.now() + d;
  for (;;) {
    run_until_parked();
    if (clock_.now() >= target)
      return;
    Instant next = target, t;
    if (foreground_.next_timer(t) && t < next)
      next = t;
    if (background_.next_timer(t) && t < next)
      next = t;
    // An overdue timer must not take the clock back.
    clock_.set(std::max(next, clock_.now()));
  }
}

} // namespace gui
