/*
 * Converts colours between HSLA and RGBA and mixes them. towards() and blend() both go through
 * to_rgb(), combine the channels there and convert back with from_rgba(), so hues are not averaged
 * directly. A grey comes back with hue and saturation 0.
 */
#include "gui/geometry/color.h"

#include <algorithm>
#include <cmath>

namespace gui {

Hsla Hsla::from_rgba(float r, float g, float b, float a) {
  float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  float l = (mx + mn) / 2;
  float d = mx - mn;
  float s = 0;
  // The bounds on `l` keep the chosen divisor above zero.
  if (l > 0 && l < 1 && d > 0)
    s = l < 0.5f ? d / (2 * l) : d / (2 - 2 * l);
  float h = 0;
  if (d > 0) {
    // Hue is counted in sixths of a turn from red: pure blue gives (0 - 0) / 1 + 4 = 4, so `h` is
    // 4 / 6. Adding 6 keeps reds that lean to blue from going negative.
    if (mx == r)
      h = std::fmod((g - b) / d + 6.f, 6.f);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  return {h, s, l, a};
}

Hsla Hsla::from_rgba(uint32_t v) {
  auto ch = [&](int shift) { return static_cast<float>((v >> shift) & 0xff) / 255.f; };
  return from_rgba(ch(24), ch(16), ch(8), ch(0));
}

void Hsla::to_rgb(float &r, float &g, float &b) const {
  float c = (1 - std::fabs(2 * l - 1)) * s;
  float hh = std::fmod(h * 6, 6.f);
  // fmod keeps the sign: `h` of -0.25 gives -1.5, which becomes 4.5.
  if (hh < 0)
    hh += 6;
  float x = c * (1 - std::fabs(std::fmod(hh, 2.f) - 1));
  float m = l - c / 2;
  float rr = 0, gg = 0, bb = 0;
  switch (static_cast<int>(hh)) {
  case 0:
    rr = c, gg = x;
    break;
  case 1:
    rr = x, gg = c;
    break;
  case 2:
    gg = c, bb = x;
    break;
  case 3:
    gg = x, bb = c;
    break;
  case 4:
    rr = x, bb = c;
    break;
  default:
    rr = c, bb = x;
    break;
  }
  r = rr + m, g = gg + m, b = bb + m;
}

uint32_t Hsla::to_rgba() const {
  float r, g, b;
  to_rgb(r, g, b);
  auto q = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
  };
  return q(r) << 24 | q(g) << 16 | q(b) << 8 | q(a);
}

Hsla Hsla::towards(const Hsla &other, float amount) const {
  amount = std::clamp(amount, 0.f, 1.f);
  float r1, g1, b1, r2, g2, b2;
  to_rgb(r1, g1, b1);
  other.to_rgb(r2, g2, b2);
  auto mix = [&](float x, float y) { return x + (y - x) * amount; };
  return from_rgba(mix(r1, r2), mix(g1, g2), mix(b1, b2), mix(a, other.a));
}

Hsla Hsla::blend(const Hsla &over) const {
  if (over.a >= 1)
    return over;
  if (over.a <= 0)
    return *this;
  float r1, g1, b1, r2, g2, b2;
  to_rgb(r1, g1, b1);
  over.to_rgb(r2, g2, b2);
  float out_a = over.a + a * (1 - over.a);
  if (out_a <= 0)
    return transparent_black();
  // Channels are weighted by alpha, then divided by the total. White at alpha 0.5 over opaque
  // black gives `out_a` 1 and channels of 0.5.
  auto mix = [&](float dst, float src) { return (src * over.a + dst * a * (1 - over.a)) / out_a; };
  return from_rgba(mix(r1, r2), mix(g1, g2), mix(b1, b2), out_a);
}

} // namespace gui
