/*
 * Opens the root view in a simulated 1040 by 720 window and checks the title bar, the window
 * controls, the overlay layers, the staged start and the frame drawn around the content. Tests
 * that need a window build a RootFixture, change the host's model or the simulated platform window
 * in place, call redraw(), and then look elements up by id to compare their bounds. Presses travel
 * the other way: they enter through the window, and their effect is read from the platform
 * window's fields or the shell state. The pixel rounding, the edge lookup and the environment
 * setting are also called directly, without a window.
 */
#include "gui/element/div.h"
#include "gui/testing/test_app.h"
#include "shell/tabs.h"
#include "shell/window_frame.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellHost;

// The members are initialised in this order and need it: the host is created inside the app, and
// the window is opened from both. Destruction runs backwards, so the window goes before the app it
// came from.
struct RootFixture {
  gui::TestApp app;
  gui::Entity<ShellHost> host = app.app().create<ShellHost>();
  gui::TestWindow window = app.open(host, {1040, 720});

  // read() gives a const view, and the cast lets a test write fields in place. Such a write
  // bypasses the entity's update, so redraw() has to follow before the window can be expected to
  // show it.
  ShellHost &state() { return const_cast<ShellHost &>(host.read()); }
  gui::HeadlessWindow &platform() { return window.platform_window(); }
  // Asks for a new frame and then runs pending work until none is left, so that the next lookup
  // sees the changed state.
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
  }
  bool has(std::string_view id) { return window.find(id).has_value(); }
};

