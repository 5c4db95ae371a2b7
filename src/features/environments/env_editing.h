#pragma once

#include "domain/records/session_tab.h"
#include "domain/records/variables.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
struct LibraryCollection;
struct FolderNode;
} // namespace selvor

// Which list of variable rows the environment panel edits, named by one editing id:
// "__globals__", "__folder__:{collection}:{folder}", an environment id or a collection id.
namespace selvor::sidebar {

EnvPanelTab scope_kind_of_editing_id(const SelvorApp &app, const std::string &id);
std::optional<std::pair<const LibraryCollection *, const FolderNode *>>
editing_folder_scope(const SelvorApp &app);
// The rows being edited, or none.
const std::vector<EnvVar> *editing_variables(const SelvorApp &app);
std::vector<EnvVar> *editing_variables_mut(SelvorApp &app);
const LibraryCollection *editing_collection(const SelvorApp &app);
bool editing_target_exists(const SelvorApp &app, const std::string &id);
bool editing_env_scope_is(const SelvorApp &app, EnvPanelTab tab);
std::optional<std::string> default_editing_id_for_tab(const SelvorApp &app, EnvPanelTab tab);

// The folders from the active tab's saved request up to its collection's top, nearest first.
std::vector<std::pair<const LibraryCollection *, const FolderNode *>>
active_request_folder_chain(const SelvorApp &app);

// Whether a tier gives values now: a selected environment of it that exists, else one of its
// enabled variables (the folder tier: any enabled variable of the active request's folders).
bool env_tier_in_use(const SelvorApp &app, EnvPanelTab tab);

void set_env_editing_id(SelvorApp &app, const std::string &id);
// The panel's collection or folder picker opens or closes; every other overlay closes.
void toggle_env_panel_collection_picker(SelvorApp &app);
void toggle_env_panel_folder_picker(SelvorApp &app);
// An option of those pickers: the collection's variables (or its chosen environment) or the
// folder's are edited, and the picker closes.
void pick_env_panel_collection(SelvorApp &app, const std::string &collection_id);
void pick_env_panel_folder(SelvorApp &app, const std::string &editing_id);
void choose_env_panel_tab(SelvorApp &app, EnvPanelTab tab);
void sync_editing_with_selection(SelvorApp &app);
void toggle_environment_panel(SelvorApp &app);
void edit_folder_variables(SelvorApp &app, const std::string &collection_id,
                           const std::string &folder_id);
// Once a frame: when the active request moved to another collection or folder, the open panel
// on a folder or collection tier leaves a target outside it for that tier's own.
void follow_active_request(SelvorApp &app);
// Moves the keyboard focus to rest when it is in one of the environment editor's fields.
void release_environment_focus(SelvorApp &app);

} // namespace selvor::sidebar
