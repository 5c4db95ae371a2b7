#pragma once

#include "gui/geometry/geometry.h"

#include <cmath>

namespace gui {

// A 2-D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Transform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Transform identity() { return {}; }
  static Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform rotate(float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // `this` after `o`.
  Transform then(const Transform &o) const {
    return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
  }
  // The same map applied about a centre point instead of the origin.
  Transform about(Point centre) const {
    return translate(-centre.x, -centre.y).then(*this).then(translate(centre.x, centre.y));
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  friend bool operator==(const Transform &, const Transform &) = default;
};

} // namespace gui
