#pragma once

#include "domain/records/session_tab.h"
#include "domain/records/variables.h"
#include "features/environments/env_panel_state.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
struct LibraryCollection;
struct FolderNode;
} // namespace selvor

// Which list of variable rows the environment panel edits. Nothing stores it: it is worked out
// when read, from the panel's tab and what is active (the tab's own target), unless a list was
// chosen in the panel and what it was chosen in is still active (the pick). Its text form, the
// editing id: "__globals__", "__folder__:{collection}:{folder}", an environment id or a
// collection id.
namespace selvor::sidebar {

// The tab's own target: Folder, the folder that holds the active request; Collection, the
// active collection's selected environment, else its own variables; Global, the selected
// workspace environment, else the globals. None where there is no such list.
std::optional<EnvTarget> tab_target(const SelvorApp &app, EnvPanelTab tab);
// What is active now, which a pick holds for.
EnvPanelContext env_panel_context(const SelvorApp &app);
// Whether a pick is in force: made on the panel's tab under what is active now.
bool env_pick_holds(const SelvorApp &app);
// The list the panel edits now, or none.
std::optional<EnvTarget> env_panel_target(const SelvorApp &app);

EnvPanelTab tab_of_target(const EnvTarget &target);
std::string editing_id_of(const EnvTarget &target);
// The editing id of what the panel edits, or none.
std::optional<std::string> env_editing_id(const SelvorApp &app);
// The list an editing id names; a bare environment id is looked for in the workspace, then in
// the active collection, then in the library's order.
std::optional<EnvTarget> target_of_editing_id(const SelvorApp &app, const std::string &id);
EnvPanelTab scope_kind_of_editing_id(const SelvorApp &app, const std::string &id);

// A target's rows, or none when it is gone.
const std::vector<EnvVar> *target_variables(const SelvorApp &app, const EnvTarget &target);
std::vector<EnvVar> *target_variables_mut(SelvorApp &app, const EnvTarget &target);
// "Stage Two", "Collection variables", a folder's name, "Globals"; and where the list lives:
// its collection's name, or "Workspace".
std::pair<std::string, std::string> target_names(const SelvorApp &app, const EnvTarget &target);

std::optional<std::pair<const LibraryCollection *, const FolderNode *>>
editing_folder_scope(const SelvorApp &app);
// The rows being edited, or none.
const std::vector<EnvVar> *editing_variables(const SelvorApp &app);
std::vector<EnvVar> *editing_variables_mut(SelvorApp &app);
// The collection of the edited list, else the active collection.
const LibraryCollection *editing_collection(const SelvorApp &app);

// The folders from the active tab's saved request up to its collection's top, nearest first.
std::vector<std::pair<const LibraryCollection *, const FolderNode *>>
active_request_folder_chain(const SelvorApp &app);

// Whether a tier gives values now: a selected environment of it that exists, else one of its
// enabled variables (the folder tier: any enabled variable of the active request's folders).
bool env_tier_in_use(const SelvorApp &app, EnvPanelTab tab);

// Picks the list the editing id names (none for an unknown id: the panel then shows nothing
// until what is active changes) and shows its tab. Saves.
void set_env_editing_id(SelvorApp &app, const std::string &id);
void pick_env_target(SelvorApp &app, const std::optional<EnvTarget> &target, EnvPanelTab tab);
// The panel's collection or folder picker opens or closes; every other overlay closes.
void toggle_env_panel_collection_picker(SelvorApp &app);
void toggle_env_panel_folder_picker(SelvorApp &app);
// An option of those pickers: the collection's variables (or its chosen environment) or the
// folder's are edited, and the picker closes.
void pick_env_panel_collection(SelvorApp &app, const std::string &collection_id);
void pick_env_panel_folder(SelvorApp &app, const std::string &editing_id);
void choose_env_panel_tab(SelvorApp &app, EnvPanelTab tab);
void toggle_environment_panel(SelvorApp &app);
void edit_folder_variables(SelvorApp &app, const std::string &collection_id,
                           const std::string &folder_id);
// An environment's id changed (a rename of a linked one): a pick or a field on it follows.
void environment_id_changed(SelvorApp &app, const std::string &collection_id,
                            const std::string &old_id, const std::string &new_id);

// Binds the focused field of the panel (name, key or value) to the list and row it shows now;
// the shell's focus calls it as a field opens.
void bind_focused_env_field(SelvorApp &app);
// The binding of `field`: while it is focused, or for an edit that arrives after the focus
// moved on; none for any other field.
const EnvFieldBinding *env_field_binding(const SelvorApp &app, FieldId field);
// Once a frame: a pick whose request or selection is no longer the active one is dropped for
// good (coming back to them shows the tab's own target); a field that opened without passing
// through the focus calls is bound; a bound field whose list or row is gone, or is no longer
// what the panel shows, closes.
void env_panel_upkeep(SelvorApp &app);
// Moves the keyboard focus to rest when it is in one of the environment editor's fields.
void release_environment_focus(SelvorApp &app);

} // namespace selvor::sidebar
