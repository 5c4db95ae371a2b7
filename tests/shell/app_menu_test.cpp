/*
 * These tests open the application menu from the title bar's brand button in a simulated window,
 * then check its place, its rows and what a press on each tested row does. A fixture builds the
 * app, the host and the window, and the tests read or set the host's state directly to compare it
 * with what is drawn. The last two tests cover closing: a pending sync question holds the window
 * open, whichever way the close was asked for.
 */
#include "app/build_info.h"
#include "gui/testing/test_app.h"
#include "shell/app_menu_rows.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellHost;

// The order of the members matters: the host is created by the app and the window opens the host,
// so both need the app built first and destroyed last.
struct MenuFixture {
  gui::TestApp app;
  gui::Entity<ShellHost> host = app.app().create<ShellHost>();
  gui::TestWindow window = app.open(host, {1040, 720});
  // The entity hands out a const reference. The cast lets a test set flags, such as the sync
  // prompt, without going through the interface.
  ShellHost &state() { return const_cast<ShellHost &>(host.read()); }
  // ASSERT_TRUE needs a function that returns void, and it leaves only this helper, not the
  // calling test.
  void open_menu() {
    ASSERT_TRUE(window.click("titlebar-brand"));
    window.run_until_parked();
  }
  gui::Point root_origin() { return window.find("root")->origin; }
};

TEST(AppMenu, OpensUnderTheBrandButtonWithItsRowsInOrder) {
  MenuFixture f;
  f.open_menu();
  auto card = f.window.find("app-menu");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->origin.x - f.root_origin().x, 8);
  EXPECT_EQ(card->origin.y - f.root_origin().y, 36);
  EXPECT_EQ(card->size.width, 230);
  std::vector<std::string> labels;
  // Starting below zero lets the first row pass the "further down than the last" check.
  float last_y = -1;
  for (const auto &row : shell::app_menu_rows()) {
    auto b = f.window.find(row.label);
    ASSERT_TRUE(b) << row.label;
    EXPECT_EQ(b->size.height, 28) << row.label;
    EXPECT_GT(b->origin.y, last_y) << row.label;
    last_y = b->origin.y;
  }
  // The text of a row joins its label and its right-hand text with nothing between, so version 1.2
  // would read "About Selvorv1.2".
  EXPECT_EQ(f.window.text_of("About Selvor").value_or(""),
            "About Selvorv" + std::string(version()));
  // No binding, no right-hand text: the row stays.
  EXPECT_EQ(f.window.text_of("Quit Selvor").value_or(""), "Quit Selvor");
}

TEST(AppMenu, FullScreenPutsTheMenuAtTheLeftEdge) {
  MenuFixture f;
  f.window.platform_window().fullscreen = true;
  f.open_menu();
  EXPECT_EQ(f.window.find("app-menu")->origin.x - f.root_origin().x, 0);
}

TEST(AppMenu, EveryRowClosesTheMenuAndRunsItsCommand) {
  struct Case {
    const char *row;
    const char *call;
  };
  for (Case c :
       {Case{"Open Collection", "open collection"}, Case{"Import Collection", "import"},
        Case{"Select Theme…", "theme selector"}, Case{"Check for Updates", "check for updates"},
        Case{"Send Feedback", "feedback"}}) {
    // Each row gets a fresh fixture, so a count of 1 can come only from this row's press.
    MenuFixture f;
    f.open_menu();
    ASSERT_TRUE(f.window.click(c.row)) << c.row;
    EXPECT_FALSE(f.state().s.menus.app_menu_open) << c.row;
    EXPECT_EQ(f.state().seams.count(c.call), 1u) << c.row;
  }
  MenuFixture f;
  f.open_menu();
  ASSERT_TRUE(f.window.click("About Selvor"));
  EXPECT_TRUE(f.state().s.overlays.about_open);
  EXPECT_FALSE(f.state().s.menus.app_menu_open);
  ASSERT_TRUE(f.window.click("about-ok"));
  f.open_menu();
  ASSERT_TRUE(f.window.click("Open Settings"));
  EXPECT_TRUE(f.state().s.overlays.settings_open);
  EXPECT_EQ(f.state().s.focus.focused_field, field(FieldKind::SettingsSearch));
  // The settings window's scrim takes every press: one on the brand button closes it.
  f.open_menu();
  EXPECT_FALSE(f.state().s.overlays.settings_open);
  EXPECT_FALSE(f.state().s.menus.app_menu_open);
}

TEST(AppMenu, APressOnTheCardBetweenRowsStaysOnTheCard) {
  MenuFixture f;
  f.open_menu();
  auto card = *f.window.find("app-menu");
  // Two pixels in from the corner is on the card but above the first row, so no command runs.
  f.window.mouse_down({card.origin.x + 2, card.origin.y + 2});
  EXPECT_TRUE(f.state().s.menus.app_menu_open);
  f.window.mouse_down({600, 400});
  EXPECT_FALSE(f.state().s.menus.app_menu_open);
}

TEST(AppMenu, QuitAsksTheWindowsCloseRequest) {
  MenuFixture f;
  // With the prompt up, Quit closes the menu but leaves the window open. Once the flag is cleared,
  // the same row closes the window.
  f.state().s.overlays.close_sync_prompt = true;
  f.open_menu();
  ASSERT_TRUE(f.window.click("Quit Selvor"));
  EXPECT_FALSE(f.window.platform_window().closed);
  EXPECT_FALSE(f.state().s.menus.app_menu_open);
  f.state().s.overlays.close_sync_prompt = false;
  f.open_menu();
  auto quit = *f.window.find("Quit Selvor");
  // Move and press are dispatched by hand because the window is gone after the press; no release
  // follows. The row's bounds are copied out beforehand for the same reason.
  f.window.window().dispatch(gui::MouseMoveEvent{quit.center(), std::nullopt, {}});
  f.window.window().dispatch(gui::MouseDownEvent{gui::MouseButton::left, quit.center(), {}, 1});
  EXPECT_TRUE(f.app.app().windows().empty());
  f.app.run_until_parked();
}

TEST(AppMenu, TheCloseButtonAndTheWindowManagerAskTheSameQuestion) {
  MenuFixture f;
  // This is the running flag, not the prompt flag of the Quit test: either one holds the window
  // open.
  f.state().s.overlays.close_sync_running = true;
  ASSERT_TRUE(f.window.click("close"));
  EXPECT_FALSE(f.window.platform_window().closed);
  f.window.window().request_close();
  EXPECT_FALSE(f.window.platform_window().closed);
  f.state().s.overlays.close_sync_running = false;
  auto close = *f.window.find("close");
  f.window.window().dispatch(gui::MouseMoveEvent{close.center(), std::nullopt, {}});
  f.window.window().dispatch(gui::MouseDownEvent{gui::MouseButton::left, close.center(), {}, 1});
  EXPECT_TRUE(f.app.app().windows().empty());
  // The closed window is released by a task; let it run while the app still lives.
  f.app.run_until_parked();
}

} // namespace
} // namespace selvor::ui
