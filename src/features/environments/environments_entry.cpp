// The environments feature's entries for the shell: each gathers what its view shows from the
// app and calls the view.
#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_panel.h"
#include "features/environments/env_switcher.h"
#include "features/environments/env_switcher_view.h"
#include "features/environments/environment_actions.h"
#include "features/sidebar/sidebar.h"

namespace selvor::ui {
namespace {

template <class List> const auto *named_in(const List &list, const std::string &name) {
  for (const auto &e : list)
    if (iequals_ascii(e.name, name))
      return &e;
  return static_cast<const typename List::value_type *>(nullptr);
}

} // namespace

std::optional<std::string> environment_scope_badge(const SelvorApp &app, const std::string &name) {
  const LibraryCollection *c = sidebar::active_collection(app);
  const bool in_collection = c && named_in(c->environments, name);
  const bool in_global = named_in(app.environments, name) != nullptr;
  if (in_collection && in_global)
    return "Collection · Global";
  if (in_collection)
    return "Collection";
  if (in_global)
    return "Global";
  return std::nullopt;
}

std::optional<std::string> environment_row_id(const SelvorApp &app, const std::string &name) {
  if (const LibraryCollection *c = sidebar::active_collection(app))
    if (const auto *e = named_in(c->environments, name))
      return e->id;
  if (const auto *e = named_in(app.environments, name))
    return e->id;
  return std::nullopt;
}

gui::AnyElement render_env_switcher(RootFrame &f, gui::Window &) {
  SelvorApp *app = f.shell.app;
  if (!app || f.shell.overlays.env_switcher_creating)
    return env_switcher_view(f, nullptr);
  sidebar::clamp_environment_highlight(*app);
  EnvSwitcherInputs in;
  for (auto &entry : sidebar::environment_switch_entries(*app)) {
    EnvSwitcherRow row;
    if (entry.kind == sidebar::EnvSwitchEntry::Kind::name) {
      row.badge = environment_scope_badge(*app, entry.name);
      row.delete_id = environment_row_id(*app, entry.name);
    }
    row.entry = std::move(entry);
    in.rows.push_back(std::move(row));
  }
  in.active = sidebar::active_environment_name(*app);
  in.highlight = app->sidebar.env_highlight;
  in.query = std::string(trim_ascii(sidebar::field_text(*app, FieldKind::EnvironmentSearch)));
  in.scroll = app->sidebar.env_list_scroll;
  return env_switcher_view(f, &in);
}

gui::AnyElement render_env_tier_tabs(const SelvorApp &app, gui::Context<SelvorApp> &cx,
                                     const ShellColors &c) {
  EnvTierTabsInputs in;
  in.selected = app.env_panel_tab;
  const EnvPanelTab tabs[] = {EnvPanelTab::folder, EnvPanelTab::collection, EnvPanelTab::global};
  for (std::size_t i = 0; i < in.in_use.size(); ++i)
    in.in_use[i] = sidebar::env_tier_in_use(app, tabs[i]);
  return env_tier_tabs_view(in, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
