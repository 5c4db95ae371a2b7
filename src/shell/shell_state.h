#pragma once

#include "domain/records/theme.h"
#include "features/themes/themes.h"
#include "gui/core/entity.h"
#include "gui/element/scroll_handle.h"
#include "gui/exec/clock.h"
#include "gui/platform/cursor.h"
#include "gui/window/focus_handle.h"
#include "input/field_id.h"
#include "shell/animation_state.h"
#include "shell/focus_state.h"
#include "shell/menu_state.h"
#include "shell/overlay_state.h"
#include "shell/tab_state.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// What the main window keeps about itself: tabs, focus, menus, overlays and animations.
struct ShellState {
  TabState tabs;
  FocusState focus;
  MenuState menus;
  OverlayState overlays;
  AnimationState animations;
  PanelTabMetrics tab_metrics;
  // The model text of the app-level fields; the inputs mirror it.
  std::map<FieldKind, std::string> field_texts;
  // Request tabs whose request is in flight, with the instant each was sent.
  std::set<std::string> sending_tabs;
  std::map<std::string, gui::Instant> send_started_at;
  // The code panel's copy button reads "Copied".
  bool code_copied = false;
  std::optional<gui::Instant> code_copied_at;
  std::size_t workspace_switcher_selected = 0;
  gui::ScrollHandle workspace_list_scroll;
  std::size_t project_picker_selected = 0;
  gui::ScrollHandle project_picker_scroll;
  // Collections last opened as project, newest first; not saved.
  std::vector<std::string> recent_projects;
  // The onboarding page shown (0 basics, 1 import) and whether its scans were started.
  std::uint8_t onboarding_page = 0;
  bool onboarding_scans_started = false;
  // The keys typed into the Yaak key prompt, by the workspace's index in the scan list.
  std::vector<std::string> yaak_workspace_keys;
  // The import report's tab: 0 All, 1 Skipped, 2 Warnings, 3 Scripts.
  std::uint8_t import_report_filter = 0;
  // The settings overlay's section, open sub-form and the import source chosen there.
  std::size_t settings_section = 0;
  std::optional<std::uint8_t> settings_subform;
  std::optional<std::uint8_t> settings_import_source;
  gui::ScrollHandle settings_page_scroll;
  ThemeSelectorState theme_selector;
  // The window background appearance last given to the window.
  std::optional<WindowBackground> applied_background;
  // The Quit row asked for the window to close, after this event.
  bool quit_requested = false;
  // The root element's focus handle: the window's keyboard focus stays on it.
  gui::FocusHandle root_focus = gui::FocusHandle::create();
  // The edge of the client-drawn frame under the pointer, redrawn when it changes.
  std::optional<gui::ResizeEdge> frame_resize_edge;
  // The root object holding this state, through which the shell reaches the other subsystems'
  // services; none where the shell runs alone. See `attach_shell`.
  SelvorApp *app = nullptr;
  // The root object as an entity and its application, for background work; set by the root
  // view (`attach_shell` with a context).
  gui::WeakEntity<SelvorApp> self;
  gui::App *gui_app = nullptr;
};

} // namespace selvor::shell
