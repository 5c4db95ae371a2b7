#pragma once

#include "features/request/rows/template_field.h"
#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The cells of the panels' rows: key pills, value cells and the frames around them.

// The width of a key pill for its text: (n × 7.5 + 22) / 0.95 for n characters, 96 to 240.
float key_cell_width(std::string_view key);
// A cell showing a field's text, or its placeholder when empty, on one line.
gui::Div row_text_cell(std::string_view text, std::string_view placeholder, const ShellColors &c);
// The fixed-height wrapper that centres a control in a row.
gui::Div row_slot(float height);

// What a row needs to host the inputs of its cells. Rows drawn without it show their cells'
// texts read-only.
struct RowFields {
  FieldId focused = FieldId::none();
  // The completion popup that hangs below the field while one belongs to it.
  std::function<std::optional<gui::AnyElement>(FieldId, const ShellColors &)> popup;
  // The field drawn as a template field (coloured placeholders, the input while focused).
  std::function<gui::Div(FieldId, std::string_view text, std::string_view placeholder,
                         const TemplateFieldOptions &, const ShellColors &)>
      template_field;
  // Whether a value-like cell shows its whole text.
  std::function<bool(FieldId, std::string_view text)> expands;
  // Puts a field drawn otherwise than as a template field in the Tab order, where it is drawn.
  std::function<void(FieldId)> tab_stop;
};
// What the row fields are made from: the template fields' inputs and the cells' widths.
struct RowFieldInputs {
  // What every template field reads; each field's own input and width are filled per field.
  TemplateFieldInputs fields;
  // The "always show full" setting of key-value cells.
  bool always_show_full = false;
  // The widths the cells were last laid out at.
  std::unordered_map<FieldId, float, FieldIdHash> widths;
  // The window's part as a template field is drawn: its input, its place in the Tab order.
  std::function<void(FieldId, TemplateFieldInputs &)> host;
  std::function<void(FieldId)> tab_stop;
  std::function<std::optional<gui::AnyElement>(FieldId, const ShellColors &)> popup;
};
RowFields row_fields(RowFieldInputs in, const shell::ViewUpdate &update);
// The row fields of the window's root object, only for the frame being built.
RowFields row_fields(SelvorApp &app, gui::Context<SelvorApp> &cx);

// What a request's rows read of the window besides their own item, gathered by the caller.
struct RowInputs {
  FieldId focused = FieldId::none();
  // The "show notes" setting of key-value rows.
  bool show_notes = false;
};

struct CellLook {
  gui::Hsla text;
  bool masked = false; // one "*" per byte while not focused
  // A form's own field rather than a grid cell: one line, and a secret stays masked while typed
  // into, since anyone watching the screen would read it otherwise.
  bool standalone = false;
};
// A cell's text field: a template field, or the text read-only without inputs. A press
// focuses it. The caller sizes and fills it.
gui::Div row_field(const RowFields *fields, FieldId id, std::string_view text,
                   std::string_view placeholder, const CellLook &look, const ShellColors &c);

// Whether the cell of `id` shows its whole text (never without row fields).
bool cell_expands(const RowFields *fields, FieldId id, std::string_view text);
// The frame of a panel row (form fields, multipart parts, assertions): a pill, or a box with
// its items at the top while a cell shows its whole text; the focused border while active.
gui::Div panel_row_frame(gui::ElementId id, bool active, bool expanded, const ShellColors &c);

// A 32 px single-line field box around a cell: border (focused or not), the editor fill and
// JetBrains Mono at 12.5 px.
gui::Div boxed_field(gui::Div cell, bool focused, const ShellColors &c);
// The key pill of a panel row (form fields, multipart parts): width by its text, accent text.
gui::Div key_field(const RowFields *fields, FieldId id, std::string_view key, const ShellColors &c);
// The note cell of a row (placeholder "note"): 120 to 280 px by its length.
gui::Div note_field(const RowFields *fields, FieldId id, std::string_view note,
                    const ShellColors &c);
// The value cell of a panel row, taking the rest of the row, in a wrapper of id `id`.
gui::Div value_field(const RowFields *fields, gui::ElementId id, FieldId field_id,
                     std::string_view value, std::string_view placeholder, const ShellColors &c);
// The same for a two-field row (path parameters, captures): 26 px high, 12 px text.
gui::Div kv_value_field(const RowFields *fields, gui::ElementId id, FieldId field_id,
                        std::string_view value, std::string_view placeholder, const ShellColors &c);

} // namespace selvor::ui
