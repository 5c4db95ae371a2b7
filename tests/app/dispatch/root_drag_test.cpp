// The root's pointer move while a drag is in progress.
#include "app/dispatch/app_window.h"
#include "app/dispatch/root_drag.h"
#include "features/sidebar/request_actions.h"
#include "shell/panel_widths.h"
#include "support/idle_services.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// Sends pointer moves to the root, by calling root_mouse_move or through simulated mouse events,
// and checks which drag takes them. DragPanels claims a response drag only while `dragging` is set
// and records the points it receives, so `followed` tells whether a move got as far as the request
// panels. The sidebar tests read the layout's width and `panel_drag` instead.
struct DragPanels : IdleRequestPanels {
  bool dragging = false;
  std::vector<gui::Point> followed;
  bool follow_response_drag(SelvorApp &, gui::Point p, gui::Window &) override {
    if (!dragging)
      return false;
    followed.push_back(p);
    return true;
  }
};

TEST(RootDrag, APanelDragWinsOverAResponseSelectionAndNothingMovesWithoutADrag) {
  testing::AppWindow w;
  auto panels = std::make_shared<DragPanels>();
  w.app().services.panels = panels;
  auto &app = w.app();
  EXPECT_FALSE(root_mouse_move(app, {300, 300}, w.window().window()));

  panels->dragging = true;
  // Both drags are now live and the stub would accept the move, so an empty `followed` proves that
  // the panel drag was served first.
  layout::start_panel_drag(app.layout, layout::PanelDragKind::sidebar, 300);
  float before = app.layout.sidebar_width_px;
  EXPECT_TRUE(root_mouse_move(app, {340, 300}, w.window().window()));
  EXPECT_TRUE(panels->followed.empty());
  EXPECT_NE(app.layout.sidebar_width_px, before);

  // With the panel drag gone, the same call falls through to the stub, whose true becomes the
  // result.
  app.layout.panel_drag.reset();
  EXPECT_TRUE(root_mouse_move(app, {320, 500}, w.window().window()));
  ASSERT_EQ(panels->followed.size(), 1u);
  EXPECT_EQ(panels->followed[0].y, 500);
}

TEST(RootDrag, TheWindowFollowsADragThatLeavesIt) {
  testing::AppWindow w;
  auto &app = w.app();
  layout::start_panel_drag(app.layout, layout::PanelDragKind::sidebar, 300);
  float before = app.layout.sidebar_width_px;
  // Moves outside the window still reach the root while the button is held.
  w.window().mouse_move({1200, 300}, gui::MouseButton::left);
  w.window().run_until_parked();
  EXPECT_NE(app.layout.sidebar_width_px, before);
  // The release outside the window must end the drag too, or the sidebar would go on following the
  // pointer.
  w.window().mouse_up({1200, 300});
  w.window().run_until_parked();
  EXPECT_FALSE(app.layout.panel_drag);
}

TEST(RootDrag, TheSidebarsEdgeResizesItAndShowsAHiddenOne) {
  testing::AppWindow w;
  auto &app = w.app();
  w.window().draw();
  auto edge = w.window().find("sidebar-resize");
  ASSERT_TRUE(edge) << edge.error().message;
  const float before = app.layout.sidebar_width_px;
  const gui::Point at = edge->center();
  w.window().mouse_down(at);
  w.window().run_until_parked();
  ASSERT_TRUE(app.layout.panel_drag);
  EXPECT_EQ(app.layout.panel_drag->kind, layout::PanelDragKind::sidebar);
  EXPECT_FALSE(app.layout.panel_drag->mirrored);
  w.window().mouse_move({at.x + 60, at.y}, gui::MouseButton::left);
  w.window().run_until_parked();
  w.window().mouse_up({at.x + 60, at.y});
  w.window().run_until_parked();
  EXPECT_FALSE(app.layout.panel_drag);
  // The width changes by the pointer's offset from the press, 60 px here, not to the pointer's
  // position.
  EXPECT_FLOAT_EQ(app.layout.sidebar_width_px, before + 60);

  app.layout.sidebar_collapsed = true;
  // No move follows: starting the resize is enough to show the sidebar.
  sidebar::start_sidebar_resize(app, at.x);
  EXPECT_FALSE(app.layout.sidebar_collapsed);
}

} // namespace
} // namespace selvor
