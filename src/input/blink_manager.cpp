/*
 * Turns a caret on and off with a chain of one-shot foreground timers, each toggle scheduling the
 * next. Gaining focus enters through the pause, whose timer starts the blinking. A pause or a loss
 * of focus raises the epoch, which ends the chain already running.
 */
#include "input/blink_manager.h"

#include "gui/exec/foreground_executor.h"

namespace selvor::input {
namespace {

using Duration = gui::Duration;

void after_interval(gui::Context<BlinkManager> &cx,
                    std::function<void(BlinkManager &, gui::Context<BlinkManager> &)> fn) {
  auto &fg = cx.app().foreground();
  fg.post_at(fg.now() + std::chrono::duration_cast<Duration>(BlinkManager::interval),
             [weak = cx.weak_self(), fn = std::move(fn)] {
               // A manager that is gone ends the chain.
               (void)weak.update([&](BlinkManager &m, gui::Context<BlinkManager> &c) { fn(m, c); });
             });
}

} // namespace

void BlinkManager::blink(uint64_t e, gui::Context<BlinkManager> &cx) {
  if (e != epoch || paused || !enabled)
    return;
  // With blinking off, the caret is left shown and no further timer is set.
  if (!blinking) {
    visible = true;
    cx.notify();
    return;
  }
  visible = !visible;
  cx.notify();
  after_interval(cx, [e](BlinkManager &m, gui::Context<BlinkManager> &c) { m.blink(e, c); });
}

void BlinkManager::pause_blinking(gui::Context<BlinkManager> &cx) {
  visible = true;
  paused = true;
  cx.notify();
  uint64_t e = ++epoch;
  after_interval(cx, [e](BlinkManager &m, gui::Context<BlinkManager> &c) {
    if (m.epoch != e)
      return;
    // Cleared before the call, because blink() returns at once while paused. That first blink
    // hides the caret, which the pause had left shown.
    m.paused = false;
    m.blink(e, c);
  });
}

void BlinkManager::focus_gained(gui::Context<BlinkManager> &cx) {
  enabled = true;
  pause_blinking(cx);
}

void BlinkManager::focus_lost(gui::Context<BlinkManager> &cx) {
  enabled = false;
  visible = false;
  ++epoch;
  cx.notify();
}

} // namespace selvor::input
