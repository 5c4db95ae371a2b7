/*
 * Builds the rows of the Keymap settings page from the action table, the shortcut overrides and
 * the recording state, and carries out the presses made on that page. Building rows only reads the
 * app; the action functions write the same fields it reads, so their effect shows when rows are
 * next built. Changes to the bindings end in one shared helper that reloads the keymap and then
 * saves the profile tree. A single value holds the action being recorded, so at most one row
 * records at a time.
 */
#include "features/settings/keymap_page.h"

#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/text/unicode_case.h"
#include "features/settings/settings_sections.h"
#include "keymap/shortcut_table.h"
#include "shell/focus.h"
#include "shell/onboarding.h"

#include <fmt/format.h>

namespace selvor::settings {

namespace {

// The two halves are independent: without a keymap the save still runs, and without storage the
// reload still does.
void rebind_and_save(SelvorApp &app) {
  if (app.keymap)
    reload_keymap(app);
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

} // namespace

std::string keymap_search_text(const SelvorApp &app) {
  auto it = app.shell.field_texts.find(FieldKind::KeymapSearch);
  // Trimmed as well as lower-cased, as the action filter expects: a trailing blank typed
  // after "close" must not hide Reopen Last Closed Tab.
  return it == app.shell.field_texts.end() ? std::string()
                                           : unicode_lower(shell::trim_settings_query(it->second));
}

std::string_view keymap_preset_display_name(KeymapPreset preset) {
  return shell::keymap_preset_status_name(preset);
}

// A search call yields one hit, and the list is then cut just past it, so rows keep the table's
// order. With actions 4 to 7 and matches 5 and 7, the first pass leaves 6 and 7, the second leaves
// nothing.
std::vector<KeymapGroupRows> keymap_page_rows(const SelvorApp &app, std::string_view search,
                                              gui::Instant now) {
  static const ShortcutOverrides none;
  const ShortcutOverrides &o = app.keymap ? app.keymap->shortcut_overrides : none;
  std::vector<KeymapGroupRows> out;
  for (const KeymapActionGroup &g : keymap_action_groups()) {
    std::vector<AppActionIndex> indexes;
    for (unsigned i = g.first; i <= g.last; ++i)
      indexes.push_back(static_cast<AppActionIndex>(i));
    KeymapGroupRows group{g.title, {}};
    std::span<const AppActionIndex> rest(indexes);
    while (!rest.empty()) {
      const AppActionIndex hit = action_matches_query(rest, search, o);
      if (hit == no_app_action)
        break;
      KeymapRow row;
      row.action = hit;
      row.binding = shortcut_for_action(o, hit);
      auto over = o.overrides.find(hit);
      // An override that equals the preset's own binding does not count as modified.
      row.modified = over != o.overrides.end() &&
                     !(over->second == preset_default_shortcut(hit, o.preset, false));
      row.recording = app.recording_shortcut == hit;
      row.recently_rebound =
          app.last_recorded.first == hit && now - app.last_recorded.second < rebound_highlight;
      row.locked = hit == switch_to_tab_group;
      group.rows.push_back(row);
      while (!rest.empty() && rest.front() != hit)
        rest = rest.subspan(1);
      rest = rest.subspan(1);
    }
    if (!group.rows.empty()) {
      // Set after filtering, so it marks the last row shown, not the last in the table.
      group.rows.back().last_in_group = true;
      out.push_back(std::move(group));
    }
  }
  return out;
}

void toggle_shortcut_recording(SelvorApp &app, AppActionIndex action) {
  if (action == switch_to_tab_group)
    return;
  // While A records, pressing A ends the recording and pressing B moves it straight to B.
  app.recording_shortcut = app.recording_shortcut == action ? no_app_action : action;
  app.recording_message.clear();
  // The recorder takes the key downs; the typed letters would still reach a focused search.
  if (app.recording_shortcut != no_app_action)
    shell::drop_focus(app.shell);
}

void reset_shortcut_row(SelvorApp &app, AppActionIndex action) {
  if (app.keymap)
    app.keymap->shortcut_overrides.overrides.erase(action);
  rebind_and_save(app);
}

void stop_recording(SelvorApp &app) {
  app.recording_shortcut = no_app_action;
  app.recording_message.clear();
}

void reset_all_shortcuts(SelvorApp &app) {
  // With nothing recorded it still reloads and saves, so keymap.json is rewritten to the preset.
  if (app.keymap)
    app.keymap->shortcut_overrides.overrides.clear();
  stop_recording(app);
  rebind_and_save(app);
  set_status(app, "Reset all shortcuts to preset defaults");
}

// The preset is held in both the settings and the override set, so both change before the reload.
// Choosing the current preset keeps the overrides.
void choose_page_keymap_preset(SelvorApp &app, KeymapPreset preset) {
  if (app.settings.keymap_preset != preset) {
    app.settings.keymap_preset = preset;
    if (app.keymap) {
      app.keymap->shortcut_overrides.preset = preset;
      app.keymap->shortcut_overrides.overrides.clear();
    }
    stop_recording(app);
    rebind_and_save(app);
    set_status(app, fmt::format("Switched to {} keyboard shortcut preset",
                                keymap_preset_display_name(preset)));
  }
  app.preset_menu_open = false;
  app.hovered_preset_option.reset();
}

void toggle_preset_menu(SelvorApp &app) {
  app.preset_menu_open = !app.preset_menu_open;
  app.hovered_preset_option.reset();
}

void hover_preset_option(SelvorApp &app, std::size_t option, bool over) {
  // A leave counts only for the option still lit: if entering option 2 is reported before leaving
  // option 1, option 2 stays lit.
  if (over)
    app.hovered_preset_option = option;
  else if (app.hovered_preset_option == std::optional(option))
    app.hovered_preset_option.reset();
}

} // namespace selvor::settings
