#pragma once

#include "gui/element/div.h"

namespace selvor {

struct SelvorApp;

// The root's listeners: one action listener per application action (to the dispatcher, unless
// the root key handler owns the keyboard) and the root key handler. The root view puts them on
// an element that encloses the focused one.
gui::Div with_root_listeners(gui::Div root, SelvorApp &app, gui::Context<SelvorApp> &cx);
// The action and key listeners alone, for a deferred popup: what it draws is not inside the
// root view, so keys and actions of a field focused in it would not reach the root.
gui::Div with_root_key_listeners(gui::Div root, SelvorApp &app, gui::Context<SelvorApp> &cx);

// Window close requests run the quit steps; the window closes only when they let it.
void guard_window_close(gui::Window &window, const gui::WeakEntity<SelvorApp> &self, gui::App &cx);
// A key that comes while the focused field is out of sight (not drawn, or under a page or modal
// drawn over it) finds no field focused: it acts as with the focus on nothing.
void guard_unshown_focus(gui::Window &window, const gui::WeakEntity<SelvorApp> &self);

} // namespace selvor
