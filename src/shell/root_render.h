#pragma once

#include "gui/element/div.h"
#include "shell/root_frame.h"
#include "shell/root_overlays.h"

#include <array>
#include <functional>

namespace selvor::ui {

using OverlayBuilder = std::function<gui::AnyElement(RootFrame &, gui::Window &)>;

// The builders of the overlay layers; a layer without one is an empty slot.
struct OverlayBuilders {
  std::array<OverlayBuilder, root_overlay_count> layers;
  OverlayBuilder &operator[](RootOverlay o) { return layers[static_cast<std::size_t>(o)]; }
};

// The stage number of IDLE_STAGE: 255 when unset or not a number 0 to 255.
std::uint8_t idle_stage_from_env();

// The root element `root` inside the window backdrop: title bar, body column (main layout
// and status bar) and the overlays shown, in their fixed order. `decorate` adds the
// listeners of the application core to the root element.
// The overlay layers that exist so far.
OverlayBuilders shell_overlay_builders();

gui::AnyElement render_root(RootFrame &frame, gui::Window &window, OverlayBuilders &overlays,
                            const std::function<void(gui::Div &)> &decorate = {});

} // namespace selvor::ui
