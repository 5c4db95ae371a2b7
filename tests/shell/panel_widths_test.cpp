/*
 * Checks the arithmetic of panel widths and of the request and response split on a bare
 * LayoutState, with no window. Drags start from a recorded position and value, and the result is
 * held within limits that depend on the content width and the open panels. Fitting applies the
 * limits again when the window's width changes. The sidebar keeps at least 240 px, and the main
 * area keeps 300 px until the panels are at their minimums.
 */
#include "shell/panel_widths.h"

#include <gtest/gtest.h>

#include <limits>

namespace selvor::layout {
namespace {

// The rows are filled by position, so the order of the fields matters. The sidebar follows the
// pointer: 300 dragged from 500 to 340 gives 140, raised to 240. A side panel grows the other way:
// 420 dragged from 600 to 0 gives 1020, cut to 1000 - 300 - 300 = 400.
struct DragCase {
  const char *name;
  PanelDragKind kind;
  float content_width;
  float sidebar = 240;
  bool sidebar_collapsed = false;
  bool code_open = false;
  bool sync_open = false;
  float start_value = 0;
  float start_position = 0;
  float pointer = 0;
  float want = 0;
};

TEST(PanelWidths, DragsStayWithinTheirLimits) {
  const DragCase cases[] = {
      {"sidebar stops at 240", PanelDragKind::sidebar, 1280, 300, false, false, false, 300, 500,
       340, 240},
      {"sidebar leaves the main area its 300 px beside a side panel", PanelDragKind::sidebar, 1280,
       300, false, true, false, 300, 500, 2000, 1280 - 420 - 300},
      {"sidebar stops 6 px short of the edge without a side panel", PanelDragKind::sidebar, 1280,
       300, false, false, false, 300, 500, 2000, 1280 - 6},
      {"sidebar has no upper bound before the first frame", PanelDragKind::sidebar, 0, 300, false,
       false, false, 300, 0, 5000, 5300},
      {"sidebar rounds halves away from zero", PanelDragKind::sidebar, 1280, 300, false, false,
       false, 300.5f, 0, 0, 301},
      {"code panel grows to 400 in 1000 px beside a 300 px sidebar and the main area",
       PanelDragKind::code_panel, 1000, 300, false, true, false, 420, 600, 0, 400},
      {"code panel keeps 320", PanelDragKind::code_panel, 1000, 300, false, true, false, 420, 100,
       900, 320},
      {"collapsed sidebar leaves the room to the panel", PanelDragKind::code_panel, 1000, 300, true,
       true, false, 420, 600, 0, 700},
      {"environment panel keeps 280", PanelDragKind::env_panel, 1000, 240, false, false, false, 420,
       100, 900, 280},
      {"sync panel keeps 300", PanelDragKind::sync_panel, 1000, 240, false, false, true, 420, 100,
       900, 300},
  };
  for (const auto &c : cases) {
    LayoutState s;
    s.content_width = c.content_width;
    s.sidebar_width = c.sidebar;
    s.sidebar_collapsed = c.sidebar_collapsed;
    s.code_panel_open = c.code_open;
    s.sync_panel_open = c.sync_open;
    // PanelDrag takes the start position before the start value, the reverse of the table's order.
    s.panel_drag = PanelDrag{c.kind, c.start_position, c.start_value, 0, false};
    drag_panel_divider(s, c.pointer, 0);
    float got = c.kind == PanelDragKind::sidebar      ? s.sidebar_width
                : c.kind == PanelDragKind::code_panel ? s.code_panel_width
                : c.kind == PanelDragKind::env_panel  ? s.env_panel_width
                                                      : s.sync_panel_width;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(PanelWidths, AMirroredSidebarHandleGrowsLeftwards) {
  LayoutState s;
  s.content_width = 1280;
  // The last field mirrors the handle: 50 px to the left now adds 50 to the 300 at the start.
  s.panel_drag = PanelDrag{PanelDragKind::sidebar, 500, 300, 0, true};
  drag_panel_divider(s, 450, 0);
  EXPECT_EQ(s.sidebar_width, 350);
  EXPECT_EQ(s.sidebar_width_px, 350);
}

TEST(PanelWidths, SplitFractionKeepsSixPixelsPerPane) {
  // The fraction is the response's share, so moving down lowers it: 40 px of 400 takes 0.1 from
  // 0.45 and leaves 0.35. The limits are 6 px over the extent, as in 6 / 100 = 0.06.
  struct Case {
    float extent, start, from_y, to_y, lo, hi;
  };
  // 100 px: 0.06 .. 0.94; 400 px: 0.015 .. 0.985.
  for (auto c :
       {Case{100, 0.45f, 50, -500, 0.94f, 0.94f}, Case{100, 0.45f, 50, 500, 0.06f, 0.06f},
        Case{400, 0.45f, 0, -5000, 0.985f, 0.985f}, Case{400, 0.45f, 0, 5000, 0.015f, 0.015f},
        Case{400, 0.45f, 100, 140, 0.35f, 0.35f}}) {
    LayoutState s;
    s.response_split_fraction = c.start;
    s.response_split_height = c.extent;
    start_panel_drag(s, PanelDragKind::response_split, c.from_y);
    drag_panel_divider(s, 0, c.to_y);
    EXPECT_NEAR(s.response_split_fraction, c.lo, 1e-6) << c.extent << " " << c.to_y;
    EXPECT_TRUE(s.split_changed);
  }
  // No usable extent: the fraction stays.
  LayoutState s;
  s.response_split_fraction = 0.3f;
  start_panel_drag(s, PanelDragKind::response_split, 10);
  drag_panel_divider(s, 0, 200);
  EXPECT_EQ(s.response_split_fraction, 0.3f);
}

TEST(PanelWidths, ResetAndMeasureClampTheFraction) {
  LayoutState s;
  s.response_split_fraction = 0.99f;
  reset_response_split(s);
  EXPECT_EQ(s.response_split_fraction, 0.45f); // unmeasured: exactly 0.45
  s.response_split_fraction = 0.99f;
  // The result tells whether anything changed, which is why the same height measured again below
  // gives false.
  EXPECT_TRUE(measure_response_split(s, 100));
  EXPECT_NEAR(s.response_split_fraction, 0.94f, 1e-6);
  EXPECT_FALSE(measure_response_split(s, 100));
  // A tiny split keeps the reset value as it is.
  EXPECT_TRUE(measure_response_split(s, 10));
  // A drag is put in place so that the reset can be seen to end it.
  s.panel_drag = PanelDrag{};
  reset_response_split(s);
  EXPECT_EQ(s.response_split_fraction, 0.45f);
  EXPECT_FALSE(s.panel_drag);
  // 12 px or less is used as stored, clamped to 0..1.
  s.response_split_fraction = 0.99f;
  // Two panes of 6 px use up the whole 12, which leaves no range to clamp to, so 0.99 is kept.
  EXPECT_TRUE(measure_response_split(s, 12));
  EXPECT_EQ(s.response_split_fraction, 0.99f);
}

TEST(PanelWidths, PaneHeightsShareTheSplitAroundTheDivider) {
  LayoutState s;
  s.response_split_height = 401;
  s.response_split_fraction = 0.5f;
  auto h = split_heights(s);
  // The response takes 401 * 0.5 = 200.5 px, and the request gets the rest less 1 px for the
  // divider.
  EXPECT_FLOAT_EQ(h.request, 199.5f);
  EXPECT_FLOAT_EQ(h.response, 200.5f);
  s.response_hidden = true;
  h = split_heights(s);
  EXPECT_EQ(h.request, 401);
  EXPECT_EQ(h.response, 0);
}

TEST(PanelWidths, FittingNarrowsTheSidebarFirstThenThePanels) {
  LayoutState s;
  s.sidebar_width = 400;
  s.sync_panel_width = 450;
  s.sync_panel_open = true;
  EXPECT_TRUE(fit_panels_to_window(s, 1100));
  EXPECT_EQ(s.sync_panel_width, 450);
  // This leaves 350 px, above the sidebar's minimum, so the panel need not shrink.
  EXPECT_EQ(s.sidebar_width, 1100 - 300 - 450);
  // The main area keeps 300 px: the sidebar gives way first, then the panel.
  EXPECT_TRUE(fit_panels_to_window(s, 900));
  EXPECT_EQ(s.sidebar_width, 240);
  // With the sidebar at its minimum the panel gives up the rest, from 450 down to 360.
  EXPECT_EQ(s.sync_panel_width, 900 - 240 - 300);
  EXPECT_EQ(s.sync_panel_width_px, 360);
  // Narrower still, each keeps its minimum.
  EXPECT_TRUE(fit_panels_to_window(s, 600));
  EXPECT_EQ(s.sidebar_width, 240);
  // The two minimums take 540 of the 600 px, so here the main area no longer gets its 300.
  EXPECT_EQ(s.sync_panel_width, 300);
  // The same width again changes nothing.
  EXPECT_FALSE(fit_panels_to_window(s, 600));
}

TEST(PanelWidths, FittingCountsEveryOpenPanelFlag) {
  // An old document with the code and environment flags both set: both panels are drawn,
  // so the sidebar gives way to both.
  LayoutState s;
  s.sidebar_width = 400;
  s.code_panel_open = s.env_panel_open = true;
  s.env_panel_width = 500;
  s.code_panel_width = 600;
  EXPECT_TRUE(fit_panels_to_window(s, 1400));
  // The panels' 1100 px and the main area's 300 use up the 1400, so the sidebar drops to its
  // minimum while both panels keep their widths.
  EXPECT_EQ(s.sidebar_width, 240);
  EXPECT_EQ(s.env_panel_width, 500);
  EXPECT_EQ(s.code_panel_width, 600);
  EXPECT_EQ(side_width(s), 1100);
}

TEST(PanelWidths, FittingAtZeroWidthOnlyRaisesToTheMinimums) {
  LayoutState s;
  s.sidebar_width = 100;
  s.code_panel_width = 5000;
  EXPECT_TRUE(fit_panels_to_window(s, 0));
  EXPECT_EQ(s.sidebar_width, 240);
  // With no width to fit into, there is no upper limit to cut this down to.
  EXPECT_EQ(s.code_panel_width, 5000);
  EXPECT_FALSE(fit_panels_to_window(s, -5));
}

// With the git panel docked on the right (it takes the sidebar's width) and the environment
// panel open, an 800 px row would leave the main area 40 px: the sidebar gives way. At 1280 px,
// without the docked panel, or with the sidebar already collapsed, it stays as it is.
TEST(PanelWidths, TheSidebarGivesWayToAPanelDockedOnTheRight) {
  LayoutState s;
  s.env_panel_open = true;
  EXPECT_FALSE(sidebar_gives_way(s, 240)); // no width reported yet
  // At 800 px the sum is 800 - 240 for the sidebar - 240 for the docked panel - 280 for the
  // environment panel = 40.
  for (float width : {800.0f, 1024.0f, 1040.0f}) {
    fit_panels_to_window(s, width);
    EXPECT_TRUE(sidebar_gives_way(s, 240)) << width;
    EXPECT_FALSE(sidebar_gives_way(s, 0)) << width;
  }
  fit_panels_to_window(s, 1280);
  EXPECT_FALSE(sidebar_gives_way(s, 240));
  // Back to a width where the sidebar would give way, so the collapsed flag alone decides the
  // answer.
  fit_panels_to_window(s, 800);
  s.sidebar_collapsed = true;
  EXPECT_FALSE(sidebar_gives_way(s, 240));
}

TEST(PanelWidths, SideWidthAddsTheOpenPanels) {
  LayoutState s;
  EXPECT_EQ(side_width(s), 0);
  // Three different widths, so that counting the wrong panel would show in the sum.
  s.code_panel_width = 330;
  s.sync_panel_width = 340;
  s.env_panel_width = 350;
  s.code_panel_open = true;
  EXPECT_EQ(side_width(s), 330);
  s.code_panel_open = false;
  s.sync_panel_open = true;
  EXPECT_EQ(side_width(s), 340);
  s.sync_panel_open = false;
  // The shared scripts panel has no width of its own here: it counts with the environment panel's
  // 350.
  s.shared_scripts_panel_open = true;
  EXPECT_EQ(side_width(s), 350);
}

} // namespace
} // namespace selvor::layout
