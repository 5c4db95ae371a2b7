#pragma once

#include "domain/records/request_settings.h"
#include "features/request/rows/rows_state.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "gui/exec/clock.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The example copied last and when.
using CopiedExample = std::optional<std::pair<std::size_t, gui::Instant>>;
// The copy button's handler: the example's index and a copy of its body.
using CopyExample = void (*)(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &, std::size_t,
                             const std::string &);

// Whether example `index` is open: the chosen row, else the only example.
bool example_expanded(std::optional<std::size_t> expanded, std::size_t index, bool only_one);
// Copied less than 2 s ago (a clock that went back counts as recent).
bool example_recently_copied(const CopiedExample &copied, std::size_t index, gui::Instant now);

// One saved example of the Examples tab: status pill, name and copy button; opened, the request
// line, the headers and the body. A click on the header opens it and closes the others.
gui::AnyElement response_example_row(const rows::RowsState &rows, const shell::ViewUpdate &update,
                                     std::size_t index, const ResponseExample &example,
                                     bool only_one, const CopiedExample &copied, gui::Instant now,
                                     const ShellColors &c, CopyExample copy);
gui::AnyElement response_example_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     std::size_t index, const ResponseExample &example,
                                     bool only_one, const CopiedExample &copied, gui::Instant now,
                                     const ShellColors &c, CopyExample copy);

// Clicking an example's header: an open row closes every row, another row opens alone.
void toggle_example_row(SelvorApp &app, std::size_t index, bool was_expanded);

} // namespace selvor::ui
