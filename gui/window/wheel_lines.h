#pragma once

#include "gui/geometry/geometry.h"
#include "gui/style/text_style.h"

#include <cmath>

namespace gui {

// A wheel turn counted in lines (notches), in pixels: a line is the line height of the
// window's text style, brought to a whole pixel, so that a notch moves text by whole lines.
inline Point wheel_lines_to_pixels(Point lines, const TextStyle &style = TextStyle{},
                                   float rem = 16) {
  const float line = std::round(style.line_height.to_pixels(style.font_size.to_pixels(rem)));
  return {lines.x * line, lines.y * line};
}

} // namespace gui
