/*
 * Brings the remote branch of a workspace into a local clone and reads it back into memory as
 * profile data and opened environments. run_workspace_pull holds the clone's lock while pull_steps
 * fetches, looks up the last synced commit, checks out the branch and reads its tree. The fetch
 * has to come first, because the base is tested against the remote-tracking ref it updates. The
 * pulled tree, the base and an export of this machine's data leave together in one PullOutcome,
 * all read by the same tree reader. The base and the export pass through scratch folders that go
 * away with their SyncScratch objects.
 */
#include "features/sync/workspace_pull.h"

#include "base/read_file.h"
#include "base/try.h"
#include "core/storage/tree_read/collection_scan.h"
#include "core/storage/tree_read/collection_tree.h"
#include "domain/json/reader.h"
#include "domain/opencollection/data_folder_records.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/sync/env_file.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"
#include "domain/text/blank.h"
#include "features/sync/synced_tree.h"
#include "platform/private_files.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

// The names directly inside a folder, either its subfolders or everything else. They are sorted
// because directory iteration has no set order, and a missing folder gives an empty list. Links
// are not followed, so a link to a folder is listed among the non-folders.
std::vector<std::string> entry_names(const fs::path &folder, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const bool is_folder = fs::symlink_status(it->path(), ec).type() == fs::file_type::directory;
    if (is_folder == folders)
      out.push_back(it->path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The plaintext of a sealed file of the tree; none when it is not there.
std::expected<std::optional<std::string>, Error>
read_tree_file(const fs::path &tree, const StoredEnvKey &key, const std::string &path) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a file that is a link counts as not there instead
  // of having its target read.
  if (fs::symlink_status(tree / path, ec).type() != fs::file_type::regular)
    return std::nullopt;
  auto text = whole_file_if_readable(tree / path);
  if (!text)
    return std::unexpected(Error(path + ": could not be read"));
  // The path goes in along with the key, so callers pass it relative to the tree with forward
  // slashes, as in "environments/secrets.json".
  auto plain = SELVOR_TRY(open_env_file(key.key, path, *text));
  return plain;
}

// One decrypted file with its bare name, which parse_environments needs for error messages and as
// a fallback for the environment's own name.
struct OpenedFile {
  std::string name;
  std::string text;
};

// Every ".yml" file of one environments folder of the tree, opened.
std::expected<std::vector<OpenedFile>, Error>
open_folder(const fs::path &tree, const StoredEnvKey &key, const std::string &folder) {
  std::vector<OpenedFile> out;
  for (const auto &name : entry_names(tree / folder, false)) {
    // Other files are passed over without an error: "environments/secrets.json" lies in the
    // workspace's folder too and is read separately.
    if (!name.ends_with(".yml") || !opencollection::is_valid_utf8(name))
      continue;
    std::string path = folder;
    path.append("/").append(name);
    auto plain = SELVOR_TRY(read_tree_file(tree, key, path));
    // A link named like an environment file gets this far but comes back as none, so it is left
    // out and the pull goes on.
    if (plain)
      out.push_back({name, std::move(*plain)});
  }
  return out;
}

// Opened files are read from memory, never written out in the clear to be read back. One that
// does not read fails the pull naming it: the folder reader would leave it out without a word,
// and the pull would report the environments up to date.
std::expected<std::vector<CollectionEnvironment>, Error>
parse_environments(const std::vector<OpenedFile> &files, const std::string &prefix,
                   const FieldTextMap &secrets) {
  std::vector<CollectionEnvironment> out;
  for (const auto &f : files) {
    auto file = opencollection::stored_environment_file_from_text(f.text);
    if (!file)
      return std::unexpected(Error(f.name + ": " + file.error().message));
    CollectionEnvironment env;
    env.id = file->extensions.selvor.id;
    env.order = file->extensions.selvor.order;
    // A blank name falls back to the file's: "staging.yml" loses its last four characters and
    // gives "staging". When the only dot is the leading one, as in ".yml", the name is kept whole,
    // since cutting would leave nothing. The cut relies on open_folder letting through only names
    // that end in ".yml".
    env.name = !is_blank(file->name)    ? file->name
               : f.name.rfind('.') == 0 ? f.name
                                        : f.name.substr(0, f.name.size() - 4);
    // The key under which this environment's secrets are stored. A workspace environment "e1"
    // looks under "environment/e1", the same id in collection "c1" under
    // "collection/c1/environment/e1", so equal ids in different places stay apart.
    env.variables = persistence::apply_variable_secrets(
        prefix + "environment/" + env.id, storage::stored_rows(file->variables), secrets);
    out.push_back(std::move(env));
  }
  // Files were read in name order; sorting by the stored order, then by id, makes the result
  // independent of how the files are named.
  storage::sort_by_order_and_id(out, [](const CollectionEnvironment &e) {
    return std::pair<std::int64_t, std::string_view>(e.order, e.id);
  });
  return out;
}

// The collection's id from its own file, or else what follows the last "--" of the folder name:
// "orders--api--42" gives "42". With neither there is no id, and the caller skips the folder's
// environments.
std::optional<std::string> collection_id_of(const fs::path &folder, const std::string &name) {
  if (auto file = storage::read_collection_file(folder / "opencollection.yml"))
    if (!file->extensions.selvor.id.empty())
      return file->extensions.selvor.id;
  const auto cut = name.rfind("--");
  if (cut == std::string::npos)
    return std::nullopt;
  return name.substr(cut + 2);
}

// Folds a failed read and a tree without a manifest into none. That suits the base and the local
// snapshot, which a pull can do without; pull_steps reads the pulled tree directly so that its
// errors are reported.
std::optional<SyncedProfile> read_profile_or_none(const fs::path &folder) {
  auto read = read_synced_tree(folder);
  if (!read || !*read)
    return std::nullopt;
  return std::move(**read);
}

// The profile of the last synced commit, with that commit's environments handed out through the
// second result. Having no base does not fail the pull.
std::optional<SyncedProfile> find_base(const PullJob &job, const fs::path &clone,
                                       std::optional<SyncedEnvironments> &environments) {
  auto base = find_sync_base(sync_bases_path(job.data_root), job.remote.url, job.branch);
  if (!base)
    return std::nullopt;
  const std::string ref = "refs/remotes/origin/" + job.branch;
  // The recorded commit counts only while the remote branch still descends from it; after a
  // rewritten history it is no common starting point. The second command checks that the object is
  // present in the clone and is a commit.
  if (!run_sync_git(clone, {"merge-base", "--is-ancestor", base->sha, ref}) ||
      !run_sync_git(clone, {"cat-file", "-e", base->sha + "^{commit}"}))
    return std::nullopt;
  SyncScratch scratch(job.data_root, "selvor-sync-base-");
  if (!scratch.path())
    return std::nullopt;
  const std::string folder = scratch.path()->string();
  std::optional<SyncedProfile> out;
  // A separate worktree lets the old commit be read without touching the clone's own checkout, and
  // detaching it leaves the branches alone.
  if (run_sync_git(clone, {"worktree", "add", "--detach", "--force", folder, base->sha})) {
    out = read_profile_or_none(*scratch.path());
    // A base recorded without a scope is taken to include environments. If they cannot be opened,
    // the result stays empty and the profile is still used.
    if (job.key && (!base->scope || base->scope->environments))
      if (auto opened = read_pulled_environments(*scratch.path(), job.remote.scope, job.key);
          opened && opened->kind == PulledEnvironments::Kind::decrypted)
        environments = std::move(opened->opened);
    (void)run_sync_git(clone, {"worktree", "remove", "--force", folder});
  }
  // The folder is deleted even if git did not remove the worktree. Pruning comes after that,
  // because git only drops its record of worktrees whose folder is gone.
  std::error_code ec;
  fs::remove_all(*scratch.path(), ec);
  (void)run_sync_git(clone, {"worktree", "prune"});
  // Parts the last sync did not cover are emptied, so they do not pass for data both sides once
  // shared. In a three-way merge, an entry in the base but missing on one side reads as deleted
  // there.
  if (out && base->scope) {
    if (!base->scope->history)
      out->history.clear();
    if (!base->scope->favorites)
      out->favorites.clear();
    if (!base->scope->collections)
      out->collections.clear();
  }
  return out;
}

// Exports this machine's profile in the tree layout and reads it back, so the local side goes
// through the same conversion as the base and the pulled branch.
std::optional<SyncedProfile> export_local_snapshot(const PullJob &job) {
  SyncScratch scratch(job.data_root, "selvor-sync-local-");
  if (!scratch.path())
    return std::nullopt;
  if (!export_sync_tree(job.data_root / "profile", *scratch.path(), job.remote.scope,
                        job.workspace_folder, nullptr, job.own_collections.get()))
    return std::nullopt;
  return read_profile_or_none(*scratch.path());
}

// Runs with the clone's lock held by the caller. The results are filled in only after the last
// step that can fail, so a failed or no_branch outcome carries no half-read data.
PullOutcome pull_steps(const PullJob &job, const fs::path &clone) {
  PullOutcome out;
  auto fail = [&](std::string message) {
    out.kind = PullOutcome::Kind::failed;
    out.message = std::move(message);
    return out;
  };
  if (auto made = ensure_sync_clone(clone, job.remote.url, job.bridge, job.fetched.get()); !made)
    return fail(made.error().message);
  if (auto fetch = fetch_sync_clone(clone, job.remote.url, job.bridge, job.fetched.get()); !fetch)
    return fail(fetch.error().message);
  if (!run_sync_git(clone,
                    {"rev-parse", "--verify", "--quiet", "refs/remotes/origin/" + job.branch})) {
    out.kind = PullOutcome::Kind::no_branch;
    return out;
  }
  std::optional<SyncedEnvironments> base_environments;
  auto base = find_base(job, clone, base_environments);
  if (auto checked_out = checkout_sync_branch(clone, job.branch); !checked_out)
    return fail(checked_out.error().message);
  // Taken after the checkout, so head_commit names the commit whose files are read next.
  auto head = run_sync_git(clone, {"rev-parse", "HEAD"});
  if (!head)
    return fail(head.error().message);
  auto pulled = read_synced_tree(clone);
  if (!pulled)
    return fail(pulled.error().message);
  // A branch that exists but holds no profile manifest is reported just like a missing branch.
  if (!*pulled) {
    out.kind = PullOutcome::Kind::no_branch;
    return out;
  }
  auto environments = read_pulled_environments(clone, job.remote.scope, job.key);
  if (!environments)
    return fail(environments.error().message);
  out.kind = PullOutcome::Kind::pulled;
  out.pulled_profile = std::move(**pulled);
  out.head_commit = *head;
  out.environments = std::move(*environments);
  out.base_environments = std::move(base_environments);
  // The export is made only when there is a base to compare it with, and the base is kept only
  // when the export worked. base_profile and local_snapshot are therefore both set or both empty.
  if (base) {
    out.local_snapshot = export_local_snapshot(job);
    if (out.local_snapshot)
      out.base_profile = std::move(base);
  }
  return out;
}

// Shared by all prefixes and atomic, so scratch objects made at the same time on different threads
// get different names.
std::atomic<unsigned> scratch_counter{0};

// The process's own scratch folder under the data folder, made once: each one holds its lock
// open for the life of the process, so a folder a preview made every edit would pile up.
std::optional<fs::path> process_scratch_folder(const fs::path &data_root) {
  static std::mutex mutex;
  static std::map<fs::path, fs::path> made;
  std::lock_guard lock(mutex);
  std::error_code ec;
  // A remembered folder is used again only if it still exists; one deleted while the program runs
  // is replaced. The lock stays held through the creation, so two threads cannot each make one.
  if (auto it = made.find(data_root); it != made.end() && fs::is_directory(it->second, ec))
    return it->second;
  fs::create_directories(data_root / "local" / "tmp", ec);
  auto own = platform::make_private_scratch_folder(data_root / "local" / "tmp", "sync");
  // A failure is not remembered, so the next call tries again.
  if (own)
    made[data_root] = *own;
  return own;
}

} // namespace

