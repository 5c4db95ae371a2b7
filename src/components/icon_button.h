#pragma once

#include "gui/element/div.h"
#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/geometry/color.h"

#include <optional>
#include <string>

namespace selvor::components {

// The sizes of an icon button: the square box, the icon inside it, the corner radius.
struct IconButtonSize {
  float box = 32;
  float icon = 16;
  float radius = 6;
};
// The bars' 20 px button and the panels' 32 px one.
inline constexpr IconButtonSize bar_icon_button{20, 12, 4};

// The diff toolbar's 24 px button.
inline constexpr IconButtonSize toolbar_icon_button{24, 14, 4};

// How an icon button answers the pointer: its fills under the pointer and while pressed (none:
// no fill), and whether one that cannot act fades to 40% or stays as drawn, its caller having
// dimmed the icon itself.
struct IconButtonStates {
  std::optional<gui::Hsla> hover = {};
  std::optional<gui::Hsla> active = {};
  bool fades = true;
};

// A square button with a centred icon in `color`, filled with `hover` under the pointer (none: no
// fill). A button that cannot act is drawn at 40% and takes neither the pointer's hand nor the
// hover fill.
gui::Div icon_button(gui::ElementId id, const char *icon, gui::Hsla color,
                     std::optional<gui::Hsla> hover, IconButtonSize size = {}, bool enabled = true);

// The same square holding an icon the caller made (turned, or coloured by a group's hover);
// `size.icon` is not used.
gui::Div icon_button(gui::ElementId id, gui::AnyElement icon, std::optional<gui::Hsla> hover,
                     IconButtonSize size = {}, bool enabled = true);

// The same square with its pointer states given in full.
gui::Div icon_button(gui::ElementId id, gui::AnyElement icon, const IconButtonStates &states,
                     IconButtonSize size = {}, bool enabled = true);

// What a reader hears of an icon button that switches a mark on and off (a row's secret eye):
// a toggle named by the mark, pressed while the mark is on. Passed to `accessible`.
gui::Accessibility icon_toggle(std::string name, bool on);

} // namespace selvor::components
