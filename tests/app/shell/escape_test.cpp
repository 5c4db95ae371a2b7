/*
 * Presses Escape through escape_one on a bare ShellState and checks what each press takes away.
 * Both tests open a request tab first, which focuses the URL field, so leaving that field is the
 * last step. RecordingSeams stands in for the shell's neighbours and notes the cancelled send.
 */
#include "app/shell/escape.h"
#include "app/shell/focus.h"
#include "app/shell/tabs.h"
#include "recording_seams.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

TEST(Escape, ClosesOneOverlayPerPressInTheWindowsOrder) {
  ShellState s;
  testing::RecordingSeams seams(s);
  new_request_tab(s);
  s.overlays.project_picker_open = true;
  s.overlays.theme_selector_open = true;
  s.overlays.settings_open = true;
  s.overlays.about_open = true;
  s.overlays.credential_prompt = true;
  s.menus.app_menu_open = true;
  std::vector<std::string> closed;
  auto snapshot = [&] {
    // The positions here match those in names below, so a new overlay has to go into both lists at
    // the same place.
    return std::vector<bool>{s.overlays.credential_prompt,    s.overlays.about_open,
                             s.overlays.settings_open,        s.overlays.theme_selector_open,
                             s.overlays.project_picker_open,  s.menus.app_menu_open,
                             !s.focus.focused_field.is_none()};
  };
  const char *names[] = {"credential", "about", "settings", "theme", "project", "menu", "focus"};
  while (true) {
    auto before = snapshot();
    // False means nothing was left to close, which is what ends the loop.
    if (!escape_one(s))
      break;
    auto after = snapshot();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) {
        closed.push_back(names[i]);
        ++changed;
      }
    ASSERT_LE(changed, 2) << "one thing per press";
  }
  EXPECT_EQ(closed, (std::vector<std::string>{"credential", "about", "settings", "theme", "project",
                                              "menu", "focus"}));
  EXPECT_TRUE(s.focus.focused_field.is_none());
}

TEST(Escape, CancelsASendBeforeTheMenusAndLeavesTheFieldLast) {
  ShellState s;
  testing::RecordingSeams seams(s);
  new_request_tab(s);
  s.sending_tabs.insert("request-tab-1");
  s.menus.method_menu_open = true;
  ASSERT_TRUE(escape_one(s));
  EXPECT_EQ(seams.count("cancel request-tab-1"), 1u);
  EXPECT_TRUE(s.menus.method_menu_open);
  // The recording seam only notes the cancel and leaves the tab marked as sending, so the test
  // ends the send by hand to let the next press reach the menu.
  s.sending_tabs.clear();
  ASSERT_TRUE(escape_one(s));
  EXPECT_FALSE(s.menus.method_menu_open);
  EXPECT_EQ(s.focus.focused_field, field(FieldKind::Url));
  ASSERT_TRUE(escape_one(s));
  EXPECT_TRUE(s.focus.focused_field.is_none());
  EXPECT_FALSE(escape_one(s));
}

} // namespace
} // namespace selvor::shell
