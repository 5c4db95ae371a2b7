#pragma once

#include <cstdint>

namespace gui {

// Colour with hue as a fraction of a turn; all four parts in [0, 1].
struct Hsla {
  float h = 0, s = 0, l = 0, a = 0;

  // From 0xRRGGBBAA.
  static Hsla from_rgba(uint32_t rgba);
  static Hsla from_rgba(float r, float g, float b, float a);
  // Back to 0xRRGGBBAA, channels rounded.
  uint32_t to_rgba() const;
  void to_rgb(float &r, float &g, float &b) const;

  // Moves `amount` (0..1) of the way from this colour towards `other`, in RGBA.
  Hsla towards(const Hsla &other, float amount) const;
  // Paints `over` on top of this colour (source-over).
  Hsla blend(const Hsla &over) const;
  Hsla with_alpha(float alpha) const { return {h, s, l, alpha}; }
  bool transparent() const { return a <= 0; }
  friend bool operator==(const Hsla &, const Hsla &) = default;
};

inline Hsla hsla(float h, float s, float l, float a) { return {h, s, l, a}; }
inline Hsla rgba(uint32_t v) { return Hsla::from_rgba(v); }
inline Hsla rgb(uint32_t v) { return Hsla::from_rgba((v << 8) | 0xff); }
inline Hsla black() { return {0, 0, 0, 1}; }
inline Hsla white() { return {0, 0, 1, 1}; }
inline Hsla transparent_black() { return {0, 0, 0, 0}; }

} // namespace gui
