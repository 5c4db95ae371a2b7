#pragma once

#include "gui/geometry/geometry.h"
#include "shell/pending_delete.h"
#include "shell/progress_flow.h"

#include <optional>
#include <string>

namespace selvor::shell {

// What the overlays of the window show. The subsystem that owns an overlay sets its state;
// the root only tests it and draws the layer in its fixed order.
struct OverlayState {
  bool collections_menu_open = false;
  gui::Point collections_menu_position;
  bool response_menu_open = false;
  gui::Point response_menu_position;
  // The running import and collection opening; their owners set and clear them.
  std::optional<ProgressFlow> import_flow;
  std::optional<ProgressFlow> open_collection_flow;
  bool open_collection_choice = false;
  bool workspace_loading = false;
  bool close_sync_prompt = false;
  bool close_sync_running = false;
  std::optional<std::string> pending_delete_collection;
  std::optional<std::string> pending_unlink_collection;
  bool about_open = false;
  bool disk_conflict = false;
  bool settings_open = false;
  bool commit_modal_open = false;
  bool git_picker_modal = false;
  bool stash_modal_open = false;
  bool remote_log_open = false;
  bool git_confirmation = false;
  bool yaak_key_prompt_open = false;
  bool import_report_open = false;
  bool feedback_open = false;
  bool theme_selector_open = false;
  bool env_switcher_open = false;
  bool env_switcher_creating = false;
  bool workspace_switcher_open = false;
  bool workspace_switcher_creating = false;
  std::optional<PendingDelete> pending_delete;
  bool project_picker_open = false;
};

} // namespace selvor::shell
