/*
 * Drives the settings overlay through a test window, pressing elements by id and checking both
 * what is drawn and what the app state holds. Each test builds its own Settings fixture, whose
 * constructor opens the overlay, and then alternates between changing something and redrawing. The
 * redraw has to come between a change and the next lookup by id, or the lookup would be judging
 * the earlier frame.
 */
#include "features/settings/settings_sections.h"
#include "shell/app_menu_rows.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellApp;

struct Settings : ShellApp {
  Settings() {
    app().settings.onboarding_done = true;
    shell::toggle_settings(app().shell);
    redraw();
  }
  void redraw() {
    window.window().refresh();
    // Queued work is run to its end before the draw, so the frame includes what a press set going.
    window.run_until_parked();
    window.draw();
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
};

TEST(SettingsOverlayView, NavigationShowsTheSectionsAndTheChosenPage) {
  Settings f;
  ASSERT_TRUE(f.has("settings-overlay"));
  auto win = *f.window.find("settings-window");
  EXPECT_EQ(win.size.width, 860);
  EXPECT_EQ(win.size.height, 540);
  for (int i = 0; i < 11; ++i)
    EXPECT_TRUE(f.has("settings-nav-page-" + std::to_string(i))) << i;
  EXPECT_TRUE(f.has("settings-animations-toggle"));
  EXPECT_TRUE(f.has("settings-select-theme"));
  ASSERT_TRUE(f.window.click("settings-nav-page-7"));
  f.redraw();
  EXPECT_EQ(f.app().shell.settings_section, 7u);
  EXPECT_FALSE(f.has("settings-animations-toggle"));
  // Crash reports stay on the machine until the user turns them on.
  EXPECT_FALSE(f.app().settings.telemetry_diagnostics);
  ASSERT_TRUE(f.window.click("settings-telemetry-diagnostics-toggle-1"));
  f.redraw();
  EXPECT_TRUE(f.app().settings.telemetry_diagnostics);
  EXPECT_EQ(f.app().status_message, "Crash reports on");
  EXPECT_TRUE(f.app().shell.overlays.settings_open);
}

TEST(SettingsOverlayView, SearchNarrowsTheListAndTheScrimCloses) {
  Settings f;
  // The query is written straight into the field's stored text, without key presses; the redraw is
  // what makes the page apply it.
  f.app().shell.field_texts[FieldKind::SettingsSearch] = "shortcut";
  f.redraw();
  EXPECT_FALSE(f.has("settings-nav-page-0"));
  EXPECT_TRUE(f.has("settings-nav-page-8"));
  EXPECT_TRUE(f.has("settings-base-keymap"));
  // A press inside the window keeps it; the dark area around closes it and empties the search.
  auto win = *f.window.find("settings-window");
  f.window.mouse_down(win.center());
  f.window.mouse_up(win.center());
  f.redraw();
  EXPECT_TRUE(f.app().shell.overlays.settings_open);
  f.window.mouse_down({40, 680});
  f.window.mouse_up({40, 680});
  f.redraw();
  EXPECT_FALSE(f.app().shell.overlays.settings_open);
  EXPECT_EQ(f.app().shell.field_texts[FieldKind::SettingsSearch], "");
  EXPECT_FALSE(f.has("settings-overlay"));
}

// Closing the page ends what it had under way: a shortcut being recorded with its message,
// the Yaak key prompt.
TEST(SettingsOverlayView, ClosingEndsARecordingAndTheKeyPrompt) {
  Settings f;
  f.app().recording_shortcut = 3;
  f.app().recording_message = "This shortcut is already in use.";
  f.app().shell.overlays.yaak_key_prompt_open = true;
  shell::toggle_settings(f.app().shell);
  EXPECT_FALSE(f.app().shell.overlays.settings_open);
  EXPECT_EQ(f.app().recording_shortcut, no_app_action);
  EXPECT_EQ(f.app().recording_message, "");
  EXPECT_FALSE(f.app().shell.overlays.yaak_key_prompt_open);
  // The message is set while the page is closed, so this shows that opening clears it too, not
  // just closing.
  f.app().recording_message = "Add a modifier key (Ctrl, Alt, or Shift).";
  shell::toggle_settings(f.app().shell);
  EXPECT_TRUE(f.app().shell.overlays.settings_open);
  EXPECT_EQ(f.app().recording_message, "");
}

TEST(SettingsOverlayView, TheWindowShrinksOnASmallWindow) {
  Settings f;
  f.window.platform_window().resize({600, 400});
  f.redraw();
  auto win = *f.window.find("settings-window");
  // 92 % of the root, which is the window less its frame.
  EXPECT_LE(win.size.width, 600 * 0.92f + 0.5f);
  // With the upper bound this allows 515.2 to 552.5 px for a 600 px window, so the frame may take
  // up to 40 px of the width.
  EXPECT_GE(win.size.width, 560 * 0.92f);
  EXPECT_LE(win.size.height, 400 * 0.92f + 0.5f);
}

} // namespace
} // namespace selvor::ui
