#pragma once

#include "input/text_input.h"

#include <array>
#include <string_view>

namespace selvor::input {

// The 44 text_input actions, in the order the field registers their listeners.
extern const std::array<std::string_view, 44> text_input_action_names;

// Performs the action named `name` ("text_input::Backspace") on the field. Returns false when
// the action passes on to the views around the field.
bool perform_text_input_action(TextInput &input, std::string_view name, TextInput::Cx &cx);

} // namespace selvor::input
