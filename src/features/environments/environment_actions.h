#pragma once

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
struct LibraryCollection;
} // namespace selvor

// The two tiers of environments (the workspace's and each collection's) and their selection.
// A choice by name applies to both tiers at once.
namespace selvor::sidebar {

inline constexpr const char *globals_environment_id = "__globals__";

// The collection of the active request tab, or none.
const LibraryCollection *active_collection(const SelvorApp &app);
LibraryCollection *active_collection_mut(SelvorApp &app);

std::optional<std::string> active_environment_name(const SelvorApp &app);
std::optional<std::string> active_environment_id(const SelvorApp &app);
// "Dev · Dev", "Dev", or "No environment".
std::string environment_status_label(const SelvorApp &app);

void select_environment_by_name(SelvorApp &app, const std::optional<std::string> &name);
// The status line's word on the last choice goes once another collection's request makes the
// label say otherwise ("Environment: Local" beside "No environment").
void withdraw_outdated_environment_report(SelvorApp &app);
// Creates the environment in one tier: the active collection's, else the workspace's; a name
// the tier already holds is selected instead.
void create_environment(SelvorApp &app, const std::string &name);
// "Collection" or "Global": the tier `create_environment` creates in now.
std::string environment_create_tier(const SelvorApp &app);
void delete_environment(SelvorApp &app, const std::string &id);
// The switcher's delete button: the question whether to delete the environment `name`.
void ask_delete_environment(SelvorApp &app, const std::string &id, const std::string &name);

// The name of the environment the panel edits when it can be renamed there: a workspace or a
// collection environment (not the globals, a folder or a collection's own variables).
std::optional<std::string> renamable_environment_name(const SelvorApp &app);
// Renames the environment `id` to the trimmed text: refused, with the reason in the status
// and the old name kept, when it is empty, another environment of its tier has it (ASCII case
// ignored), it holds a character a file name cannot hold, or, in a linked collection, its file
// would be another environment's. An environment of a linked collection takes the id of its
// new file name. True when the name changed.
bool rename_environment(SelvorApp &app, const std::string &id, const std::string &typed);
// Typing in the Name field renames nothing yet: it notes the environment typed for, and the
// name is committed (Enter, or the field left) with `commit_environment_name`, so its file
// never takes the names in between. True when the environment was renamed (and saved).
void note_environment_name_typed(SelvorApp &app);
bool commit_environment_name(SelvorApp &app);

// Saves the profile tree through the storage.
void save_profile(SelvorApp &app);

} // namespace selvor::sidebar
