#pragma once

#include "shell/layout_state.h"

namespace selvor::layout {

// Moves the dragged divider to the pointer at (x, y); nothing without a drag.
void drag_panel_divider(LayoutState &s, float x, float y);

// Records the body row's new width and fits the panel widths into it; true when a stored
// value changed.
bool fit_panels_to_window(LayoutState &s, float content_width);

// Starts a drag of `kind` with the pointer at `position` (its x, or y for the split).
void start_panel_drag(LayoutState &s, PanelDragKind kind, float position);

// The room the open right-hand panels take, 0 when none is open. Every open flag counts, so
// an old layout document with two of them set still fits the row.
float side_width(const LayoutState &s);

// The width left to the main area beside the sidebar and the right-hand panels; unbounded
// before the row reported its width.
float main_area_width(const LayoutState &s);

// The git panel docked on the right takes the sidebar's width beside the right-hand panels;
// where the window cannot hold the sidebar, that panel, the panels beside it and the main
// area's minimum, the sidebar is left out of the row (its flag kept) rather than squeezing the
// main area to a few letters.
bool sidebar_gives_way(const LayoutState &s, float docked_right_width);

// The split fraction with 6 px kept for each pane of a split `height` tall.
float clamp_split_fraction(float fraction, float height);

// A double press on the divider: back to 0.45 within the margins.
void reset_response_split(LayoutState &s);

// The measuring layer saw the split `height` tall; true when it differed.
bool measure_response_split(LayoutState &s, float height);

// The preferred heights of the two panes of the split.
struct SplitHeights {
  float request = 0;
  float response = 0;
};
SplitHeights split_heights(const LayoutState &s);

} // namespace selvor::layout
