#pragma once

#include "gui/geometry/color.h"

#include <array>

namespace selvor::components {

// The colours of one frame, by the roles of the theme file's keys. The views fill it from the
// theme (shell_colors_of); the components draw from it and know nothing of themes.
struct ShellColors {
  gui::Hsla background;                  // editor.background
  gui::Hsla panel_background;            // panel.background
  gui::Hsla title_bar_background;        // title_bar.background
  gui::Hsla status_bar_background;       // status_bar.background
  gui::Hsla elevated_surface_background; // elevated_surface.background
  gui::Hsla element_background;          // element.background
  gui::Hsla element_hover;               // element.hover
  gui::Hsla element_selected;            // element.selected
  gui::Hsla element_active;              // element.active
  gui::Hsla border;                      // border
  gui::Hsla border_variant;              // border.variant
  gui::Hsla border_focused;              // border.focused
  gui::Hsla text;                        // text
  gui::Hsla text_muted;                  // text.muted
  gui::Hsla text_placeholder;            // text.placeholder
  gui::Hsla text_accent;                 // text.accent
  gui::Hsla info_background;             // info.background
  gui::Hsla success;                     // success
  gui::Hsla warning;                     // warning
  gui::Hsla error;                       // error
  gui::Hsla info;                        // info, else hint, else terminal.ansi.blue
  gui::Hsla magenta;                     // terminal.ansi.magenta
  gui::Hsla created;                     // created
  gui::Hsla shadow;                      // the drop shadow's colour
  // The highlighter's eight kinds: property, string, number, boolean, punctuation, comment,
  // tag and title.
  std::array<gui::Hsla, 8> syntax{};
  bool dark = true; // the theme's appearance
};

} // namespace selvor::components
