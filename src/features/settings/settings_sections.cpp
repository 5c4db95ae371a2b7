/*
 * Defines the sections of the settings page and the search over them. A search text is trimmed and
 * lower-cased once, then matched against each section's name, row titles and descriptions, and the
 * keywords of its panels; the result lists the kept sections by index, with the rows and panels to
 * show. The highlighted section is worked out from that list and the stored choice. Selecting a
 * section changes the stored choice, after ending whatever form the old section had open.
 */
#include "features/settings/settings_sections.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "features/settings/settings_subforms.h"

#include <algorithm>

namespace selvor::shell {

namespace {

// Makes a set with one panel switched on: panel(SettingsPanel::sync) sets index 4 and leaves the
// other five false. The keyword table below is indexed by the same numbers, so the enum and the
// table must keep one order.
constexpr SettingsPanels panel(SettingsPanel p) {
  SettingsPanels out{};
  out[static_cast<std::size_t>(p)] = true;
  return out;
}

// The theme words name the editor whose theme files are installed (its folders are "vennic"),
// the name a user searching for its themes types.
constexpr std::array<std::string_view, settings_panel_count> panel_keywords = {
    "theme color palette default light dark one ayu gruvbox vennic select appearance",
    "keymap base keyboard shortcut shortcuts preset bruno postman selvor yaak",
    "import data postman bruno insomnia yaak export collection backup migrate external link "
    "opencollection workspace sqlite",
    "script syntax language postman bruno scrivel selvor pm bru javascript js",
    "git sync auto automatic push pull now schedule interval minutes close closing quit repo "
    "remote url what to sync settings collections environments requests favorites history "
    "encryption password recovery key reset advanced panel",
    "data folder directory location files storage profile local open finder explorer reveal "
    "path",
};

// A heading of the shortcut list with its actions, each a pair of the shown label and the action's
// key.
struct CatalogueGroup {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> actions;
};

// Built on the first call and kept, since the matches run over it for each search.
const std::vector<CatalogueGroup> &keymap_catalogue() {
  static const std::vector<CatalogueGroup> groups = {
      {"Tabs",
       {{"Close Tab", "closeTab"},
        {"Close All Tabs", "closeAllTabs"},
        {"Save", "save"},
        {"Save All Tabs", "saveAllTabs"},
        {"Reopen Last Closed Tab", "reopenLastClosedTab"},
        {"Switch to Tab at Position", "switchToTabAtPosition"},
        {"Switch to Last Tab", "switchToLastTab"},
        {"Switch to Previous Tab", "switchToPreviousTab"},
        {"Switch to Next Tab", "switchToNextTab"},
        {"Move Tab Left", "moveTabLeft"},
        {"Move Tab Right", "moveTabRight"}}},
      {"Sidebar",
       {{"Search Sidebar", "sidebarSearch"},
        {"Copy Item", "copyItem"},
        {"Paste Item", "pasteItem"},
        {"Clone Item", "cloneItem"},
        {"Rename Item", "renameItem"},
        {"Collapse Sidebar", "collapseSidebar"}}},
      {"Requests",
       {{"Send Request", "sendRequest"},
        {"Change Orientation", "changeLayout"},
        {"Focus URL Bar", "focusUrl"},
        {"Show Cookies", "showCookies"}}},
      {"Collections & Environment",
       {{"Open Collection", "openCollection"},
        {"Import Collection", "importCollection"},
        {"Edit Environment", "editEnvironment"},
        {"New Request", "newRequest"}}},
      {"Search", {{"Global Search", "globalSearch"}}},
      {"View", {{"Toggle Code Panel", "toggleCodePanel"}, {"Select Theme", "selectTheme"}}},
      {"Developer Tool", {{"Open in Terminal", "openTerminal"}}},
      {"Git",
       {{"Focus Git Panel", "gitFocusPanel"},
        {"Stage Selected File", "gitStageEntry"},
        {"Unstage Selected File", "gitUnstageEntry"}}},
      {"Others", {{"Open Preferences", "openPreferences"}, {"Close/Quit", "closeBruno"}}},
  };
  return groups;
}

std::string lower(std::string_view text) { return unicode_lower(text); }

// An empty needle is found in any text, at position 0.
bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Expects q already lower-cased. Labels and keys are lowered before comparing, so "closetab" finds
// the key "closeTab" although the label "Close Tab" has a space there.
bool keymap_matches(std::string_view q) {
  if (contains(panel_keywords[static_cast<std::size_t>(SettingsPanel::keymap)], q))
    return true;
  for (const auto &g : keymap_catalogue()) {
    if (contains(lower(g.name), q))
      return true;
    for (const auto &[label, key] : g.actions)
      if (contains(lower(label), q) || contains(lower(key), q))
        return true;
  }
  return false;
}

} // namespace

std::string trim_settings_query(std::string_view text) { return std::string(trim_unicode(text)); }

// The position in this table is the section's identity: sync_settings_section (6) and
// import_data_section (9) point into it, so inserting or moving an entry means changing those
// constants too. The Sync entry has no rows; a search reaches its switches only through the sync
// panel's keywords.
std::span<const SettingsSection> settings_sections() {
  static const SettingsSection sections[] = {
      {"Appearance", appearance_toggles(), panel(SettingsPanel::theme)},
      {"Params & Headers", params_headers_toggles(), {}},
      {"Requests", requests_toggles(), {}},
      {"Scripts", {}, panel(SettingsPanel::script_syntax)},
      {"Responses", responses_toggles(), {}},
      {"Git", git_toggles(), {}},
      {"Sync", {}, panel(SettingsPanel::sync)},
      {"Privacy", privacy_toggles(), {}},
      {"Keymap", {}, panel(SettingsPanel::keymap)},
      {"Import Data", {}, panel(SettingsPanel::import)},
      {"Data", {}, panel(SettingsPanel::data_folder)},
  };
  return sections;
}

std::optional<SettingsSearchMatch>
match_settings_section(std::string_view q, const SettingsSection &section, std::size_t index) {
  SettingsSearchMatch m;
  m.section = index;
  // A hit on the section's name, or an empty query, keeps the section whole: "privacy" brings its
  // rows even where their own texts lack the word.
  if (q.empty() || contains(lower(section.name), q)) {
    for (std::size_t i = 0; i < section.rows.size(); ++i)
      m.rows.push_back(i);
    m.panels = section.panels;
    return m;
  }
  for (std::size_t i = 0; i < section.rows.size(); ++i)
    if (contains(lower(section.rows[i].title), q) ||
        contains(lower(section.rows[i].description), q))
      m.rows.push_back(i);
  // A panel the section does not have is skipped, otherwise its keywords would bring up unrelated
  // sections.
  for (std::size_t p = 0; p < settings_panel_count; ++p) {
    if (!section.panels[p])
      continue;
    // The query is looked up as one run of characters, not word by word: "remote url" is found in
    // the sync keywords, "url remote" is not.
    m.panels[p] = p == static_cast<std::size_t>(SettingsPanel::keymap)
                      ? keymap_matches(q)
                      : contains(panel_keywords[p], q);
  }
  if (m.rows.empty() && std::none_of(m.panels.begin(), m.panels.end(), [](bool b) { return b; }))
    return std::nullopt;
  return m;
}

std::vector<SettingsSearchMatch> settings_search_matches(std::string_view search_text) {
  // A text of white space alone trims to nothing and so keeps all the sections.
  const std::string q = lower(trim_settings_query(search_text));
  std::vector<SettingsSearchMatch> out;
  const auto sections = settings_sections();
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (auto m = match_settings_section(q, sections[i], i))
      out.push_back(std::move(*m));
  return out;
}

// Only reads the choice and never changes it. With 6 chosen and matches in 5 and 9 the answer is
// 5; once the search is cleared, 6 matches again and comes back.
std::optional<std::size_t> highlighted_settings_section(const std::vector<SettingsSearchMatch> &m,
                                                        std::size_t chosen) {
  for (const auto &x : m)
    if (x.section == chosen)
      return chosen;
  if (m.empty())
    return std::nullopt;
  return m.front().section;
}

void select_settings_section(SelvorApp &app, std::size_t section) {
  auto &s = app.shell;
  // Has to run before settings_section changes: whether a form owns the running step is judged by
  // the section now shown, so after the change a step of the Sync form would no longer be found
  // and ended.
  reset_settings_section_forms(app);
  s.settings_section = section;
  app.recording_shortcut = no_app_action;
  app.recording_message.clear();
  s.settings_page_scroll = gui::ScrollHandle();
  // Sources 0 to 3 are each asked for their scan state; without the onboarding service the section
  // opens with no scan started.
  if (section == import_data_section && app.services.onboarding)
    for (std::uint8_t i = 0; i < 4; ++i) {
      // Once each, whatever it found: the page's scan buttons look again.
      const DiscoveryScan scan = app.services.onboarding->discovery_scan(app, i);
      if (!scan.scanning && !scan.scanned)
        app.services.onboarding->start_discovery_scan(app, i);
    }
}

} // namespace selvor::shell
