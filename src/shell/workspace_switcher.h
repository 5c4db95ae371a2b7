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
// Reads and puts in the workspace on this thread; false when it did not switch.
bool switch_workspace_now(SelvorApp &app, const std::string &id);
// Removes a workspace, switching away first when it is the active one.
void delete_workspace(SelvorApp &app, const std::string &id);

// A row's delete button: the confirmation asks, not yet armed.
void ask_delete_workspace(SelvorApp &app, std::size_t index);
// The confirmation's Delete (or its second Enter) and Cancel.
void confirm_pending_delete(SelvorApp &app);
void cancel_pending_delete(SelvorApp &app);

} // namespace shell
} // namespace selvor
