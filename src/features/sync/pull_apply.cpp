/*
 * Applies the outcome of a finished pull to the live app. apply_workspace_pull returns early on a
 * failed pull, an absent branch or a changed workspace; otherwise it merges snapshot, pulled data
 * and base, or combines two ways when base or snapshot is absent. The app may have been edited
 * while the pull ran, so the reconcile functions fit the three-way result to the live data before
 * install_synced_profile swaps it in and saves. Environments come after that, because they are
 * written into the installed collections. Recording the new sync base is the last step, after the
 * storage writer is flushed.
 */
#include "features/sync/pull_apply.h"

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/opencollection/request_write.h"
#include "domain/records/library_tree.h"
#include "domain/sync/item_merge.h"
#include "domain/sync/profile_combine.h"
#include "domain/sync/sync_export.h"
#include "features/sync/sync_entry_labels.h"
#include "shell/save_to_collection.h"
#include "shell/tab_state.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

template <class T> std::set<std::string, std::less<>> ids_of(const std::vector<T> &items) {
  std::set<std::string, std::less<>> out;
  for (const auto &item : items)
    out.insert(item.id);
  return out;
}

// The pointer refers into `items`, so it is good only until that vector changes. Null means no
// item has the id.
template <class T> const T *find_id(const std::vector<T> &items, std::string_view id) {
  for (const auto &item : items)
    if (item.id == id)
      return &item;
  return nullptr;
}

// Null both for an unknown id and for one that names a folder. The index holds pointers to nodes,
// so the collections it was built from must stay in place while results are in use.
const RequestItem *request_in(const RequestTreeIndex &index, const std::string &id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : std::get_if<RequestItem>(it->second);
}

const FolderNode *folder_in(const RequestTreeIndex &index, const std::string &id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : std::get_if<FolderNode>(it->second);
}

const std::string &node_id(const CollectionNode &node) {
  if (const auto *folder = std::get_if<FolderNode>(&node))
    return folder->id;
  return std::get<RequestItem>(node).id;
}

// Searches depth first and appends a copy of `item` to the first folder with the id. False means
// nothing was changed, and the caller must place the item elsewhere.
bool insert_into_folder(std::vector<CollectionNode> &nodes, const std::string &folder_id,
                        const CollectionNode &item) {
  for (auto &node : nodes)
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      if (folder->id == folder_id) {
        folder->children.push_back(item);
        return true;
      }
      if (insert_into_folder(folder->children, folder_id, item))
        return true;
    }
  return false;
}

// Puts back the items made here while the pull ran, each under its folder where that is.
void restore_local_tree_items(const std::vector<CollectionNode> &current,
                              const std::string &parent_id, const RequestTreeIndex &snapshot,
                              const RequestTreeIndex &result, std::vector<CollectionNode> &into) {
  for (const auto &node : current) {
    const std::string &id = node_id(node);
    // Absent from the snapshot means it was made after the pull started; absent from the result
    // means the merge has not already placed it. Both must hold, or a deleted item would return or
    // a present one would appear twice. When the parent folder is gone, the item goes to the top
    // level.
    if (!snapshot.contains(id) && !result.contains(id)) {
      if (parent_id.empty() || !insert_into_folder(into, parent_id, node))
        into.push_back(node);
      continue;
    }
    // A known folder can still hold new items. With F{A} in the snapshot and F{A, B} now, A is
    // passed over and B is appended to F in the result.
    if (const auto *folder = std::get_if<FolderNode>(&node))
      restore_local_tree_items(folder->children, folder->id, snapshot, result, into);
  }
}

void remove_tree_items(std::vector<CollectionNode> &nodes,
                       const std::set<std::string, std::less<>> &ids) {
  // Erasing a folder drops its whole subtree, including children whose ids are not in the set, so
  // the recursion below covers only the folders that remain.
  std::erase_if(nodes, [&](const CollectionNode &n) { return ids.contains(node_id(n)); });
  for (auto &node : nodes)
    if (auto *folder = std::get_if<FolderNode>(&node))
      remove_tree_items(folder->children, ids);
}

