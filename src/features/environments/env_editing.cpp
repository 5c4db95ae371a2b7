#include "features/environments/env_editing.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "features/environments/environment_actions.h"
#include "features/sidebar/sidebar.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>
#include <ranges>

namespace selvor::sidebar {

namespace {

constexpr std::string_view folder_prefix = "__folder__:";

// The (collection id, folder id) of a folder editing id.
std::optional<std::pair<std::string, std::string>> split_folder_id(const std::string &id) {
  if (id.size() <= folder_prefix.size() || !id.starts_with(folder_prefix))
    return std::nullopt;
  std::string rest = id.substr(folder_prefix.size());
  auto colon = rest.find(':');
  if (colon == std::string::npos)
    return std::nullopt;
  return std::pair{rest.substr(0, colon), rest.substr(colon + 1)};
}

const LibraryCollection *collection_by_id(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

bool path_to_request(const std::vector<CollectionNode> &nodes, const std::string &id,
                     std::vector<const FolderNode *> &stack) {
  for (const auto &node : nodes) {
    if (const auto *r = std::get_if<RequestItem>(&node)) {
      if (r->id == id)
        return true;
    } else {
      const auto &f = std::get<FolderNode>(node);
      stack.push_back(&f);
      if (path_to_request(f.children, id, stack))
        return true;
      stack.pop_back();
    }
  }
  return false;
}

std::string folder_editing_id(const std::string &collection, const std::string &folder) {
  return std::string(folder_prefix) + collection + ":" + folder;
}

bool is_environment_field(FieldKind k) {
  return k == FieldKind::EnvName || k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue ||
         k == FieldKind::EnvCaptureName || k == FieldKind::EnvCaptureExpression;
}

void replace_editing_id(SelvorApp &app, std::optional<std::string> id) {
  if (id == app.env_editing_id)
    return;
  app.env_editing_id = std::move(id);
  release_environment_focus(app);
}

} // namespace

void release_environment_focus(SelvorApp &app) {
  if (is_environment_field(app.shell.focus.focused_field.kind))
    shell::drop_focus(app.shell);
}

EnvPanelTab scope_kind_of_editing_id(const SelvorApp &app, const std::string &id) {
  if (split_folder_id(id))
    return EnvPanelTab::folder;
  if (id == globals_environment_id)
    return EnvPanelTab::global;
  for (const auto &e : app.environments)
    if (e.id == id)
      return EnvPanelTab::global;
  return EnvPanelTab::collection;
}

std::optional<std::pair<const LibraryCollection *, const FolderNode *>>
editing_folder_scope(const SelvorApp &app) {
  if (!app.env_editing_id)
    return std::nullopt;
  auto parts = split_folder_id(*app.env_editing_id);
  if (!parts)
    return std::nullopt;
  const LibraryCollection *c = collection_by_id(app, parts->first);
  if (!c)
    return std::nullopt;
  const FolderNode *f = find_folder(c->items, parts->second);
  if (!f)
    return std::nullopt;
  return std::pair{c, f};
}

const std::vector<EnvVar> *editing_variables(const SelvorApp &app) {
  if (!app.env_editing_id)
    return nullptr;
  const std::string &id = *app.env_editing_id;
  if (split_folder_id(id)) {
    auto scope = editing_folder_scope(app);
    return scope ? &scope->second->variables : nullptr;
  }
  if (id == globals_environment_id)
    return &app.globals;
  for (const auto &e : app.environments)
    if (e.id == id)
      return &e.variables;
  for (const auto &c : app.collections())
    for (const auto &e : c.environments)
      if (e.id == id)
        return &e.variables;
  if (const auto *c = collection_by_id(app, id))
    return &c->variables;
  return nullptr;
}

std::vector<EnvVar> *editing_variables_mut(SelvorApp &app) {
  if (!editing_variables(app))
    return nullptr;
  const std::string id = *app.env_editing_id;
  if (auto parts = split_folder_id(id)) {
    for (auto &c : collections_mut(app))
      if (c.id == parts->first)
        if (FolderNode *f = find_folder_mut(c.items, parts->second))
          return &f->variables;
    return nullptr;
  }
  if (id == globals_environment_id)
    return &app.globals;
  for (auto &e : app.environments)
    if (e.id == id)
      return &e.variables;
  auto &library = collections_mut(app);
  for (auto &c : library)
    for (auto &e : c.environments)
      if (e.id == id)
        return &e.variables;
  for (auto &c : library)
    if (c.id == id)
      return &c.variables;
  return nullptr;
}

const LibraryCollection *editing_collection(const SelvorApp &app) {
  if (app.env_editing_id)
    for (const auto &c : app.collections()) {
      if (c.id == *app.env_editing_id)
        return &c;
      for (const auto &e : c.environments)
        if (e.id == *app.env_editing_id)
          return &c;
    }
  return active_collection(app);
}

bool editing_target_exists(const SelvorApp &app, const std::string &id) {
  SelvorApp &mut = const_cast<SelvorApp &>(app);
  auto saved = mut.env_editing_id;
  mut.env_editing_id = id;
  bool exists = editing_variables(app) != nullptr;
  mut.env_editing_id = std::move(saved);
  return exists;
}

std::vector<std::pair<const LibraryCollection *, const FolderNode *>>
active_request_folder_chain(const SelvorApp &app) {
  std::vector<std::pair<const LibraryCollection *, const FolderNode *>> out;
  const LibraryCollection *c = active_collection(app);
  if (!c)
    return out;
  const auto &tab = shell::active_request_tab(app.shell);
  if (!tab.saved_request_id)
    return out;
  std::vector<const FolderNode *> stack;
  if (!path_to_request(c->items, *tab.saved_request_id, stack))
    return out;
  for (const FolderNode *folder : std::views::reverse(stack))
    out.emplace_back(c, folder);
  return out;
}

bool editing_env_scope_is(const SelvorApp &app, EnvPanelTab tab) {
  if (!app.env_editing_id)
    return false;
  const std::string &id = *app.env_editing_id;
  if (scope_kind_of_editing_id(app, id) != tab || !editing_target_exists(app, id))
    return false;
  switch (tab) {
  case EnvPanelTab::global:
    return true;
  case EnvPanelTab::collection: {
    const LibraryCollection *c = active_collection(app);
    if (!c)
      return false;
    if (c->id == id)
      return true;
    return std::any_of(c->environments.begin(), c->environments.end(),
                       [&](const CollectionEnvironment &e) { return e.id == id; });
  }
  case EnvPanelTab::folder:
    for (auto [c, f] : active_request_folder_chain(app))
      if (folder_editing_id(c->id, f->id) == id)
        return true;
    return false;
  }
  return false;
}

bool env_tier_in_use(const SelvorApp &app, EnvPanelTab tab) {
  auto any_enabled = [](const std::vector<EnvVar> &vars) {
    return std::any_of(vars.begin(), vars.end(), [](const EnvVar &v) { return v.enabled; });
  };
  auto selected_in = [](const std::optional<std::string> &id, const auto &environments) {
    return id && std::any_of(environments.begin(), environments.end(),
                             [&](const auto &e) { return e.id == *id; });
  };
  switch (tab) {
  case EnvPanelTab::folder:
    for (auto [c, f] : active_request_folder_chain(app))
      if (any_enabled(f->variables))
        return true;
    return false;
  case EnvPanelTab::collection: {
    const LibraryCollection *c = active_collection(app);
    return c &&
           (selected_in(c->selected_environment_id, c->environments) || any_enabled(c->variables));
  }
  case EnvPanelTab::global:
    return selected_in(app.active_environment_id, app.environments) || any_enabled(app.globals);
  }
  return false;
}

std::optional<std::string> default_editing_id_for_tab(const SelvorApp &app, EnvPanelTab tab) {
  switch (tab) {
  case EnvPanelTab::folder: {
    auto chain = active_request_folder_chain(app);
    if (chain.empty())
      return std::nullopt;
    return folder_editing_id(chain.front().first->id, chain.front().second->id);
  }
  case EnvPanelTab::collection: {
    const LibraryCollection *c = active_collection(app);
    if (!c)
      return std::nullopt;
    if (c->selected_environment_id)
      for (const auto &e : c->environments)
        if (e.id == *c->selected_environment_id)
          return e.id;
    return c->id;
  }
  case EnvPanelTab::global:
    return app.active_environment_id ? app.active_environment_id
                                     : std::optional<std::string>(globals_environment_id);
  }
  return std::nullopt;
}

void set_env_editing_id(SelvorApp &app, const std::string &id) {
  app.env_panel_tab = scope_kind_of_editing_id(app, id);
  replace_editing_id(app, id);
  save_profile(app);
}

void toggle_env_panel_collection_picker(SelvorApp &app) {
  shell::toggle_env_collection_picker(app.shell);
}

void toggle_env_panel_folder_picker(SelvorApp &app) { shell::toggle_env_folder_picker(app.shell); }

void pick_env_panel_collection(SelvorApp &app, const std::string &collection_id) {
  edit_collection_variables(app, collection_id);
  app.shell.menus.env_collection_picker_open = false;
}

void pick_env_panel_folder(SelvorApp &app, const std::string &editing_id) {
  set_env_editing_id(app, editing_id);
  app.shell.menus.env_folder_picker_open = false;
}

void choose_env_panel_tab(SelvorApp &app, EnvPanelTab tab) {
  app.env_panel_tab = tab;
  if (!editing_env_scope_is(app, tab))
    replace_editing_id(app, default_editing_id_for_tab(app, tab));
  save_profile(app);
}

void sync_editing_with_selection(SelvorApp &app) {
  std::optional<std::string> next;
  switch (app.env_panel_tab) {
  case EnvPanelTab::folder:
    return;
  case EnvPanelTab::collection:
    if (const LibraryCollection *c = editing_collection(app)) {
      next = c->id;
      if (c->selected_environment_id)
        for (const auto &e : c->environments)
          if (e.id == *c->selected_environment_id)
            next = e.id;
    }
    break;
  case EnvPanelTab::global:
    next = app.active_environment_id ? app.active_environment_id
                                     : std::optional<std::string>(globals_environment_id);
    break;
  }
  replace_editing_id(app, std::move(next));
}

void follow_active_request(SelvorApp &app) {
  // Collections still loading are only headers: their environments are not there to check.
  if (app.collections_loading)
    return;
  const auto &tab = shell::active_request_tab(app.shell);
  std::string followed =
      tab.id + '\n' + tab.collection_id.value_or("") + '\n' + tab.saved_request_id.value_or("");
  if (followed == app.env_panel_followed_request)
    return;
  app.env_panel_followed_request = std::move(followed);
  // A target chosen in the panel's pickers stays until the request changes.
  if (!app.layout.env_panel_open || app.env_panel_tab == EnvPanelTab::global ||
      editing_env_scope_is(app, app.env_panel_tab))
    return;
  replace_editing_id(app, default_editing_id_for_tab(app, app.env_panel_tab));
}

void toggle_environment_panel(SelvorApp &app) {
  if (app.layout.env_panel_open) {
    app.layout.env_panel_open = false;
    release_environment_focus(app);
    save_profile(app);
    return;
  }
  auto &s = app.shell;
  close_scripts_panel(app);
  if (app.layout.code_panel_open) {
    app.layout.code_panel_open = false;
    if (s.focus.focused_field.kind == FieldKind::CodeEditor)
      shell::focus_active_tab(s);
    save_profile(app);
  }
  // One right-hand panel at a time: beside the sync panel this one ran past the window's edge.
  if (app.layout.sync_panel_open) {
    app.layout.sync_panel_open = false;
    const FieldKind k = s.focus.focused_field.kind;
    if (k == FieldKind::SyncSecret || k == FieldKind::SyncEnvPassword ||
        k == FieldKind::SyncEnvPasswordConfirm || k == FieldKind::SyncEnvUnlock)
      shell::focus_active_tab(s);
  }
  app.layout.env_panel_open = true;
  if (!app.env_editing_id || !editing_target_exists(app, *app.env_editing_id))
    app.env_editing_id = active_environment_id(app);
  if (app.env_editing_id)
    app.env_panel_tab = scope_kind_of_editing_id(app, *app.env_editing_id);
  save_profile(app);
}

void edit_folder_variables(SelvorApp &app, const std::string &collection_id,
                           const std::string &folder_id) {
  app.shell.menus.folder_context_menu.reset();
  if (!app.layout.env_panel_open)
    toggle_environment_panel(app);
  set_env_editing_id(app, folder_editing_id(collection_id, folder_id));
  auto scope = editing_folder_scope(app);
  set_status(app, scope ? "Folder variables: " + scope->second->name : "Folder variables");
}

} // namespace selvor::sidebar
