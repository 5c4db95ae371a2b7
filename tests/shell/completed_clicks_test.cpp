// Controls that act on a completed click: a press dragged off them and released elsewhere
// leaves everything as it was. The settings views' controls act on the press instead.
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/themes/theme_selector.h"
#include "shell/app_menu_rows.h"

#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::testing {
namespace {

// Presses the control with the given id and lets go well outside it. The box is read once, before
// the press, so the release point is measured from where the control stood then. A missing id ends
// this helper alone: ASSERT_TRUE returns from the function it stands in, and the calling test goes
// on.
void press_and_release_elsewhere(StartedWindow &w, const std::string &id) {
  auto win = w.window();
  win.draw();
  const auto box = win.find(id);
  ASSERT_TRUE(box) << id;
  win.mouse_down(box->center(), gui::MouseButton::left, 1, {});
  // Whatever the press itself sets off takes effect here, so a control that acts too early is
  // caught by the caller's check.
  w.settle();
  // Counted from the right edge and the top: a box at (10, 5) that is 100 wide gives (410, 205).
  const gui::Point away{box->origin.x + box->size.width + 300, box->origin.y + 200};
  win.mouse_move(away, gui::MouseButton::left);
  win.mouse_up(away, gui::MouseButton::left, 1, {});
  w.settle();
}

TEST(CompletedClicks, APressDraggedOffTheControlDoesNothing) {
  struct Case {
    const char *id;
    std::function<void(SelvorApp &)> setup;
    std::function<bool(const SelvorApp &)> acted;
  } cases[] = {
      {"titlebar-workspace", [](SelvorApp &) {},
       [](const SelvorApp &a) { return a.shell.overlays.workspace_switcher_open; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    StartedWindow w;
    c.setup(w.app());
    w.settle();
    ASSERT_FALSE(c.acted(w.app()));
    press_and_release_elsewhere(w, c.id);
    EXPECT_FALSE(c.acted(w.app())) << "released off the control";
    // A full click on the same control must act, which shows that the dragged press was ignored by
    // a live control and not by one that never responds.
    w.click(c.id);
    EXPECT_TRUE(c.acted(w.app()));
  }
}

// The settings page's controls act when the button goes down, before any release.
TEST(CompletedClicks, TheSettingsPageActsOnThePress) {
  struct Case {
    const char *id;
    std::function<void(SelvorApp &)> setup;
    std::function<bool(const SelvorApp &)> acted;
  } cases[] = {
      {"settings-close", [](SelvorApp &) {},
       [](const SelvorApp &a) { return !a.shell.overlays.settings_open; }},
      {"settings-nav-page-3", [](SelvorApp &) {},
       [](const SelvorApp &a) { return a.shell.settings_section == 3; }},
      {"settings-script-syntax-1", [](SelvorApp &a) { shell::select_settings_section(a, 3); },
       [](const SelvorApp &a) { return a.settings.script_syntax == ScriptSyntax::postman; }},
      {"settings-sync-change-url",
       [](SelvorApp &a) { shell::select_settings_section(a, shell::sync_settings_section); },
       [](const SelvorApp &a) {
         return a.shell.focus.focused_field == FieldId::of(FieldKind::SyncRemoteUrl);
       }},
      // The theme selector is one of the settings views too.
      {"theme-selector-install",
       [](SelvorApp &a) {
         // The loop has already toggled the settings once, so this second toggle takes them away
         // again before the selector opens.
         shell::toggle_settings(a.shell);
         shell::open_theme_selector(a);
       },
       [](const SelvorApp &a) { return !a.shell.overlays.theme_selector_open; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    StartedWindow w;
    // Comes before the case's setup, since the close button's case needs the settings open for its
    // check to start out false.
    shell::toggle_settings(w.app().shell);
    c.setup(w.app());
    w.settle();
    // Each check must be false beforehand, or a press that did nothing would pass.
    ASSERT_FALSE(c.acted(w.app()));
    auto win = w.window();
    win.draw();
    const auto box = win.find(c.id);
    ASSERT_TRUE(box);
    win.mouse_down(box->center(), gui::MouseButton::left, 1, {});
    w.settle();
    // No release is ever sent. The button stays down until the window goes, and each case starts
    // its own.
    EXPECT_TRUE(c.acted(w.app())) << "before the release";
  }
}

} // namespace
} // namespace selvor::testing
