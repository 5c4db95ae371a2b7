#pragma once

#include "gui/core/entity.h"
#include "gui/exec/clock.h"
#include "gui/window/input_event.h"

#include <string>

namespace gui {
class App;
class Window;
} // namespace gui

namespace selvor {

struct SelvorApp;

// Who took a key press: the stage of the root key handler (1 to 8; 0 when none did) and the
// operation that ran.
struct KeyOutcome {
  int stage = 0;
  std::string operation;
  bool handled() const { return stage != 0; }
  friend bool operator==(const KeyOutcome &, const KeyOutcome &) = default;
};

// One key press as the root key handler sees it.
struct RootKey {
  SelvorApp &app;
  const gui::KeyDownEvent &event;
  gui::Window *window;
  gui::App &cx;
  // For the double-press timers.
  gui::WeakEntity<SelvorApp> self;
};

} // namespace selvor
