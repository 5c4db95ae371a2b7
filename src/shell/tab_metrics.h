#pragma once

#include "gui/geometry/geometry.h"
#include "shell/shell_state.h"

namespace selvor::shell {

enum class PanelKind : std::uint8_t { request, response };

// The panels' tab rows report their left edge here before their headers are measured; true
// when it moved by half a pixel or more (the root then redraws).
bool record_tab_row_x(ShellState &s, PanelKind panel, float x);
// One tab header's laid-out bounds; true when its slot changed (the root then redraws).
bool record_tab_metrics(ShellState &s, PanelKind panel, std::size_t tab, gui::Bounds bounds);

} // namespace selvor::shell
