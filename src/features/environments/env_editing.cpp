/*
 * Decides which list of variables the environment panel shows and edits, and keeps the focused
 * cell tied to that list. A target names the list by kind and ids; it comes from a pick the user
 * made, as long as the tab and context of that pick still hold, and otherwise from the panel's
 * tab. Reads and writes look the target up anew in the app, so a list that is gone shows up as
 * null. A focused field is bound to its target and row, and env_panel_upkeep drops the focus once
 * that binding no longer fits what the panel shows.
 */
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

// A folder's editing id is this prefix, the collection id, a colon and the folder id:
// "__folder__:c1:f2".
constexpr std::string_view folder_prefix = "__folder__:";

// The (collection id, folder id) of a folder editing id.
std::optional<std::pair<std::string, std::string>> split_folder_id(const std::string &id) {
  if (id.size() <= folder_prefix.size() || !id.starts_with(folder_prefix))
    return std::nullopt;
  std::string rest = id.substr(folder_prefix.size());
  // The first colon splits the rest, so a folder id may hold colons but a collection id may not:
  // "c1:f:2" gives c1 and f:2.
  auto colon = rest.find(':');
  if (colon == std::string::npos)
    return std::nullopt;
  return std::pair{rest.substr(0, colon), rest.substr(colon + 1)};
}

