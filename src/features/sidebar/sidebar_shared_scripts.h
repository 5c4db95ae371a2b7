#pragma once

#include "domain/records/runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The scripts that a collection and its folders run for every request below them, and the
// side panel that edits them.
namespace selvor::sidebar {

// A collection, or one of its folders.
struct ScriptScopeRef {
  std::string collection_id;
  std::optional<std::string> folder_id;
  bool operator==(const ScriptScopeRef &) const = default;
};

// A scope whose scripts apply to the active request, with its scripts that are not blank.
struct ScriptScope {
  ScriptScopeRef ref;
  std::string name;
  // "Collection" or "Folder".
  std::string label;
  std::vector<RuntimeScript> scripts;
};

struct ScopeChoice {
  ScriptScopeRef ref;
  std::string label;
  std::string name;
};

// One row of the panel's scope picker; a collection offered only as the heading of its
// folders has no scope.
struct ScopeOption {
  std::string label;
  std::optional<ScriptScopeRef> scope;
  std::string element_id;
  // How many of the three kinds have a script with text.
  int script_count = 0;
  std::size_t depth = 0;
};

// "Pre-request", "Post-response", "Tests".
std::string_view script_kind_label(ScriptKind kind);

// The collection and its folders down to the one that holds the active tab's saved request;
// empty when the tab has no saved request.
std::vector<ScopeChoice> script_scope_choices(const SelvorApp &app);
// The same scopes with their non-blank scripts; scopes without any are left out.
std::vector<ScriptScope> shared_script_scopes(const SelvorApp &app);
// The labels of the scope's script kinds, each once, in order of first appearance.
std::string script_kinds_label(const ScriptScope &scope);

bool scope_resolves(const SelvorApp &app, const ScriptScopeRef &scope);
bool scope_has_script(const SelvorApp &app, const ScriptScopeRef &scope, ScriptKind kind);
// What the panel's editor shows for the kind; none when the panel's scope does not resolve.
std::optional<std::string> scripts_panel_script_text(const SelvorApp &app, ScriptKind kind);
// The code the panel's editor edits, its script made on demand (taking the current script
// syntax while it is blank); none when the scope does not resolve.
std::string *scripts_panel_script_mut(SelvorApp &app, ScriptKind kind);

// Opens the panel on the scope when it resolves, else on the current scope, the active
// request's collection or the first collection; the kind becomes the shown tab when given.
void open_scripts_panel(SelvorApp &app, std::optional<ScriptScopeRef> scope = std::nullopt,
                        std::optional<ScriptKind> kind = std::nullopt);
void toggle_scripts_panel(SelvorApp &app);
void close_scripts_panel(SelvorApp &app);
void set_scripts_panel_scope(SelvorApp &app, const ScriptScopeRef &scope);
// Between the Collection tab and the Folder tab, which takes the folder that holds the active
// request, else the collection's first top-level folder, else no scope.
void set_scripts_scope_is_folder(SelvorApp &app, bool folder);
void pick_script_kind(SelvorApp &app, ScriptKind kind);
// The focus leaves the panel's editor.
void release_script_editor(SelvorApp &app);
void toggle_scope_picker(SelvorApp &app);
// The picker's rows for the current tab.
std::vector<ScopeOption> scope_options(const SelvorApp &app);
// The hosted input's owner: one per scope, so that undo never crosses scopes.
std::string scripts_scope_key(const SelvorApp &app);

// The active request skips (or runs again) the inherited script of that scope and kind; saves.
void toggle_shared_script_skip(SelvorApp &app, const std::optional<std::string> &folder_id,
                               ScriptKind kind);

} // namespace selvor::sidebar
