#pragma once

#include "gui/exec/task.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {

// The first path a file or folder dialog answered with; none when it was cancelled, failed or
// chose nothing. The other paths are dropped.
gui::Task<std::optional<std::string>>
first_chosen_path(gui::Task<std::optional<std::vector<std::string>>> answer);

} // namespace selvor
