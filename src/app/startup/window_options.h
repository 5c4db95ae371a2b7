#pragma once

#include "app/startup/release_channel.h"
#include "gui/platform/platform.h"

#include <optional>

namespace selvor {

// The main window: 1040 x 720, or the primary display's size where that is smaller, centred on
// it ((0, 0) without one), at least 720 x 460, the identity of the channel, the title bar drawn
// by the root view.
gui::WindowOptions main_window_options(std::optional<gui::Bounds> primary_display,
                                       ReleaseChannel channel);

} // namespace selvor
