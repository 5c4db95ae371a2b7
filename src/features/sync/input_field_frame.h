#pragma once

#include "gui/core/app.h"
#include "gui/element/div.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"

#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// A 28 px framed single-line field around `field`, a template field of `kind`: the focus border
// while it has the focus, the code font at `text_size`, no border or fill of its own.
gui::Div input_field_frame(gui::Div field, FieldKind kind, bool focused, const ShellColors &c,
                           float text_size = 12);

// The same around the window's template field of `field`.
gui::Div input_field_frame(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                           std::string_view text, std::string_view placeholder,
                           const ShellColors &c, float text_size = 12);

} // namespace selvor::ui