void collect_ids(const std::vector<CollectionNode> &nodes,
                 std::set<std::string, std::less<>> &out) {
  for (const auto &node : nodes) {
    out.insert(node_id(node));
    if (const auto *folder = std::get_if<FolderNode>(&node))
      collect_ids(folder->children, out);
  }
}

// A collection linked to a folder of the user's keeps its own content; one in the program's
// own folders syncs as the profile's collections do.
bool kept_local(const LibraryCollection &c, const fs::path &data_root) {
  return !c.linked_path.empty() && !is_own_collection_folder(data_root, c.linked_path);
}

// A null `syncing_in` indexes every collection; otherwise it is the data root, and collections
// that keep their own content are left out. The index points into `collections`, which must
// outlive it.
RequestTreeIndex index_collections(const std::vector<LibraryCollection> &collections,
                                   const fs::path *syncing_in) {
  RequestTreeIndex index;
  for (const auto &c : collections)
    if (!syncing_in || !kept_local(c, *syncing_in))
      index_request_tree(c.items, index);
  return index;
}

// A system clock set before the epoch gives 0 here; a plain cast would turn the negative count
// into a huge time.
std::uint64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void empty_unticked(SyncedProfile &profile, const SyncScope &scope) {
  if (!scope.history)
    profile.history.clear();
  if (!scope.favorites)
    profile.favorites.clear();
  if (!scope.collections)
    profile.collections.clear();
}

// Order counts: the same rows in a different sequence are unequal.
bool rows_equal(const std::vector<EnvVar> &a, const std::vector<EnvVar> &b) { return a == b; }

template <class Env>
const std::vector<Env> *base_collection_envs(const SyncedEnvironments *base,
                                             const std::string &id) {
  if (base)
    for (const auto &[collection, envs] : base->collections)
      if (collection == id)
        return &envs;
  return nullptr;
}

// `kept` receives the environments edited on both sides, where this machine's edit stands.
std::vector<std::string> apply_environments(SelvorApp &app, SyncedEnvironments opened,
                                            const SyncedEnvironments *base,
                                            std::vector<std::string> &kept) {
  std::vector<std::string> changed;
  std::vector<std::string> kept_here;
  for (auto &name : upsert_pulled_environments(app.environments, std::move(opened.environments),
                                               base ? &base->environments : nullptr, &kept_here))
    changed.push_back(name + " (Workspace)");
  // Emptying `kept_here` after each call lets the next one reuse it, so that each name gets the
  // suffix of its own scope.
  for (auto &name : std::exchange(kept_here, {}))
    kept.push_back(name + " (Workspace)");
  // An empty pulled list is passed over, so a pull never clears this machine's globals.
  if (!opened.globals.empty()) {
    // Fill blank secrets before comparing, or a value left out of the pulled rows would look like
    // a difference from the live ones.
    keep_local_secret_values(app.globals, opened.globals);
    // Unchanged on the branch since the last sync: this machine's rows stand.
    const bool changed_there = !base || !rows_equal(base->globals, opened.globals);
    // Without a base this is false and the pulled rows win. With base A=1, here A=2 and pulled
    // A=3, both sides changed: A=2 stays and "Globals" goes into `kept`. If A is still 1 here, it
    // becomes 3 and is reported as changed. Edited only here, neither branch runs.
    const bool changed_here = base && !rows_equal(base->globals, app.globals);
    if (changed_there && changed_here && !rows_equal(app.globals, opened.globals)) {
      kept.emplace_back("Globals");
    } else if (changed_there) {
      if (!rows_equal(app.globals, opened.globals))
        changed.emplace_back("Globals");
      app.globals = std::move(opened.globals);
    }
  }
  for (auto &[id, envs] : opened.collections) {
    // Environments of a collection this machine doesn't have are dropped, which is why the pulled
    // collections must be installed first.
    if (!find_id(app.collections(), id))
      continue;
    for (auto &c : collections_mut(app))
      if (c.id == id) {
        for (auto &name : upsert_pulled_environments(
                 c.environments, std::move(envs),
                 base_collection_envs<CollectionEnvironment>(base, id), &kept_here))
          changed.push_back(name + " (" + c.name + ")");
        for (auto &name : std::exchange(kept_here, {}))
          kept.push_back(name + " (" + c.name + ")");
        break;
      }
  }
  return changed;
}

