/*
 * Records path verbs and points as segments, each call returning the builder for chaining. stroke
 * and fill copy the list into a PathPrimitive, so the builder can go on afterwards.
 */
#include "gui/scene/scene.h"

#include <cmath>

namespace gui {

PathBuilder &PathBuilder::move_to(Point p) {
  segments_.push_back({PathPrimitive::Verb::move, p, {}});
  return *this;
}
PathBuilder &PathBuilder::line_to(Point p) {
  segments_.push_back({PathPrimitive::Verb::line, p, {}});
  return *this;
}
PathBuilder &PathBuilder::quad_to(Point control, Point p) {
  segments_.push_back({PathPrimitive::Verb::quad, p, control});
  return *this;
}
PathBuilder &PathBuilder::close() {
  segments_.push_back({PathPrimitive::Verb::close, {}, {}});
  return *this;
}
PathPrimitive PathBuilder::stroke(Hsla color, float width) const {
  return {segments_, color, width};
}
PathPrimitive PathBuilder::fill(Hsla color) const { return {segments_, color, 0}; }

PathPrimitive PathBuilder::circle(Point c, float r, Hsla color) {
  // Eight quadratic pieces approximate the circle closely at icon sizes.
  PathBuilder b;
  constexpr int n = 8;
  const float step = 2 * static_cast<float>(M_PI) / n;
  // Puts each control point where the tangents at the ends of a 45° piece meet, r / cos(22.5°) or
  // about 1.082r, so the joins are smooth. The middle of a piece then lies at about 1.003r.
  const float k = r / std::cos(step / 2);
  b.move_to({c.x + r, c.y});
  for (int i = 1; i <= n; ++i) {
    float a0 = step * static_cast<float>(i - 1), a1 = step * static_cast<float>(i);
    float am = (a0 + a1) / 2;
    b.quad_to({c.x + k * std::cos(am), c.y + k * std::sin(am)},
              {c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
  }
  b.close();
  return b.fill(color);
}

} // namespace gui
