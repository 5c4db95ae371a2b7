#pragma once

#include "domain/records/request.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/shared_scripts_tab.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the Script tab shows besides its request, gathered by the caller.
struct ScriptPanelInputs {
  // The shown request; it outlives the frame's drawing.
  const RequestState *request = nullptr;
  std::size_t selected = 0; // the sub-tab, 0 (Assert) to 4 (Shared)
  // The syntax a new script is written in.
  ScriptSyntax syntax = ScriptSyntax::scrivel;
  RowInputs rows;
  RowFields fields;
  SharedScriptsInputs shared;
  // The editor of the selected script sub-tab and its completion popup at the caret.
  EditorHost editor;
  std::function<std::optional<gui::AnyElement>()> completions;
  // The lines of the edited script that carry a diagnostic.
  std::vector<std::size_t> diagnostic_lines;
};
// The Script tab drawn from its inputs: the Assert, Pre, Post, Tests and Shared sub-tabs and
// the selected one's body.
gui::AnyElement script_panel(const ScriptPanelInputs &in, const ShellColors &c,
                             const shell::ViewUpdate &update);

// The Script tab of the window's active request.
gui::AnyElement render_script_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                    const ShellColors &c);

} // namespace selvor::ui
