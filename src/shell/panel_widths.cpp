/*
 * Turns divider drags, window resizes and measured split heights into the panel widths and split
 * fraction kept in LayoutState. start_panel_drag records where a drag began and drag_panel_divider
 * computes from that record, so moves do nothing until a drag has started. fit_panels_to_window
 * stores the row width from which later drags take their upper limits. Drag and fit both finish
 * with sync_px, which renews the rounded widths that sidebar_gives_way reads.
 */
#include "shell/panel_widths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace selvor::layout {
namespace {

constexpr float epsilon = std::numeric_limits<float>::epsilon();
constexpr float no_limit = std::numeric_limits<float>::max();
constexpr float inf = std::numeric_limits<float>::infinity();

// Halves away from zero.
float round_px(float v) { return std::round(v); }

float sidebar_room(const LayoutState &s) { return s.sidebar_collapsed ? 0 : s.sidebar_width; }

float minimum_of(PanelDragKind k) {
  switch (k) {
  case PanelDragKind::sidebar:
    return sidebar_min_width;
  case PanelDragKind::code_panel:
    return code_panel_min_width;
  case PanelDragKind::env_panel:
    return env_panel_min_width;
  case PanelDragKind::sync_panel:
    return sync_panel_min_width;
  case PanelDragKind::response_split:
    break;
  }
  return 0;
}

// Returns a reference, so callers both read and write through it. The default also catches
// response_split and yields the sidebar's width, so the split has to be handled before calling
// this.
float &width_of(LayoutState &s, PanelDragKind k) {
  switch (k) {
  case PanelDragKind::code_panel:
    return s.code_panel_width;
  case PanelDragKind::env_panel:
    return s.env_panel_width;
  case PanelDragKind::sync_panel:
    return s.sync_panel_width;
  default:
    return s.sidebar_width;
  }
}

void sync_px(LayoutState &s) {
  s.sidebar_width_px = round_px(s.sidebar_width);
  s.code_panel_width_px = round_px(s.code_panel_width);
  s.env_panel_width_px = round_px(s.env_panel_width);
  s.sync_panel_width_px = round_px(s.sync_panel_width);
}

float clamp_width(float v, float lo, float hi) {
  // The minimum wins when there is less room than it needs: v 250, lo 200, hi 150 gives 200.
  // Raising hi to lo also keeps the bounds in the order std::clamp requires.
  return round_px(std::clamp(v, lo, std::max(lo, hi)));
}

} // namespace

float side_width(const LayoutState &s) {
  // The toggles keep one panel open; an old document may have set more, and the row draws
  // each of them.
  float w = 0;
  if (s.code_panel_open)
    w += s.code_panel_width;
  if (s.sync_panel_open)
    w += s.sync_panel_width;
  if (s.env_panel_open)
    w += s.env_panel_width;
  // The shared-scripts panel is counted at the env panel's width, so resizing the env panel
  // changes its share too.
  if (s.shared_scripts_panel_open)
    w += s.env_panel_width;
  return w;
}

float main_area_width(const LayoutState &s) {
  if (s.content_width <= 0)
    return inf;
  return std::max(s.content_width - sidebar_room(s) - side_width(s), 0.0f);
}

bool sidebar_gives_way(const LayoutState &s, float docked_right_width) {
  if (s.sidebar_collapsed || docked_right_width <= 0 || s.content_width <= 0)
    return false;
  return s.content_width - s.sidebar_width_px - docked_right_width - side_width(s) <
         main_area_min_width;
}

float clamp_split_fraction(float fraction, float height) {
  float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : default_split_fraction;
  // A height of 600 limits the fraction to 0.01 through 0.99. Below 12 the two margins would cross
  // and give std::clamp reversed bounds, so small splits skip this step.
  if (std::isfinite(height) && height > 12)
    f = std::clamp(f, 6 / height, 1 - 6 / height);
  return f;
}

