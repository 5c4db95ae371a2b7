/*
 * Applies the choices of the first-run pages to the app state and does the arithmetic for their
 * labels and previews. A light or dark choice passes through choose_theme_mode,
 * choose_onboarding_theme and apply_theme_by_name, and the last of these sets the theme, reports
 * it and saves. The page number in the shell state is 0 for the basics and 1 for the import
 * sources, and moving to page 1 starts the discovery scans. The preview functions depend on their
 * arguments alone, so the same index and seed give the same picture at every draw.
 */
#include "shell/onboarding.h"

#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "features/settings/settings.h"
#include "shell/app_menu_rows.h"
#include "shell/tabs.h"

#include <cmath>
#include <fmt/format.h>

namespace selvor::shell {

namespace {

// Without a storage service the change stays in memory and nothing is written.
void save(SelvorApp &app) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// The section of the settings that lists the import sources.
constexpr std::size_t import_settings_section = 9;

} // namespace

std::string_view import_source_name(ImportSource source) {
  // Indexed by the enum's value, so the order here has to stay that of ImportSource.
  static constexpr std::array<std::string_view, import_source_count> names = {"Postman", "Bruno",
                                                                              "Yaak", "Insomnia"};
  return names[static_cast<std::size_t>(source)];
}

const std::array<ThemeFamily, 3> &theme_families() {
  static constexpr std::array<ThemeFamily, 3> families = {{
      {"One", "One Light", "One Dark"},
      {"Ayu", "Ayu Light", "Ayu Dark"},
      {"Gruvbox", "Gruvbox Light", "Gruvbox Dark"},
  }};
  return families;
}

std::string current_theme_name(const SelvorApp &app) {
  const auto &t = app.themes;
  return t.selected < t.entries.size() ? t.entries[t.selected].name
                                       : std::string(default_theme_name);
}

void apply_theme_by_name(SelvorApp &app, std::string_view name) {
  auto &t = app.themes;
  // Tries the wanted name, then the default, then index 0. With an empty list even 0 is out of
  // range, so the selection below stays as it was and the default name goes into the settings.
  std::size_t index =
      find_theme(t, name).or_else([&] { return find_theme(t, default_theme_name); }).value_or(0);
  std::string chosen(default_theme_name);
  if (index < t.entries.size()) {
    t.selected = index;
    chosen = t.entries[index].name;
  }
  app.settings.theme = chosen;
  set_status(app, "Theme: " + chosen);
  save(app);
}

void choose_onboarding_theme(SelvorApp &app, std::string_view name) {
  if (current_theme_name(app) == name)
    return;
  apply_theme_by_name(app, name);
}

void choose_theme_mode(SelvorApp &app, bool dark) {
  const std::string current = current_theme_name(app);
  // "One" stands unless a family holds the active name: with "Ayu Dark" active, a press on light
  // gives "Ayu Light"; with a theme outside the three families it gives "One Light".
  const ThemeFamily *family = &theme_families()[0];
  for (const auto &f : theme_families())
    if (current == f.light || current == f.dark)
      family = &f;
  choose_onboarding_theme(app, dark ? family->dark : family->light);
}

std::string_view keymap_preset_status_name(KeymapPreset preset) {
  switch (preset) {
  case KeymapPreset::Selvor:
    return "Selvor (Default)";
  case KeymapPreset::Bruno:
    return "Bruno";
  case KeymapPreset::Postman:
    return "Postman";
  case KeymapPreset::Yaak:
    return "Yaak";
  }
  // Reached only by a value outside the enumerators, which then reads as the default preset.
  return "Selvor (Default)";
}

void choose_keymap_preset(SelvorApp &app, KeymapPreset preset) {
  if (app.settings.keymap_preset == preset)
    return;
  app.settings.keymap_preset = preset;
  // The running keymap holds its own preset beside the one in the settings; both are set before
  // the reload.
  if (app.keymap) {
    app.keymap->shortcut_overrides.preset = preset;
    reload_keymap(app);
  }
  save(app);
  set_status(app, fmt::format("Switched to {} keyboard shortcut preset",
                              keymap_preset_status_name(preset)));
}

void onboarding_continue_or_finish(SelvorApp &app, bool on_import_page) {
  auto &s = app.shell;
  if (!on_import_page) {
    s.onboarding_page = 1;
    // Going back does not clear this flag, so a second "Continue" changes the page without
    // starting the scans again.
    if (!s.onboarding_scans_started) {
      s.onboarding_scans_started = true;
      if (app.services.onboarding)
        for (std::uint8_t i = 0; i < import_source_count; ++i)
          app.services.onboarding->start_discovery_scan(app, i);
    }
    return;
  }
  // Finishing again once this is set skips the page reset and the save, but still sees to the tab
  // and the focus below.
  if (!app.settings.onboarding_done) {
    app.settings.onboarding_done = true;
    s.onboarding_page = 0;
    save(app);
  }
  if (s.tabs.request_tabs.empty())
    new_request_tab(s);
  // The keyboard that finished goes on with the request page, at its first control.
  s.focus.keyboard_to = "method-selector";
}

void onboarding_back(SelvorApp &app) { app.shell.onboarding_page = 0; }

std::optional<ImportSource>
recommended_import_source(const std::array<std::size_t, import_source_count> &request_counts) {
  std::optional<ImportSource> best;
  // Starting at 0 with a strict comparison leaves out empty sources and keeps the earlier of
  // equals: {3, 7, 7, 0} gives bruno.
  std::size_t most = 0;
  for (std::size_t i = 0; i < import_source_count; ++i)
    if (request_counts[i] > most) {
      most = request_counts[i];
      best = static_cast<ImportSource>(i);
    }
  return best;
}

std::string requests_found_label(std::size_t count) {
  return fmt::format("{} {} found", count, count == 1 ? "request" : "requests");
}

void open_import_source(SelvorApp &app, ImportSource source) {
  auto &s = app.shell;
  // The call is a toggle, so it is made only while the settings are closed.
  if (!s.overlays.settings_open)
    toggle_settings(s);
  // Leaving the section ends a step its sub-form runs, as every other way out does.
  reset_settings_section_forms(app);
  s.settings_section = import_settings_section;
  s.settings_page_scroll = gui::ScrollHandle();
  s.settings_import_source = static_cast<std::uint8_t>(source);
  if (!app.services.onboarding)
    return;
  const auto code = static_cast<std::uint8_t>(source);
  const DiscoveryScan scan = app.services.onboarding->discovery_scan(app, code);
  // A finished scan with no items is started again for the first three sources, but not for
  // Insomnia.
  const bool done = source == ImportSource::insomnia ? scan.scanned : scan.items > 0;
  if (!done)
    app.services.onboarding->start_discovery_scan(app, code);
}

// The preview's arithmetic is in 32-bit floats, grouped as the bars have always been drawn.
float preview_sidebar_bar_fraction(int i, float seed) {
  const float fi = static_cast<float>(i);
  // The sine is brought into 0 to 1 first, so the result lies between 0.5 and 0.95.
  return 0.5f + 0.45f * (0.5f + 0.5f * std::sin((10.0f * fi) + (1000.0f * seed)));
}

float preview_line_indent(int i) {
  // Folds six lines into a rise and fall: i = 4 gives m = 4, k = 1 and an indent of 0.1.
  const int m = i % 6;
  const int k = m < 3 ? m : 5 - m;
  return static_cast<float>(k) * 0.1f;
}

int preview_line_tokens(int i, float seed) {
  const float fi = static_cast<float>(i);
  // v runs from 0 to 3; rounding and adding 2 gives 2 to 5 tokens.
  const float v = (0.5f + 0.5f * std::sin((12.0f * fi) + (30.0f * seed))) * 3.0f;
  return static_cast<int>(std::round(v)) + 2;
}

float preview_token_fraction(int i, int j, float seed) {
  const float fi = static_cast<float>(i), fj = static_cast<float>(j);
  // Between 0.05 and 0.25 of the line.
  return 0.05f + 0.2f * (0.5f + 0.5f * std::sin((5.0f * fj) + ((20.0f * fi) + (100.0f * seed))));
}

int preview_token_colour(int i, int j, float seed) {
  const float fi = static_cast<float>(i), fj = static_cast<float>(j);
  // The value lies in 0 to 3.5 and is cut to a whole number, so 0.9 gives 0 and 3.2 gives 3; the
  // minimum keeps the index inside a palette of four.
  const float v = std::fabs(3.5f * std::sin((3.0f * fj) + ((7.0f * fi) + (10.0f * seed))));
  return std::min(3, static_cast<int>(v));
}

} // namespace selvor::shell
