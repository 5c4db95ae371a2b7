/*
 * Drives the Appearance page through a real window and checks what it draws against the app's
 * state. Each test starts from one fixture that loads the built-in themes and opens the page, then
 * changes state directly or by a click. The labels are read from the drawn window, so a change to
 * state needs a redraw before its text is checked, while the theme functions can be asked at once.
 */
#include "features/settings/settings_sections.h"
#include "features/themes/app_themes.h"
#include "features/themes/theme_selector.h"
#include "shell/app_menu_rows.h"
#include "shell/onboarding.h"
#include "support/process.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellApp;

// The settings page on Appearance, over the built-in themes.
struct Appearance : ShellApp {
  support::TempDir dir;
  Appearance() {
    // No folders are passed, so the list holds just the built-in themes whatever is on the
    // machine.
    app().themes = AppThemes(dir.path()).builtin_theme_families({});
    app().settings.onboarding_done = true;
    shell::toggle_settings(app().shell);
    shell::select_settings_section(app(), 0);
    redraw();
  }
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  // An element that isn't shown reads as "", so comparing with "" can't tell a missing label from
  // an empty one.
  std::string text(const std::string &id) { return window.text_of(id).value_or(""); }
};

TEST(ThemeSection, ShowsTheThemeInUseAndOpensTheSelector) {
  Appearance f;
  EXPECT_EQ(f.text("settings-theme-name"), "One Dark");
  EXPECT_EQ(f.text("settings-theme-appearance"), "Dark");
  ASSERT_TRUE(f.window.click("settings-select-theme"));
  f.redraw();
  EXPECT_TRUE(f.app().shell.overlays.theme_selector_open);
  EXPECT_TRUE(f.app().shell.overlays.settings_open) << "the settings page stays";

  // The filter, the live preview and the confirmation, over the real list.
  f.app().shell.field_texts[FieldKind::ThemeSelectorSearch] = "  DARK ";
  std::vector<std::string> listed;
  // The filter yields indices into the theme entries, not names. Blanks around the query and its
  // case don't count: "  DARK " still finds "Ayu Dark".
  for (std::size_t i : shell::filter_theme_list(f.app()))
    listed.push_back(f.app().themes.entries[i].name);
  EXPECT_EQ(listed, (std::vector<std::string>{"Ayu Dark", "Gruvbox Dark", "Gruvbox Dark Hard",
                                              "Gruvbox Dark Soft", "One Dark"}));
  // A copy, because theme_colors returns a reference and the preview below changes which colours
  // are in use.
  const ThemeColors before = theme_colors(f.app());
  f.app().shell.field_texts[FieldKind::ThemeSelectorSearch] = "gruvbox light";
  // "One Dark" doesn't match the new query, so the highlight moves to a listed theme, which
  // becomes the current one before anything is confirmed.
  shell::keep_theme_highlight_listed(f.app());
  EXPECT_EQ(shell::current_theme_name(f.app()), "Gruvbox Light");
  EXPECT_FALSE(theme_colors(f.app()) == before);
  shell::confirm_theme_selection(f.app());
  f.redraw();
  EXPECT_EQ(f.app().status_message, "Theme: Gruvbox Light");
  EXPECT_EQ(f.app().settings.theme, "Gruvbox Light");
  EXPECT_GT(f.storage->saves(), 0);
  EXPECT_EQ(f.text("settings-theme-name"), "Gruvbox Light");
  EXPECT_EQ(f.text("settings-theme-appearance"), "Light");
}

// The block says where the themes folder is, and which of its files did not read; the list
// read from the folders keeps those lines.
TEST(ThemeSection, NamesTheThemesFolderAndTheFilesThatDidNotRead) {
  Appearance f;
  f.app().services.themes = std::make_shared<shell::ShellThemes>(f.dir.path());
  f.redraw();
  const std::filesystem::path themes = f.dir.path() / "themes";
  EXPECT_EQ(f.text("settings-themes-folder"), "Themes folder: " + themes.string());
  EXPECT_EQ(f.text("settings-themes-skipped"), "");
  std::filesystem::create_directories(themes);
  support::write_text_file(themes / "broken.json", "{broken");
  // The service set above only supplies the folder's path to the page; the broken file is noticed
  // when the list is built again with that folder.
  f.app().themes = AppThemes(f.dir.path()).builtin_theme_families({themes});
  ASSERT_EQ(f.app().themes.skipped.size(), 1u);
  // The stored line starts in lower case and the page shows it with a capital, hence the two
  // spellings checked here and below.
  EXPECT_TRUE(f.app().themes.skipped[0].starts_with("skipping theme file " +
                                                    (themes / "broken.json").string() + ": "))
      << f.app().themes.skipped[0];
  EXPECT_TRUE(find_theme(f.app().themes, "One Dark")) << "the other themes are still there";
  f.redraw();
  EXPECT_TRUE(f.text("settings-themes-skipped")
                  .starts_with("Skipping theme file " + (themes / "broken.json").string() + ": "))
      << f.text("settings-themes-skipped");
}

TEST(ThemeSection, AnEmptyListShowsTheDefaultNameAndTheFallbackColours) {
  Appearance f;
  f.app().themes = {};
  f.redraw();
  EXPECT_EQ(f.text("settings-theme-name"), "One Dark");
  EXPECT_EQ(f.text("settings-theme-appearance"), "Light");
  // Comparing addresses proves that the fallback object itself is returned, not another set with
  // equal colours.
  EXPECT_TRUE(&theme_colors(f.app()) == &fallback_theme_colors());
}

} // namespace
} // namespace selvor::ui
