#pragma once

#include "domain/records/runtime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

// The collection, or one folder on the way down to the request, with its scripts that are
// not blank.
struct SharedScriptScope {
  std::string collection_id;
  std::optional<std::string> folder_id; // none for the collection
  std::string name;
  std::vector<RuntimeScript> scripts;
  std::string label; // "Collection" or "Folder"
};

// The scopes whose scripts run around the active tab's request, collection first, then its
// folders from the outermost in; empty for a request of no collection.
std::vector<SharedScriptScope> shared_script_scopes(const SelvorApp &app);

// "collection|tests", "<folder id>|before-request": what `skip_inherited` holds.
std::string shared_script_skip_key(const std::optional<std::string> &folder_id, ScriptKind kind);
// Switches one inherited script off for the active request, or on again, and saves.
void toggle_shared_script_skip(SelvorApp &app, const std::optional<std::string> &folder_id,
                               ScriptKind kind);

// The first six lines of a script, carriage returns before line feeds dropped.
std::vector<std::string_view> script_preview_lines(std::string_view code);

} // namespace selvor::panels
