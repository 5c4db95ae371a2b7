#pragma once

#include "domain/documents/session_document.h"
#include "domain/documents/ui_document.h"
#include "domain/persistence/shared_list.h"
#include "domain/records/environment.h"
#include "domain/records/library_collection.h"
#include "domain/records/settings.h"
#include "domain/records/stored_response.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor::persistence {

// What changed in the collections since an earlier snapshot, as whoever edits them knows it:
// the ids of the requests and folders edited, added, moved or removed. The library of
// `generation` is the one of `since` but for those nodes.
struct LibraryEdits {
  std::uint64_t since = 0;
  std::uint64_t generation = 0;
  std::set<std::string, std::less<>> ids;
};

// A response to keep with a history entry or favorite: its document and the body text.
struct ResponseToStore {
  StoredResponse response;
  // Shared with the response shown and never changed: a save copies no body.
  std::shared_ptr<const std::string> body;
  // The body's reference once a save has worked it out, shared by every snapshot's copy so
  // the next save (the one at quit, queued before the first was written) hashes nothing again.
  // Only the writer's thread reads or sets it.
  std::shared_ptr<std::optional<BlobReference>> reference =
      std::make_shared<std::optional<BlobReference>>();
};

// A self-contained copy of everything one save writes. Nothing in it refers back to the
// application, so the writer thread can use it alone.
struct ProfileTreeSnapshot {
  std::optional<std::string> active_workspace_id;
  // The settings with the selected theme's name already in place.
  SettingsDocument settings;
  UiDocument ui;
  // Kept on this machine with the active workspace's name.
  std::optional<FeedbackDraft> feedback_draft;
  // The session values; the tabs with their full requests (secrets are split off when written).
  SessionDocument session;
  // Shared with the application's library: a save copies none of it.
  SharedList<LibraryCollection> collections;
  // None: what changed is not known, and each level is compared with its last save.
  std::optional<LibraryEdits> edits;
  // The active workspace's collections are still being read: those not in `collections` keep
  // their folders, links and secrets as they are on disk.
  bool collections_pending = false;
  std::vector<Environment> environments;
  std::vector<EnvVar> globals;
  // Newest first.
  std::vector<RequestItem> history;
  std::vector<RequestItem> favorites;
  // Responses of history entries and favorites that are not on disk yet, keyed by their id.
  std::vector<ResponseToStore> responses;
  // Files that failed to read when they were loaded: set aside before they are replaced.
  std::vector<std::filesystem::path> unreadable_files;
  // Folders of the data folder that failed to read (a collection whose opencollection.yml or a
  // workspace whose workspace.json was refused): nothing in them is swept or removed.
  std::vector<std::filesystem::path> kept_folders;
};

struct WorkspaceName {
  std::string id;
  std::string name;
  bool operator==(const WorkspaceName &) const = default;
};

} // namespace selvor::persistence
