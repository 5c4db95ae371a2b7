#pragma once

#include "gui/keymap/keystroke.h"

#include <optional>
#include <string>

namespace gui {

// The key name of a Qt key code and its produced text ("a", "enter", "{"); none for keys
// that have no name here.
std::optional<std::string> qt_key_name(int qt_key, const std::string &text);
Modifiers qt_modifiers(int qt_modifiers);

} // namespace gui
