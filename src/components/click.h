#pragma once

#include "gui/element/div.h"

#include <functional>

namespace selvor::components {

// Whether a control acts when its button goes down or on a completed click.
enum class Acts { on_press, on_click };

// Stops a left press at the element, so that nothing behind it takes it.
void stop_press(const gui::MouseDownEvent &, gui::Window &w);

// A press listener run on the release that completes a click, with the release's place, keys
// and count: for `Div::on_click` beside `stop_press`.
gui::Div::Listener<gui::MouseUpEvent> as_click(gui::Div::Listener<gui::MouseDownEvent> on_press);

// A completed left click on `d` runs `fn`: a press dragged off it and released elsewhere does
// nothing. The press goes no further than `d`, and neither does the release that clicks. `d`
// needs an id.
gui::Div &on_left_click(gui::Div &d,
                        std::function<void(const gui::MouseUpEvent &, gui::Window &)> fn);
// The same for an action that needs nothing of the event.
gui::Div &on_left_click(gui::Div &d, std::function<void(gui::Window &)> fn);
// Both for an element being built.
gui::Div &&on_left_click(gui::Div &&d,
                         std::function<void(const gui::MouseUpEvent &, gui::Window &)> fn);
gui::Div &&on_left_click(gui::Div &&d, std::function<void(gui::Window &)> fn);

} // namespace selvor::components
