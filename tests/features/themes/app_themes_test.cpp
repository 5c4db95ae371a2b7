/*
 * Checks the built-in themes against fixed names, fixed colours and a minimum contrast, then
 * checks how a user's theme file joins them. Each test builds an AppThemes over a temporary folder
 * and asks builtin_theme_families for a list: with no folders passed it holds the built-in entries
 * alone, and themes from folders passed in come after them. Colours are compared as hex text, so a
 * failure prints values that can be read. Positions count too, since the selection is an index
 * into the list.
 */
#include "domain/themes/contrast.h"
#include "features/themes/app_themes.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <span>

namespace selvor {
namespace {

std::string hex(ThemeRgba c) { return theme_rgba_text(c); }

TEST(BuiltInThemes, ElevenInOrderWithTheDefaultSelected) {
  support::TempDir dir;
  AppThemes themes(dir.path());
  const ThemeList list = themes.builtin_theme_families({});
  std::vector<std::string> names;
  for (const auto &e : list.entries)
    names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ayu Dark", "Ayu Light", "Ayu Mirage", "Gruvbox Dark",
                                             "Gruvbox Dark Hard", "Gruvbox Dark Soft",
                                             "Gruvbox Light", "Gruvbox Light Hard",
                                             "Gruvbox Light Soft", "One Dark", "One Light"}));
  // Counted from zero, entry 9 of the names above is "One Dark". A theme that sorts before it
  // moves this number as well.
  EXPECT_EQ(list.selected, 9u);
  // The check runs both ways: a name with "Light" must be a light theme and a name without it must
  // not be, which also settles "Ayu Mirage".
  for (const auto &e : list.entries)
    EXPECT_EQ(e.colors.appearance == ThemeAppearance::light,
              e.name.find("Light") != std::string::npos)
        << e.name;
}

TEST(BuiltInThemes, TellingValues) {
  support::TempDir dir;
  const ThemeList list = AppThemes(dir.path()).builtin_theme_families({});
  // The editor column is compared with ThemeColors::background and the background column with
  // app_background, so the two are easy to swap when adding a row.
  struct Case {
    const char *theme;
    const char *editor, *background, *text, *accent, *border, *panel;
  };
  const Case cases[] = {
      {"One Dark", "#282c33ff", "#3b414dff", "#dce0e5ff", "#74ade8ff", "#464b57ff", "#2f343eff"},
      {"One Light", "#fafafaff", "#dcdcddff", "#242529ff", "#5c78e2ff", "#c9c9caff", "#ebebecff"},
      {"Gruvbox Dark", "#282828ff", "#4c4642ff", "#fbf1c7ff", "#83a598ff", "#5b534dff",
       "#3a3735ff"},
      {"Ayu Dark", "#0d1016ff", "#313337ff", "#bfbdb6ff", "#5ac1feff", "#3f4043ff", "#1f2127ff"},
  };
  for (const Case &c : cases) {
    const auto at = find_theme(list, c.theme);
    // Stops before *at is read when the name is not in the list.
    ASSERT_TRUE(at) << c.theme;
    const ThemeColors &t = list.entries[*at].colors;
    EXPECT_EQ(hex(t.background), c.editor) << c.theme;
    EXPECT_EQ(hex(t.app_background), c.background) << c.theme;
    EXPECT_EQ(hex(t.text), c.text) << c.theme;
    EXPECT_EQ(hex(t.accent), c.accent) << c.theme;
    EXPECT_EQ(hex(t.border), c.border) << c.theme;
    EXPECT_EQ(hex(t.panel_background), c.panel) << c.theme;
  }
  const ThemeColors &gruvbox = list.entries[*find_theme(list, "Gruvbox Light")].colors;
  // Seven accents, so index 6 below is the last one.
  EXPECT_EQ(gruvbox.accent_count, 7u);
  EXPECT_EQ(hex(gruvbox.accents[6]), "#d65d0eff");
}

