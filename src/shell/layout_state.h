#pragma once

#include "domain/template/variable_context.h"
#include "gui/element/scroll_handle.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace selvor::layout {

// Which divider a pointer drag moves.
enum class PanelDragKind : unsigned char {
  sidebar,
  code_panel,
  env_panel,
  sync_panel,
  response_split
};

// A divider drag in progress: where the pointer pressed and what the value was then.
struct PanelDrag {
  PanelDragKind kind = PanelDragKind::sidebar;
  // The pointer's x at the press (its y for the split).
  float start_position = 0;
  // The width, or the split fraction, at the press.
  float start_value = 0;
  // The height the split divides.
  float extent = 0;
  // A sidebar handle whose width grows as the pointer moves left.
  bool mirrored = false;
};

inline constexpr float sidebar_min_width = 240;
inline constexpr float code_panel_min_width = 320;
inline constexpr float env_panel_min_width = 280;
inline constexpr float sync_panel_min_width = 300;
// What the side panels leave the request page at least, so its URL field and Send stay usable.
inline constexpr float main_area_min_width = 300;
inline constexpr float default_split_fraction = 0.45f;

// The code panel's text for one tab, kept while the request and the variables stay as they were.
struct CodePanelCache {
  std::string tab_id;
  // Generated from the request as stored, templates unexpanded.
  std::string code;
  VariableContext variables;
  // What the panel shows.
  std::string expanded;
};

// Code edited by hand in the panel: `base` is the unexpanded code when editing began.
struct CodeEditSession {
  std::string base;
  std::string text;
};

// Which cards the Extensions page lists.
enum class ExtensionsFilter : unsigned char { all, installed, not_installed };

// The body row's panel widths and flags, the request/response split and the divider drag.
// The widths and open flags, the fraction and `response_hidden` are the window-layout
// document's values.
struct LayoutState {
  float sidebar_width = 240;
  float code_panel_width = 420;
  float env_panel_width = 420;
  float sync_panel_width = 420;
  float response_split_fraction = default_split_fraction;
  // The widths as drawn: whole pixels.
  float sidebar_width_px = 240;
  float code_panel_width_px = 420;
  float env_panel_width_px = 420;
  float sync_panel_width_px = 420;
  bool sidebar_collapsed = false;
  bool code_panel_open = false;
  bool env_panel_open = false;
  bool response_hidden = false;
  bool sync_panel_open = false;
  bool shared_scripts_panel_open = false;
  // Whether the left column was hidden when the git button put the panel in its place, so the
  // same button's Hide gives that column back rather than hiding the collections too.
  bool sidebar_collapsed_before_git = false;

  // The body row's width as last painted; 0 until the first frame.
  float content_width = 0;
  // The split's height as last measured.
  float response_split_height = 0;
  std::optional<PanelDrag> panel_drag;
  // A split drag moved the fraction since the last save.
  bool split_changed = false;

  // The code panel's chosen row of `code_languages`.
  std::size_t code_language = 0;
  std::optional<CodePanelCache> code_panel_state;
  std::optional<CodeEditSession> code_edit_session;
  // Lives as long as the application: the copy confirmation's timer holds it weakly.
  std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
  gui::ScrollHandle code_viewer_scroll;
  // The scrollbars' grab offsets while their thumb is dragged.
  std::optional<float> code_viewer_scrollbar_drag;
  std::optional<float> runner_scrollbar_drag;
  std::optional<float> response_body_scrollbar_drag;

  ExtensionsFilter extensions_filter = ExtensionsFilter::all;
  gui::ScrollHandle extension_cards_scroll;
};

} // namespace selvor::layout
