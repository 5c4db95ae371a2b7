#pragma once

#include "gui/platform/platform.h"
#include "gui/window/accessibility.h"

#include <memory>

class QWindow;

namespace gui {

// A window's elements as Qt's accessibility layer sees them (AT-SPI on Linux): the window's own
// interface, one child per described element of the last frame, and the events a reader
// listens for, found by comparing each frame's tree with the one before.
class QtAccess {
public:
  QtAccess(QWindow &window, const PlatformWindowCallbacks &callbacks);
  ~QtAccess();
  QtAccess(const QtAccess &) = delete;
  QtAccess &operator=(const QtAccess &) = delete;

  // Whether a reader (or the bridge told to be always on) listens.
  static bool active();
  // Calls `changed` on the main loop whenever that turns on or off.
  static void on_active_changed(QWindow &window, std::function<void(bool)> changed);
  void update(const AccessTree &tree);

  struct State;

private:
  std::shared_ptr<State> state_;
};

// Installs the factory that gives Qt the interface of a window drawn by `gui`.
void install_access_factory();

} // namespace gui
