#include "app/build_info.h"
#include "gui/testing/test_app.h"
#include "shell/about_modal.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellHost;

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
  std::string want = "Selvor " + std::string(version()) + "\nCommit: " + std::string(commit_id()) +
                     "\nVersion: " + std::string(version());
  ASSERT_TRUE(f.app.platform().clipboard);
  EXPECT_EQ(f.app.platform().clipboard->text(), want);
  EXPECT_EQ(commit_id().size(), 40u);
}

} // namespace
} // namespace selvor::ui
