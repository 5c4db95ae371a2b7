/*
 * Opens the shell in a test window with a fake clock, then checks when it draws and where the
 * title bar puts its parts. The idle tests let pending work finish, note the frame count, advance
 * the clock and compare. The title bar tests look elements up by id and compare their bounds.
 * Where a test changes the host or the platform window after opening, a refresh and a run until
 * parked must follow before anything is read again.
 */
#include "gui/testing/test_app.h"
#include "shell/tabs.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using namespace std::chrono_literals;
using testing::ShellHost;

// No timer of the shell wakes a settled window: the frame count stays where it is.
TEST(IdleFrames, ASettledWindowDrawsNothingAfterATabSwitchOrTheAppMenu) {
  gui::TestApp app;
  auto host = app.app().create<ShellHost>();
  auto window = app.open(host, {1280, 800});
  ASSERT_TRUE(window.click("request-tab-add-button"));
  ASSERT_TRUE(window.click("request-tab-add-button"));
  // Pending work is finished before the count is read, so frames the click still owes are not held
  // against the idle time. Two seconds then pass, and the count must be the same with no frame
  // waiting.
  auto idle = [&](const char *after) {
    window.run_until_parked();
    auto frames = window.window().frame_count();
    app.advance_clock(2s);
    window.run_until_parked();
    EXPECT_EQ(window.window().frame_count(), frames) << after;
    EXPECT_FALSE(window.window().frame_requested()) << after;
  };
  idle("opening tabs");
  ASSERT_TRUE(window.click("request-tab-1"));
  idle("a tab switch");
  ASSERT_TRUE(window.click("titlebar-brand"));
  idle("the app menu opening");
  ASSERT_TRUE(window.click("titlebar-brand"));
  idle("the app menu closing");
}

TEST(IdleFrames, ASendInFlightRedrawsOnlyWhenItsElapsedTextChanges) {
  gui::TestApp app;
  auto host = app.app().create<ShellHost>();
  auto window = app.open(host, {1040, 720});
  ASSERT_TRUE(window.click("request-tab-add-button"));
  window.run_until_parked();
  (void)host.update([&](ShellHost &h, gui::Context<ShellHost> &) {
    // The send is set up by hand. Its start comes from the same fake clock that is advanced below,
    // so the elapsed time begins at zero.
    h.s.sending_tabs.insert("request-tab-1");
    h.s.send_started_at["request-tab-1"] = app.platform().fake_clock().now();
  });
  // Draws the sending state now, so that this first frame falls outside the count taken next.
  window.window().refresh();
  window.run_until_parked();
  auto frames = window.window().frame_count();
  app.advance_clock(1s);
  window.run_until_parked();
  // One frame per tenth of a second, not one per display refresh.
  EXPECT_EQ(window.window().frame_count() - frames, 10u);
}

} // namespace
} // namespace selvor::ui

namespace selvor::ui {
namespace {

TEST(TitleBar, TheBrandAreaFollowsTheSidebarWidth) {
  struct Case {
    bool client_drawn;
    bool collapsed;
    float workspace_x; // from the title bar's left edge
  };
  // Both rows expect 262 px with a 260 px sidebar, whether or not the window draws its own frame.
  for (Case c : {Case{false, false, 262}, Case{true, false, 1 + 259 + 2}}) {
    gui::TestApp app;
    auto host = app.app().create<testing::ShellHost>();
    (void)host.update([&](testing::ShellHost &h, gui::Context<testing::ShellHost> &) {
      h.title.sidebar_width = 260;
      h.title.sidebar_collapsed = c.collapsed;
    });
    auto window = app.open(host, {1040, 720});
    window.platform_window().client_drawn = c.client_drawn;
    window.window().refresh();
    window.run_until_parked();
    auto bar = *window.find("titlebar");
    EXPECT_EQ(window.find("titlebar-workspace")->origin.x - bar.origin.x, c.workspace_x)
        << c.client_drawn;
  }
  // With the sidebar collapsed the place depends on the brand's drawn width, so it is checked
  // against the brand and not a fixed number.
  gui::TestApp app;
  auto host = app.app().create<testing::ShellHost>();
  (void)host.update([&](testing::ShellHost &h, gui::Context<testing::ShellHost> &) {
    h.title.sidebar_collapsed = true;
    h.title.workspace_name = std::string(60, 'w');
    h.title.project_name = "Payments";
  });
  auto window = app.open(host, {1040, 720});
  auto brand = *window.find("titlebar-brand");
  auto ws = *window.find("titlebar-workspace");
  // A collapsed sidebar leaves the brand its own width.
  EXPECT_EQ(ws.origin.x, brand.origin.x + brand.size.width + 2);
  // A long workspace name is cut at 180 px; the project follows after "/".
  EXPECT_EQ(ws.size.width, 180);
  EXPECT_EQ(window.text_of("titlebar-project").value_or(""), "Payments");
}

TEST(TitleBar, TheTabAreaStopsAt760pxUntilTheWindowIsMaximized) {
  gui::TestApp app;
  auto host = app.app().create<testing::ShellHost>();
  auto window = app.open(host, {1800, 900});
  auto hairline = *window.find("titlebar-tabs-hairline");
  auto add = *window.find("request-tab-add-button");
  // The tab area lies between the hairline and the add button's 8 px padding.
  EXPECT_LE(add.origin.x - 8 - (hairline.origin.x + 1), 760 + 1);
  window.platform_window().maximized = true;
  window.window().refresh();
  // The bounds found earlier are copies from the old frame, so both elements are looked up again
  // after this.
  window.run_until_parked();
  hairline = *window.find("titlebar-tabs-hairline");
  add = *window.find("request-tab-add-button");
  EXPECT_GT(add.origin.x - 8 - (hairline.origin.x + 1), 1000);
}

} // namespace
} // namespace selvor::ui
