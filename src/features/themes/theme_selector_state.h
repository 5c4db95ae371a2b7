#pragma once

#include "gui/element/scroll_handle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace selvor::shell {

// The theme selector's highlight (a position in the theme list), the names it offers (none:
// every theme), the theme to put back when it is cancelled and the filter last reacted to.
struct ThemeSelectorState {
  std::size_t highlight = 0;
  std::optional<std::vector<std::string>> names;
  std::optional<std::string> before;
  // The filter text the list was last scrolled for.
  std::string query_seen;
  gui::ScrollHandle scroll;
};

} // namespace selvor::shell