SyncScratch::SyncScratch(const fs::path &data_root, std::string_view prefix) {
  // The folder is this process's own (0700, swept once the process is gone), so the name
  // inside it needs no guessing guard.
  if (auto own = process_scratch_folder(data_root)) {
    // Only the name is settled here, for example the prefix followed by 0 and then 1. Anything
    // already at that path is cleared, and creating the folder is left to whoever fills it.
    path_ = *own / (std::string(prefix) + std::to_string(scratch_counter.fetch_add(1)));
    std::error_code ec;
    fs::remove_all(*path_, ec);
  }
}

// The name is used as given, without a counter, so the same name leads to the same folder on later
// calls, and its contents are not cleared here.
std::optional<fs::path> kept_sync_scratch(const fs::path &data_root, std::string_view name) {
  auto own = process_scratch_folder(data_root);
  if (!own)
    return std::nullopt;
  return *own / name;
}

SyncScratch::~SyncScratch() {
  if (path_) {
    std::error_code ec;
    fs::remove_all(*path_, ec);
  }
}

// Secrets are read first because the variables of every later file are filled from them. Without a
// secrets file the map stays empty and reading goes on, but a file that is there and cannot be
// opened or parsed fails the whole call.
std::expected<SyncedEnvironments, Error> decrypt_synced_environments(const fs::path &tree,
                                                                     const StoredEnvKey &key) {
  FieldTextMap secrets;
  const auto secrets_text = SELVOR_TRY(read_tree_file(tree, key, "environments/secrets.json"));
  if (secrets_text) {
    auto value = parse_json(*secrets_text);
    if (!value)
      return std::unexpected(Error(std::string(corrupt_secrets_prefix) + value.error().message));
    if (!value->is_object())
      return std::unexpected(Error(std::string(corrupt_secrets_prefix) + "not a JSON object"));
    if (const auto *values = value->find("values"); values && values->is_object())
      for (const auto &member : values->members())
        if (member.value.is_string())
          secrets.emplace(member.name, member.value.text());
  }

  SyncedEnvironments out;
  const auto globals = SELVOR_TRY(read_tree_file(tree, key, "globals.yml"));
  // Globals have no id of their own, so their secrets sit under a fixed name in its place.
  if (globals) {
    auto file = opencollection::stored_environment_file_from_text(*globals);
    if (!file)
      return std::unexpected(Error("globals.yml: " + file.error().message));
    out.globals = persistence::apply_variable_secrets(
        "environment/__globals__", storage::stored_rows(file->variables), secrets);
  }
  const auto workspace = SELVOR_TRY(open_folder(tree, key, "environments"));
  auto parsed = SELVOR_TRY(parse_environments(workspace, "", secrets));
  for (auto &env : parsed)
    out.environments.push_back(
        Environment{std::move(env.id), std::move(env.name), std::move(env.variables), env.order});

  for (const auto &folder : entry_names(tree / "collections", true)) {
    auto id = collection_id_of(tree / "collections" / folder, folder);
    if (!id)
      continue;
    const auto files =
        SELVOR_TRY(open_folder(tree, key, "collections/" + folder + "/environments"));
    if (files.empty())
      continue;
    auto envs = SELVOR_TRY(parse_environments(files, "collection/" + *id + "/", secrets));
    out.collections.emplace_back(*id, std::move(envs));
  }
  return out;
}

