#include "domain/persistence/profile_tree_writer.h"

#include "domain/documents/profile.h"
#include "domain/documents/session_restore.h"
#include "domain/documents/settings_document.h"
#include "domain/documents/stored_response_document.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/collection_folder_writer.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/history_writer.h"
#include "domain/persistence/orders.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/persistence/pruning.h"
#include "domain/persistence/sweeps.h"
#include "domain/records/stored_response_json.h"

#include <set>

namespace selvor::persistence {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_text(const fs::path &path) {
  auto text = opencollection::read_utf8_file(path);
  return text ? std::optional(std::move(*text)) : std::nullopt;
}

bool file_exists(const fs::path &path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Files of a collection that is not fully in memory: kept as they are.
void keep_tree(const fs::path &folder, PathSet &keep) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    keep.insert(it->path());
}

// The entries of an overlay file; none for a missing one. A file that is there but does not
// read holds other workspaces' secrets: `unreadable` says it must be set aside, not lost.
FieldTextMap overlay_values(const fs::path &path, bool paths, bool &unreadable) {
  unreadable = false;
  if (!file_exists(path))
    return {};
  auto text = read_text(path);
  unreadable = true;
  if (!text)
    return {};
  if (paths) {
    auto doc = parse_device_path_overlay(*text);
    if (!doc)
      return {};
    unreadable = false;
    return FieldTextMap(doc->paths.begin(), doc->paths.end());
  }
  auto doc = parse_secret_overlay(*text);
  if (!doc)
    return {};
  unreadable = false;
  return FieldTextMap(doc->values.begin(), doc->values.end());
}

void plan_overlay(TreeWritePlan &plan, const fs::path &path, bool paths,
                  std::string_view workspace_id, const WrittenOwners &owners,
                  const FieldTextMap &accumulator,
                  const std::vector<std::string> &other_workspaces = {}) {
  bool unreadable = false;
  FieldTextMap merged = entries_outside_workspace(overlay_values(path, paths, unreadable),
                                                  workspace_id, owners, accumulator);
  if (unreadable)
    plan.keep_aside.push_back(path);
  // The active workspace took the shared global entries in when it was read; the others get
  // their copy under their own key.
  split_shared_globals(merged, other_workspaces);
  merge_overlay_entries(merged, "", accumulator);
  if (paths) {
    DevicePathOverlay doc;
    doc.paths = TextMap(merged.begin(), merged.end());
    plan.write(path, write_stored_document(doc));
  } else {
    SecretOverlay doc;
    doc.values = TextMap(merged.begin(), merged.end());
    plan.write(path, write_stored_document(doc));
  }
}

// A folder the program made for the user's collection (a new or imported one, or one moved in
// from the profile): no one else orders its files, so they keep the tree's order themselves.
bool kept_by_program(const fs::path &root, const fs::path &folder) {
  const fs::path parent = folder.lexically_normal().parent_path();
  for (const char *own : {"linked-collections", "imported-collections"})
    if (parent == (root / own).lexically_normal())
      return true;
  return false;
}

fs::path metadata_folder(const fs::path &linked) {
  std::error_code ec;
  return fs::is_directory(linked / ".selvor", ec) ? linked / ".selvor" : linked;
}

} // namespace

RenderKeys linked_render_keys(const LibraryCollection &collection, SaveMemo *memo) {
  TreeWritePlan plan;
  plan.keys_only = true;
  plan.memo = memo;
  OverlayAccumulators overlays;
  const fs::path folder(collection.linked_path);
  write_collection_folder(plan, collection, collection.order, folder, metadata_folder(folder), true,
                          overlays);
  return std::move(plan.render_keys);
}