std::string join(const std::vector<std::string> &names) {
  std::string out;
  for (const auto &n : names)
    out += (out.empty() ? "" : ", ") + n;
  return out;
}

} // namespace

namespace {

using ItemIndex = std::map<std::string, const RequestItem *, std::less<>>;

void index_items(const std::vector<RequestItem> &items, ItemIndex &out) {
  for (const auto &item : items)
    out[item.id] = &item;
}

void index_tree_items(const std::vector<LibraryCollection> &collections, ItemIndex &out) {
  RequestTreeIndex tree;
  for (const auto &c : collections)
    index_request_tree(c.items, tree);
  // `tree` ends with this function, but the pointers copied out refer to nodes inside
  // `collections` and stay good as long as those do.
  for (const auto &[id, node] : tree)
    if (const auto *item = std::get_if<RequestItem>(node))
      out[id] = item;
}

const RequestItem *item_in(const ItemIndex &index, const std::string &id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

std::string item_words(const RequestItem &item) {
  return "\"" + (item.name.empty() ? item.request.url : item.name) + "\"";
}

// What one kind of item lost in the merge, a sentence per item, in this machine's order then
// the other's.
void describe_losses(const ItemIndex &local, const ItemIndex &pulled, const ItemIndex &base,
                     const ItemIndex &merged, std::vector<std::string> &out) {
  // A set, so an item held by both sides is looked at once, and the sentences follow the sorted
  // ids.
  std::set<std::string, std::less<>> ids;
  for (const auto *index : {&local, &pulled})
    for (const auto &[id, item] : *index)
      ids.insert(id);
  for (const auto &id : ids) {
    const RequestItem *l = item_in(local, id), *p = item_in(pulled, id), *b = item_in(base, id);
    const RequestItem *m = item_in(merged, id);
    // With no base version, an item counts as changed on each side that has it.
    const bool changed_here = l && (!b || !request_item_eq(*l, *b));
    const bool changed_there = p && (!b || !request_item_eq(*p, *b));
    // Only a difference in `request` is reported, so two edits that leave the requests equal give
    // no sentence. Comparing the merged request with the local one tells which side won.
    if (l && p && changed_here && changed_there && l->request != p->request && m) {
      out.push_back(item_words(*m) + (m->request == l->request
                                          ? ": this machine's edit kept, the other machine's "
                                            "older edit replaced"
                                          : ": the other machine's later edit kept, this "
                                            "machine's edit replaced"));
    } else if (!l && b && p && changed_there && m) {
      // Deleted on one side and edited on the other, the item survived the merge. This branch
      // covers the deletion made here, the next one the deletion made on the other machine.
      out.push_back(item_words(*m) +
                    ": back again, as the other machine edited it after it was deleted here");
    } else if (l && b && !p && changed_here && m) {
      out.push_back(item_words(*m) +
                    ": kept, as it was edited here after the other machine deleted it");
    }
    // A secret header arrives without its value, which stays on the machine it was typed on.
    if (m && p && (!l || !request_item_eq(*m, *l)))
      for (const auto &row : m->request.headers)
        if (row.enabled && row.value.empty() && is_secret_header_name(row.key) &&
            std::ranges::none_of(
                p->request.headers,
                [&](const auto &h) { return !h.value.empty() && h.key == row.key; }) &&
            !(l && std::ranges::any_of(l->request.headers, [&](const auto &h) {
                return !h.value.empty() && h.key == row.key;
              }))) {
          // Reached when the merged header is enabled, has a secret name and no value, and neither
          // the pulled nor the local item has a value under that key. If the local item does have
          // one, nothing is said. The break limits this to one sentence per item, however many
          // such headers it has.
          out.push_back(item_words(*m) + ": its " + row.key +
                        " header stays on the machine it was typed on; enter it here");
          break;
        }
  }
}

} // namespace

// Built to be appended to a notice that has no final full stop: two losses "a" and "b" give ". a;
// b", and none give an empty string.
std::string losses_in_words(const std::vector<std::string> &losses) {
  std::string out;
  for (std::size_t i = 0; i < losses.size(); ++i)
    out += (i == 0 ? ". " : "; ") + losses[i];
  return out;
}

std::vector<std::string> describe_merge_losses(const SyncedProfile &local,
                                               const SyncedProfile &pulled,
                                               const SyncedProfile &base,
                                               const SyncedProfile &merged) {
  std::vector<std::string> out;
  // Runs the same comparison for one member of the four profiles. The indexes hold pointers into
  // those profiles and end with each call, while `out` gathers whole sentences. History is not
  // passed through here, so its replacements go unreported.
  auto lists = [&](auto member, auto index) {
    ItemIndex l, p, b, m;
    index(local.*member, l);
    index(pulled.*member, p);
    index(base.*member, b);
    index(merged.*member, m);
    describe_losses(l, p, b, m, out);
  };
  lists(&SyncedProfile::favorites, index_items);
  lists(&SyncedProfile::collections, index_tree_items);
  return out;
}

// Fits a merge made from `snapshot` to what the list holds now. With snapshot {A, B}, merged {A,
// C} and current {A, B, D}, the result is {A, C, D}: B was removed by the merge, C came from the
// other machine and D was added here during the pull.
std::vector<RequestItem> reconcile_pulled_list(const std::vector<RequestItem> &merged,
                                               const std::vector<RequestItem> &snapshot,
                                               const std::vector<RequestItem> &current) {
  std::vector<RequestItem> out;
  std::set<std::string, std::less<>> taken;
  for (const auto &item : merged) {
    const RequestItem *snap = find_id(snapshot, item.id);
    const RequestItem *now = find_id(current, item.id);
    // In the snapshot but no longer here: deleted while the pull ran, so it must not come back.
    if (snap && !now)
      continue;
    // If the merge left the item as it was in the snapshot, the live one stands, along with edits
    // made during the pull. If the merge changed it, the merged version is taken and completed
    // from the live item.
    if (now)
      out.push_back(snap && request_item_eq(*snap, item) ? *now : fill_from_local_item(item, *now));
    else
      out.push_back(item);
    taken.insert(item.id);
  }
  // Items added here since the snapshot are unknown to the merge and go at the end. The insert
  // into `taken` fails for an id already in the result, which keeps it from appearing twice.
  const auto in_snapshot = ids_of(snapshot);
  for (const auto &item : current)
    if (!in_snapshot.contains(item.id) && taken.insert(item.id).second)
      out.push_back(item);
  return out;
}

std::vector<EnvVar> reconcile_pulled_variables(const std::vector<EnvVar> &merged,
                                               const std::vector<EnvVar> *snapshot,
                                               const std::vector<EnvVar> &current) {
  // The merge changed nothing, so the live rows stand, including edits made since the snapshot. A
  // null snapshot skips this and the merged rows are used.
  if (snapshot && rows_equal(*snapshot, merged))
    return current;
  // The merged rows replace the live ones as a whole; only a secret row without a value borrows
  // from the live row with the same key.
  std::vector<EnvVar> out = merged;
  for (auto &row : out)
    if (row.secret && row.value.empty())
      for (const auto &here : current)
        if (here.key == row.key) {
          row.value = here.value;
          break;
        }
  return out;
}

std::vector<CollectionNode> reconcile_merged_tree(std::vector<CollectionNode> nodes,
                                                  const RequestTreeIndex &snapshot,
                                                  const RequestTreeIndex &live) {
  std::vector<CollectionNode> out;
  for (auto &node : nodes) {
    // A copy, because node_id returns a reference into the node, and the node may be overwritten
    // below.
    const std::string id = node_id(node);
    // Deleted here while the pull ran. Dropping a folder drops all that the merge put under it.
    if (!snapshot.empty() && snapshot.contains(id) && (live.empty() || !live.contains(id)))
      continue;
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      folder->children = reconcile_merged_tree(std::move(folder->children), snapshot, live);
      // A folder's variables follow the same rule as a list item: unchanged by the merge, the live
      // rows stay. The rest of the folder, such as its place in the tree, comes from the merge.
      if (const FolderNode *here = folder_in(live, id)) {
        const FolderNode *snap = folder_in(snapshot, id);
        folder->variables = reconcile_pulled_variables(
            folder->variables, snap ? &snap->variables : nullptr, here->variables);
      }
    } else if (const RequestItem *here = request_in(live, id)) {
      const RequestItem *snap = request_in(snapshot, id);
      auto &merged = std::get<RequestItem>(node);
      node = snap && request_item_eq(*snap, merged) ? *here : fill_from_local_item(merged, *here);
    }
    out.push_back(std::move(node));
  }
  return out;
}

