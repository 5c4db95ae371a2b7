/*
 * Finds, lists and edits the scripts kept on a collection or on one of its folders, and holds the
 * logic of the side panel that shows them. A scope is a pair of ids, not a pointer, so it is
 * looked up in the library again on each use and may turn out to be gone. Reads go through
 * runtime_of and writes through runtime_of_mut. The panel's state is spread over app.sidebar,
 * app.layout and app.shell.menus. Changing the scope releases the editor first, while the old
 * scope is still set, and only then stores the new one.
 */
#include "features/sidebar/sidebar_shared_scripts.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "domain/records/enum_text.h"
#include "domain/records/library_tree.h"
#include "domain/text/ascii.h"
#include "features/environments/environments.h"
#include "features/request/request.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>

namespace selvor::sidebar {

namespace {

// script_count walks this list, so a kind left out here would not be counted in the picker's rows.
constexpr ScriptKind all_kinds[] = {ScriptKind::before_request, ScriptKind::after_response,
                                    ScriptKind::tests};

// The result points into the app's library, so it must not be kept across a change to the library.
const LibraryCollection *collection_of(const SelvorApp &app, std::string_view id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

// A scope without a folder id means the collection itself. Null stands for an unknown collection
// as well as for a folder that is not in that collection.
const RequestRuntime *runtime_of(const SelvorApp &app, const ScriptScopeRef &scope) {
  const LibraryCollection *c = collection_of(app, scope.collection_id);
  if (!c)
    return nullptr;
  if (!scope.folder_id)
    return &c->runtime;
  const FolderNode *f = find_folder(c->items, *scope.folder_id);
  return f ? &f->runtime : nullptr;
}

RequestRuntime *runtime_of_mut(SelvorApp &app, const ScriptScopeRef &scope) {
  // The read-only lookup comes first so that a scope that does not resolve never asks for write
  // access: a write through collections_mut copies the library while something else holds it.
  if (!runtime_of(app, scope))
    return nullptr;
  for (auto &c : collections_mut(app)) {
    if (c.id != scope.collection_id)
      continue;
    if (!scope.folder_id)
      return &c.runtime;
    FolderNode *f = find_folder_mut(c.items, *scope.folder_id);
    return f ? &f->runtime : nullptr;
  }
  return nullptr;
}

// White space alone counts as no script, so a script cleared down to a line break is treated as
// blank.
bool has_text(const RuntimeScript &s) { return !trim_ascii(s.code).empty(); }

// The folders from the top level down to the one that directly holds the request.
bool folder_path_to_request(const std::vector<CollectionNode> &nodes, std::string_view id,
                            std::vector<const FolderNode *> &stack) {
  for (const auto &n : nodes) {
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      // Pushed before the descent and popped when it finds nothing, so a failed search leaves the
      // stack as it was. For a request in folder B inside folder A the stack ends as A, B.
      stack.push_back(f);
      if (folder_path_to_request(f->children, id, stack))
        return true;
      stack.pop_back();
    } else if (std::get<RequestItem>(n).id == id) {
      // The request itself is not put on the stack: one that lies directly in the collection gives
      // true with an empty stack.
      return true;
    }
  }
  return false;
}

// When runtimes is given it gets one entry per choice, in the same order; shared_script_scopes
// pairs the two by index, so each push to out needs its push to runtimes.
std::vector<ScopeChoice> choices_with(const SelvorApp &app,
                                      std::vector<const RequestRuntime *> *runtimes) {
  std::vector<ScopeChoice> out;
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  // The tab's own collection: request ids of two linked folders may be alike.
  if (!tab.saved_request_id || !tab.collection_id)
    return out;
  for (const auto &c : app.collections()) {
    if (c.id != *tab.collection_id)
      continue;
    std::vector<const FolderNode *> stack;
    if (!folder_path_to_request(c.items, *tab.saved_request_id, stack))
      continue;
    out.push_back({{c.id, std::nullopt}, "Collection", c.name});
    if (runtimes)
      runtimes->push_back(&c.runtime);
    for (const FolderNode *f : stack) {
      out.push_back({{c.id, f->id}, "Folder", f->name});
      if (runtimes)
        runtimes->push_back(&f->runtime);
    }
    break;
  }
  return out;
}

// Counts kinds, not scripts: two test scripts with text add 1, so the result runs from 0 to 3.
int script_count(const SelvorApp &app, const ScriptScopeRef &scope) {
  int n = 0;
  for (ScriptKind k : all_kinds)
    n += scope_has_script(app, scope, k) ? 1 : 0;
  return n;
}

// Adds each folder before its own subfolders, so the rows read as a tree. scope_options starts at
// depth 1 under the collection's row, which makes a folder inside a folder depth 2.
void folder_options(const SelvorApp &app, const std::vector<CollectionNode> &nodes,
                    const std::string &collection_id, std::size_t depth,
                    std::vector<ScopeOption> &out) {
  for (const auto &n : nodes) {
    const auto *f = std::get_if<FolderNode>(&n);
    if (!f)
      continue;
    ScriptScopeRef ref{collection_id, f->id};
    out.push_back({f->name, ref, "scripts-menu-folder-" + f->id, script_count(app, ref), depth});
    folder_options(app, f->children, collection_id, depth + 1, out);
  }
}

} // namespace

std::string_view script_kind_label(ScriptKind kind) {
  // The tests case leaves the switch for the return below it, which also gives a value outside the
  // enumerators a label.
  switch (kind) {
  case ScriptKind::before_request:
    return "Pre-request";
  case ScriptKind::after_response:
    return "Post-response";
  case ScriptKind::tests:
    break;
  }
  return "Tests";
}

std::vector<ScopeChoice> script_scope_choices(const SelvorApp &app) {
  return choices_with(app, nullptr);
}

std::vector<ScriptScope> shared_script_scopes(const SelvorApp &app) {
  std::vector<const RequestRuntime *> runtimes;
  auto choices = choices_with(app, &runtimes);
  std::vector<ScriptScope> out;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // ScriptScope takes the name before the label, the reverse of ScopeChoice. Both are strings,
    // so swapping them would still compile.
    ScriptScope s{choices[i].ref, choices[i].name, choices[i].label, {}};
    for (const RuntimeScript &script : runtimes[i]->scripts)
      if (has_text(script))
        s.scripts.push_back(script);
    if (!s.scripts.empty())
      out.push_back(std::move(s));
  }
  return out;
}

