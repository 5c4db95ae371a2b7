#pragma once

#include "domain/records/request.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/rows/option_rows.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/rows_state.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/bulk_edit_mode.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// An editor of the Body tab: its host and the completion popup at its caret.
struct BodyEditor {
  EditorHost host;
  std::function<std::optional<gui::AnyElement>()> completions;
};

// What the Body tab shows besides its request, gathered by the caller. Only the shown mode's
// editors are filled.
struct BodyPanelInputs {
  // The shown request; it outlives the frame's drawing.
  const RequestState *request = nullptr;
  // The mode selector's state: the active tab's mode and format, and whether its menu is open.
  BodyModeInputs mode;
  RowInputs rows;
  RowFields fields;
  // The table edited as text, if any, and that text.
  input::BulkTable bulk_table = input::BulkTable::none;
  std::string bulk_text;
  EditorHost bulk_editor;
  // Raw: the body's editor; GraphQL: the query's and the variables'.
  BodyEditor body, query, variables;
  // The raw body's search bar, while it is open: the query and the current match.
  bool search_open = false;
  std::string search_query;
  std::optional<std::size_t> search_current;
};
// The Body tab drawn from its inputs: the mode selector and the panel of the request's mode.
gui::AnyElement body_panel(const rows::RowsState &rows, const BodyPanelInputs &in,
                           const ShellColors &c, const shell::ViewUpdate &update);

// The Body tab of a request whose method may carry a body, for the window's active request.
gui::AnyElement render_body_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c);

} // namespace selvor::ui