// Every text a built-in theme gives reads at 4.5:1 on each of its surfaces: One Light's field
// placeholders read at 3.3:1 on its editor, Ayu Light's at 2.4:1, and their JSON strings and
// keys at 2.4 to 3:1; a diff's file names (added, modified, in conflict) at 1.6 to 2.8:1 and
// its line numbers at about 2:1 in the light themes.
TEST(BuiltInThemes, EveryTextReadsOnEverySurface) {
  support::TempDir dir;
  const ThemeList list = AppThemes(dir.path()).builtin_theme_families({});
  // With an empty list the loops below would pass without checking a colour.
  ASSERT_FALSE(list.entries.empty());
  const std::pair<const char *, ThemeRgba ThemeColors::*> surfaces[] = {
      {"editor", &ThemeColors::background},
      {"window", &ThemeColors::app_background},
      {"panel", &ThemeColors::panel_background},
      {"title bar", &ThemeColors::title_bar_background},
      {"status bar", &ThemeColors::status_bar_background},
      {"card", &ThemeColors::elevated_surface_background}};
  // The order of the rows matters: the last loop takes four of them from position 3, which are
  // key, string, number and keyword.
  const std::pair<const char *, ThemeRgba ThemeColors::*> texts[] = {
      {"text", &ThemeColors::text},
      {"muted", &ThemeColors::text_muted},
      {"placeholder", &ThemeColors::text_placeholder},
      {"key", &ThemeColors::syntax_property},
      {"string", &ThemeColors::syntax_string},
      {"number", &ThemeColors::syntax_number},
      {"keyword", &ThemeColors::syntax_keyword},
      {"punctuation", &ThemeColors::syntax_punctuation},
      {"comment", &ThemeColors::syntax_comment},
      {"type", &ThemeColors::syntax_type},
      {"title", &ThemeColors::syntax_title},
      {"line number", &ThemeColors::line_number},
      {"created", &ThemeColors::created},
      {"modified", &ThemeColors::modified},
      {"conflict", &ThemeColors::conflict}};
  for (const auto &theme : list.entries) {
    const ThemeColors &t = theme.colors;
    // A control's fill is measured as it looks on a panel, so it is blended over the panel colour
    // first.
    const ThemeRgba control = composite_over(t.element_background, t.panel_background);
    for (const auto &[where, surface] : surfaces)
      for (const auto &[what, text] : texts) {
        // Either colour may be translucent. The surface is blended over the window background
        // first and the text over that result, so the ratio compares the two colours that end up
        // next to each other.
        const ThemeRgba under = composite_over(t.*surface, t.app_background);
        EXPECT_GE(contrast_ratio(composite_over(t.*text, under), under), 4.5f)
            << theme.name << ": " << what << " " << hex(t.*text) << " on " << where << " "
            << hex(under);
      }
    for (const auto &[what, text] : texts)
      EXPECT_GE(contrast_ratio(composite_over(t.*text, control), control), 4.5f)
          << theme.name << ": " << what << " on a control";
    // Made to read, the coloured texts keep their colour: Ayu Light's keys, strings and
    // numbers had all become its grey text.
    for (const auto &[what, text] : std::span(texts).subspan(3, 4))
      EXPECT_NE(hex(t.*text), hex(t.text)) << theme.name << ": " << what;
  }
}

TEST(BuiltInThemes, UserFoldersComeAfterAndKeepTheSelection) {
  support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "themes");
  // The user's theme has the same name as a built-in one but is light. It must neither replace
  // that entry nor take the selection: 11 built-in themes and this one make 12, it sits at index
  // 11, and index 9 stays selected.
  support::write_text_file(
      dir.path() / "themes" / "mine.json",
      R"({"name":"Mine","themes":[{"name":"One Dark","appearance":"light"}]})");
  AppThemes themes(dir.path());
  const auto folders = themes.user_theme_folders();
  // Guards the read of folders[0].
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders[0], dir.path() / "themes");
  const ThemeList list = themes.builtin_theme_families(folders);
  ASSERT_EQ(list.entries.size(), 12u);
  EXPECT_EQ(list.entries[11].name, "One Dark");
  EXPECT_EQ(list.entries[11].source, (dir.path() / "themes" / "mine.json").string());
  EXPECT_EQ(list.selected, 9u);
}

} // namespace
} // namespace selvor
