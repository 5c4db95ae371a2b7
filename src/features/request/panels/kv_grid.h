#pragma once

#include "domain/records/request.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "input/bulk_edit_mode.h"
#include "input/field_view.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::panels {
struct PanelsState;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

using AppHandler = void (*)(SelvorApp &);

// The colours of the panels' text editors under the theme.
input::FieldTheme editor_theme(const ShellColors &c);

// What a multi-line editor needs of the window besides its text.
struct EditorHost {
  std::optional<gui::Entity<input::TextInput>> input; // the field's hosted input
  bool focused = false;                               // the window's focused field is this one
  // The variables its placeholders resolve against; none: placeholders are not coloured.
  std::shared_ptr<const VariableContext> scope;
};
// A multi-line editor of `id` showing `text`, kept to it while another field has the focus.
input::FieldViewArgs editor_args(FieldId id, const EditorHost &host, const std::string &text,
                                 const input::FieldTheme &theme, const shell::ViewUpdate &update);
// The window's host of `id`, its input made on first use.
EditorHost editor_host(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id);

// A caption line; with a table, its Bulk Edit toggle at the end. `edited` is the table in
// bulk edit, if any.
gui::AnyElement render_kv_section_header(input::BulkTable edited,
                                         std::optional<std::string_view> caption,
                                         std::optional<input::BulkTable> table,
                                         const ShellColors &c, const shell::ViewUpdate &update);
// "Bulk Edit" in grid mode, "Key-Value Edit" while `table` is the one edited as text.
gui::AnyElement render_bulk_edit_toggle(input::BulkTable edited, input::BulkTable table,
                                        const ShellColors &c, const shell::ViewUpdate &update);
// The hint and the text area of the table in bulk edit, showing `text`.
gui::AnyElement render_bulk_edit_area(const EditorHost &host, const std::string &text,
                                      const ShellColors &c, const shell::ViewUpdate &update);

// How the grid of a request's rows is drawn.
struct KvRowsInputs {
  // The shown tab's id: its rows' check-box fades are kept under it.
  std::string tab_id;
  bool params = true; // the query parameters, else the headers
  bool show_notes = false;
};
// The query parameter or header rows of the shown request, one per line or packed by the
// panels' grid layout; the check boxes fade while their transitions run.
gui::AnyElement render_kv_rows(const panels::PanelsState &panels, const KvRowsInputs &in,
                               gui::Window &window, const RowFields &fields,
                               const std::vector<KeyValue> &rows, const ShellColors &c,
                               const shell::ViewUpdate &update);
// `enabled` is the check box's progress from off (0) to on (1).
gui::AnyElement render_kv_row(const RowFields &fields, std::size_t i, const KeyValue &row,
                              float enabled, bool params, bool show_notes, const ShellColors &c,
                              const shell::ViewUpdate &update);

// The dashed add button under a list; a press runs `handler` on the app.
gui::AnyElement render_add_row_button(const char *id, const char *label, AppHandler handler,
                                      const ShellColors &c, const shell::ViewUpdate &update);
// One hint or empty-state line of a panel.
gui::AnyElement render_panel_hint(std::string_view text, const ShellColors &c);

} // namespace selvor::ui
