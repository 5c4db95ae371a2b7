#pragma once

#include "gui/element/scroll_handle.h"

namespace selvor::layout {

// Whether `p` lies on the selectable text of the response body scrolled by `body`. Off the
// Body tab or without a response nothing is. A body that scrolls keeps its right 20 px for
// the scrollbar.
bool response_body_hit(bool body_tab_selected, bool has_response, const gui::ScrollHandle &body,
                       gui::Point p);

// The selection drag's auto-scroll: armed by the window's listeners with the pointer's last
// place, disarmed when the pointer is back over the body, the end is reached or the drag
// stops.
struct AutoScroll {
  bool armed = false;
  gui::Point pointer;
};

// One step towards the pointer: half its distance from the body, 6 to 48 px. True when the
// body moved; the caller then finds the row under the pointer for the selection's head.
bool response_body_autoscroll_step(AutoScroll &a, gui::ScrollHandle &body, bool selection_drag);

} // namespace selvor::layout
