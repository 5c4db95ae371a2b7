#pragma once

#include "gui/core/entity.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gui {
class Window;
struct Keystroke;
} // namespace gui

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

using AppRef = gui::WeakEntity<SelvorApp>;

// Tab and Shift+Tab: the keyboard moves to the next or previous control of the last frame in
// reading order (a modal's or an open menu's alone while one is open). Reaching a text field
// focuses it with its text selected; reaching another control leaves the fields. False when
// the frame has no control to go to. `self` presses the control once the key's handler is done with
// the app.
bool move_keyboard_focus(SelvorApp &app, gui::Window &window, const AppRef &self, bool backwards);

// A ring left on a control while a field took the focus since (a click, Ctrl+L) goes: the
// field is where the keyboard is.
void drop_stale_keyboard_ring(SelvorApp &app, gui::Window &window);

// The keys of a control the keyboard is on (not a text field): Tab, Space and Enter press it;
// on a sidebar row Up and Down move, Right and Left expand and collapse. The operation's name
// when a key acted.
std::optional<std::string> keyboard_focus_key(SelvorApp &app, gui::Window &window,
                                              const AppRef &self, const gui::Keystroke &key);

// With the keyboard on a sidebar row: opens that row's menu (a right press at its middle), then
// `then` acts with the row in hand (rename, the delete question), and a menu left open takes the
// keyboard. False when the keyboard is on no row.
bool act_on_focused_row(SelvorApp &app, gui::Window &window, const AppRef &self,
                        std::function<void(SelvorApp &)> then);

// F6 and Shift+F6: the keyboard goes to the next or previous pane (the sidebar, the request,
// the response, the environments panel, the status bar), on its first or chosen control. False
// when the window shows no other pane.
bool move_between_panes(SelvorApp &app, gui::Window &window, const AppRef &self, bool backwards);

// Once the next frame is drawn, the keyboard goes to the element whose id begins with
// `id_prefix` (the selected one of several).
void ring_on_element_once_drawn(gui::Window &window, std::string id_prefix);
// A control the keyboard pressed gives way to another (Finish Setup to the request page, Run to
// Stop, a rename ended by its keys): once the next frame is drawn, a ring left on nothing goes
// to the element `keyboard_to` of the focus state names. Nothing when the press was the
// pointer's.
void take_keyboard_request(SelvorApp &app, gui::Window &window);

// Whether the welcome page covers the main area: the keys that act on requests and tabs are
// held, as the request page behind it is not shown.
bool welcome_page_shown(const SelvorApp &app);
// While the welcome page covers the request page, a field of that page still focused (opening a
// request from the sidebar focuses its URL) lets the focus go, so no key types into or sends what
// is hidden. True when it did.
bool drop_covered_field(SelvorApp &app);
// An application action that acts on the request page or its tabs.
bool acts_on_request_page(std::string_view action);

} // namespace selvor::shell
