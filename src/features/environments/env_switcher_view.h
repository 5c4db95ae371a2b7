#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The environment switcher: its search field, "No Environment", the names of both tiers and
// the create row.
gui::AnyElement render_env_switcher(RootFrame &frame, gui::Window &window);

// "Collection · Global", "Collection", "Global", or none when neither tier has the name.
std::optional<std::string> environment_scope_badge(const SelvorApp &app, const std::string &name);
// The id a row's delete removes: the collection's environment of that name, else the
// workspace's; none when neither has it.
std::optional<std::string> environment_row_id(const SelvorApp &app, const std::string &name);

} // namespace selvor::ui
