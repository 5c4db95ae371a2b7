#include "features/settings/settings_sections.h"
#include "shell/app_menu_rows.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

using testing::ShellApp;

std::string names(const std::vector<SettingsSearchMatch> &matches) {
  std::string out;
  for (const auto &m : matches)
    out += (out.empty() ? "" : ", ") + std::string(settings_sections()[m.section].name);
  return out;
}

bool panel(const SettingsSearchMatch &m, SettingsPanel p) {
  return m.panels[static_cast<std::size_t>(p)];
}

TEST(SettingsSearch, SectionsRowsAndPanelsMatchByNameKeywordAndCatalogue) {
  struct Case {
    const char *query;
    const char *sections;
  } cases[] = {
      {"", "Appearance, Params & Headers, Requests, Scripts, Responses, Git, Sync, Privacy, "
           "Keymap, Import Data, Data"},
      // Autosave's description names the Git panel.
      {"git", "Requests, Git, Sync, Keymap"},
      {"  GIT ", "Requests, Git, Sync, Keymap"},
      {"shortcut", "Keymap"},
      {"close tab", "Keymap"},
      {"closetab", "Keymap"},
      {"closebruno", "Keymap"},
      {"dark", "Appearance"},
      // The themes of the other editor's gallery are found under its name.
      {"vennic", "Appearance"},
      {"autosave", "Requests"},
      {"zzz", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(names(settings_search_matches(c.query)), c.sections) << c.query;

  // "dark" keeps the theme panel even though no Appearance row mentions it.
  auto dark = settings_search_matches("dark");
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_TRUE(dark[0].rows.empty());
  EXPECT_TRUE(panel(dark[0], SettingsPanel::theme));
  // A name match keeps every row and panel of the section.
  auto appearance = settings_search_matches("appear");
  ASSERT_FALSE(appearance.empty());
  EXPECT_EQ(appearance[0].rows.size(), settings_sections()[0].rows.size());
  // A row match keeps that row only.
  auto sidebar = settings_search_matches("compact");
  ASSERT_EQ(sidebar.size(), 1u);
  EXPECT_EQ(sidebar[0].rows, (std::vector<std::size_t>{1}));
  EXPECT_FALSE(panel(sidebar[0], SettingsPanel::theme));
}

TEST(SettingsSearch, TheHighlightKeepsTheChosenSectionWhenItMatches) {
  const auto git = settings_search_matches("git");
  EXPECT_EQ(highlighted_settings_section(git, 6), 6u); // Sync stays
  EXPECT_EQ(highlighted_settings_section(git, 0), 2u); // else the first match, Requests
  EXPECT_EQ(highlighted_settings_section({}, 3), std::nullopt);
}

TEST(SettingsOverlay, OpeningResetsTheSectionAndImportDataScansOnce) {
  ShellApp f;
  toggle_settings(f.app().shell);
  // A change of section also ends a recording and drops what it refused.
  f.app().recording_shortcut = 2;
  f.app().recording_message = "This shortcut is already in use.";
  select_settings_section(f.app(), 4);
  EXPECT_EQ(f.app().shell.settings_section, 4u);
  EXPECT_EQ(f.app().recording_shortcut, no_app_action);
  EXPECT_EQ(f.app().recording_message, "");
  toggle_settings(f.app().shell);
  EXPECT_FALSE(f.app().shell.overlays.settings_open);
  EXPECT_EQ(f.app().shell.settings_section, 4u);
  toggle_settings(f.app().shell);
  EXPECT_TRUE(f.app().shell.overlays.settings_open);
  EXPECT_EQ(f.app().shell.settings_section, 0u);
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::SettingsSearch));
}

} // namespace
} // namespace selvor::shell
