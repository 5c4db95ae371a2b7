#pragma once

#include "components/palette.h"
#include "features/settings/settings_sections.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "input/text_input.h"
#include "shell/root_frame.h"
#include "shell/view_update.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace selvor::ui {

// The settings window: search and section list on the left, the chosen section's page.
gui::AnyElement render_settings_overlay(RootFrame &frame, gui::Window &window);

// What the left column shows: the sections the search keeps, the lit one and the search field.
struct SettingsOverlayInputs {
  std::vector<shell::SettingsSearchMatch> matches;
  std::optional<std::size_t> lit;
  bool search_focused = false;
  std::optional<gui::Entity<input::TextInput>> search_input;
  // A press on the dimmed area around the window: it closes the page.
  std::function<void(gui::Window &)> close;
};

// `page` is the content area beside the column.
gui::AnyElement render_settings_overlay_view(const SettingsOverlayInputs &in, gui::AnyElement page,
                                             const components::ShellColors &c,
                                             const shell::ViewUpdate &update);

} // namespace selvor::ui