std::vector<LibraryCollection> reconcile_pulled_collections(
    const std::vector<LibraryCollection> &merged, const std::vector<LibraryCollection> &snapshot,
    const std::vector<LibraryCollection> &current, const fs::path &data_root) {
  auto local_only = [&](const LibraryCollection &c) { return kept_local(c, data_root); };
  // Both indexes span collections, so a request moved to another synced collection during the pull
  // is still found by id and isn't taken for a deleted one.
  const RequestTreeIndex snapshot_index = index_collections(snapshot, nullptr);
  const RequestTreeIndex live_index = index_collections(current, &data_root);
  std::vector<LibraryCollection> out;
  for (const auto &m : merged) {
    const LibraryCollection *now = find_id(current, m.id);
    // Not here any more: if the snapshot had it, it was deleted during the pull and stays away; if
    // not, it is new from the other machine.
    if (!now) {
      if (!find_id(snapshot, m.id))
        out.push_back(m);
      continue;
    }
    if (local_only(*now)) {
      out.push_back(*now);
      continue;
    }
    // Starting from the live copy keeps whatever isn't assigned below, such as the linked path and
    // the environments. apply_environments updates the environments later.
    LibraryCollection c = *now;
    const LibraryCollection *snap = find_id(snapshot, m.id);
    c.name = m.name;
    c.runtime = m.runtime;
    c.auth = m.auth;
    c.order = m.order;
    c.variables =
        reconcile_pulled_variables(m.variables, snap ? &snap->variables : nullptr, now->variables);
    c.items = reconcile_merged_tree(m.items, snapshot_index, live_index);
    out.push_back(std::move(c));
  }
  // Only the ids of this index may be used from here on: the loop below adds nodes to the vectors
  // it points into, which can move them. The index of the snapshot and that of the live data point
  // into inputs that don't change.
  RequestTreeIndex result_index = index_collections(out, nullptr);
  for (const auto &now : current) {
    if (local_only(now) || !find_id(snapshot, now.id))
      continue;
    for (auto &c : out)
      if (c.id == now.id) {
        restore_local_tree_items(now.items, "", snapshot_index, result_index, c.items);
        break;
      }
  }
  // A collection made during the pull may hold items moved out of an older one. The merged tree
  // still has those in their old place, so they are removed from the new collection to keep each
  // id in one place.
  std::set<std::string, std::less<>> taken;
  for (const auto &c : out)
    collect_ids(c.items, taken);
  for (const auto &now : current) {
    if (local_only(now) || find_id(snapshot, now.id) || find_id(out, now.id))
      continue;
    LibraryCollection c = now;
    remove_tree_items(c.items, taken);
    out.push_back(std::move(c));
  }
  // Collections that keep their own content are carried over as they are, even when the merge has
  // no entry for them.
  for (const auto &now : current)
    if (local_only(now) && !find_id(out, now.id))
      out.push_back(now);
  return out;
}

