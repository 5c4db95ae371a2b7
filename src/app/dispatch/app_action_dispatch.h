#pragma once

#include "keymap/app_actions.h"

#include <string_view>

namespace gui {
class App;
class Window;
} // namespace gui

namespace selvor {

struct SelvorApp;

// What a dispatch did: whether it handled the action, and the operation that ran (for tests
// and the probe; empty when nothing ran).
struct DispatchResult {
  bool handled = false;
  std::string_view operation;
};

// While this holds, application actions are left to the root key handler, which gives the
// git views' keys precedence.
bool root_key_handler_owns_keyboard(const SelvorApp &app);

// Runs the handler of one application action. `window` may be null (no keyboard focus to move).
DispatchResult dispatch_app_action(SelvorApp &app, AppActionIndex index, gui::Window *window,
                                   gui::App &cx);

// The quit steps: nothing while a quit already waits; a sync before closing may hold it;
// otherwise the application quits. True when the quit went ahead.
bool request_app_quit(SelvorApp &app, gui::App &cx, bool quit_now = true);

} // namespace selvor
