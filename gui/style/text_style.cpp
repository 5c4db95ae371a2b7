/*
 * Lays an element's set fields over an inherited TextStyle and turns line heights into whole
 * pixels.
 */
#include "gui/style/text_style.h"

#include <cmath>

namespace gui {

// The default factor 1.3 at 14 px gives 18.2, rounded to 18.
float LineHeight::to_pixels(float font_px) const {
  return std::round(relative ? value * font_px : value);
}

// Unset fields keep what `s` already holds, so refinements must be applied from the outermost
// ancestor inwards for the nearest setting to win.
void TextStyleRefinement::apply_to(TextStyle &s) const {
  if (font_family)
    s.font_family = *font_family;
  if (font_size)
    s.font_size = *font_size;
  if (font_weight)
    s.font_weight = *font_weight;
  if (font_style)
    s.font_style = *font_style;
  if (line_height)
    s.line_height = *line_height;
  if (color)
    s.color = *color;
  if (text_align)
    s.text_align = *text_align;
  if (white_space)
    s.white_space = *white_space;
  if (text_overflow)
    s.text_overflow = *text_overflow;
  if (underline)
    s.underline = *underline;
  if (strikethrough)
    s.strikethrough = *strikethrough;
}

bool TextStyleRefinement::empty() const {
  return !font_family && !font_size && !font_weight && !font_style && !line_height && !color &&
         !text_align && !white_space && !text_overflow && !underline && !strikethrough;
}

} // namespace gui
