#pragma once

#include "gui/exec/clock.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace selvor::shell {

// One animated value: settled at its target while it has no start.
struct AnimationRecord {
  std::optional<gui::Instant> start;
  std::array<float, 3> start_value{0, 0, 1};
  std::array<float, 3> target{0, 0, 1};
  // Switches and indicators take their first target without animating.
  bool set = false;
};

// The measured place of one tab header or option, relative to its row.
struct MeasuredSlot {
  bool set = false;
  float offset = 0;
  float width = 0;
};

inline constexpr std::size_t request_panel_tab_count = 8;
inline constexpr std::size_t response_panel_tab_count = 5;

// Where the tab headers of the request and response panels stand, for the sliding indicators.
struct PanelTabMetrics {
  std::array<MeasuredSlot, request_panel_tab_count> request;
  std::array<MeasuredSlot, response_panel_tab_count> response;
  float request_row_x = 0;
  float response_row_x = 0;
};

// Every animation of the window; views compute current values while drawing. The param and
// header rows' check boxes keep their fades with the panels (`PanelsState::kv_enabled`) and the
// sync form's Connect/Create highlight with the sync panel; both settle with animations off.
struct AnimationState {
  std::map<std::string, AnimationRecord> switch_animations;
  AnimationRecord request_tab_indicator;
  AnimationRecord response_tab_indicator;
  std::array<MeasuredSlot, 3> sidebar_view_slots;
  // The sidebar's section switch highlight: x within the switch, width, opacity.
  AnimationRecord sidebar_view_pill;
  std::map<std::string, AnimationRecord> sidebar_row_hovers;
  std::string sidebar_hover_row;
  AnimationRecord sidebar_list_hover;
  std::array<AnimationRecord, 4> scrollbar_fades;
};

} // namespace selvor::shell
