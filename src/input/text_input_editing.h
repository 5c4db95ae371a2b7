#pragma once

#include "gui/geometry/geometry.h"
#include "input/text_input.h"

#include <vector>

namespace selvor::input {

// The line commands, motions and pointer selection of a field, between the buffer and the
// actions.

// Where an offset of the text before a batch lands after it.
size_t map_offset_through_edits(size_t offset, const std::vector<RangeEdit> &edits);

void indent_lines(TextInput &input, TextInput::Cx &cx);
void outdent_lines(TextInput &input, TextInput::Cx &cx);
// direction -1 up, +1 down; extend keeps the anchor.
void move_vertically(TextInput &input, int direction, bool extend, TextInput::Cx &cx);
size_t line_start_target(const TextInput &input, size_t offset);
size_t line_end_target(const TextInput &input, size_t offset);

// `point` in window coordinates.
void mouse_down(TextInput &input, gui::Point point, int click_count, bool shift, TextInput::Cx &cx);
void mouse_drag(TextInput &input, gui::Point point, TextInput::Cx &cx);
size_t offset_at_window_point(const TextInput &input, gui::Point point);

// Replaces the selection with `text` as one recorded edit (the shell's way to put text in).
void replace_input_selection(TextInput &input, std::string_view text, TextInput::Cx &cx);

} // namespace selvor::input
