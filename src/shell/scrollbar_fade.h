#pragma once

#include "gui/exec/clock.h"
#include "shell/animation_state.h"

#include <cstddef>

namespace selvor::layout {

// The fading scrollbars' slots in the shell's `animations.scrollbar_fades`.
enum class ScrollbarFadeSlot : std::size_t { sidebar, runner, code_viewer, response_body };

// A hidden scrollbar lingers this long before it fades.
inline constexpr gui::Duration scrollbar_hide_delay = std::chrono::seconds(1);

// The fade's value at `now`: 0 hidden, 1 shown.
float scrollbar_fade_value(const shell::AnimationRecord &fade, gui::Instant now);

// Shows or hides: a fade already heading there is left running; a fade-out starts after the
// delay. With animations off the fade settles at once. True when the fade changed.
bool set_scrollbar_visible(shell::AnimationRecord &fade, bool shown, gui::Instant now,
                           bool animations = true);

} // namespace selvor::layout
