#pragma once

#include "app/shell/animation_state.h"
#include "app/shell/focus_state.h"
#include "app/shell/menu_state.h"
#include "app/shell/overlay_state.h"
#include "app/shell/shell_seams.h"
#include "app/shell/tab_state.h"
#include "gui/exec/clock.h"
#include "input/field_id.h"

#include <map>
#include <optional>
#include <set>
#include <string>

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
  ShellSeams seams;
};

} // namespace selvor::shell