std::string script_kinds_label(const ScriptScope &scope) {
  // Scripts of the kinds tests, before_request, tests give "Tests, Pre-request".
  std::vector<ScriptKind> seen;
  std::string out;
  for (const RuntimeScript &s : scope.scripts) {
    if (std::find(seen.begin(), seen.end(), s.kind) != seen.end())
      continue;
    seen.push_back(s.kind);
    if (!out.empty())
      out += ", ";
    out += script_kind_label(s.kind);
  }
  return out;
}

bool scope_resolves(const SelvorApp &app, const ScriptScopeRef &scope) {
  return runtime_of(app, scope) != nullptr;
}

bool scope_has_script(const SelvorApp &app, const ScriptScopeRef &scope, ScriptKind kind) {
  const RequestRuntime *r = runtime_of(app, scope);
  return r && std::any_of(r->scripts.begin(), r->scripts.end(),
                          [&](const RuntimeScript &s) { return s.kind == kind && has_text(s); });
}

std::optional<std::string> scripts_panel_script_text(const SelvorApp &app, ScriptKind kind) {
  if (!app.sidebar.scripts_scope)
    return std::nullopt;
  const RequestRuntime *r = runtime_of(app, *app.sidebar.scripts_scope);
  if (!r)
    return std::nullopt;
  for (const RuntimeScript &s : r->scripts)
    if (s.kind == kind)
      return s.code;
  // The scope exists but has no script of this kind yet: the editor shows empty text, which
  // callers can tell from the nullopt of a missing scope.
  return std::string();
}

