#pragma once

#include "app/shell/animation_state.h"
#include "gui/element/scroll_handle.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace selvor::panels {

// A byte range of the shown response text, either order. It belongs to the response whose
// display revision it names: a replaced text (a new response, the formatted body swapped in)
// drops it, so a copy never takes part of another text.
struct ResponseSelection {
  std::size_t anchor = 0;
  std::size_t head = 0;
  std::uint64_t response_version = 0;
  bool operator==(const ResponseSelection &) const = default;
};

// What the request and response panels keep between frames. Main thread only.
struct PanelsState {
  // Response view.
  shell::AnimationRecord response_tab_hover;
  gui::ScrollHandle response_tab_scroll;
  std::optional<gui::Bounds> response_view_bounds;
  // The example copied last and when.
  std::optional<std::pair<std::size_t, gui::Instant>> copied_example;

  // Response body.
  bool response_search_open = false;
  bool response_search_case_sensitive = false;
  bool response_search_whole_word = false;
  std::optional<ResponseSelection> response_selection;
  // The press offset of a selection drag in progress.
  std::optional<std::size_t> response_drag_anchor;
  std::optional<gui::Instant> response_copied_at;
  // Opacity of the body's scrollbar: from `start_value[0]` to `target[0]`.
  shell::AnimationRecord response_scrollbar_fade;
  gui::ScrollHandle response_rows_scroll;
  // Measured by the rows' probe each frame: the list's bounds in the window.
  std::optional<gui::Bounds> response_rows_bounds;
};

} // namespace selvor::panels
