#pragma once

#include "gui/core/entity.h"
#include "gui/element/div.h"

#include <functional>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// A left-button press that stops at this element, runs `act` on the live root object and
// redraws; nothing once the root object is gone.
using RowAction = std::function<void(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &)>;
gui::Div::Listener<gui::MouseDownEvent> row_press(const gui::WeakEntity<SelvorApp> &weak,
                                                  RowAction act);

} // namespace selvor::ui