// The pointer leads into an element of the scripts vector. Adding a script can move that element,
// so use the pointer at once and ask again next time.
std::string *scripts_panel_script_mut(SelvorApp &app, ScriptKind kind) {
  if (!app.sidebar.scripts_scope)
    return nullptr;
  RequestRuntime *r = runtime_of_mut(app, *app.sidebar.scripts_scope);
  if (!r)
    return nullptr;
  auto it = std::find_if(r->scripts.begin(), r->scripts.end(),
                         [&](const RuntimeScript &s) { return s.kind == kind; });
  if (it == r->scripts.end()) {
    r->scripts.push_back({kind, "", app.settings.script_syntax});
    // push_back may have moved the vector's storage, so the iterator is taken anew; the added
    // script is the last one.
    it = r->scripts.end() - 1;
  }
  // A blank script follows the syntax setting; one with text keeps the syntax it was written in.
  if (!has_text(*it))
    it->syntax = app.settings.script_syntax;
  return &it->code;
}

// Completion 1 is closed wherever the focus is. Completions 0 and 2 are closed only when the focus
// was in the script editor, and are left alone when another field has it.
void release_script_editor(SelvorApp &app) {
  if (app.services.text_input)
    app.services.text_input->close_completion(app, 1);
  if (app.shell.focus.focused_field.kind != FieldKind::ScopeScript)
    return;
  shell::drop_focus(app.shell);
  if (app.services.text_input) {
    app.services.text_input->close_completion(app, 0);
    app.services.text_input->close_completion(app, 2);
  }
}

void open_scripts_panel(SelvorApp &app, std::optional<ScriptScopeRef> scope,
                        std::optional<ScriptKind> kind) {
  auto &s = app.sidebar;
  std::optional<ScriptScopeRef> chosen;
  // The active request's collection: what is typed here goes into the files of the request in
  // front, not of whichever collection the panel showed last. The scope last shown stays
  // when it is of that collection.
  const auto choices = script_scope_choices(app);
  // The scope shown last may have been deleted since, so it is looked up again before it is
  // trusted.
  const bool remembered = s.scripts_scope && scope_resolves(app, *s.scripts_scope);
  // Say the panel last showed a folder of collection A. With a saved request of A in front it
  // stays on that folder, with one of B it moves to B itself, and with no saved request it stays
  // on the folder.
  if (scope && scope_resolves(app, *scope))
    chosen = scope;
  else if (remembered &&
           (choices.empty() || s.scripts_scope->collection_id == choices.front().ref.collection_id))
    chosen = s.scripts_scope;
  else if (!choices.empty())
    chosen = choices.front().ref;
  else if (!app.collections().empty())
    chosen = ScriptScopeRef{app.collections().front().id, std::nullopt};
  s.scripts_scope_is_folder = chosen && chosen->folder_id;
  auto &layout = app.layout;
  // Opening closes the environment, sync and code panels; a panel that is already open skips this
  // and only changes its scope or kind.
  if (!layout.shared_scripts_panel_open) {
    if (layout.env_panel_open) {
      layout.env_panel_open = false;
      release_environment_focus(app);
    }
    layout.sync_panel_open = false;
    if (layout.code_panel_open) {
      layout.code_panel_open = false;
      if (app.shell.focus.focused_field.kind == FieldKind::CodeEditor)
        shell::focus_active_tab(app.shell);
    }
  }
  layout.shared_scripts_panel_open = true;
  layout.panel_drag.reset();
  // Compared before the new scope is stored. Reopening on the same scope leaves the focus in the
  // editor.
  if (chosen != s.scripts_scope)
    release_script_editor(app);
  s.scripts_scope = chosen;
  if (kind)
    s.scripts_kind = *kind;
  save_profile(app);
}

void toggle_scripts_panel(SelvorApp &app) {
  if (app.layout.shared_scripts_panel_open)
    close_scripts_panel(app);
  else
    open_scripts_panel(app);
}

// The scope and kind are kept, so that the next opening can return to them.
void close_scripts_panel(SelvorApp &app) {
  app.layout.shared_scripts_panel_open = false;
  app.layout.panel_drag.reset();
  app.shell.menus.scripts_scope_menu_open = false;
  release_script_editor(app);
}