void drag_panel_divider(LayoutState &s, float x, float y) {
  if (!s.panel_drag)
    return;
  const PanelDrag &d = *s.panel_drag;
  switch (d.kind) {
  case PanelDragKind::sidebar: {
    float distance = d.mirrored ? d.start_position - x : x - d.start_position;
    float room = s.content_width <= 0 ? inf : std::max(s.content_width - side_width(s), 0.0f);
    float keep = side_width(s) > 0 ? main_area_min_width : 6;
    // With a content width of 1000 and no right-hand panel open, the sidebar may reach 994. An
    // unknown width, or no room at all, lifts the upper limit.
    float upper =
        (room == 0 || std::isinf(room)) ? no_limit : std::max(room - keep, sidebar_min_width);
    s.sidebar_width = clamp_width(d.start_value + distance, sidebar_min_width, upper);
    break;
  }
  case PanelDragKind::code_panel:
  case PanelDragKind::env_panel:
  case PanelDragKind::sync_panel: {
    float min = minimum_of(d.kind);
    float room = s.content_width <= 0 ? inf : s.content_width - sidebar_room(s);
    float upper =
        (room > 0 && std::isfinite(room)) ? std::max(room - main_area_min_width, min) : no_limit;
    // These panels grow as the pointer moves left: started at width 300 with the pointer at 900, a
    // move to 880 asks for 320 before clamping.
    width_of(s, d.kind) = clamp_width(d.start_value + d.start_position - x, min, upper);
    break;
  }
  case PanelDragKind::response_split:
    // Dragging down shrinks the response pane: from 0.45 over an extent of 600, moving 60 px down
    // gives 0.35. An extent of 0 cannot be divided by, so the fraction then stays.
    if (d.extent > 0 && std::isfinite(d.extent))
      s.response_split_fraction =
          clamp_split_fraction(d.start_value - (y - d.start_position) / d.extent, d.extent);
    s.split_changed = true;
    break;
  }
  sync_px(s);
}

bool fit_panels_to_window(LayoutState &s, float content_width) {
  float w = std::max(content_width, 0.0f);
  bool changed = std::abs(s.content_width - w) >= epsilon;
  s.content_width = w;

  // The fitting works on a copy, so the last loop can compare it with the stored widths and report
  // what really changed.
  LayoutState fitted = s;
  // A width of 0 sets no upper limit here, which leaves just the minimums in force.
  float room = w == 0 ? no_limit : w - 6;
  for (PanelDragKind k : {PanelDragKind::sidebar, PanelDragKind::code_panel,
                          PanelDragKind::env_panel, PanelDragKind::sync_panel})
    width_of(fitted, k) = clamp_width(width_of(fitted, k), minimum_of(k), room);
  if (w > 0) {
    // Beside a right-hand panel the main area keeps its minimum; alone it may take the rest.
    float keep = side_width(fitted) > 0 ? main_area_min_width : 6;
    float space = std::max(w - keep, 0.0f);
    // When the widths together still exceed the space, the sidebar gives up room first, down to
    // its minimum. The right-hand widths are then clamped to what the new sidebar width leaves, so
    // the order matters.
    if (side_width(fitted) + sidebar_room(fitted) > space) {
      if (!fitted.sidebar_collapsed)
        fitted.sidebar_width = round_px(std::max(space - side_width(fitted), sidebar_min_width));
      for (PanelDragKind k :
           {PanelDragKind::code_panel, PanelDragKind::env_panel, PanelDragKind::sync_panel})
        width_of(fitted, k) =
            clamp_width(width_of(fitted, k), minimum_of(k), w - sidebar_room(fitted) - keep);
    }
  }
  for (PanelDragKind k : {PanelDragKind::sidebar, PanelDragKind::code_panel,
                          PanelDragKind::env_panel, PanelDragKind::sync_panel})
    if (std::abs(width_of(fitted, k) - width_of(s, k)) >= epsilon) {
      width_of(s, k) = width_of(fitted, k);
      changed = true;
    }
  sync_px(s);
  return changed;
}

void start_panel_drag(LayoutState &s, PanelDragKind kind, float position) {
  PanelDrag d;
  d.kind = kind;
  d.start_position = position;
  if (kind == PanelDragKind::response_split) {
    d.start_value = s.response_split_fraction;
    d.extent = s.response_split_height;
  } else {
    // Moves are measured from this starting width, not from the previous move, so rounding and
    // clamping do not add up during a drag.
    d.start_value = width_of(s, kind);
  }
  s.panel_drag = d;
}

void reset_response_split(LayoutState &s) {
  // Ending the drag first keeps later pointer moves from overwriting the default.
  s.panel_drag.reset();
  s.response_split_fraction = clamp_split_fraction(default_split_fraction, s.response_split_height);
}

bool measure_response_split(LayoutState &s, float height) {
  float h = std::max(height, 0.0f);
  if (std::abs(h - s.response_split_height) < epsilon)
    return false;
  s.response_split_height = h;
  // A shorter split tightens the margins: a fraction of 0.99 at height 600 becomes 0.94 at height
  // 100.
  s.response_split_fraction = clamp_split_fraction(s.response_split_fraction, h);
  return true;
}

SplitHeights split_heights(const LayoutState &s) {
  float h = s.response_split_height;
  float f = clamp_split_fraction(s.response_split_fraction, h);
  if (s.response_hidden)
    return {std::max(h, 0.0f), 0};
  // At height 600 and fraction 0.45 the response gets 270 and the request 329, as 1 px is taken
  // off the request's share.
  return {std::max(h * (1 - f) - 1, 0.0f), std::max(h * f, 0.0f)};
}

} // namespace selvor::layout
