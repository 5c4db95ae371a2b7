/*
 * Measures contrast between colours as they are drawn and picks ones that reach a wanted ratio.
 * Both pickers first blend a translucent candidate over the surface with composite_over, since
 * contrast_ratio takes no notice of alpha, and then compare luminances. An accepted candidate is
 * returned with its own alpha, not as the blend, so the caller still draws it over that surface.
 */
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

std::array<ThemeRgba, 7> text_surfaces(const ThemeColors &t) {
  return {t.background,
          t.panel_background,
          t.title_bar_background,
          t.status_bar_background,
          t.elevated_surface_background,
          composite_over(t.element_background, t.panel_background),
          t.app_background};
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

ThemeRgba readable_toward(const ThemeRgba &wanted, const ThemeRgba &toward,
                          std::span<const ThemeRgba> unders, float minimum, float own_tint) {
  const auto worst = [&](const ThemeRgba &c) {
    // With no surfaces this stays at 1e9, so an ordinary minimum is met at step 0 and wanted comes
    // back unchanged.
    float least = 1e9f;
    for (const ThemeRgba &under : unders) {
      const ThemeRgba drawn = composite_over(c, under);
      least = std::min(least, contrast_ratio(drawn, under));
      if (own_tint > 0)
        least = std::min(
            least,
            contrast_ratio(drawn, composite_over({c.red, c.green, c.blue, own_tint}, under)));
    }
    return least;
  };
  const ThemeRgba black{0, 0, 0, 1}, white{1, 1, 1, 1};
  const ThemeRgba extreme = worst(black) >= worst(white) ? black : white;
  // Towards the text colour first; where even that does not read, on towards black or white.
  for (const ThemeRgba &end : {toward, extreme})
    for (int step = 0; step <= 20; ++step) {
      // Step 0 tries wanted itself, then each step goes 5% further: red 0.2 towards 0.8 is 0.35 at
      // step 5.
      const float t = static_cast<float>(step) / 20;
      const ThemeRgba mixed{wanted.red + (end.red - wanted.red) * t,
                            wanted.green + (end.green - wanted.green) * t,
                            wanted.blue + (end.blue - wanted.blue) * t, wanted.alpha};
      if (worst(mixed) >= minimum)
        return mixed;
    }
  // Opaque, whereas the mixtures keep the alpha of wanted, so a faint one can miss the minimum
  // even at step 20.
  return extreme;
}

} // namespace selvor
