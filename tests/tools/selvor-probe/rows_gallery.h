#pragma once

#include "base/error.h"
#include "gui/core/app.h"

#include <expected>
#include <string>

namespace probe {

// A window showing every row of the main window's lists in its states, from fixed state.
std::expected<gui::WindowId, selvor::Error> open_rows_gallery(gui::App &app);

} // namespace probe
