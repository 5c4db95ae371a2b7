#pragma once

#include "gui/core/entity.h"

#include <cstdint>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::runner {

// The active runner tab's iteration count, used while it has no data rows; never below 1.
void set_runner_iterations(SelvorApp &app, std::uint32_t iterations);
void step_runner_iterations(SelvorApp &app, int delta);

// Asks for a CSV or JSON data file for the active runner tab.
void pick_runner_data_file(SelvorApp &app, gui::Context<SelvorApp> &cx);
// Reads `path` into the rows of that runner tab: one iteration per row. A file that cannot be
// read or holds no row changes nothing and says why.
void apply_runner_data_file(SelvorApp &app, const std::string &tab_id, const std::string &path);
// Back to the iteration count.
void clear_runner_data_file(SelvorApp &app);

} // namespace selvor::runner
