#pragma once

#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "input/script_completions.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One row of the script completion popup, id ("script-completion", position): the kind's
// glyph, the name with the typed part in bold, the description and the signature (for a
// response field: its path, "From the last response" and its value). A candidate the script's
// syntax cannot carry is dimmed but still taken. A press inserts it.
gui::AnyElement script_completion_row(const shell::ViewUpdate &update, std::size_t position,
                                      const input::ScriptCompletionRow &row, const ShellColors &c);

} // namespace selvor::ui
