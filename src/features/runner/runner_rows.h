#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>
#include <vector>

namespace selvor::ui {

// The rows [start, end) of the active runner tab's request-selection list; indexes past the
// tree build nothing.
std::vector<gui::AnyElement> build_runner_request_rows(const SelvorApp &app, std::size_t start,
                                                       std::size_t end,
                                                       const gui::WeakEntity<SelvorApp> &weak,
                                                       const ShellColors &c);

} // namespace selvor::ui
