/*
 * Drives the About dialog as a user would, opening it from the title bar menu in a test window,
 * then clicking, pressing the mouse and reading the shell state back. Further tests look at the
 * clipboard, at the pixels of a rendered picture and at the hover colour, which is computed
 * without a window.
 */
#include "app/build_info.h"
#include "gui/testing/test_app.h"
#include "shell/about_modal.h"
#include "support/png_pixels.h"
#include "support/process.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellHost;

// The members are initialised in the order they are declared, and that order matters: the host is
// created in the app, and the window opens on the host.
struct Fixture {
  gui::TestApp app;
  gui::Entity<ShellHost> host = app.app().create<ShellHost>();
  gui::TestWindow window = app.open(host, {1040, 720});
  const shell::ShellState &s() { return host.read().s; }
  void open() {
    ASSERT_TRUE(window.click("titlebar-brand"));
    ASSERT_TRUE(window.click("About Selvor"));
    window.run_until_parked();
    ASSERT_TRUE(window.find("about-modal"));
  }
};

TEST(AboutModal, ShowsTheBuildAndClosesOnOkOrTheScrimButNotTheCard) {
  Fixture f;
  f.open();
  auto card = *f.window.find("about-card");
  EXPECT_EQ(card.size.width, 440);
  EXPECT_EQ(card.size.height, 300);
  auto text = f.window.text_of("about-card").value_or("");
  EXPECT_NE(text.find(std::string(commit_id())), std::string::npos) << text;
  // The point lies inside the 440 by 300 card, on neither button, so the press must not reach the
  // scrim.
  f.window.mouse_down({card.origin.x + 200, card.origin.y + 120});
  EXPECT_TRUE(f.s().overlays.about_open);
  ASSERT_TRUE(f.window.click("about-ok"));
  EXPECT_FALSE(f.s().overlays.about_open);
  f.open();
  f.window.mouse_down({20, 600});
  EXPECT_FALSE(f.s().overlays.about_open);
  // The press on the scrim stops there: the menus beneath stay as they were.
  EXPECT_FALSE(f.s().menus.app_menu_open);
}

TEST(AboutModal, CopyLeavesThreeLinesAndCloses) {
  Fixture f;
  f.open();
  ASSERT_TRUE(f.window.click("about-copy"));
  EXPECT_FALSE(f.s().overlays.about_open);
  // The version appears twice, and no line break follows the last line.
  std::string want = "Selvor " + std::string(version()) + "\nCommit: " + std::string(commit_id()) +
                     "\nVersion: " + std::string(version());
  ASSERT_TRUE(f.app.platform().clipboard);
  EXPECT_EQ(f.app.platform().clipboard->text(), want);
  EXPECT_EQ(commit_id().size(), 40u);
}

// The header shows the program's own icon, 64 px square, not an outline in the accent colour.
TEST(AboutModal, TheHeaderShowsTheAppIcon) {
  Fixture f;
  f.open();
  auto icon = f.window.find("about-icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size.width, 64);
  EXPECT_EQ(icon->size.height, 64);
  support::TempDir dir;
  const auto png = dir.path() / "about.png";
  ASSERT_TRUE(f.window.render_to_png(png.string()));
  auto shot = support::read_png(png);
  ASSERT_TRUE(shot);
  const int y0 = static_cast<int>(icon->top());
  // The colour 12 px left of the icon at half its height stands for the bare card. Layout
  // positions are used as picture positions, so this needs a picture with one pixel per layout px.
  const auto card = shot->at(static_cast<int>(icon->left()) - 12, y0 + 32);
  int differing = 0;
  // Offsets 8 to 56 in steps of 8 give 7 by 7, or 49 samples. More than 20 must differ from the
  // card, which a thin outline would hardly reach.
  for (int dy = 8; dy < 64; dy += 8)
    for (int dx = 8; dx < 64; dx += 8) {
      const auto p = shot->at(static_cast<int>(icon->left()) + dx, y0 + dy);
      differing += p.r != card.r || p.g != card.g || p.b != card.b;
    }
  EXPECT_GT(differing, 20) << "the icon's pixels are drawn over the card";
}

TEST(AboutModal, CopyDarkensOnHoverByAFifthOnDarkThemesAndATwentiethOnLight) {
  const gui::Hsla white = gui::hsla(0, 0, 1, 1);
  struct Case {
    bool dark;
    float lightness;
  } cases[] = {{true, 0.8f}, {false, 0.95f}};
  // White has lightness 1, so what is left shows the darkening directly: 0.8 after a fifth and
  // 0.95 after a twentieth.
  for (const auto &c : cases) {
    ShellColors colors{};
    colors.dark = c.dark;
    EXPECT_NEAR(about_copy_hover_fill(colors, white).l, c.lightness, 0.01f) << c.dark;
  }
}

} // namespace
} // namespace selvor::ui
