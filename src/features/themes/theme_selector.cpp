/*
 * Runs the theme selector from opening to confirming or cancelling. Two positions in
 * app.themes.entries carry its state: theme_selector.highlight is the lit row, and themes.selected
 * is the theme the window is drawn with, which preview() changes at once. Opening records the
 * current theme's name in `before`; confirming writes the selected theme's name to the settings,
 * cancelling looks `before` up again, and both end in close_theme_selector. The filtered list is
 * worked out anew on each use, never stored.
 */
#include "features/themes/theme_selector.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "features/settings/settings.h"
#include "shell/focus.h"
#include "shell/onboarding.h"
#include "shell/switchers.h"

#include <algorithm>

namespace selvor::shell {

namespace {

std::string trimmed_lower(std::string_view text) { return unicode_lower(trim_unicode(text)); }

// Draws the window with theme `index` without choosing it.
void preview(SelvorApp &app, std::size_t index) {
  // A position past the end leaves the selected theme alone; confirm_theme_selection relies on
  // this when the highlight is out of date.
  if (index >= app.themes.entries.size())
    return;
  app.themes.selected = index;
}

} // namespace

std::vector<std::size_t> filter_theme_list(const SelvorApp &app) {
  auto q = app.shell.field_texts.find(FieldKind::ThemeSelectorSearch);
  const std::string query = trimmed_lower(q == app.shell.field_texts.end() ? "" : q->second);
  const auto &names = app.shell.theme_selector.names;
  std::vector<std::size_t> out;
  const auto &themes = app.themes.entries;
  for (std::size_t i = 0; i < themes.size(); ++i) {
    // Unset `names` offers every theme, while a set but empty list offers none.
    if (names && std::find(names->begin(), names->end(), themes[i].name) == names->end())
      continue;
    if (!query.empty() && trimmed_lower(themes[i].name).find(query) == std::string::npos)
      continue;
    // These are positions in the whole theme list, not rows: if the result is {2, 5}, row 1 is
    // theme 5.
    out.push_back(i);
  }
  return out;
}

void open_theme_selector(SelvorApp &app, std::optional<std::vector<std::string>> names) {
  auto &s = app.shell;
  close_switchers(s, false);
  dismiss_overlays(s);
  s.field_texts[FieldKind::ThemeSelectorSearch].clear();
  s.theme_selector.query_seen.clear();
  s.theme_selector.names = std::move(names);
  // Kept as a name, so cancelling still finds the theme if its position has changed meanwhile.
  s.theme_selector.before = current_theme_name(app);
  s.theme_selector.highlight = app.themes.selected;
  s.theme_selector.scroll = gui::ScrollHandle();
  s.overlays.theme_selector_open = true;
  // Must come before focus_field, while the focus is still on the field that closing goes back to.
  keep_field_to_return(s);
  focus_field(s, field(FieldKind::ThemeSelectorSearch));
  // Needs the cleared query and the new `names`, which the filter reads. Scrolling takes a row, so
  // the highlight's theme position is looked up in the filtered list.
  const auto listed = filter_theme_list(app);
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i] == s.theme_selector.highlight)
      s.theme_selector.scroll.scroll_to_item(i);
}

void move_theme_selection(SelvorApp &app, int delta) {
  const auto listed = filter_theme_list(app);
  if (listed.empty())
    return;
  auto &sel = app.shell.theme_selector;
  const auto at = std::find(listed.begin(), listed.end(), sel.highlight);
  const long long n = static_cast<long long>(listed.size());
  long long pos = at == listed.end() ? 0 : at - listed.begin();
  // In C++ the remainder keeps the sign of its left side, so n is added and the remainder taken
  // again. With 3 rows, -1 from row 0 gives (-1 + 3) % 3 = 2, the last row.
  pos = ((pos + delta) % n + n) % n;
  sel.highlight = listed[static_cast<std::size_t>(pos)];
  preview(app, sel.highlight);
  sel.scroll.scroll_to_item(static_cast<std::size_t>(pos));
}

