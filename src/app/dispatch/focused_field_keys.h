#pragma once

#include "app/dispatch/key_outcome.h"

#include <string>
#include <string_view>

namespace selvor {

// The last stage of the root key handler: the focused field's keys, the Enter and Escape
// chains and typed text. Stage 8 of the outcome.
KeyOutcome handle_focused_field_key(const RootKey &key);
// The status shown for text typed while no field has the focus.
inline constexpr std::string_view typed_without_field =
    "No field has the focus: Tab to one, or click it, to type there";

// A shell command's text made one line: backslash-newline continuations and carriage returns
// removed.
std::string join_continued_lines(std::string_view text);

// Within the 2 seconds of a double-press confirmation.
inline constexpr auto double_press_window = std::chrono::seconds(2);

} // namespace selvor
