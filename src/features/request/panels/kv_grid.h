#pragma once

#include "domain/records/request.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "input/bulk_edit_mode.h"
#include "input/field_view.h"
#include "shell/shell_colors.h"

#include <optional>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

using AppHandler = void (*)(SelvorApp &);

// The colours of the panels' text editors under the theme.
input::FieldTheme editor_theme(const ShellColors &c);
// A multi-line editor of `id` showing `text`, kept to it while another field has the focus.
input::FieldViewArgs editor_args(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id,
                                 const std::string &text, const input::FieldTheme &theme);
// The highlighter's language without colouring.
inline constexpr auto plain_language = static_cast<input::HighlightLanguage>(8);

// A caption line; with a table, its Bulk Edit toggle at the end.
gui::AnyElement render_kv_section_header(const SelvorApp &app,
                                         const gui::WeakEntity<SelvorApp> &weak,
                                         std::optional<std::string_view> caption,
                                         std::optional<input::BulkTable> table,
                                         const ShellColors &c);
// "Bulk Edit" in grid mode, "Key-Value Edit" while `table` is edited as text.
gui::AnyElement render_bulk_edit_toggle(const SelvorApp &app,
                                        const gui::WeakEntity<SelvorApp> &weak,
                                        input::BulkTable table, const ShellColors &c);
// The hint and the text area of the table in bulk edit.
gui::AnyElement render_bulk_edit_area(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                      const ShellColors &c);

// The query parameter (`params`) or header rows of the active request, one per line; the
// check boxes fade while their transitions run.
gui::AnyElement render_kv_rows(const SelvorApp &app, gui::Window &window, const RowFields &fields,
                               gui::WeakEntity<SelvorApp> weak, const std::vector<KeyValue> &rows,
                               bool params, bool show_notes, const ShellColors &c);
// `enabled` is the check box's progress from off (0) to on (1).
gui::AnyElement render_kv_row(const RowFields &fields, const gui::WeakEntity<SelvorApp> &weak,
                              std::size_t i, const KeyValue &row, float enabled, bool params,
                              bool show_notes, const ShellColors &c);

// The dashed add button under a list.
gui::AnyElement render_add_row_button(const char *id, const char *label,
                                      const gui::WeakEntity<SelvorApp> &weak, AppHandler handler,
                                      const ShellColors &c);
// One hint or empty-state line of a panel.
gui::AnyElement render_panel_hint(std::string_view text, const ShellColors &c);

} // namespace selvor::ui
