#pragma once

#include "gui/exec/clock.h"
#include "shell/animation_state.h"

#include <array>

namespace selvor::panels {

// The sliding hover highlight of a tab strip: (x, width, opacity) over 0.14 s.
std::array<float, 3> tab_hover_value(const shell::AnimationRecord &r, gui::Instant now);
bool tab_hover_running(const shell::AnimationRecord &r, gui::Instant now);
// Slides to a tab; the first hover places the highlight at once. False when already there.
bool hover_tab(shell::AnimationRecord &r, std::array<float, 3> target, gui::Instant now);
// The pointer left the strip: fades out where it stands. False when already fading.
bool leave_tab_strip(shell::AnimationRecord &r, gui::Instant now);

} // namespace selvor::panels