void hover_theme_row(SelvorApp &app, std::size_t theme) {
  auto &sel = app.shell.theme_selector;
  if (sel.highlight == theme)
    return;
  sel.highlight = theme;
  preview(app, theme);
}

void show_theme_selector(SelvorApp &app) {
  if (app.services.themes)
    app.services.themes->open_theme_selector(app);
}

void show_theme_gallery(SelvorApp &app) {
  if (app.services.themes)
    app.services.themes->activate_extensions_tab(app);
}

void leave_selector_for_gallery(SelvorApp &app) {
  cancel_theme_selection(app);
  app.services.themes->activate_extensions_tab(app);
}

// Leaves themes.selected as it is, so the caller must settle the theme first. It also clears
// `before`, which cancelling therefore reads before it closes.
void close_theme_selector(SelvorApp &app) {
  auto &s = app.shell;
  s.overlays.theme_selector_open = false;
  s.field_texts[FieldKind::ThemeSelectorSearch].clear();
  s.theme_selector.names.reset();
  s.theme_selector.before.reset();
  if (s.focus.focused_field.kind == FieldKind::ThemeSelectorSearch)
    drop_focus(s);
  return_to_kept_field(s);
}

void confirm_theme_selection(SelvorApp &app) {
  const auto &themes = app.themes.entries;
  const std::size_t h = app.shell.theme_selector.highlight;
  preview(app, h);
  // A row of a list that shrank since it was drawn chooses nothing: the active theme stays,
  // and it is what the status and the settings name.
  const std::size_t active = app.themes.selected;
  const std::string name =
      active < themes.size() ? themes[active].name : std::string(default_theme_name);
  app.settings.theme = name;
  set_status(app, "Theme: " + name);
  close_theme_selector(app);
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

void cancel_theme_selection(SelvorApp &app) {
  const std::string before =
      app.shell.theme_selector.before.value_or(std::string(default_theme_name));
  const auto &themes = app.themes.entries;
  auto find = [&](std::string_view name) {
    return std::find_if(themes.begin(), themes.end(),
                        [&](const ThemeEntry &t) { return t.name == name; });
  };
  // The theme may have gone from the list since the opening: then the default theme is tried by
  // name, then position 0, which preview() ignores when the list is empty.
  auto it = find(before);
  if (it == themes.end())
    it = find(default_theme_name);
  preview(app, it == themes.end() ? 0 : static_cast<std::size_t>(it - themes.begin()));
  close_theme_selector(app);
}

void keep_theme_highlight_listed(SelvorApp &app) {
  const auto listed = filter_theme_list(app);
  auto &sel = app.shell.theme_selector;
  // With no match the highlight stays, so clearing the query finds it where it was.
  if (listed.empty())
    return;
  auto at = std::find(listed.begin(), listed.end(), sel.highlight);
  const bool moved = at == listed.end();
  if (moved) {
    sel.highlight = listed.front();
    at = listed.begin();
  }
  auto q = app.shell.field_texts.find(FieldKind::ThemeSelectorSearch);
  const std::string query = q == app.shell.field_texts.end() ? std::string() : q->second;
  // This runs before drawing, so scrolling each time would pull the list back to the highlight
  // whenever the user scrolls away from it.
  if (moved || query != sel.query_seen) {
    sel.query_seen = query;
    sel.scroll.scroll_to_item(static_cast<std::size_t>(at - listed.begin()));
  }
  preview(app, sel.highlight);
}

std::optional<int> ShellThemes::settings_sub_form(const SelvorApp &app) {
  auto form = current_settings_subform(app);
  return form ? std::optional<int>(*form) : std::nullopt;
}

bool ShellThemes::settings_form_operation_running(const SelvorApp &app) {
  // With no sub-form open there is no number to equal 0, so the answer is false.
  return current_settings_subform(app) == 0 && subform_shows_env_step(app);
}

void ShellThemes::cancel_settings_form_operation(SelvorApp &app) { end_subform_step(app); }

} // namespace selvor::shell