TreeWritePlan write_profile_tree(const fs::path &root, const ProfileTreeSnapshot &snapshot,
                                 std::vector<WorkspaceName> workspaces,
                                 const RenderKeys *rendered_before, SaveMemo *memo) {
  TreeWritePlan plan;
  plan.rendered_before = rendered_before;
  plan.memo = memo;
  if (memo) {
    memo->seen.clear();
    const auto &edits = snapshot.edits;
    if (edits && memo->generation != 0 && edits->since == memo->generation) {
      plan.edited = &edits->ids;
      plan.edits_located = true;
      for (const auto &id : edits->ids)
        if (auto at = memo->level_of.find(id); at != memo->level_of.end())
          plan.edited_dirs.push_back(at->second);
        else
          plan.edits_located = false;
    }
    memo->generation = edits ? edits->generation : 0;
  }
  OverlayAccumulators overlays;
  for (const auto &path : snapshot.unreadable_files)
    plan.keep_aside.push_back(path);

  // Manifest: a readable one keeps the profile id; a damaged one is set aside, not lost.
  const fs::path manifest_path = profile_manifest_path(root);
  const auto manifest = manifest_for_save(read_text(manifest_path));
  if (manifest.preserve_existing || (file_exists(manifest_path) && !read_text(manifest_path)))
    plan.keep_aside.push_back(manifest_path);
  plan.write(manifest_path, write_stored_document(manifest.manifest));
  plan.write(settings_document_path(root), write_settings_document(snapshot.settings));

  if (workspaces.empty())
    workspaces.push_back({"legacy-default", "Default"});
  std::set<std::string> workspace_ids;
  for (const auto &w : workspaces)
    workspace_ids.insert(w.id);
  const std::string active =
      snapshot.active_workspace_id && workspace_ids.contains(*snapshot.active_workspace_id)
          ? *snapshot.active_workspace_id
          : workspaces.front().id;
  const fs::path ws = workspace_folder_path(root, active);

  for (std::size_t i = 0; i < workspaces.size(); ++i) {
    const fs::path folder = workspace_folder_path(root, workspaces[i].id);
    WorkspaceDocument doc;
    doc.id = workspaces[i].id;
    doc.name = workspaces[i].name;
    doc.order = 1000 * static_cast<std::int64_t>(i) + 1000;
    if (workspaces[i].id == active) {
      std::set<std::string> listed;
      for (const auto &c : snapshot.collections)
        if (!c.linked_path.empty()) {
          doc.linked_collections.push_back({c.id, c.linked_path});
          listed.insert(c.id);
        }
      // Links not read back yet are still the user's.
      if (snapshot.collections_pending)
        if (auto text = read_text(folder / "workspace.json"))
          if (auto existing = parse_workspace_document(*text))
            for (const auto &link : existing->linked_collections)
              if (!listed.contains(link.id))
                doc.linked_collections.push_back(link);
    } else if (file_exists(folder / "workspace.json")) {
      // Read with its kind checked, as start-up reads it: a document of another kind is not
      // taken for this workspace's list, and its bytes are set aside below, not lost.
      bool listed = false;
      if (auto text = read_text(folder / "workspace.json"))
        if (auto existing = parse_workspace_document(*text)) {
          doc.linked_collections = existing->linked_collections;
          listed = true;
        }
      // Its linked collections are not known any more; the bytes that list them are kept.
      if (!listed)
        plan.keep_aside.push_back(folder / "workspace.json");
    }
    plan.write(folder / "workspace.json", write_stored_document(doc));
    plan.written_last.insert(folder / "workspace.json");
  }

  // Collections: the managed ones first, then the linked ones, each group numbered apart.
  PathSet keep;
  for (const auto &folder : snapshot.kept_folders)
    keep_tree(folder, keep);
  if (snapshot.collections_pending)
    keep_tree(ws / "collections", keep);
  std::vector<const LibraryCollection *> managed, linked;
  for (const auto &c : snapshot.collections)
    (c.linked_path.empty() ? managed : linked).push_back(&c);
  for (const auto *group : {&managed, &linked}) {
    std::vector<std::int64_t> stored;
    for (const auto *c : *group)
      stored.push_back(c->order);
    const auto orders = assign_orders(stored);
    for (std::size_t i = 0; i < group->size(); ++i) {
      const LibraryCollection &c = *(*group)[i];
      const bool is_linked = !c.linked_path.empty();
      const fs::path folder =
          is_linked ? fs::path(c.linked_path)
                    : ws / "collections" / (file_slug(c.name) + "--" + path_safe_name(c.id));
      if (c.placeholder || c.header_only) {
        if (!is_linked)
          keep_tree(folder, keep);
        continue;
      }
      const fs::path tree = is_linked ? metadata_folder(folder) : folder / ".selvor";
      write_collection_folder(plan, c, orders[i], folder, tree, is_linked, overlays,
                              is_linked && kept_by_program(root, folder));
    }
  }

  std::vector<CollectionEnvironment> environments;
  environments.reserve(snapshot.environments.size());
  for (const auto &env : snapshot.environments)
    environments.push_back({env.id, env.name, env.variables, env.order});
  write_environment_folder(plan, ws, environments, "", overlays.variable_secrets);
  write_managed_environment_file(plan, ws / "globals.yml", "Globals", globals_owner_key(active),
                                 "__globals__", snapshot.globals, 1000, overlays.variable_secrets);

  // The responses open tabs show come back with them after a restart.
  std::set<std::string> kept_responses;
  for (const auto &tab : snapshot.session.tabs)
    if (tab.response_id)
      kept_responses.insert(*tab.response_id);
  write_history_and_favorites(plan, root, ws, active, snapshot, overlays, kept_responses);

  SessionDocument session = snapshot.session;
  session.tabs.clear();
  for (const auto &tab : snapshot.session.tabs) {
    auto saved = session_tab_for_save(tab, active);
    merge_overlay_entries(overlays.request_secrets, "", saved.secrets);
    merge_overlay_entries(overlays.request_paths, "", saved.paths);
    session.tabs.push_back(std::move(saved.tab));
  }
  // Collections in memory give their own choice; the choices of those still loading are kept.
  for (const auto &c : snapshot.collections)
    if (!c.placeholder && !c.header_only)
      session.collection_environment_ids.erase(c.id);
  for (const auto &c : snapshot.collections) {
    if (!c.selected_environment_id)
      continue;
    // A linked folder's reader names the environments afresh from their names.
    const auto file_ids = c.linked_path.empty()
                              ? std::vector<std::string>()
                              : opencollection::environment_ids_for_files(c.id, c.environments);
    for (std::size_t i = 0; i < c.environments.size(); ++i)
      if (c.environments[i].id == *c.selected_environment_id)
        session.collection_environment_ids.insert_or_assign(
            c.id, file_ids.empty() ? c.environments[i].id : file_ids[i]);
  }
  plan.write(session_document_path(root, active), write_session_document(session));

  std::vector<std::string> environment_ids;
  environment_ids.reserve(snapshot.environments.size());
  for (const auto &env : snapshot.environments)
    environment_ids.push_back(env.id);
  // The global tier is written whole from memory, so a cleared secret does not come back.
  environment_ids.push_back(globals_owner_key(active).substr(std::string("environment/").size()));
  std::vector<std::string> other_workspaces;
  for (const auto &w : workspaces)
    if (w.id != active)
      other_workspaces.push_back(w.id);
  const WrittenOwners owners(snapshot.collections, environment_ids);
  plan_overlay(plan, request_secrets_overlay_path(root), false, active, owners,
               overlays.request_secrets);
  plan_overlay(plan, environment_secrets_overlay_path(root), false, active, owners,
               overlays.variable_secrets, other_workspaces);
  plan_overlay(plan, device_paths_overlay_path(root), true, active, owners, overlays.request_paths);

  LocalSessionDocument local;
  local.active_workspace = active;
  local.feedback_draft = snapshot.feedback_draft;
  plan.write(local_session_document_path(root), write_stored_document(local));
  plan.write(ui_document_path(root), write_stored_document(snapshot.ui));

  ResponseRefs refs;
  refs.ids.assign(kept_responses.begin(), kept_responses.end());
  plan.write(response_refs_document_path(root, active), write_stored_document(refs));

  {
    std::error_code ec;
    for (fs::directory_iterator it(ws / "collections", ec), end; !ec && it != end; it.increment(ec))
      plan.drop_when_empty.push_back(it->path());
  }
  prune_data_folder(plan, root, active, workspace_ids, keep,
                    PathSet(snapshot.kept_folders.begin(), snapshot.kept_folders.end()));
  return plan;
}

} // namespace selvor::persistence