TEST(RootView, TitleBarShowsBrandWorkspaceAddButtonAndThreeControls) {
  RootFixture f;
  auto bar = f.window.find("titlebar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->size.height, 32);
  // value_or turns a missing element into a failed comparison instead of reading an empty
  // optional.
  EXPECT_EQ(f.window.text_of("titlebar-brand").value_or(""), "Selvor");
  EXPECT_EQ(f.window.text_of("titlebar-workspace").value_or(""), "Default");
  EXPECT_FALSE(f.has("titlebar-project"));
  EXPECT_TRUE(f.has("request-tab-add-button"));
  auto controls = f.window.find("windows-window-controls");
  ASSERT_TRUE(controls);
  EXPECT_EQ(controls->size.width, 108);
  EXPECT_EQ(controls->size.height, 32);
  for (auto id : {"minimize", "maximize", "close"})
    EXPECT_TRUE(f.has(id)) << id;
}

TEST(RootView, ControlsMinimizeMaximizeAndRestoreOnPress) {
  RootFixture f;
  ASSERT_TRUE(f.window.click("maximize"));
  EXPECT_TRUE(f.platform().maximized);
  // The button's id changes from "maximize" to "restore" in the next frame, not at the press, so
  // the lookups below need this redraw.
  f.redraw();
  EXPECT_FALSE(f.has("maximize"));
  ASSERT_TRUE(f.has("restore"));
  ASSERT_TRUE(f.window.click("restore"));
  EXPECT_FALSE(f.platform().maximized);
  f.redraw();
  EXPECT_TRUE(f.has("maximize"));
  ASSERT_TRUE(f.window.click("minimize"));
  EXPECT_TRUE(f.platform().minimized);
}

TEST(RootView, FullScreenHidesTheControlsAndPadsTheBar) {
  RootFixture f;
  // A copy of the bounds from before full screen. Its x counts from the window's edge and so
  // includes the 10 px band and the 1 px border, which the expectation takes off again: a brand at
  // x 23 would have to end up 12 px from the bar's left edge.
  auto brand = *f.window.find("titlebar-brand");
  f.platform().fullscreen = true;
  f.redraw();
  EXPECT_FALSE(f.has("windows-window-controls"));
  // The bar's padding stands in for the button's margin: the button keeps its place.
  EXPECT_EQ(f.window.find("titlebar-brand")->origin.x - f.window.find("titlebar")->origin.x,
            brand.origin.x - 10 - 1);
}

TEST(RootView, TheBrandAreaFollowsTheSidebarAndTheTabAreaStopsInARestoredWindow) {
  // The workspace button starts 2 px after the brand area; client decorations add the bar's
  // 1 px border and take it back from the brand area.
  for (const bool client : {false, true}) {
    RootFixture f;
    f.platform().client_drawn = client;
    f.state().title.sidebar_width = 260;
    f.redraw();
    // Without client decorations this is 260 + 2. With them it is 1 for the border, 259 for the
    // brand area and 2 for the gap, which gives the same 262.
    EXPECT_EQ(f.window.find("titlebar-workspace")->origin.x - f.window.find("titlebar")->origin.x,
              262)
        << client;
  }
  RootFixture collapsed;
  collapsed.state().title.sidebar_width = 260;
  collapsed.state().title.sidebar_collapsed = true;
  collapsed.redraw();
  const auto brand = *collapsed.window.find("titlebar-brand");
  // The expected place comes from the brand's measured right edge, not from sidebar_width, which
  // still holds 260 while the sidebar is collapsed.
  EXPECT_EQ(collapsed.window.find("titlebar-workspace")->origin.x,
            brand.origin.x + brand.size.width + 2);

  RootFixture wide;
  wide.platform().resize({2400, 720});
  wide.redraw();
  // Looks both elements up again at each call, so the same measure serves the restored and the
  // maximized frame.
  const auto tab_area_width = [&] {
    return wide.window.find("titlebar-tab-drop-target")->right() -
           wide.window.find("titlebar-tabs-hairline")->right();
  };
  // A 2400 px window leaves far more room than this, so 760 is the limit on the tab area and not
  // just the space left over.
  EXPECT_EQ(tab_area_width(), 760);
  ASSERT_TRUE(wide.window.click("maximize"));
  wide.redraw();
  // About twice the limit above, which shows that it no longer applies once the window is
  // maximized.
  EXPECT_GT(tab_area_width(), 1500);
}

TEST(RootView, TheTitleBarIsTheDragArea) {
  RootFixture f;
  auto drop = *f.window.find("titlebar-tab-drop-target");
  gui::Point p{drop.origin.x + drop.size.width / 2, drop.origin.y + 10};
  f.window.mouse_down(p);
  f.window.mouse_up(p);
  // One press and release starts one window move and must not count towards maximizing; that takes
  // the double click below.
  EXPECT_EQ(f.platform().moves, 1);
  EXPECT_FALSE(f.platform().maximized);
  ASSERT_TRUE(f.window.double_click("titlebar-tab-drop-target"));
  EXPECT_TRUE(f.platform().maximized);
}

TEST(RootView, TheBrandButtonTogglesTheAppMenuWithoutReachingTheRoot) {
  RootFixture f;
  ASSERT_TRUE(f.window.click("titlebar-brand"));
  EXPECT_TRUE(f.state().s.menus.app_menu_open);
  // The root's press would dismiss the menu; the button stops the press first.
  EXPECT_EQ(f.state().seams.count("reset project diff"), 0u);
  ASSERT_TRUE(f.window.click("titlebar-brand"));
  EXPECT_FALSE(f.state().s.menus.app_menu_open);
  // The second press closed the menu, so it is opened once more here. Otherwise the press on the
  // body would have nothing to dismiss and the last check would prove nothing.
  ASSERT_TRUE(f.window.click("titlebar-brand"));
  ASSERT_TRUE(f.window.click("main-layout"));
  EXPECT_FALSE(f.state().s.menus.app_menu_open);
}

TEST(RootView, TheAddButtonOpensAFocusedTab) {
  RootFixture f;
  ASSERT_TRUE(f.window.click("request-tab-add-button"));
  // The second press must add another tab and move the selection to it, not reuse the tab opened
  // by the first.
  ASSERT_TRUE(f.window.click("request-tab-add-button"));
  f.window.run_until_parked();
  EXPECT_EQ(f.state().s.tabs.request_tabs.size(), 2u);
  EXPECT_EQ(f.state().s.tabs.active_request_tab_id, "request-tab-2");
  EXPECT_EQ(f.state().s.focus.focused_field, field(FieldKind::Url));
  EXPECT_TRUE(f.has("request-tab-2"));
}

TEST(RootView, IdleStageLeavesOutTheBarLayoutAndStatusBar) {
  struct Case {
    std::uint8_t stage;
    bool bar, layout, status;
  };
  // The bar appears from stage 1, the body from stage 2 and the status bar from stage 5, with 4 as
  // the last stage tested without it. 255 is the host's default and shows all three.
  for (Case c :
       {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, true, true, false},
        Case{4, true, true, false}, Case{5, true, true, true}, Case{255, true, true, true}}) {
    RootFixture f;
    f.state().idle_stage = c.stage;
    f.state().s.overlays.about_open = true;
    f.state().overlays[RootOverlay::about] = [](RootFrame &, gui::Window &) {
      return gui::AnyElement(gui::div().id("about-modal").size(10));
    };
    f.redraw();
    EXPECT_EQ(f.has("titlebar"), c.bar) << int(c.stage);
    EXPECT_EQ(f.has("main-layout"), c.layout) << int(c.stage);
    EXPECT_EQ(f.has("status-bar"), c.status) << int(c.stage);
    EXPECT_TRUE(f.has("about-modal")) << int(c.stage);
  }
}

