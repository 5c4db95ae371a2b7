#pragma once

#include "domain/records/body.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/rows_state.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

inline constexpr std::array<std::string_view, 5> request_methods = {"GET", "POST", "PUT", "PATCH",
                                                                    "DELETE"};
// The theme colour of a method name; GET and any unknown name share the success colour.
gui::Hsla method_color(std::string_view method, const ShellColors &c);

// What the body-mode selector shows of the active request and its menu.
struct BodyModeInputs {
  BodyMode mode = BodyMode::raw;
  RawFormat raw_format = RawFormat::json;
  bool menu_open = false;
};

// Row `index` of the method menu, id ("method-option", index).
gui::AnyElement method_option_row(const rows::RowsState &rows, std::string_view current,
                                  const shell::ViewUpdate &update, std::size_t index,
                                  std::string_view method, const ShellColors &c);
gui::AnyElement method_option_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                  std::size_t index, std::string_view method, const ShellColors &c);

// The body modes in the selector's order: Form URL Encoded, Multipart, GraphQL, Binary, Raw.
inline constexpr std::array<BodyMode, 5> body_mode_order = {
    BodyMode::form_url_encoded, BodyMode::multipart_form, BodyMode::graph_ql, BodyMode::binary_file,
    BodyMode::raw};
// Option `position` of the body-mode selector, id ("body-mode", position); the Raw option
// carries the format label and, while open, the format menu.
gui::AnyElement body_mode_option(const rows::RowsState &rows, const BodyModeInputs &in,
                                 const shell::ViewUpdate &update, std::size_t position,
                                 const ShellColors &c);
gui::AnyElement body_mode_option(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                 std::size_t position, const ShellColors &c);
// Row `index` of the code panel's language list, id ("lang-option", index): lit when it is the
// current language or under the pointer.
gui::AnyElement code_language_option(const rows::RowsState &rows, std::size_t current,
                                     const shell::ViewUpdate &update, std::size_t index,
                                     const ShellColors &c);
gui::AnyElement code_language_option(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     std::size_t index, const ShellColors &c);
// Row `position` of the raw-format menu, id ("raw-format", position).
gui::AnyElement raw_format_row(const rows::RowsState &rows, RawFormat current,
                               const shell::ViewUpdate &update, std::size_t position,
                               const ShellColors &c);
gui::AnyElement raw_format_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                               std::size_t position, const ShellColors &c);
// One field of the Form URL Encoded panel: check box, key, value, delete button.
gui::AnyElement form_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                         const KeyValue &row, const ShellColors &c,
                         const RowFields *fields = nullptr);
gui::AnyElement form_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                         std::size_t i, const KeyValue &row, const ShellColors &c,
                         const RowFields *fields = nullptr);

} // namespace selvor::ui
