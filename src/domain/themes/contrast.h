#pragma once

#include "domain/themes/theme_colors.h"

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

} // namespace selvor
