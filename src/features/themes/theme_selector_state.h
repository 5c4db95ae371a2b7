#pragma once

#include "gui/element/scroll_handle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace selvor::shell {

// The theme selector's highlight (a position in the theme list), the names it offers (none:
// every theme) and the theme to put back when it is cancelled.
struct ThemeSelectorState {
  std::size_t highlight = 0;
  std::optional<std::vector<std::string>> names;
  std::optional<std::string> before;
  gui::ScrollHandle scroll;
};

} // namespace selvor::shell