// A locked tree is a result, not an error: a missing key and one that does not match the key file
// are treated alike, and the scope decides which locked kind is reported. Decryption starts only
// once the key has passed the challenge, and from there a failure is an error.
std::expected<PulledEnvironments, Error>
read_pulled_environments(const fs::path &tree, const SyncScope &scope,
                         const std::optional<StoredEnvKey> &key) {
  PulledEnvironments out;
  auto file = read_tree_key_file(tree);
  if (!file)
    return out;
  if (!key || !key_opens_challenge(*file, key->key)) {
    out.kind = scope.environments ? PulledEnvironments::Kind::locked_in_scope
                                  : PulledEnvironments::Kind::locked_out_of_scope;
    return out;
  }
  auto opened = SELVOR_TRY(decrypt_synced_environments(tree, *key));
  out.kind = PulledEnvironments::Kind::decrypted;
  out.opened = std::move(opened);
  return out;
}

// The lock covers the whole pull, since the checkout changes a working tree that other users of
// the clone share. The branch's key file is read under the same lock and whatever the outcome,
// also after a failure.
PullOutcome run_workspace_pull(const PullJob &job) {
  const fs::path clone = sync_clone_dir(job.data_root);
  std::lock_guard lock(sync_clone_lock());
  PullOutcome out = pull_steps(job, clone);
  out.remote_key_file = read_branch_key_file(clone, job.branch);
  return out;
}

} // namespace selvor::sync
