#pragma once

#include "gui/core/app.h"

#include <chrono>
#include <cstdint>

namespace selvor::input {

// Whether the caret of a field is drawn now. Blinking shows it 500 ms and hides it 500 ms;
// every caret move holds it shown for 500 ms. Older timers are cancelled by the epoch: a
// timer acts only while the epoch it started with is current.
class BlinkManager {
public:
  static constexpr std::chrono::milliseconds interval{500};

  uint64_t epoch = 0;
  bool blinking = true; // false: after the hold the caret stays shown
  bool paused = false;
  bool enabled = false; // the field has focus
  bool visible = false;

  bool caret_shown() const { return enabled && visible; }

  void blink(uint64_t e, gui::Context<BlinkManager> &cx);
  void pause_blinking(gui::Context<BlinkManager> &cx);
  void focus_gained(gui::Context<BlinkManager> &cx);
  void focus_lost(gui::Context<BlinkManager> &cx);
};

} // namespace selvor::input