TEST(RootView, IdleStageIsReadFromTheEnvironment) {
  struct Case {
    const char *value;
    std::uint8_t stage;
  };
  // The whole text must be a decimal number from 0 to 255, with at most one plus sign in front;
  // leading zeros are fine. Everything else falls back to 255: "256" does not wrap round to 0, and
  // a space before or after the digit also spoils the value.
  for (Case c : {Case{"0", 0}, Case{"3", 3}, Case{"255", 255}, Case{"256", 255}, Case{"x", 255},
                 Case{"", 255}, Case{nullptr, 255}, Case{"+4", 4}, Case{"007", 7}, Case{"+", 255},
                 Case{"-1", 255}, Case{" 3", 255}, Case{"++4", 255}, Case{"4 ", 255}}) {
    // A null value stands for an unset variable, which is a different case from one set to the
    // empty string.
    if (c.value)
      setenv("IDLE_STAGE", c.value, 1);
    else
      unsetenv("IDLE_STAGE");
    EXPECT_EQ(idle_stage_from_env(), c.stage) << (c.value ? c.value : "unset");
  }
  // The environment belongs to the whole process, so a value left here would reach tests that run
  // later.
  unsetenv("IDLE_STAGE");
}

TEST(RootView, OverlaysAreLayersOfTheRootInTheirFixedOrder) {
  RootFixture f;
  auto &h = f.state();
  // The flags are set in a different order from the one expected below, so the layer order cannot
  // come from the order of opening.
  h.s.overlays.project_picker_open = true;
  h.s.menus.app_menu_open = true;
  h.s.overlays.settings_open = true;
  h.s.overlays.about_open = true;
  const std::pair<RootOverlay, const char *> layers[] = {
      {RootOverlay::app_menu, "app-menu"},
      {RootOverlay::about, "about-modal"},
      {RootOverlay::settings, "settings-overlay"},
      {RootOverlay::project_picker, "project-picker-overlay"}};
  for (const auto &[o, id] : layers)
    h.overlays[o] = [id](RootFrame &, gui::Window &) {
      return gui::AnyElement(gui::div().id(std::string(id)).absolute().size_full());
    };
  f.redraw();
  // Collects the root's direct children. A path such as
  // "window-backdrop/window-content/root/about-modal" has exactly three slashes, and anything
  // nested deeper has more. The title bar and the body column are children too, but not overlays.
  std::vector<std::string> ids;
  for (auto &r : f.window.window().elements())
    if (r.id_path.starts_with("window-backdrop/window-content/root/") &&
        std::count(r.id_path.begin(), r.id_path.end(), '/') == 3 && r.id != "titlebar" &&
        r.id != "body-column")
      ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"app-menu", "about-modal", "settings-overlay",
                                           "project-picker-overlay"}));
}