// Returns copies, so later changes to the app's collections don't reach a holder of the result.
std::shared_ptr<const OwnCollections> own_linked_collections(const SelvorApp &app) {
  auto out = std::make_shared<OwnCollections>();
  for (const auto &c : app.collections())
    if (!c.placeholder && is_own_collection_folder(app.data_folder, c.linked_path))
      out->push_back(c);
  return out;
}

// Gives the same kind of list as own_linked_collections, but reads it from disk and needs no
// SelvorApp. The list holds what the loader put in `tree`; what it reports in `failures` and
// `unread` isn't passed on.
std::shared_ptr<const OwnCollections>
own_collections_on_disk(const std::filesystem::path &data_root, const std::string &workspace_id) {
  ProfileTree tree;
  storage::LoadFailures failures;
  storage::UnreadPaths unread;
  (void)storage::load_workspace_tree(data_root, workspace_id, true, tree, failures, unread);
  auto out = std::make_shared<OwnCollections>();
  for (auto &c : tree.collections)
    if (!c.placeholder && is_own_collection_folder(data_root, c.linked_path))
      out->push_back(std::move(c));
  return out;
}

// Only secret rows that arrive blank are filled, from the first local row with the same key and a
// value. A pulled secret with a value of its own is left alone, and so is a blank one with no
// local match.
void keep_local_secret_values(const std::vector<EnvVar> &local, std::vector<EnvVar> &incoming) {
  for (auto &row : incoming) {
    if (!row.secret || !row.value.empty())
      continue;
    for (const auto &here : local)
      if (here.key == row.key && !here.value.empty()) {
        row.value = here.value;
        break;
      }
  }
}

