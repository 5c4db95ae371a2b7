#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

namespace shell {

// One row of the workspace switcher: a workspace (its position in the list) or the create row.
struct WorkspaceSwitchEntry {
  std::optional<std::size_t> workspace; // none: the create row
  friend bool operator==(const WorkspaceSwitchEntry &, const WorkspaceSwitchEntry &) = default;
};

std::vector<WorkspaceSwitchEntry> workspace_switch_entries(const SelvorApp &app);
void move_workspace_selection(SelvorApp &app, int delta);
// Enter in the switcher: switches, creates, or asks for the new workspace's name.
void confirm_workspace_switcher(SelvorApp &app);
// Escape and a press on the backdrop.
void close_workspace_switcher(SelvorApp &app);

void create_workspace(SelvorApp &app, const std::string &name);
// Loads the workspace in the background and puts it in once read; the last switch started wins.
void switch_workspace(SelvorApp &app, const std::string &id);

} // namespace shell
} // namespace selvor
