/*
 * Works out what the environment switcher lists and carries out the choice made in it. The entries
 * are not stored: each call builds them again from the environment names, the search text and the
 * creating flag, so the highlight is only an index into the list as it is at that moment. Opening
 * resets the search and places the highlight, moving wraps it around, and confirming hands the
 * highlighted entry to apply_environment_choice. Creating can take two steps: without a search
 * text the first only switches to typing a name.
 */
#include "features/environments/env_switcher.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "domain/text/unicode_case.h"
#include "features/environments/environment_actions.h"
#include "features/sidebar/sidebar.h"
#include "shell/focus.h"
#include "shell/switchers.h"

#include <algorithm>
#include <unordered_set>

namespace selvor::sidebar {

namespace {

std::string query_of(const SelvorApp &app) {
  return std::string(trim_ascii(field_text(app, FieldKind::EnvironmentSearch)));
}

} // namespace

std::vector<std::string> environment_names(const SelvorApp &app) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  // Names that differ only in ASCII case count as one, and the first spelling is kept: "Dev" in
  // the collection hides "dev" in the workspace.
  auto add = [&](const std::string &name) {
    if (seen.insert(ascii_lower(name)).second)
      names.push_back(name);
  };
  if (const LibraryCollection *c = active_collection(app))
    for (const auto &e : c->environments)
      add(e.name);
  for (const auto &e : app.environments)
    add(e.name);
  return names;
}

std::vector<EnvSwitchEntry> environment_switch_entries(const SelvorApp &app) {
  using K = EnvSwitchEntry::Kind;
  std::vector<EnvSwitchEntry> out;
  // While a name is typed the field's text is not a filter, so there is nothing to list.
  if (app.shell.overlays.env_switcher_creating)
    return out;
  std::string query = query_of(app);
  auto names = environment_names(app);
  if (query.empty()) {
    out.push_back({K::none, {}});
    for (auto &n : names)
      out.push_back({K::name, n});
    out.push_back({K::create, {}});
    return out;
  }
  // The search ignores Unicode case, but the exact test ignores only ASCII case, as the merging of
  // names does. With Dev and Dev EU, "de" lists both and offers to create "de"; "dev" lists both
  // without the create entry, because Dev already has that name.
  std::string needle = unicode_lower(query);
  bool exact = false;
  for (auto &n : names) {
    if (unicode_lower(n).find(needle) != std::string::npos)
      out.push_back({K::name, n});
    exact |= iequals_ascii(n, query);
  }
  if (!exact)
    out.push_back({K::create, {}});
  return out;
}

void open_environment_switcher(SelvorApp &app) {
  shell::close_switchers(app.shell);
  shell::dismiss_overlays(app.shell);
  app.shell.overlays.env_switcher_open = true;
  app.shell.overlays.env_switcher_creating = false;
  set_field_text(app, FieldKind::EnvironmentSearch, "");
  // The creating flag and the search text must be reset before this call, or the list would be
  // empty or filtered. If the active name is not found, `pick` stays 0, the entry for no
  // environment.
  auto entries = environment_switch_entries(app);
  auto active = active_environment_name(app);
  std::size_t pick = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto &e = entries[i];
    if (active ? e.kind == EnvSwitchEntry::Kind::name && iequals_ascii(e.name, *active)
               : e.kind == EnvSwitchEntry::Kind::none) {
      pick = i;
      break;
    }
  }
  app.sidebar.env_highlight = pick;
  app.sidebar.env_list_scroll = gui::ScrollHandle();
  // The list is virtual: open it where the active environment's row is.
  app.sidebar.env_list_scroll.scroll_to_item(pick);
  shell::focus_field(app.shell, field(FieldKind::EnvironmentSearch));
}

void move_environment_highlight(SelvorApp &app, int delta) {
  auto n = static_cast<long long>(environment_switch_entries(app).size());
  if (n == 0)
    return;
  // The sum is signed because % keeps the sign of a negative number: with 5 entries, going up from
  // 0 gives -1, then 4. Going down from 4 gives 0.
  long long i = (static_cast<long long>(app.sidebar.env_highlight) + delta) % n;
  if (i < 0)
    i += n;
  app.sidebar.env_highlight = static_cast<std::size_t>(i);
  app.sidebar.env_list_scroll.scroll_to_item(app.sidebar.env_highlight);
}

void confirm_environment_switch(SelvorApp &app) {
  // There are no entries in this mode, so the highlight is bypassed and the typed name is used. An
  // empty name leaves the switcher waiting.
  if (app.shell.overlays.env_switcher_creating) {
    if (!query_of(app).empty())
      apply_environment_choice(app, {EnvSwitchEntry::Kind::create, {}});
    return;
  }
  auto entries = environment_switch_entries(app);
  if (app.sidebar.env_highlight < entries.size())
    apply_environment_choice(app, entries[app.sidebar.env_highlight]);
}

void apply_environment_choice(SelvorApp &app, const EnvSwitchEntry &choice) {
  // Copied before the field is cleared below, since create_environment needs the typed name.
  std::string query = query_of(app);
  auto &o = app.shell.overlays;
  if (choice.kind == EnvSwitchEntry::Kind::create && query.empty()) {
    o.env_switcher_creating = true;
    app.sidebar.env_highlight = 0;
    shell::focus_field(app.shell, field(FieldKind::EnvironmentSearch));
    set_status(app, "Type a name for the new environment");
    return;
  }
  o.env_switcher_open = false;
  o.env_switcher_creating = false;
  set_field_text(app, FieldKind::EnvironmentSearch, "");
  if (app.shell.focus.focused_field.kind == FieldKind::EnvironmentSearch)
    shell::drop_focus(app.shell);
  switch (choice.kind) {
  case EnvSwitchEntry::Kind::none:
    return select_environment_by_name(app, std::nullopt);
  case EnvSwitchEntry::Kind::create:
    return create_environment(app, query);
  case EnvSwitchEntry::Kind::name:
    return select_environment_by_name(app, choice.name);
  }
}

// A narrower search can leave the highlight past the end: 6 with 3 entries becomes 2. The empty
// list is handled apart because n - 1 would wrap around in an unsigned type.
void clamp_environment_highlight(SelvorApp &app) {
  auto n = environment_switch_entries(app).size();
  auto &i = app.sidebar.env_highlight;
  if (n == 0)
    i = 0;
  else if (i >= n)
    i = n - 1;
}

} // namespace selvor::sidebar