// Adds or replaces environments by id and never removes one, so those found only in `local` stay.
// Returns the names added or changed; those where the local edit won go to `kept`, which may be
// null.
template <class Env>
std::vector<std::string>
upsert_pulled_environments(std::vector<Env> &local, std::vector<Env> incoming,
                           const std::vector<Env> *base, std::vector<std::string> *kept) {
  std::vector<std::string> changed;
  auto same = [](const Env &a, const Env &b) {
    return a.name == b.name && rows_equal(a.variables, b.variables);
  };
  for (auto &env : incoming) {
    auto it =
        std::find_if(local.begin(), local.end(), [&](const Env &e) { return e.id == env.id; });
    if (it == local.end()) {
      changed.push_back(env.name);
      local.push_back(std::move(env));
      continue;
    }
    // Has to come before the comparisons, which would otherwise count a secret that arrived blank
    // as a change against the local value.
    keep_local_secret_values(it->variables, env.variables);
    // Against the last synced version: one the branch has not changed keeps this machine's
    // edits; one changed on both sides keeps this machine's, and says so.
    const Env *was = nullptr;
    if (base)
      for (const auto &b : *base)
        if (b.id == env.id)
          was = &b;
    if (was && same(*was, env))
      continue;
    // Take base X=1 and X=2 here. Pulled X=1 ended at the check above, and 2 stays without a word.
    // Pulled X=3 ends here: 2 stays and the name goes to `kept`. With X=1 here, pulled X=3 goes on
    // and replaces it. Without a base, the pulled version wins.
    if (was && !same(*was, *it) && !same(*it, env)) {
      if (kept)
        kept->push_back(it->name);
      continue;
    }
    if (!same(*it, env))
      changed.push_back(env.name);
    *it = std::move(env);
  }
  return changed;
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here. A further environment type needs its own line.
template std::vector<std::string> upsert_pulled_environments(std::vector<Environment> &,
                                                             std::vector<Environment>,
                                                             const std::vector<Environment> *,
                                                             std::vector<std::string> *);
template std::vector<std::string>
upsert_pulled_environments(std::vector<CollectionEnvironment> &, std::vector<CollectionEnvironment>,
                           const std::vector<CollectionEnvironment> *, std::vector<std::string> *);

namespace {

// A tab showing a saved request the pull replaced follows the pulled version, as one follows
// an outside change on disk: otherwise it shows a version that is gone, and its next autosave
// writes that version back as an edit of this machine's.
class TabsFollowingPull {
public:
  // Must run while the library still has the old versions: a tab is remembered only if it matches
  // its saved request now. Tabs with edits are left out, so their text is untouched later.
  explicit TabsFollowingPull(const SelvorApp &app) {
    for (const auto &tab : app.shell.tabs.request_tabs)
      if (const RequestItem *saved = shell::saved_request_for_tab(app.collections(), tab))
        if (opencollection::same_but_blank_rows(saved->request, tab.request))
          unedited_.insert(tab.id);
  }
  void follow(SelvorApp &app) const {
    for (auto &tab : app.shell.tabs.request_tabs) {
      if (!unedited_.contains(tab.id))
        continue;
      // Looked up again, since the library was replaced in between. If the saved request is gone,
      // the tab keeps what it shows.
      const RequestItem *now = shell::saved_request_for_tab(app.collections(), tab);
      if (now && now->request != tab.request)
        tab.request = now->request;
    }
    // The tabs' shared edit state saw the old version: it is no edit of the user's.
    app.shell.tabs.shared_edits_seen.reset();
  }

private:
  // Ids of the tabs that matched their saved request before the install.
  std::set<std::string, std::less<>> unedited_;
};

} // namespace

void install_synced_profile(SelvorApp &app, SyncedProfile merged) {
  // Has to be built before the library is replaced below, as it compares the tabs with the old
  // saved requests.
  const TabsFollowingPull tabs(app);
  app.history = std::move(merged.history);
  app.favorites = std::move(merged.favorites);
  replace_library(app, std::move(merged.collections));
  // What the branch holds as a collection of the program's own comes back as one here: in a
  // folder of its own below the data folder, as the other machine kept it and as a start here
  // would move it, so that the next push writes it in the form it was pulled.
  std::vector<std::string> to_move;
  // Ids are gathered first because the migration works on the app itself, and the collections
  // should not change under a running loop.
  for (const auto &c : app.collections())
    if (c.linked_path.empty() && !c.placeholder && !c.header_only)
      to_move.push_back(c.id);
  bool moved = false;
  // The call stands left of `||` on purpose: the other way round, the first success would
  // short-circuit and the remaining collections would not be migrated.
  for (const auto &id : to_move)
    moved = app.services.storage->migrate_to_linked_folder(app, id) || moved;
  if (moved)
    app.services.storage->sync_linked_watcher(app);
  tabs.follow(app);
  app.services.storage->save_profile_tree(app);
}

void apply_pulled_profile_two_way(SelvorApp &app, SyncedProfile incoming) {
  // As in the three-way merge, a collection in a folder of the user's takes nothing from synced
  // data: combining would write the other machine's requests into that folder.
  std::erase_if(incoming.collections, [&](const LibraryCollection &pulled) {
    const LibraryCollection *here = find_id(app.collections(), pulled.id);
    return here && kept_local(*here, app.data_folder);
  });
  // Uses the live data, not a snapshot, so nothing has to be reconciled afterwards. Both sides are
  // handed over whole, as there is no base to compare them with.
  SyncedProfile here{app.history, app.favorites, app.collections(), now_ms(), 1};
  install_synced_profile(app, combine_synced_profiles(std::move(here), std::move(incoming)));
}

PullApplied apply_workspace_pull(SelvorApp &app, PullOutcome outcome, const PullStart &start,
                                 std::map<std::string, StoredEnvKey> &keys) {
  PullApplied out;
  // Happens before the outcome is looked at, so a newer key file is adopted even if the pull
  // failed or the workspace changed. It needs a key stored for the starting workspace, a challenge
  // which that key opens and a strictly later `updated_at`; an equal time changes nothing.
  if (outcome.remote_key_file)
    if (auto it = keys.find(start.workspace_id); it != keys.end())
      if (key_opens_challenge(*outcome.remote_key_file, it->second.key) &&
          outcome.remote_key_file->updated_at > it->second.keyfile.updated_at) {
        it->second.keyfile = *outcome.remote_key_file;
        out.key_file_adopted = true;
      }
  // Collections still loading count as a change, because the live data would be incomplete to
  // merge into.
  const bool workspace_changed =
      app.active_workspace_id != start.workspace_id || app.collections_loading;
  switch (outcome.kind) {
  case PullOutcome::Kind::failed:
    out.notice = outcome.message;
    out.status = "Sync pull failed";
    out.is_error = true;
    return out;
  case PullOutcome::Kind::no_branch:
    out.notice = "The repo has no " + branch_in_words(app, start.branch) +
                 " branch yet; push first from the machine that has this workspace";
    out.status = "Nothing to pull";
    out.may_push = !workspace_changed;
    return out;
  case PullOutcome::Kind::pulled:
    break;
  }
  // Stop here, or data pulled for one workspace would be written into another.
  if (workspace_changed) {
    out.notice = "The workspace changed while " + branch_in_words(app, start.branch) +
                 " was pulling, so nothing was applied; sync again";
    out.status = "Sync pull not applied";
    out.is_error = true;
    return out;
  }

  const SyncScope &scope = start.scope;
  std::vector<std::string> losses;
  empty_unticked(outcome.pulled_profile, scope);
  // The three-way merge needs both: the base to tell an edit from a deletion, the snapshot as this
  // machine's state to merge from.
  if (outcome.base_profile && outcome.local_snapshot) {
    SyncedProfile &base = *outcome.base_profile;
    SyncedProfile &snapshot = *outcome.local_snapshot;
    empty_unticked(base, scope);
    empty_unticked(snapshot, scope);
    // The merge works on the snapshot, and the live data comes in only through the reconcile calls
    // below. The losses are therefore worked out from the snapshot too and don't cover edits made
    // during the pull.
    SyncedProfile merged = merge_synced_profiles(snapshot, outcome.pulled_profile, base);
    losses = describe_merge_losses(snapshot, outcome.pulled_profile, base, merged);
    // Reconciling puts items added during the pull at the end, so the list is sorted again, newest
    // first. The stable sort leaves items with equal times in their merged order.
    if (scope.history) {
      merged.history = reconcile_pulled_list(merged.history, snapshot.history, app.history);
      std::stable_sort(
          merged.history.begin(), merged.history.end(),
          [](const RequestItem &a, const RequestItem &b) { return a.saved_at_ms > b.saved_at_ms; });
    } else {
      // An unticked kind was emptied before the merge, so the live list must be put back here;
      // installing the merged one would wipe it. Favorites and collections do the same below.
      merged.history = app.history;
    }
    merged.favorites =
        scope.favorites ? reconcile_pulled_list(merged.favorites, snapshot.favorites, app.favorites)
                        : app.favorites;
    merged.collections =
        scope.collections ? reconcile_pulled_collections(merged.collections, snapshot.collections,
                                                         app.collections(), app.data_folder)
                          : app.collections();
    install_synced_profile(app, std::move(merged));
  } else {
    apply_pulled_profile_two_way(app, std::move(outcome.pulled_profile));
  }

  std::string notice = "Pulled " + branch_in_words(app, start.branch);
  switch (outcome.environments.kind) {
  case PulledEnvironments::Kind::no_key_file:
    break;
  case PulledEnvironments::Kind::locked_in_scope:
    // Without a key of its own this machine's Environments box takes no tick: the way in is
    // the encryption's unlock.
    notice += keys.contains(start.workspace_id)
                  ? ". Its environments are encrypted with a key this machine doesn't have; tick "
                    "Environments (untick it first if it's on) to unlock them"
                  : ". Its environments are encrypted with a key this machine doesn't have; "
                    "unlock them under Environment Encryption with the password or recovery key";
    break;
  case PulledEnvironments::Kind::locked_out_of_scope:
    if (!keys.contains(start.workspace_id))
      // The Environments box takes a tick only once this machine holds the key.
      notice += ". It also has encrypted environments; unlock them under Environment Encryption "
                "with the password or recovery key to pull them";
    break;
  // Runs after the profile is installed, so environments of a collection that has only just
  // arrived find it in the library.
  case PulledEnvironments::Kind::decrypted: {
    std::vector<std::string> kept;
    auto changed =
        apply_environments(app, std::move(outcome.environments.opened),
                           outcome.base_environments ? &*outcome.base_environments : nullptr, kept);
    for (const auto &name : kept)
      losses.push_back(name + ": this machine's values kept, the other machine's edit replaced");
    if (changed.empty()) {
      notice += "; environments already up to date";
    } else {
      // Installing the profile saved the tree before the environments were in it, so a change to
      // them needs a save of its own.
      app.services.storage->save_profile_tree(app);
      notice += "; environments updated: " + join(changed);
    }
    break;
  }
  }
  // Each item whose version on one side gave way is named, with what was kept.
  notice += losses_in_words(losses);
  // Moved only now, after the notice has been built from them.
  out.losses = std::move(losses);
  // The base goes on record only once the merged data is on disk: a kill before that leaves
  // the old base, so the next push is refused and pulls the other machine's data in again.
  app.services.storage->flush_storage_writer();
  record_sync_base(sync_bases_path(app.data_folder), start.remote_url, start.branch,
                   outcome.head_commit, scope);
  out.notice = std::move(notice);
  out.status = "Sync pull complete";
  out.may_push = true;
  return out;
}

} // namespace selvor::sync
