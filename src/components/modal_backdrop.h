#pragma once

#include "gui/element/div.h"
#include "gui/element/element_id.h"

#include <functional>

namespace gui {
class Window;
}

namespace selvor::components {

// The dimmed layer under a modal card: it fills the window and centres what it holds. A press on
// it, outside the card, goes to `on_press_outside` and no further.
gui::Div modal_backdrop(gui::ElementId id, std::function<void(gui::Window &)> on_press_outside);

} // namespace selvor::components
