#pragma once

#include "app/selvor_app.h"
#include "gui/element/div.h"
#include "shell/shell_colors.h"

#include <string_view>

namespace selvor::ui {

// A 28 px framed single-line field hosting the template field of `field`: the focus border
// while it has the focus, the code font at `text_size`, no border or fill of its own.
gui::Div input_field_frame(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                           std::string_view text, std::string_view placeholder,
                           const ShellColors &c, float text_size = 12);

} // namespace selvor::ui
