#pragma once

#include "gui/core/app.h"

#include <filesystem>
#include <string>
#include <vector>

namespace selvor::update {

// The helper with its windows: a small progress window while the staged update is swapped
// in, and an error box when that fails. The app quits when the work is over (after the box
// is dismissed on a failure).
void show_update_helper(gui::App &app, const std::filesystem::path &self,
                        const std::vector<std::string> &args);

// The error box alone, for a failure before the work starts.
void show_helper_error(gui::App &app, const std::string &failure);

} // namespace selvor::update
