/*
 * Holds the tables behind the settings page, searches them and applies the user's choices. A
 * search is trimmed and lower-cased once, then tried on each section's name, toggle rows and panel
 * keywords, and the matches keep the table's order. A section is known everywhere by its position
 * in `sections`: the matches, the highlight and the shell's stored choice all carry that number.
 * Toggles reach their setting through a member pointer, so one function serves all rows.
 */
#include "app/shell/settings_sections.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace selvor::shell {

namespace {

using D = SettingsDocument;

// The last two strings of a row are the status lines for on and off. Search looks at the title and
// description, not at these.
constexpr SettingsToggle appearance[] = {
    {"settings-animations-toggle", "Animations", "Animate panels, tabs and switches",
     &D::animations, "Animations on", "Animations off"},
    {"settings-compact-sidebar-toggle", "Compact sidebar", "Show sidebar rows closer together",
     &D::compact_sidebar, "Compact sidebar on", "Compact sidebar off"},
    {"settings-sidebar-age-toggle", "Request age", "Show how long ago each request was sent",
     &D::show_sidebar_age, "Sidebar request age on", "Sidebar request age off"},
    {"settings-label-by-endpoint-toggle", "Label requests by endpoint",
     "Name sidebar requests after their URL instead of their name", &D::label_requests_by_endpoint,
     "Requests labelled by URL endpoint", "Requests labelled by name"},
};
constexpr SettingsToggle params_headers[] = {
    {"settings-kv-grid-toggle", "Grid layout", "Show params and headers as a grid",
     &D::kv_grid_layout, "Params and headers grid on", "Params and headers grid off"},
    {"settings-kv-notes-toggle", "Notes", "Show a notes column for params and headers",
     &D::show_kv_notes, "Param and header notes on", "Param and header notes off"},
    {"settings-full-kv-values-toggle", "Always show full values",
     "Show long param values in full, not only while editing", &D::always_show_full_kv,
     "Always showing full param values", "Full param values shown while editing"},
};
constexpr SettingsToggle requests[] = {
    {"settings-stream-toggle", "Stream responses", "Show the body while it arrives",
     &D::stream_responses, "Streaming responses on", "Streaming responses off"},
    {"settings-autosave-toggle", "Autosave", "Save requests to their collection as you edit",
     &D::autosave_requests, "Autosave on", "Autosave off"},
};
constexpr SettingsToggle responses[] = {
    {"settings-auto-date-parsing-toggle", "Auto date parsing",
     "Recognise dates in responses and show them readably", &D::auto_date_parsing,
     "Auto date parsing on", "Auto date parsing off"},
};
constexpr SettingsToggle privacy[] = {
    {"settings-telemetry-diagnostics-toggle", "Crash reports",
     "Send a report when Selvor stops unexpectedly", &D::telemetry_diagnostics, "Crash reports on",
     "Crash reports off"},
};

// The enumerator's value is the array index, so each must stay below `settings_panel_count`.
constexpr SettingsPanels panel(SettingsPanel p) {
  SettingsPanels out{};
  out[static_cast<std::size_t>(p)] = true;
  return out;
}

// Positions count from 0, so Params & Headers is 1 and Import Data is 9. `select_settings_section`
// compares the position with `import_data_section`, so reordering the rows must keep that constant
// in step. Git has neither rows nor panels, so a search finds it by its name alone.
constexpr SettingsSection sections[] = {
    {"Appearance", appearance, panel(SettingsPanel::theme)},
    {"Params & Headers", params_headers, {}},
    {"Requests", requests, {}},
    {"Scripts", {}, panel(SettingsPanel::script_syntax)},
    {"Responses", responses, {}},
    {"Git", {}, {}},
    {"Sync", {}, panel(SettingsPanel::sync)},
    {"Privacy", privacy, {}},
    {"Keymap", {}, panel(SettingsPanel::keymap)},
    {"Import Data", {}, panel(SettingsPanel::import)},
    {"Data", {}, panel(SettingsPanel::data_folder)},
};

// Indexed by the SettingsPanel value, so the strings must follow the order of the enumerators.
// They are compared as they stand with a lower-cased search, so they must be written in lower
// case. "postman" finds the keymap, import and script syntax panels.
constexpr std::array<std::string_view, settings_panel_count> panel_keywords = {
    "theme color palette default light dark one ayu gruvbox selvor select appearance",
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

struct CatalogueGroup {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> actions;
};

// Built on the first call and kept for the rest of the run. The views point at string literals, so
// they stay valid.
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
      {"Others", {{"Open Preferences", "openPreferences"}, {"Close/Quit", "closeApp"}}},
  };
  return groups;
}