struct FrameCase {
  float scale;
  float inset;
  float border;
};

TEST(WindowBackdrop, InsetAndBorderAreWholeDevicePixels) {
  // Sizes are rounded down to whole device pixels and divided back by the scale. At 1.25 the 10 px
  // inset is 12.5 device pixels, becomes 12 and gives 9.6, while the border goes from 1.25 to 1
  // and gives 0.8. A scale of 0 gives the same result as 1.
  for (FrameCase c : {FrameCase{1, 10, 1}, FrameCase{1.5f, 10, 1 / 1.5f}, FrameCase{2, 10, 1},
                      FrameCase{1.25f, 9.6f, 0.8f}, FrameCase{0, 10, 1}}) {
    auto m = frame_metrics(c.scale);
    EXPECT_FLOAT_EQ(m.client_inset, c.inset) << c.scale;
    EXPECT_FLOAT_EQ(m.border_width, c.border) << c.scale;
  }
  for (float scale : {1.f, 1.5f, 2.f}) {
    RootFixture f;
    f.platform().scale = scale;
    f.redraw();
    EXPECT_FLOAT_EQ(f.platform().client_inset, 10) << scale;
    auto content = *f.window.find("window-content");
    EXPECT_FLOAT_EQ(content.origin.x, 10) << scale;
    // The 1040 px window loses a 10 px band on both sides.
    EXPECT_FLOAT_EQ(content.size.width, 1020) << scale;
  }
}

TEST(WindowBackdrop, TiledEdgesLoseTheirBandAndShadow) {
  RootFixture f;
  f.platform().tiling_flags.left = true;
  f.redraw();
  auto content = *f.window.find("window-content");
  EXPECT_EQ(content.origin.x, 0);
  EXPECT_EQ(content.origin.y, 10);
  // Just the right band is left: 1040 - 10. The top edge is not tiled and keeps its band, hence
  // the y of 10 above.
  EXPECT_EQ(content.size.width, 1030);
  // The left edge is still flagged as tiled, so y and height are what show the effect of
  // maximizing.
  f.platform().maximized = true;
  f.redraw();
  content = *f.window.find("window-content");
  EXPECT_EQ(content.origin.y, 0);
  EXPECT_EQ(content.size.height, 720);
}

TEST(WindowBackdrop, PlatformDecorationsAddNothing) {
  RootFixture f;
  f.platform().client_drawn = false;
  f.redraw();
  EXPECT_EQ(f.platform().client_inset, 0);
  auto content = *f.window.find("window-content");
  EXPECT_EQ(content.origin.x, 0);
  EXPECT_EQ(content.size.width, 1040);
  // With client decorations this point lies in the top left corner of the band and would start a
  // resize.
  f.window.mouse_down({3, 3});
  EXPECT_TRUE(f.platform().resizes.empty());
}

