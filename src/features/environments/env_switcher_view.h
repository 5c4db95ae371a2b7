#pragma once

#include "features/environments/env_switcher.h"
#include "gui/element/element.h"
#include "gui/element/scroll_handle.h"
#include "shell/root_frame.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One row of the environment switcher.
struct EnvSwitcherRow {
  sidebar::EnvSwitchEntry entry;
  // A name's tiers ("Collection · Global", ...) and the id its delete button removes.
  std::optional<std::string> badge;
  std::optional<std::string> delete_id;
};

// What the switcher lists, taken from the app by its entry.
struct EnvSwitcherInputs {
  std::vector<EnvSwitcherRow> rows;
  std::optional<std::string> active;
  std::size_t highlight = 0;
  std::string query;
  gui::ScrollHandle scroll;
};

// The environment switcher: its search field, "No Environment", the names of both tiers and
// the create row; only the search field while a name is being typed (`in` is none).
gui::AnyElement env_switcher_view(RootFrame &frame, const EnvSwitcherInputs *in);

// The same for the root: fills the inputs from the app.
gui::AnyElement render_env_switcher(RootFrame &frame, gui::Window &window);

// "Collection · Global", "Collection", "Global", or none when neither tier has the name.
std::optional<std::string> environment_scope_badge(const SelvorApp &app, const std::string &name);
// The id a row's delete removes: the collection's environment of that name, else the
// workspace's; none when neither has it.
std::optional<std::string> environment_row_id(const SelvorApp &app, const std::string &name);

} // namespace selvor::ui