// The pointer leads into the app's own list, so use it before the collections change; null when no
// collection has the id.
const LibraryCollection *collection_by_id(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

// The constness of the result follows the list, so one template serves readers and writers. Gives
// the first match, or null.
template <class List> auto *by_id(List &list, const std::string &id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// Searches depth first. On success `stack` holds the folders from the outermost to the one that
// holds the request, and stays empty for a request at the root of the collection; on failure it is
// back to what it was.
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

// Wider than is_panel_field: release_environment_focus goes by this one, so the capture cells lose
// the focus along with the panel's own fields.
bool is_environment_field(FieldKind k) {
  return k == FieldKind::EnvName || k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue ||
         k == FieldKind::EnvCaptureName || k == FieldKind::EnvCaptureExpression;
}

// The fields of the panel itself; the capture cells belong to the request.
bool is_panel_field(FieldKind k) {
  return k == FieldKind::EnvName || k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue;
}

// The kinds that have a name of their own to edit; a name field is bound for these alone.
bool is_environment(const EnvTarget &t) {
  return t.kind == EnvTargetKind::workspace_environment ||
         t.kind == EnvTargetKind::collection_environment;
}

// The text of the row's other cell, which tells the row apart while this cell is typed.
const std::string *row_mark_of(const std::vector<EnvVar> &rows, FieldId field) {
  // The row may have been removed since the field took the focus, so a row past the end gives
  // null.
  if (field.row >= rows.size())
    return nullptr;
  const EnvVar &v = rows[field.row];
  return field.kind == FieldKind::EnvVarKey ? &v.value : &v.key;
}

// Whether the binding's list and row are still there.
bool binding_alive(const SelvorApp &app, const EnvFieldBinding &b) {
  const auto *rows = target_variables(app, b.target);
  if (!rows)
    return false;
  // A name field has no row to compare, so the list being there and belonging to an environment is
  // enough.
  if (b.field.kind == FieldKind::EnvName)
    return is_environment(b.target);
  // With the values 1, 2 and 3, the key cell of row 1 carries the mark "2". Once row 0 is removed,
  // row 1 has the value "3", the marks differ and the binding counts as dead.
  const std::string *mark = row_mark_of(*rows, b.field);
  return mark && *mark == b.row_mark;
}

// Runs `change` and lets go of the panel's field when the list it shows changed meanwhile.
template <class F> void changing_target(SelvorApp &app, F change) {
  // The targets are compared by content, so a change that ends on the same list leaves the cursor
  // where it is.
  const auto before = env_panel_target(app);
  change();
  if (env_panel_target(app) != before)
    release_environment_focus(app);
}

} // namespace

void release_environment_focus(SelvorApp &app) {
  // The focus may sit elsewhere, such as in the code editor; it is dropped only when an
  // environment field has it.
  if (is_environment_field(app.shell.focus.focused_field.kind))
    shell::drop_focus(app.shell);
}

// An environment of a collection gives its bare id, without the collection. Turning the id back
// with target_of_editing_id can therefore land in another collection that holds the same id.
std::string editing_id_of(const EnvTarget &t) {
  switch (t.kind) {
  case EnvTargetKind::globals:
    return globals_environment_id;
  case EnvTargetKind::collection_variables:
    return t.collection_id;
  case EnvTargetKind::folder:
    return std::string(folder_prefix) + t.collection_id + ":" + t.id;
  case EnvTargetKind::workspace_environment:
  case EnvTargetKind::collection_environment:
    return t.id;
  }
  return t.id;
}

std::optional<EnvTarget> tab_target(const SelvorApp &app, EnvPanelTab tab) {
  switch (tab) {
  case EnvPanelTab::folder: {
    // The chain starts with the innermost folder, so the tab shows the folder that directly holds
    // the active request. Without such a folder it has no target.
    auto chain = active_request_folder_chain(app);
    if (chain.empty())
      return std::nullopt;
    return EnvTarget{EnvTargetKind::folder, chain.front().first->id, chain.front().second->id};
  }
  case EnvPanelTab::collection: {
    const LibraryCollection *c = active_collection(app);
    if (!c)
      return std::nullopt;
    // The stored selection may name an environment that is no longer in the collection; the
    // collection's own variables are shown then.
    if (c->selected_environment_id && by_id(c->environments, *c->selected_environment_id))
      return EnvTarget{EnvTargetKind::collection_environment, c->id, *c->selected_environment_id};
    return EnvTarget{EnvTargetKind::collection_variables, c->id, {}};
  }
  case EnvPanelTab::global:
    // A stored selection that names no environment shows the globals rather than nothing.
    if (app.active_environment_id && by_id(app.environments, *app.active_environment_id))
      return EnvTarget{EnvTargetKind::workspace_environment, {}, *app.active_environment_id};
    return EnvTarget{};
  }
  return std::nullopt;
}

// Captures what a pick depends on: the open tab, the saved request, the active collection and the
// selected environments. env_pick_holds compares a stored copy with a new one, so a field added
// here also ends picks when it changes.
EnvPanelContext env_panel_context(const SelvorApp &app) {
  EnvPanelContext out;
  // A runner comes before the request tab. Its prefix keeps its id apart from a request tab's id,
  // and it leaves the saved request empty.
  if (const auto &runner = app.shell.tabs.active_runner_id) {
    out.tab_id = "runner:" + *runner;
  } else {
    const auto &tab = shell::active_request_tab(app.shell);
    out.tab_id = tab.id;
    out.saved_request_id = tab.saved_request_id;
  }
  if (const LibraryCollection *c = active_collection(app)) {
    out.collection_id = c->id;
    out.collection_environment_id = c->selected_environment_id;
  }
  out.workspace_environment_id = app.active_environment_id;
  return out;
}

// Switching the request or selecting another environment does not erase the pick; it merely stops
// matching here, and the panel follows its tab again.
bool env_pick_holds(const SelvorApp &app) {
  const auto &pick = app.env_panel.pick;
  return pick && pick->tab == app.env_panel_tab && pick->chosen_in == env_panel_context(app);
}

std::optional<EnvTarget> env_panel_target(const SelvorApp &app) {
  // A pick that holds may itself have no target. The panel then has nothing to edit and does not
  // fall back to the tab. Whether the list still exists is not checked here.
  if (env_pick_holds(app))
    return app.env_panel.pick->target;
  return tab_target(app, app.env_panel_tab);
}

std::optional<std::string> env_editing_id(const SelvorApp &app) {
  auto t = env_panel_target(app);
  return t ? std::optional<std::string>(editing_id_of(*t)) : std::nullopt;
}

// The order settles ids that occur more than once: globals, folders and workspace environments
// come first, then environments of the active collection, then those of the other collections, and
// a collection's own id last.
std::optional<EnvTarget> target_of_editing_id(const SelvorApp &app, const std::string &id) {
  if (id == globals_environment_id)
    return EnvTarget{};
  // A folder's id is trusted only while its collection still holds that folder.
  if (auto parts = split_folder_id(id)) {
    EnvTarget t{EnvTargetKind::folder, parts->first, parts->second};
    return target_variables(app, t) ? std::optional(t) : std::nullopt;
  }
  if (by_id(app.environments, id))
    return EnvTarget{EnvTargetKind::workspace_environment, {}, id};
  // Copies of one collection hold the same environment ids: the active one's comes first.
  if (const LibraryCollection *c = active_collection(app); c && by_id(c->environments, id))
    return EnvTarget{EnvTargetKind::collection_environment, c->id, id};
  for (const auto &c : app.collections())
    if (by_id(c.environments, id))
      return EnvTarget{EnvTargetKind::collection_environment, c.id, id};
  if (collection_by_id(app, id))
    return EnvTarget{EnvTargetKind::collection_variables, id, {}};
  return std::nullopt;
}

// Goes by the form of the id for folders, so a folder that is gone still belongs to the folder
// tab. An id found nowhere counts as a collection's.
EnvPanelTab scope_kind_of_editing_id(const SelvorApp &app, const std::string &id) {
  if (split_folder_id(id))
    return EnvPanelTab::folder;
  if (id == globals_environment_id || by_id(app.environments, id))
    return EnvPanelTab::global;
  return EnvPanelTab::collection;
}

// Null means that the owner of the list is gone, while an empty list gives a valid pointer. The
// pointer leads into the app and should be fetched again after a change.
const std::vector<EnvVar> *target_variables(const SelvorApp &app, const EnvTarget &t) {
  switch (t.kind) {
  case EnvTargetKind::globals:
    return &app.globals;
  case EnvTargetKind::workspace_environment: {
    const auto *e = by_id(app.environments, t.id);
    return e ? &e->variables : nullptr;
  }
  case EnvTargetKind::collection_variables: {
    const auto *c = collection_by_id(app, t.collection_id);
    return c ? &c->variables : nullptr;
  }
  case EnvTargetKind::collection_environment: {
    const auto *c = collection_by_id(app, t.collection_id);
    const auto *e = c ? by_id(c->environments, t.id) : nullptr;
    return e ? &e->variables : nullptr;
  }
  case EnvTargetKind::folder: {
    const auto *c = collection_by_id(app, t.collection_id);
    const FolderNode *f = c ? find_folder(c->items, t.id) : nullptr;
    return f ? &f->variables : nullptr;
  }
  }
  return nullptr;
}

std::vector<EnvVar> *target_variables_mut(SelvorApp &app, const EnvTarget &t) {
  // Checked first: taking the library for writing copies it.
  if (!target_variables(app, t))
    return nullptr;
  switch (t.kind) {
  case EnvTargetKind::globals:
    return &app.globals;
  case EnvTargetKind::workspace_environment:
    return &by_id(app.environments, t.id)->variables;
  case EnvTargetKind::collection_variables:
  case EnvTargetKind::collection_environment:
  case EnvTargetKind::folder:
    break;
  }
  // The lookups below are used without null checks because target_variables has just found the
  // same ids. Pointers taken from the library before this call may lead into the old copy.
  LibraryCollection *c = by_id(collections_mut(app), t.collection_id);
  if (t.kind == EnvTargetKind::collection_variables)
    return &c->variables;
  if (t.kind == EnvTargetKind::collection_environment)
    return &by_id(c->environments, t.id)->variables;
  return &find_folder_mut(c->items, t.id)->variables;
}

// Gives the name of the list first and of its owner second, such as "Globals" and "Workspace".
// Names that cannot be looked up come back empty.
std::pair<std::string, std::string> target_names(const SelvorApp &app, const EnvTarget &t) {
  const LibraryCollection *c = collection_by_id(app, t.collection_id);
  switch (t.kind) {
  case EnvTargetKind::globals:
    return {"Globals", "Workspace"};
  case EnvTargetKind::workspace_environment: {
    const auto *e = by_id(app.environments, t.id);
    return {e ? e->name : std::string(), "Workspace"};
  }
  case EnvTargetKind::collection_variables:
    return {"Collection variables", c ? c->name : std::string()};
  case EnvTargetKind::collection_environment: {
    const auto *e = c ? by_id(c->environments, t.id) : nullptr;
    return {e ? e->name : std::string(), c ? c->name : std::string()};
  }
  case EnvTargetKind::folder: {
    const FolderNode *f = c ? find_folder(c->items, t.id) : nullptr;
    return {f ? f->name : std::string(), c ? c->name : std::string()};
  }
  }
  return {};
}

std::optional<std::pair<const LibraryCollection *, const FolderNode *>>
editing_folder_scope(const SelvorApp &app) {
  auto t = env_panel_target(app);
  if (!t || t->kind != EnvTargetKind::folder)
    return std::nullopt;
  const LibraryCollection *c = collection_by_id(app, t->collection_id);
  // A missing collection leaves the folder null as well, so the one check below covers both.
  const FolderNode *f = c ? find_folder(c->items, t->id) : nullptr;
  if (!f)
    return std::nullopt;
  return std::pair{c, f};
}

const std::vector<EnvVar> *editing_variables(const SelvorApp &app) {
  auto t = env_panel_target(app);
  return t ? target_variables(app, *t) : nullptr;
}

std::vector<EnvVar> *editing_variables_mut(SelvorApp &app) {
  auto t = env_panel_target(app);
  return t ? target_variables_mut(app, *t) : nullptr;
}

const LibraryCollection *editing_collection(const SelvorApp &app) {
  // Globals and workspace environments carry no collection id, so they end up with the active
  // collection, as does a target whose collection is gone.
  if (auto t = env_panel_target(app))
    if (const LibraryCollection *c = collection_by_id(app, t->collection_id))
      return c;
  return active_collection(app);
}

// Empty when no collection is active, the request is not saved, it is not in the collection, or it
// lies at the collection's root.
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
  // path_to_request lists the folders from the outside in; callers get them from the inside out.
  // For a request in B inside A, the result is B, then A.
  for (const FolderNode *folder : std::views::reverse(stack))
    out.emplace_back(c, folder);
  return out;
}

