#pragma once

#include "gui/element/scroll_handle.h"
#include "gui/geometry/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace selvor::shell {

struct RequestMenu {
  std::string request_id;
  gui::Point position;
};

// The small pop-up menus of the window; opening one closes those it could overlap.
struct MenuState {
  bool method_menu_open = false;
  bool code_language_menu_open = false;
  bool collection_menu_open = false;
  bool auth_type_menu_open = false;
  bool body_mode_menu_open = false;
  bool base_keymap_menu_open = false;
  bool app_menu_open = false;
  bool env_collection_picker_open = false;
  bool env_folder_picker_open = false;
  bool scripts_scope_menu_open = false;
  bool sync_workspace_menu_open = false;
  bool sync_push_menu_open = false;
  bool sync_view_options_open = false;
  std::uint32_t menu_highlight = 0;

  // Context menus and pop-ups, empty when closed.
  std::optional<std::string> collection_context_menu;
  std::optional<std::pair<std::string, std::string>> folder_context_menu;
  std::optional<RequestMenu> request_context_menu;
  // The collections list menu and the response menu are the overlays' (OverlayState).

  // Request editor panels, saved with the session.
  // The active tab's panel. Each tab keeps its own (RequestTab::request_panel), handed over
  // when the active tab changes: one value for the window gave a new tab the last tab's Body.
  // `request_panel_tab_id` names the tab it belongs to.
  std::uint8_t request_panel = 0;
  std::string request_panel_tab_id{};
  std::uint8_t script_tab = 0;
  std::uint8_t vars_tab = 0;
  gui::ScrollHandle request_panel_tabs_scroll;
};

// The scrolling row of the request panel tabs holds the hover pill and the underline ahead of
// the tab buttons; a panel's button is the row's child at this offset plus the panel number.
inline constexpr std::size_t request_panel_tabs_first_button = 2;

// Request panel numbers.
inline constexpr std::uint8_t request_panel_params = 0;
inline constexpr std::uint8_t request_panel_headers = 1;
inline constexpr std::uint8_t request_panel_auth = 2;
inline constexpr std::uint8_t request_panel_body = 3;
inline constexpr std::uint8_t request_panel_script = 4;
inline constexpr std::uint8_t request_panel_vars = 5;
inline constexpr std::uint8_t request_panel_settings = 6;
inline constexpr std::uint8_t request_panel_cookies = 7;

} // namespace selvor::shell
