#pragma once

#include "domain/sync/sync_entry.h"

#include <map>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sync {

// What a row of pending changes shows and opens.
struct SyncEntryTitle {
  std::string title;
  std::optional<std::string> detail;
  // None for a removed change and for one whose request this machine does not hold.
  std::optional<std::string> request_id;
};

// A request found by the entry's id (history, favorites, then the collections) is shown by its
// URL and method; anything else by the entry's own label.
SyncEntryTitle sync_entry_title(const SelvorApp &app, const SyncEntry &entry);

// The owner an environment entry is grouped under ("Workspace", its collection's name, else
// "Collection"); any other entry keeps its category.
std::string sync_entry_group_label(const SelvorApp &app, const SyncEntry &entry);

// The name shown for a branch: "settings", this machine's workspace on it, the name recorded on
// the branch, else the branch itself.
std::string branch_workspace_name(const SelvorApp &app,
                                  const std::map<std::string, std::string> &remote_names,
                                  const std::string &branch);
// A workspace's branch as sync's messages name it: the workspace's name in double quotes,
// never the id its branch is named by; a branch no workspace is known for stays as it is.
std::string branch_in_words(const SelvorApp &app, const std::string &branch,
                            const std::map<std::string, std::string> &remote_names = {});

} // namespace selvor::sync