// A selected environment counts even when it has no enabled variable, provided it still exists.
// Otherwise one enabled row is enough, and rows that are switched off do not count.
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

// An empty `target` is stored as a pick too, which makes the panel show no list instead of the
// tab's own.
void pick_env_target(SelvorApp &app, const std::optional<EnvTarget> &target, EnvPanelTab tab) {
  changing_target(app, [&] {
    app.env_panel_tab = tab;
    // The tab and the present context are stored with the target, so env_pick_holds is true right
    // after this and env_panel_target returns this very target.
    app.env_panel.pick = EnvPanelPick{target, tab, env_panel_context(app)};
  });
  save_profile(app);
}

void set_env_editing_id(SelvorApp &app, const std::string &id) {
  // Both lookups see the same id but can disagree: for a deleted folder the target is empty while
  // the tab is still the folder tab.
  pick_env_target(app, target_of_editing_id(app, id), scope_kind_of_editing_id(app, id));
}

void toggle_env_panel_collection_picker(SelvorApp &app) {
  shell::toggle_env_collection_picker(app.shell);
}

void toggle_env_panel_folder_picker(SelvorApp &app) { shell::toggle_env_folder_picker(app.shell); }

void pick_env_panel_collection(SelvorApp &app, const std::string &collection_id) {
  // Runs before the pick below, so the target named here is the one that stays in force.
  edit_collection_variables(app, collection_id);
  // Named by its collection as well, whatever other collection holds the same environment id.
  if (const LibraryCollection *c = collection_by_id(app, collection_id)) {
    EnvTarget t{EnvTargetKind::collection_variables, c->id, {}};
    if (c->selected_environment_id && by_id(c->environments, *c->selected_environment_id))
      t = {EnvTargetKind::collection_environment, c->id, *c->selected_environment_id};
    pick_env_target(app, t, EnvPanelTab::collection);
  }
  app.shell.menus.env_collection_picker_open = false;
}

