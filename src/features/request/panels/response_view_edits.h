#pragma once

#include "gui/core/app.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"
#include "input/field_id.h"
#include "shell/animation_state.h"

#include <cstddef>
#include <optional>
#include <string>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

// What the response view's listeners change. Those returning bool tell whether anything
// changed, so that the caller redraws only then.

// A tab header pressed: it becomes the shown tab, scrolled into view, and the profile is saved.
void select_response_tab(SelvorApp &app, std::size_t index);
// The hover pill glides to a measured tab header, and leaves with the pointer.
bool hover_response_tab(SelvorApp &app, std::size_t index, gui::Instant now);
bool leave_response_tabs(SelvorApp &app, gui::Instant now);
// The tab row's left edge and a header's place in it, as laid out this frame.
bool record_response_tab_row(SelvorApp &app, float left);
bool record_response_tab_slot(SelvorApp &app, std::size_t index, float left, float width);
bool record_response_view_bounds(SelvorApp &app, gui::Bounds bounds);

// The search bar's options and steps, and its field taking the focus.
void toggle_response_search_case(SelvorApp &app);
void toggle_response_search_word(SelvorApp &app);
void step_response_search(SelvorApp &app, bool backwards);
void focus_response_search(SelvorApp &app, const FieldId &field);

// The body's scrollbar: fades in with the pointer over the body, out a second after it left.
bool fade_response_scrollbar(SelvorApp &app, bool entered, gui::Instant now);
void set_response_scrollbar_drag(SelvorApp &app, std::optional<float> grab);

} // namespace selvor::panels

namespace selvor::ui {

// Copies the selection, else the error line, else the shown text, and shows the copied look
// for 2 s.
void copy_response_selection(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window);

// The copy button of an example row: its body to the clipboard, the copied look for 2 s.
void copy_response_example(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window,
                           std::size_t index, const std::string &body);

} // namespace selvor::ui
