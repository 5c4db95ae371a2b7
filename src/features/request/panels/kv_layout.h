#pragma once

#include "gui/exec/clock.h"
#include "input/field_id.h"

#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

struct PanelsState;

// Packs the active request's params and headers into lines of the panel's width (one row
// per line with "Grid Layout" off); rows whose place changed glide there unless animations
// are off, a divider is dragged, the tab changed or the panel is being resized.
void layout_kv_grids(SelvorApp &app, gui::Instant now);
bool kv_grids_animating(const PanelsState &panels, gui::Instant now);

// The request panel's measured width; true when it changed by 0.5 px or more.
bool note_panel_width(SelvorApp &app, float width);
// A template field's laid-out width; true when it changed by 0.5 px or more.
bool record_field_width(SelvorApp &app, FieldId field, float width);

} // namespace selvor::panels
