#pragma once

#include "gui/element/animation.h"

namespace selvor::ui {

// How an icon turns as it comes in.
enum class IconTurn : std::uint8_t { none, half, quarter };

// The style of an animated response icon at progress `p`: a pulse of its opacity while
// repeating, else an entrance that scales (and turns) it in with a small overshoot.
void response_icon_style(gui::AnimatedStyle &style, float p, bool repeating, IconTurn turn);

} // namespace selvor::ui
