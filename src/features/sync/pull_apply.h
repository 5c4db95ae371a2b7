#pragma once

#include "domain/sync/sync_export.h"
#include "features/sync/synced_tree.h"
#include "features/sync/workspace_pull.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sync {

// What was captured when the pull started.
struct PullStart {
  std::string workspace_id;
  std::string branch;
  std::string remote_url;
  SyncScope scope;
};

// What the apply reports back to the sync's own state.
struct PullApplied {
  std::string notice;
  std::string status;
  bool is_error = false;
  // The workspace is unchanged and the outcome allows the push that completes a sync.
  bool may_push = false;
  // The stored key file of the workspace was replaced by the branch's newer one.
  bool key_file_adopted = false;
  // What the notice says of the items that gave way, a sentence each, for the push after it.
  std::vector<std::string> losses;
};

// Merges the pulled data with this machine's, installs and saves it, records the new base
// once the save is written and applies opened environments. `keys` is this machine's stored
// environment keys, changed in place when the branch's key file is newer.
PullApplied apply_workspace_pull(SelvorApp &app, PullOutcome outcome, const PullStart &start,
                                 std::map<std::string, StoredEnvKey> &keys);

// Replaces the application's lists with the merged ones and saves them.
void install_synced_profile(SelvorApp &app, SyncedProfile merged);
// A sentence for each favourite and collection request whose version on one side gave way in
// the three-way merge (edited on both, edited against a delete), saying what was kept, and for
// each pulled one whose secret header came without its value.
// Those sentences as a notice ends with them: ". " before the first, "; " between.
std::string losses_in_words(const std::vector<std::string> &losses);
std::vector<std::string> describe_merge_losses(const SyncedProfile &local,
                                               const SyncedProfile &pulled,
                                               const SyncedProfile &base,
                                               const SyncedProfile &merged);
// Without a base: nothing is removed, the same request on both sides keeps the newer.
void apply_pulled_profile_two_way(SelvorApp &app, SyncedProfile incoming);

// Edits made here while the pull ran win over the merged result.
std::vector<RequestItem> reconcile_pulled_list(const std::vector<RequestItem> &merged,
                                               const std::vector<RequestItem> &snapshot,
                                               const std::vector<RequestItem> &current);
std::vector<EnvVar> reconcile_pulled_variables(const std::vector<EnvVar> &merged,
                                               const std::vector<EnvVar> *snapshot,
                                               const std::vector<EnvVar> &current);
std::vector<CollectionNode> reconcile_merged_tree(std::vector<CollectionNode> nodes,
                                                  const RequestTreeIndex &snapshot,
                                                  const RequestTreeIndex &live);
std::vector<LibraryCollection> reconcile_pulled_collections(
    const std::vector<LibraryCollection> &merged, const std::vector<LibraryCollection> &snapshot,
    const std::vector<LibraryCollection> &current, const std::filesystem::path &data_root = {});

// Copies of the collections this workspace keeps in the program's own folders, which sync
// beside the profile's own.
std::shared_ptr<const OwnCollections> own_linked_collections(const SelvorApp &app);
// The same for a workspace that is not open, read from its folder (off the main thread).
std::shared_ptr<const OwnCollections>
own_collections_on_disk(const std::filesystem::path &data_root, const std::string &workspace_id);

// An incoming secret row without a value keeps this machine's value of the same key.
void keep_local_secret_values(const std::vector<EnvVar> &local, std::vector<EnvVar> &incoming);
// The names of the environments added or changed. With the last synced versions (`base`), one
// the branch has not changed since stays as it is here, and one changed on both sides keeps
// this machine's version, its name put in `kept`.
template <class Env>
std::vector<std::string> upsert_pulled_environments(std::vector<Env> &local,
                                                    std::vector<Env> incoming,
                                                    const std::vector<Env> *base = nullptr,
                                                    std::vector<std::string> *kept = nullptr);

} // namespace selvor::sync
