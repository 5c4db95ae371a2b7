#pragma once

#include "app/services/app_services.h"
#include "app/storage/linked_state.h"
#include "core/profile_tree.h"
#include "core/unlocked_env_keys.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/documents/session_document.h"
#include "domain/records/library_collection.h"
#include "domain/records/settings.h"
#include "features/environments/env_panel_state.h"
#include "features/feedback/feedback_state.h"
#include "features/import/import_scans.h"
#include "features/request/panels/panels_state.h"
#include "features/request/rows/rows_state.h"
#include "features/request/send/send_state.h"
#include "features/sidebar/sidebar_state.h"
#include "features/themes/theme_services.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/exec/clock.h"
#include "input/bulk_edit_mode.h"
#include "keymap/app_actions.h"
#include "shell/layout_state.h"
#include "shell/shell_state.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace gui {
class Window;
}

namespace selvor {

struct KeymapRuntime;
struct StartupEssentials;

// The one root object of the main window: everything it shows and edits. Main thread only.
struct SelvorApp {
  AppServices services;

  // Tabs, focus, menus, overlays and animations of the window.
  shell::ShellState shell;
  // The sidebar's lists, the open-collection flow and the environment switcher.
  sidebar::SidebarState sidebar;

  // Where the profile, workspaces and local files live.
  std::filesystem::path data_folder;

  // Workspaces.
  std::vector<WorkspaceEntry> workspaces;
  std::optional<std::string> active_workspace_id;
  std::optional<std::string> pending_workspace_id;
  std::uint64_t workspace_switch_token = 0;
  bool workspace_switching = false;
  bool collections_loading = false;

  // Panel widths and flags, the split and the divider drag.
  layout::LayoutState layout;
  // The request and response panels' own state.
  panels::PanelsState panels;

  // Session values.
  TextMap collection_environment_ids;
  std::optional<std::string> project_collection_id;
  SidebarView sidebar_view = SidebarView::history;
  std::set<std::string> expanded_collections;
  ResponsePanelTab response_panel = ResponsePanelTab::body;
  EnvPanelTab env_panel_tab = EnvPanelTab::collection;
  std::optional<std::string> active_environment_id;
  // What the environment panel picked and the list its open field is bound to.
  sidebar::EnvPanelState env_panel;

  // Settings and library.
  SettingsDocument settings;
  std::uint32_t git_sync_interval_minutes = 0;
  std::uint32_t sync_interval_choice_minutes = 5;
  // Shared copy-on-write: snapshots share the list; `collections_mut` makes it unique first.
  std::shared_ptr<std::vector<LibraryCollection>> library =
      std::make_shared<std::vector<LibraryCollection>>();
  // Counts the writes through `collections_mut`: what a view caches from the library is as old.
  std::uint64_t library_generation = 0;
  // The ids written through `collections_mut_for` since the last save's snapshot. They are the
  // whole change only while the library is still `library_at` at `generation`: any other write,
  // or a library replaced, makes the next save compare everything.
  struct LibraryEditLog {
    std::uint64_t since = 0, generation = 0;
    const void *library_at = nullptr;
    std::set<std::string, std::less<>> ids;
  } library_edits;
  std::vector<Environment> environments;
  std::vector<EnvVar> globals;
  std::vector<RequestItem> project_requests;
  std::vector<RequestItem> history;
  std::vector<RequestItem> favorites;
  CookieList cookie_jar;
  bool save_needed = false;
  // Outside edits of linked folders on their way in, and the disk conflict they raised.
  storage::LinkedWatchState linked;

  // What the scans of other clients' data on this machine found.
  ImportScans import_scans;
  // The feedback form's attachments and sending state.
  feedback::FeedbackState feedback;

  // Themes.
  ThemeList themes;

  // Sends in flight, the response bookkeeping and parked bodies.
  send::SendState sends;

  // The per-item rows' expanded example and hovered option.
  rows::RowsState rows;

  // The bulk edit table and the texts of fields derived from the active request.
  input::DerivedTexts derived_texts;

  // Messages and keymap.
  std::string status_message;
  bool status_is_error = false;
  std::shared_ptr<KeymapRuntime> keymap;

  gui::Instant last_auto_sync_at{};
  // Workspace id to the environment key unlocked on this machine.
  UnlockedEnvKeys unlocked_env_keys;

  // The action whose shortcut the keymap page records; none while not recording.
  AppActionIndex recording_shortcut = no_app_action;
  // Shown under the recorded action when its new shortcut is refused.
  std::string recording_message;
  // The action recorded last and when, for the page to highlight.
  std::pair<AppActionIndex, gui::Instant> last_recorded{no_app_action, {}};
  // The keymap page's base keymap drop-down and the option under the pointer.
  bool preset_menu_open = false;
  std::optional<std::size_t> hovered_preset_option;
  // The response shown while no tab is active.
  bool scratch_response = false;
  // Request and response side by side (else stacked).
  bool response_side_by_side = false;
  // Arming instants of the double-press confirmations.
  std::optional<gui::Instant> pending_delete_armed_at;
  std::optional<gui::Instant> pending_collection_delete_armed_at;
  std::optional<gui::Instant> pending_unlink_armed_at;
  // What the root listeners did with the last key press, for tests and the probe.
  struct LastInput {
    AppActionIndex action = no_app_action; // dispatched by the action listener
    std::string operation;                 // what that action ran
    int stage = 0;                         // or the root key handler's stage, 0 for none
    std::string stage_operation;
  } last_input;

  // The root view traces its first frame once.
  bool first_frame_drawn = false;

  const std::vector<LibraryCollection> &collections() const { return *library; }

  // The view of the main window.
  gui::AnyElement render(gui::Window &window, gui::Context<SelvorApp> &cx);
};

// The library made writable, copying it first when a snapshot shares it.
std::vector<LibraryCollection> &collections_mut(SelvorApp &app);
// A library read or pulled in place of the one held.
void replace_library(SelvorApp &app, std::vector<LibraryCollection> collections);
// The same, for a write that changes the request or folder `id` and nothing else: the next
// save compares only what was written this way.
std::vector<LibraryCollection> &collections_mut_for(SelvorApp &app, std::string_view id);

// Sets the status line; a new message replaces the old one.
void set_status(SelvorApp &app, std::string message, bool is_error = false);

} // namespace selvor
