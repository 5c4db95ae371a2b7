#pragma once

#include "components/click.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

#include <functional>

namespace gui {
class Window;
}

namespace selvor::components {

// What a press on a backdrop does after its own step: most stop there; the settings page's lets
// the press go on to the window's own press listener (a press over the response body text
// starts a selection there as the page closes).
enum class BackdropPress : bool { stops, goes_on };

// The dimmed layer under a modal card: it fills the window and centres what it holds. A press on
// it, outside the card, goes to `on_press_outside`, and no further unless `press` says so. A
// layer that closes on a completed click takes the press and acts on the release over it.
gui::Div modal_backdrop(gui::ElementId id, std::function<void(gui::Window &)> on_press_outside,
                        BackdropPress press = BackdropPress::stops, Acts acts = Acts::on_press);

} // namespace selvor::components