void pick_env_panel_folder(SelvorApp &app, const std::string &editing_id) {
  set_env_editing_id(app, editing_id);
  app.shell.menus.env_folder_picker_open = false;
}

void choose_env_panel_tab(SelvorApp &app, EnvPanelTab tab) {
  changing_target(app, [&] {
    app.env_panel_tab = tab;
    // A list picked on another tab is left there; back on that tab, its own target shows.
    if (app.env_panel.pick && app.env_panel.pick->tab != tab)
      app.env_panel.pick.reset();
  });
  save_profile(app);
}

void toggle_environment_panel(SelvorApp &app) {
  if (app.layout.env_panel_open) {
    app.layout.env_panel_open = false;
    // The panel is hidden by now, so the focus must not stay in one of its fields, where typing
    // would go unseen.
    release_environment_focus(app);
    save_profile(app);
    return;
  }
  auto &s = app.shell;
  close_scripts_panel(app);
  if (app.layout.code_panel_open) {
    app.layout.code_panel_open = false;
    // The editor goes away with its panel, so the focus moves to the active tab; a focus elsewhere
    // is left alone.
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
  // Nothing kept to check here: a picked list that is gone gives way, and a tab with nothing to
  // edit gives way to the tier of the environment in force; a tab that has a list keeps it.
  if (env_pick_holds(app)) {
    // A pick without a target or with a vanished list would open an empty panel; dropping it lets
    // the tab choose its own list.
    const auto &t = app.env_panel.pick->target;
    if (!t || !target_variables(app, *t))
      app.env_panel.pick.reset();
  }
  // With the folder tab open and a request outside any folder there is no target. If a workspace
  // environment is in force, the panel switches to the global tab.
  if (!env_panel_target(app))
    if (auto in_force = active_environment_id(app)) {
      app.env_panel_tab = scope_kind_of_editing_id(app, *in_force);
      if (app.env_panel.pick && app.env_panel.pick->tab != app.env_panel_tab)
        app.env_panel.pick.reset();
    }
  save_profile(app);
}

void edit_folder_variables(SelvorApp &app, const std::string &collection_id,
                           const std::string &folder_id) {
  app.shell.menus.folder_context_menu.reset();
  // Only when closed, since the toggle would close an open panel. It comes before the pick because
  // opening may change the tab and drop a pick.
  if (!app.layout.env_panel_open)
    toggle_environment_panel(app);
  pick_env_target(app, EnvTarget{EnvTargetKind::folder, collection_id, folder_id},
                  EnvPanelTab::folder);
  // Read back through the panel, so the status names the folder only if it was found in its
  // collection.
  auto scope = editing_folder_scope(app);
  set_status(app, scope ? "Folder variables: " + scope->second->name : "Folder variables");
}

// Carries a new id of a collection's environment over to the pick and to the bound field.
// env_panel_upkeep compares both with the present state, so an old id left in either would end the
// pick or take the focus from a field being edited.
void environment_id_changed(SelvorApp &app, const std::string &collection_id,
                            const std::string &old_id, const std::string &new_id) {
  auto follow = [&](EnvTarget &t) {
    if (t.kind == EnvTargetKind::collection_environment && t.collection_id == collection_id &&
        t.id == old_id)
      t.id = new_id;
  };
  if (auto &pick = app.env_panel.pick) {
    if (pick->target)
      follow(*pick->target);
    // The selection the pick was made under moved with the id.
    auto &made = pick->chosen_in;
    if (made.collection_id == collection_id && made.collection_environment_id == old_id)
      made.collection_environment_id = new_id;
  }
  if (auto &bound = app.env_panel.bound)
    follow(bound->target);
}

void bind_focused_env_field(SelvorApp &app) {
  const FieldId f = app.shell.focus.focused_field;
  if (!is_panel_field(f.kind))
    return;
  auto &bound = app.env_panel.bound;
  // Cleared before the checks, so each early return below leaves the field unbound instead of tied
  // to an earlier list.
  bound.reset();
  auto target = env_panel_target(app);
  const auto *rows = target ? target_variables(app, *target) : nullptr;
  if (!rows)
    return;
  // The generation tells this focusing from a later one of the same field; env_field_binding and
  // env_panel_upkeep both compare it.
  EnvFieldBinding b{f, app.shell.focus.focus_generation, *target, {}};
  if (f.kind != FieldKind::EnvName) {
    const std::string *mark = row_mark_of(*rows, f);
    if (!mark)
      return;
    // Copied as it is now: later checks compare the row with this text to see whether it is still
    // the same row.
    b.row_mark = *mark;
  } else if (!is_environment(*target)) {
    return;
  }
  bound = std::move(b);
}

// Still answers for a field that has lost the focus, so a late edit can reach the list it was
// typed for. The pointer leads into the app's state and ends with the next binding or reset.
const EnvFieldBinding *env_field_binding(const SelvorApp &app, FieldId field) {
  const auto &b = app.env_panel.bound;
  if (!b || !(b->field == field))
    return nullptr;
  const auto &focus = app.shell.focus;
  // Focused again since it was bound: that opening binds anew.
  if (focus.focused_field == field && b->focus_generation != focus.focus_generation)
    return nullptr;
  return &*b;
}

void env_panel_upkeep(SelvorApp &app) {
  // Collections still loading are only headers: their lists are not there to check.
  if (app.collections_loading)
    return;
  // Removed, not just ignored: going back to the earlier request tab would make the contexts match
  // again and bring the old pick back.
  if (app.env_panel.pick && !env_pick_holds(app))
    app.env_panel.pick.reset();
  const FieldId f = app.shell.focus.focused_field;
  auto &bound = app.env_panel.bound;
  // Edits that arrive after the focus moved on are in by now.
  if (bound &&
      (!(bound->field == f) || bound->focus_generation != app.shell.focus.focus_generation))
    bound.reset();
  if (!is_panel_field(f.kind))
    return;
  // Covers a field focused for the first time as well as one focused again, whose old binding was
  // reset just above.
  if (!bound)
    bind_focused_env_field(app);
  // The field keeps the focus only while its row is the same one and the panel still shows the
  // list it was bound to. A list that exists but is no longer shown is not enough.
  if (bound && binding_alive(app, *bound) && env_panel_target(app) == bound->target)
    return;
  // Reached also when no binding could be made, as for a row past the end. Without the focus,
  // further typing cannot land in a different row or list.
  shell::drop_focus(app.shell);
  bound.reset();
}

} // namespace selvor::sidebar
