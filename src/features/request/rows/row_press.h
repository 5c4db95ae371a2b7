#pragma once

#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "shell/view_update.h"

#include <functional>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// A left-button press that stops at this element, runs `act` on the live root object and
// redraws; nothing once the root object is gone.
using RowAction = std::function<void(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &)>;
gui::Div::Listener<gui::MouseDownEvent> row_press(const shell::ViewUpdate &update, RowAction act);

// The update handle of the rows drawn from a weak root object, for the callers that hold one.
shell::ViewUpdate row_update_of(const gui::WeakEntity<SelvorApp> &weak);

} // namespace selvor::ui
