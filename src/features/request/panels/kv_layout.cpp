/*
 * Measures the request's parameter and header rows and lays both grids out for the panel width
 * last recorded. `note_panel_width` stores that width and may ask for one pass without gliding;
 * `layout_kv_grids` then reads both from the shared `PanelsState`, whose pass counter links the
 * two.
 */
#include "features/request/panels/kv_layout.h"

#include "app/selvor_app.h"
#include "domain/records/request.h"
#include "input/eased_layout.h"
#include "input/field_colouring.h"
#include "shell/tabs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace selvor::panels {

namespace {

std::vector<float> row_widths(const std::vector<KeyValue> &rows, bool notes) {
  std::vector<float> out;
  out.reserve(rows.size());
  for (const KeyValue &r : rows)
    out.push_back(input::kv_row_width(r.key, r.value, r.description, notes));
  return out;
}

} // namespace

void layout_kv_grids(SelvorApp &app, gui::Instant now) {
  PanelsState &p = app.panels;
  ++p.kv_layout_pass;
  // Before the first measure the width is 0, and the clamp keeps that from becoming -40.
  const float available = std::max(p.panel_width - 40, 0.f);
  const float wrap = app.settings.kv_grid_layout ? available : 0;
  const bool animate =
      !app.layout.panel_drag && app.settings.animations && !p.kv_skip_animation_once;
  // Cleared once read, so a skip lasts a single pass.
  p.kv_skip_animation_once = false;
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  static const RequestState blank = default_request_state();
  // The lookup can hand back a tab that isn't the active one; blank rows and an empty id then
  // stand in for it.
  const bool found = tab.id == app.shell.tabs.active_request_tab_id;
  const RequestState &r = found ? tab.request : blank;
  const std::string tab_id = found ? tab.id : std::string();
  const bool notes = app.settings.show_kv_notes;
  input::layout_kv_grid(p.param_grid, row_widths(r.params, notes), tab_id, animate, now, available,
                        wrap);
  input::layout_kv_grid(p.header_grid, row_widths(r.headers, notes), tab_id, animate, now,
                        available, wrap);
}

bool kv_grids_animating(const PanelsState &panels, gui::Instant now) {
  return input::kv_grid_animating(panels.param_grid, now) ||
         input::kv_grid_animating(panels.header_grid, now);
}

bool note_panel_width(SelvorApp &app, float width) {
  PanelsState &p = app.panels;
  // Compared with the stored width, so small drifts add up: from 300, 300.3 is ignored but 300.6
  // is taken.
  if (std::abs(p.panel_width - width) < 0.5f)
    return false;
  // The first measure, or two changes in consecutive passes (a resize in progress): the rows
  // take their places without gliding.
  if (p.panel_width < 1 || p.panel_width_changed_pass + 1 >= p.kv_layout_pass)
    p.kv_skip_animation_once = true;
  p.panel_width = width;
  // A change stamped in pass 7 makes one in pass 8 skip the glide (7 + 1 >= 8); one in pass 9
  // glides.
  p.panel_width_changed_pass = p.kv_layout_pass;
  return true;
}

bool record_field_width(SelvorApp &app, FieldId field, float width) {
  // An existing entry is left untouched here, so its old width can still be compared below.
  auto [it, added] = app.panels.field_widths.try_emplace(field, width);
  if (added)
    return true;
  if (std::abs(it->second - width) < 0.5f)
    return false;
  it->second = width;
  return true;
}

} // namespace selvor::panels