TEST(WindowBackdrop, APressInTheBandResizesFromThatEdge) {
  using gui::ResizeEdge;
  struct Case {
    gui::Point at;
    std::optional<ResizeEdge> edge;
  };
  const Case cases[] = {
      {{3, 3}, ResizeEdge::top_left},      {{1036, 3}, ResizeEdge::top_right},
      {{3, 716}, ResizeEdge::bottom_left}, {{1036, 716}, ResizeEdge::bottom_right},
      {{500, 4}, ResizeEdge::top},         {{500, 716}, ResizeEdge::bottom},
      {{4, 300}, ResizeEdge::left},        {{1036, 300}, ResizeEdge::right},
      {{500, 300}, std::nullopt},
  };
  for (const auto &c : cases) {
    // A fresh window for each point, so that resizes holds nothing but the result of this press.
    RootFixture f;
    f.window.mouse_down(c.at);
    f.window.mouse_up(c.at);
    if (c.edge) {
      ASSERT_EQ(f.platform().resizes.size(), 1u) << c.at.x << "," << c.at.y;
      EXPECT_EQ(f.platform().resizes[0], *c.edge) << c.at.x << "," << c.at.y;
    } else {
      EXPECT_TRUE(f.platform().resizes.empty());
    }
  }
  // A tiled edge never resizes, its corners neither.
  EXPECT_EQ(resize_edge({3, 3}, {1040, 720}, 10, {.top = true}), ResizeEdge::left);
  // With the top tiled, the middle of that edge gives nothing, while a corner falls back to its
  // other, untiled edge.
  EXPECT_EQ(resize_edge({500, 4}, {1040, 720}, 10, {.top = true}), std::nullopt);
  EXPECT_EQ(resize_edge({3, 3}, {1040, 720}, 10, {.left = true}), ResizeEdge::top);
  EXPECT_EQ(resize_edge({1037, 717}, {1040, 720}, 10, {.right = true}), ResizeEdge::bottom);
  // Corners reach 1.5 borders in, edges one; an edge's inner line is no edge.
  const std::pair<gui::Point, std::optional<ResizeEdge>> reach[] = {
      {{14, 2}, ResizeEdge::top_left},       {{15, 2}, ResizeEdge::top},
      {{795, 300}, ResizeEdge::right},       {{790, 300}, std::nullopt},
      {{400, 595}, ResizeEdge::bottom},      {{400, 12}, std::nullopt},
      {{785, 590}, ResizeEdge::bottom_right}};
  // For 800 by 600 and a border of 10, corners reach 15 px in. So x 14 is still a corner and x 15
  // is not, while on the far side 785 = 800 - 15 still counts. The right edge starts beyond 790,
  // so 790 itself gives nothing.
  for (const auto &[at, edge] : reach)
    EXPECT_EQ(resize_edge(at, {800, 600}, 10, {}), edge) << at.x << "," << at.y;
}

TEST(WindowBackdrop, AnOpaqueWindowIsDrawnTiledAndResizesInsideItsBorder) {
  RootFixture f;
  // Without transparency the content fills the whole window, yet the outer strip must still take
  // resize presses.
  f.platform().transparent = false;
  f.redraw();
  auto content = *f.window.find("window-content");
  EXPECT_EQ(content.origin.x, 0);
  EXPECT_EQ(content.size.width, 1040);
  f.window.mouse_down({500, 1});
  ASSERT_EQ(f.platform().resizes.size(), 1u);
  EXPECT_EQ(f.platform().resizes[0], gui::ResizeEdge::top);
  // The title bar lies under this strip, so the press must resize without also starting a move.
  EXPECT_EQ(f.platform().moves, 0);
  // Just inside the band the title bar moves the window again.
  f.window.mouse_down({500, 12});
  EXPECT_EQ(f.platform().moves, 1);
}

TEST(WindowBackdrop, ThePointerInTheBandShowsTheResizeCursor) {
  RootFixture f;
  f.window.mouse_move({1036, 716});
  f.window.run_until_parked();
  EXPECT_EQ(f.window.cursor_at({1036, 716}), gui::CursorStyle::resize_down_right);
  // Leaving the band has to bring the arrow back; the resize cursor must not stick.
  f.window.mouse_move({500, 300});
  f.window.run_until_parked();
  EXPECT_EQ(f.window.cursor_at({500, 300}), gui::CursorStyle::arrow);
}

} // namespace
} // namespace selvor::ui
