// The response icons' entrance and pulse at the ends of their progress.
#include "features/sidebar/response_icon_animation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace selvor::ui {
namespace {

// Runs response_icon_style at fixed progress values and recovers scale and angle from the
// transform's a and b, so the checks don't depend on how the matrix was composed.
float scale_of(const gui::Transform &t) { return std::hypot(t.a, t.b); }
float rotation_of(const gui::Transform &t) { return std::atan2(t.b, t.a); }

TEST(ResponseIconAnimation, EntranceStartsAndRestsByMode) {
  struct Case {
    IconTurn turn;
    float p, scale, rotation, opacity;
  };
  const float pi = 3.1415927f;
  for (const Case &c : {
           Case{IconTurn::none, 1, 1, 0, 1},
           Case{IconTurn::half, 1, 1, 0, 1},
           Case{IconTurn::quarter, 1, 1, 0, 1},
           Case{IconTurn::half, 0, 0.8f, pi, 0},
           Case{IconTurn::none, 0, 0, 0, 0},
           Case{IconTurn::quarter, 0, 0, 0, 0},
       }) {
    gui::AnimatedStyle s;
    response_icon_style(s, c.p, false, c.turn);
    EXPECT_NEAR(scale_of(s.transform), c.scale, 1e-5f) << int(c.turn) << " at " << c.p;
    // At scale 0 both a and b are 0, so the matrix no longer holds an angle to compare.
    if (c.scale > 0) {
      // A half turn may read back as pi or -pi, depending on the rounding sign of b, so only its
      // size is compared.
      EXPECT_NEAR(std::abs(rotation_of(s.transform)), c.rotation, 1e-5f) << int(c.turn);
    }
    EXPECT_FLOAT_EQ(s.opacity, c.opacity);
    EXPECT_FLOAT_EQ(s.transform.tx, 0);
    EXPECT_FLOAT_EQ(s.transform.ty, 0);
  }
  // It overshoots before it rests, and is fully opaque from a third on.
  gui::AnimatedStyle mid;
  response_icon_style(mid, 0.8f, false, IconTurn::none);
  EXPECT_GT(scale_of(mid.transform), 1.f);
  EXPECT_FLOAT_EQ(mid.opacity, 1.f);
}

TEST(ResponseIconAnimation, PulseLeavesTheTransform) {
  gui::AnimatedStyle s;
  // A scale of 2 differs from the identity, so a pulse that reset or rescaled the transform would
  // show.
  s.transform = gui::Transform::scale(2, 2);
  response_icon_style(s, 0.5f, true, IconTurn::half);
  EXPECT_NEAR(s.opacity, 0.35f, 1e-6f);
  EXPECT_FLOAT_EQ(s.transform.a, 2);
  // The style still holds 0.35 from the call before, so reading 1 proves that opacity is written
  // at progress 0 too.
  response_icon_style(s, 0, true, IconTurn::none);
  EXPECT_FLOAT_EQ(s.opacity, 1);
}

} // namespace
} // namespace selvor::ui
