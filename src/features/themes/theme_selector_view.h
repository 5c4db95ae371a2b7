#pragma once

#include "components/palette.h"
#include "features/themes/theme_selector_state.h"
#include "gui/element/element.h"
#include "shell/root_frame.h"
#include "shell/view_update.h"

#include <cstddef>
#include <string>
#include <vector>

namespace selvor::ui {

// The theme selector: its search field, the matching themes (previewed as the highlight moves)
// and the footer's docs and gallery buttons.
gui::AnyElement render_theme_selector(RootFrame &frame, gui::Window &window);

// A theme the selector lists: its position in the theme list and its name.
struct ListedTheme {
  std::size_t index = 0;
  std::string name;
};

// The same drawn from the selector's state and the themes it lists, under `search_row`.
gui::AnyElement render_theme_selector_view(const shell::ThemeSelectorState &state,
                                           const std::vector<ListedTheme> &listed,
                                           gui::AnyElement search_row,
                                           const components::ShellColors &c,
                                           const shell::ViewUpdate &update);

} // namespace selvor::ui