// ICU lowers whole characters, so letters outside ASCII match in either case too.
std::string lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

// A search of blanks alone becomes empty, which `match_settings_section` takes as a match for
// every section.
std::string trim_lower(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  u.trim().toLower().toUTF8String(out);
  return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Expects a lower-cased `q`. "clone" is not among the panel's keywords but is found through the
// label "Clone Item". The result does not say which action matched.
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

std::span<const SettingsSection> settings_sections() { return sections; }

// Expects `q` trimmed and lower-cased. An empty `q` or a hit in the section's name keeps all its
// rows and panels; otherwise only the rows and panels that match by themselves are kept. "git"
// matches Git by name, Sync by its panel keywords and Keymap by its catalogue.
std::optional<SettingsSearchMatch>
match_settings_section(std::string_view q, const SettingsSection &section, std::size_t index) {
  SettingsSearchMatch m;
  // The position in the table, not in the list of results.
  m.section = index;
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
  for (std::size_t p = 0; p < settings_panel_count; ++p) {
    if (!section.panels[p])
      continue;
    m.panels[p] = p == static_cast<std::size_t>(SettingsPanel::keymap)
                      ? keymap_matches(q)
                      : contains(panel_keywords[p], q);
  }
  // Reached only when the name did not match, so a section found by name stays even with nothing
  // in it, as Git does.
  if (m.rows.empty() && std::none_of(m.panels.begin(), m.panels.end(), [](bool b) { return b; }))
    return std::nullopt;
  return m;
}

std::vector<SettingsSearchMatch> settings_search_matches(std::string_view search_text) {
  const std::string q = trim_lower(search_text);
  std::vector<SettingsSearchMatch> out;
  for (std::size_t i = 0; i < std::size(sections); ++i)
    if (auto m = match_settings_section(q, sections[i], i))
      out.push_back(std::move(*m));
  return out;
}

// The chosen section stays highlighted while it is among the matches; otherwise the first match
// takes over, and no matches give none. With matches 5, 6 and 8, a choice of 8 stays 8 and a
// choice of 0 gives 5. The caller's own choice is not changed, so it can return when the search is
// cleared.
std::optional<std::size_t> highlighted_settings_section(const std::vector<SettingsSearchMatch> &m,
                                                        std::size_t chosen) {
  for (const auto &x : m)
    if (x.section == chosen)
      return chosen;
  if (m.empty())
    return std::nullopt;
  return m.front().section;
}

void toggle_setting(SelvorApp &app, const SettingsToggle &row) {
  bool &value = app.settings.*row.field;
  value = !value;
  // Picked after the flip, so the text names the new state.
  set_status(app, std::string(value ? row.on_text : row.off_text));
  // Saved after the flip, so the new value is the one handed over. Without a storage service the
  // change stays in memory.
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

void select_settings_section(SelvorApp &app, std::size_t section) {
  auto &s = app.shell;
  // A subform opened in the section being left must not carry over into the next one.
  s.settings_subform.reset();
  s.settings_section = section;
  app.recording_shortcut = no_app_action;
  // A new handle drops the scroll position of the previous section.
  s.settings_page_scroll = gui::ScrollHandle();
  if (section == import_data_section && app.services.onboarding)
    for (std::uint8_t i = 0; i < 4; ++i) {
      // Each index is scanned only when no scan is running or done, so coming back to the section
      // does not start it again.
      const DiscoveryScan scan = app.services.onboarding->discovery_scan(app, i);
      if (!scan.scanning && !scan.scanned)
        app.services.onboarding->start_discovery_scan(app, i);
    }
}

} // namespace selvor::shell
