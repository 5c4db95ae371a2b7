#pragma once

#include "features/runner/collection_runner_services.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace selvor::ui {

// The rows [start, end) of a runner tab's request-selection list, `selected` ticked; indexes
// past the tree build nothing.
std::vector<gui::AnyElement> build_runner_request_rows(const RunnerTree &tree,
                                                       const std::set<std::string> &selected,
                                                       std::size_t start, std::size_t end,
                                                       const shell::ViewUpdate &update,
                                                       const ShellColors &c);

} // namespace selvor::ui
