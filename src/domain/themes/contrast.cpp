#include "domain/themes/contrast.h"

#include <algorithm>
#include <cmath>

namespace selvor {
namespace {

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float luminance(const ThemeRgba &c) {
  return 0.2126f * linear(c.red) + 0.7152f * linear(c.green) + 0.0722f * linear(c.blue);
}

} // namespace

ThemeRgba composite_over(const ThemeRgba &top, const ThemeRgba &under) {
  const float a = std::clamp(top.alpha, 0.0f, 1.0f);
  return {top.red * a + under.red * (1 - a), top.green * a + under.green * (1 - a),
          top.blue * a + under.blue * (1 - a), 1};
}

float contrast_ratio(const ThemeRgba &a, const ThemeRgba &b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ThemeRgba readable_on(const ThemeRgba &wanted, const ThemeRgba &fallback, const ThemeRgba &under,
                      float minimum) {
  if (contrast_ratio(composite_over(wanted, under), under) >= minimum)
    return wanted;
  if (contrast_ratio(composite_over(fallback, under), under) >= minimum)
    return fallback;
  const ThemeRgba black{0, 0, 0, 1}, white{1, 1, 1, 1};
  return contrast_ratio(black, under) >= contrast_ratio(white, under) ? black : white;
}

} // namespace selvor