// The Collection or Folder tab is not changed here, which suits the rows of scope_options: they
// offer only scopes of the current tab.
void set_scripts_panel_scope(SelvorApp &app, const ScriptScopeRef &scope) {
  app.shell.menus.scripts_scope_menu_open = false;
  if (app.sidebar.scripts_scope == scope)
    return;
  release_script_editor(app);
  app.sidebar.scripts_scope = scope;
}

void set_scripts_scope_is_folder(SelvorApp &app, bool folder) {
  auto &s = app.sidebar;
  // Closed also when the kind stays: the tab's press stops there, so this is the only thing
  // that closes the list for a press outside it.
  app.shell.menus.scripts_scope_menu_open = false;
  if (s.scripts_scope_is_folder == folder)
    return;
  // Stored before the checks below, so the tab and its picker rows switch even when there is no
  // scope to move.
  s.scripts_scope_is_folder = folder;
  if (!s.scripts_scope)
    return;
  const LibraryCollection *c = collection_of(app, s.scripts_scope->collection_id);
  if (!c)
    return;
  std::optional<ScriptScopeRef> next;
  if (!folder) {
    next = ScriptScopeRef{c->id, std::nullopt};
  } else {
    // No break on purpose: the choices run from the collection inward, so the last match wins. For
    // a request in A/B that is B, the folder that directly holds it.
    for (const auto &choice : script_scope_choices(app))
      if (choice.ref.collection_id == c->id && choice.ref.folder_id)
        next = choice.ref;
    // Reached when the active request is of another collection, is unsaved or lies outside any
    // folder.
    if (!next)
      for (const auto &n : c->items)
        if (const auto *f = std::get_if<FolderNode>(&n)) {
          next = ScriptScopeRef{c->id, f->id};
          break;
        }
  }
  release_script_editor(app);
  // For a collection without folders next is still empty, which leaves the panel without a scope.
  s.scripts_scope = next;
}

void pick_script_kind(SelvorApp &app, ScriptKind kind) {
  if (app.sidebar.scripts_kind == kind)
    return;
  release_script_editor(app);
  app.sidebar.scripts_kind = kind;
}

void toggle_scope_picker(SelvorApp &app) {
  // Read before dismiss_overlays, which may close this menu too; read after it, a second press
  // would open the menu again instead of closing it.
  const bool was_open = app.shell.menus.scripts_scope_menu_open;
  shell::dismiss_overlays(app.shell);
  app.shell.menus.scripts_scope_menu_open = !was_open;
}

std::vector<ScopeOption> scope_options(const SelvorApp &app) {
  std::vector<ScopeOption> out;
  const bool folders = app.sidebar.scripts_scope_is_folder;
  for (const auto &c : app.collections()) {
    ScriptScopeRef ref{c.id, std::nullopt};
    ScopeOption o{c.name, std::nullopt, "scripts-menu-col-" + c.id, script_count(app, ref), 0};
    // On the Folder tab the collection's row keeps no scope and serves as a heading, though its
    // count is still that of its own scripts.
    if (!folders)
      o.scope = ref;
    out.push_back(std::move(o));
    if (folders)
      folder_options(app, c.items, c.id, 1, out);
  }
  return out;
}

std::string scripts_scope_key(const SelvorApp &app) {
  const auto &scope = app.sidebar.scripts_scope;
  if (!scope)
    return {};
  // Collection c1 gives "c1" and its folder f2 gives "c1:f2".
  return scope->collection_id + (scope->folder_id ? ":" + *scope->folder_id : std::string());
}

void toggle_shared_script_skip(SelvorApp &app, const std::optional<std::string> &folder_id,
                               ScriptKind kind) {
  // A new tab when none is open; nothing when the active id names no tab.
  RequestState *request = panels::editable_request(app);
  if (!request)
    return;
  const std::string token = panels::shared_script_skip_key(folder_id, kind);
  // A list used as a set: a token in it means that script is skipped, so a second toggle restores
  // the first state.
  auto &skip = request->runtime.skip_inherited;
  if (auto it = std::find(skip.begin(), skip.end(), token); it != skip.end())
    skip.erase(it);
  else
    skip.push_back(token);
  // The skip is part of the tab's request: the session keeps it, Save writes it.
  save_profile(app);
}

} // namespace selvor::sidebar
