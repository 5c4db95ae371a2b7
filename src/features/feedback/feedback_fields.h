#pragma once

#include "gui/element/div.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/shell_colors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::ui {

// The problem the feedback form found with a field: 0 title, 1 description, 2 e-mail, 3 none.
std::optional<std::string_view> feedback_hint_text(std::uint8_t hint);
// An error wins over the focus.
gui::Hsla feedback_frame_border(FieldId field, FieldId focused, bool error, const ShellColors &c);
// The bordered box of one of the form's single-line fields, around its hosted input.
gui::Div feedback_field_frame(FieldId field, FieldId focused,
                              std::optional<gui::Entity<input::TextInput>> input, bool error,
                              const ShellColors &c);
// The label over the framed field, with the hint under it when there is one.
gui::Div feedback_field_label(std::string label, std::uint8_t hint, gui::Div framed,
                              const ShellColors &c);

} // namespace selvor::ui
