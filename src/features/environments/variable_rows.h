#pragma once

#include "domain/records/body.h"
#include "domain/records/variables.h"
#include "features/request/request_views.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One path parameter under "Path": its name (amber while the value is blank), value and note.
gui::AnyElement path_param_row(const RowInputs &in, std::size_t i, const KeyValue &row,
                               const ShellColors &c, const RowFields *fields = nullptr);
// One capture of the Vars tab: check box, name pill, expression and delete button.
gui::AnyElement capture_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                            const PostResponseVar &row, const ShellColors &c,
                            const RowFields *fields = nullptr);
// One pre-request variable: check box, key, value (masked when secret), secret eye, delete.
gui::AnyElement request_var_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                                const EnvVar &row, const ShellColors &c,
                                const RowFields *fields = nullptr);
// The same, with the focus read from the app.
gui::AnyElement path_param_row(const SelvorApp &app, std::size_t i, const KeyValue &row,
                               const ShellColors &c, const RowFields *fields = nullptr);
gui::AnyElement capture_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                            std::size_t i, const PostResponseVar &row, const ShellColors &c,
                            const RowFields *fields = nullptr);
gui::AnyElement request_var_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                std::size_t i, const EnvVar &row, const ShellColors &c,
                                const RowFields *fields = nullptr);

// The text a secret value shows while its field is not focused: one "*" per byte.
std::string masked_text(std::string_view value);

} // namespace selvor::ui
