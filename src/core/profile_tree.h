#pragma once

#include "domain/documents/profile.h"
#include "domain/documents/session_document.h"
#include "domain/documents/ui_document.h"
#include "domain/records/environment.h"
#include "domain/records/library_collection.h"
#include "domain/records/settings.h"
#include "domain/response/response_record.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {

// One workspace of the never-empty list of the root object.
struct WorkspaceEntry {
  std::string id;
  std::string name;
  bool operator==(const WorkspaceEntry &) const = default;
};

// What the storage reads of the data folder at start: the profile and the active workspace,
// its collections deferred when asked.
struct ProfileTree {
  ProfileManifest manifest;
  SettingsDocument settings;
  UiDocument ui;
  std::vector<WorkspaceEntry> workspaces;
  std::optional<std::string> active_workspace_id;
  LocalSessionDocument local_session;
  SessionDocument session;
  // A first start asks for the starter tab.
  bool starter_tab = false;
  // The active workspace's collections are still to be read (they are then empty here).
  bool collections_deferred = false;
  std::vector<LibraryCollection> collections;
  std::vector<Environment> environments;
  std::vector<EnvVar> globals;
  std::vector<RequestItem> project_requests;
  std::vector<RequestItem> history;
  std::vector<RequestItem> favorites;
  // The stored responses the session's tabs showed, by response id, read with a workspace
  // switch so that its tabs come back with them.
  std::vector<std::pair<std::string, ResponseRecord>> tab_responses;
};

} // namespace selvor
