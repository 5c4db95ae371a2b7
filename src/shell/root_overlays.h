#pragma once

#include "shell/shell_state.h"

#include <array>
#include <cstdint>
#include <vector>

namespace selvor::ui {

// The layers of the root above the body, in drawing order: a later one is on top.
enum class RootOverlay : std::uint8_t {
  app_menu,
  sidebar_context_menus,
  request_row_menu,
  collections_list_menu,
  response_menu,
  import_progress,
  open_collection_progress,
  open_collection_choice,
  workspace_switch_progress,
  close_sync_prompt,
  close_sync_progress,
  collection_confirmations,
  about,
  disk_conflict,
  settings,
  env_encryption_dialog,
  git_commit,
  git_picker,
  git_stash,
  git_remote_log,
  credential,
  git_confirm,
  yaak_key_prompt,
  import_report,
  feedback,
  theme_selector,
  env_switcher,
  workspace_switcher,
  pending_delete,
  project_picker,
  local_files_confirmation,
};
inline constexpr std::size_t root_overlay_count = 31;

// The overlays the state shows now, in drawing order.
std::vector<RootOverlay> shown_overlays(const shell::ShellState &s);

} // namespace selvor::ui
