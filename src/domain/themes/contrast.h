#pragma once

#include "domain/themes/theme_colors.h"

#include <array>
#include <span>

// How well one colour reads on another, by relative luminance of sRGB colours.
namespace selvor {

// `top` drawn over the opaque `under`: an opaque colour.
ThemeRgba composite_over(const ThemeRgba &top, const ThemeRgba &under);
// (L1 + 0.05) / (L2 + 0.05), the lighter luminance over the darker; alphas are ignored.
float contrast_ratio(const ThemeRgba &a, const ThemeRgba &b);
// `wanted` when it reads on `under` at `minimum`, else `fallback` when that does, else black
// or white, whichever reads better (one of them always reads at 4.5:1 or more).
ThemeRgba readable_on(const ThemeRgba &wanted, const ThemeRgba &fallback, const ThemeRgba &under,
                      float minimum);

// The opaque surfaces a theme draws text on: the editor, panel, title bar, status bar and card
// backgrounds, a control's face over the panel, and the window behind them.
std::array<ThemeRgba, 7> text_surfaces(const ThemeColors &t);

// `wanted` moved towards the text colour `toward` only as far as it must to read at `minimum`
// on every one of `unders` (opaque): the closest colour that does keeps its hue. Where even
// `toward` does not read, it goes on towards black or white, whichever reads better.
// With `own_tint` above 0 it must also read on itself at that alpha over each of them (a
// status colour's text on its faint pill).
ThemeRgba readable_toward(const ThemeRgba &wanted, const ThemeRgba &toward,
                          std::span<const ThemeRgba> unders, float minimum, float own_tint = 0);

} // namespace selvor
