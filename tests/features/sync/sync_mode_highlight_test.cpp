// The connect form's mode switch: its highlight slides to the chosen segment over 280 ms with a
// small overshoot, and jumps there with animations off.
#include "tests/features/sync/sync_panel_window.h"

#include <gtest/gtest.h>

#include <chrono>

namespace selvor::ui {
namespace {

using namespace std::chrono_literals;
using testing::SyncPanelWindow;

TEST(SyncModeHighlight, EasesOutPastTheTargetThenSettles) {
  SyncModeHighlight h;
  const gui::Instant t0{};
  const SyncModePlace left{3, 3, 86}, right{91, 3, 86};
  EXPECT_TRUE(aim_sync_mode_highlight(h, SyncConnectMode::connect, left, t0, true));
  // The first place is taken at once.
  EXPECT_FALSE(h.start);
  EXPECT_EQ(sync_mode_highlight_place(h, t0), left);
  EXPECT_FALSE(aim_sync_mode_highlight(h, SyncConnectMode::connect, left, t0 + 5ms, true));

  ASSERT_TRUE(aim_sync_mode_highlight(h, SyncConnectMode::create, right, t0, true));
  struct Step {
    std::chrono::milliseconds at;
    float progress; // of the way from left to right
  };
  // e = 1 + 2.4 (t - 1)^3 + 1.4 (t - 1)^2 with t = elapsed / 280 ms.
  const Step steps[] = {{0ms, 0},      {70ms, 0.775f}, {140ms, 1.05f}, {171ms, 1.0705f},
                        {279ms, 1.0f}, {280ms, 1},     {900ms, 1}};
  for (const auto &s : steps) {
    const SyncModePlace p = sync_mode_highlight_place(h, t0 + s.at);
    EXPECT_NEAR(p.x, 3 + 88 * s.progress, 0.05f) << s.at.count() << " ms";
    EXPECT_FLOAT_EQ(p.y, 3) << s.at.count() << " ms";
  }
  EXPECT_EQ(sync_mode_highlight_place(h, t0 + 280ms), right);

  // Back halfway through: the move starts where the highlight stands, not at the far end.
  const SyncModePlace mid = sync_mode_highlight_place(h, t0 + 70ms);
  ASSERT_TRUE(aim_sync_mode_highlight(h, SyncConnectMode::connect, left, t0 + 70ms, true));
  EXPECT_EQ(sync_mode_highlight_place(h, t0 + 70ms), mid);
  // The same segment measured elsewhere (a resize) moves only the end of the move.
  const SyncModePlace wider{3, 3, 120};
  ASSERT_TRUE(aim_sync_mode_highlight(h, SyncConnectMode::connect, wider, t0 + 100ms, true));
  EXPECT_EQ(*h.start, t0 + 70ms);
  EXPECT_EQ(sync_mode_highlight_place(h, t0 + 400ms), wider);

  // Without animations every move is taken at once.
  ASSERT_TRUE(aim_sync_mode_highlight(h, SyncConnectMode::create, right, t0 + 500ms, false));
  EXPECT_FALSE(h.start);
  EXPECT_EQ(sync_mode_highlight_place(h, t0 + 500ms), right);
}

// Where the highlight is drawn against the segments, left edges relative to the first one.
struct Drawn {
  float highlight, connect, create, width, create_width;
};
Drawn drawn(SyncPanelWindow &w) {
  const gui::Bounds h = w.at("sync-form-mode-highlight"), a = w.at("sync-form-mode-0"),
                    b = w.at("sync-form-mode-1");
  EXPECT_FLOAT_EQ(h.top(), a.top());
  EXPECT_FLOAT_EQ(h.size.height, a.size.height);
  return {h.left(), a.left(), b.left(), h.size.width, b.size.width};
}

TEST(SyncModeHighlight, SlidesInTheWindowOnTheClock) {
  SyncPanelWindow w(SyncPanelView{}, true);
  Drawn d = drawn(w);
  EXPECT_FLOAT_EQ(d.highlight, d.connect);
  const float span = d.create - d.connect;
  ASSERT_GT(span, 40);

  w.press("sync-form-mode-1");
  EXPECT_EQ(w.panel->state.connect_mode, SyncConnectMode::create);
  // The labels and the button change at once; the highlight starts where it was.
  EXPECT_TRUE(w.has("sync-create-remote"));
  EXPECT_FLOAT_EQ(drawn(w).highlight, d.connect);
  const std::pair<std::chrono::milliseconds, float> frames[] = {
      {70ms, 0.775f}, {101ms, 1.0705f}, {110ms, 1}};
  for (const auto &[step, progress] : frames) {
    w.w.advance(step);
    w.redraw();
    d = drawn(w);
    EXPECT_NEAR(d.highlight, d.connect + span * progress, 0.3f) << progress;
  }
  // Settled: on the Create segment, as wide as it, and there it stays.
  EXPECT_FLOAT_EQ(d.highlight, d.create);
  EXPECT_FLOAT_EQ(d.width, d.create_width);
  w.w.advance(500ms);
  w.redraw();
  EXPECT_FLOAT_EQ(drawn(w).highlight, d.create);
}

TEST(SyncModeHighlight, AnimationsOffJumpsToTheChosenSegment) {
  SyncPanelWindow w(SyncPanelView{}, false);
  w.press("sync-form-mode-1");
  Drawn d = drawn(w);
  EXPECT_FLOAT_EQ(d.highlight, d.create);
  EXPECT_FALSE(w.panel->state.mode_highlight.start);
  w.press("sync-form-mode-0");
  EXPECT_FLOAT_EQ(drawn(w).highlight, d.connect);
}

} // namespace
} // namespace selvor::ui
