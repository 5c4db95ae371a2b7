/*
 * Works out what differs between the local profile and a fetched branch without touching the
 * clone's own index. The profile is exported into a kept scratch tree, staged there in a separate
 * index and diffed against the branch's tree; the name-status lines then become labelled, sorted
 * entries. Settings entries also carry per-setting details, read by comparing the two
 * settings.json files. A kept index is reused while the branch, scope and key state stay the same,
 * and rebuilt otherwise. The job at the end runs this for the workspace's branch and, when
 * settings are ticked, again for the "settings" branch.
 */
#include "features/sync/change_preview.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/documents/settings_document.h"
#include "domain/json/reader.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"
#include "features/sync/workspace_pull.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

// Cuts at the first dot, not the last, so "a/get--42.req.yml" gives "get--42". A path without a
// slash works too, since npos + 1 wraps to 0.
std::string stem_of(std::string_view path) {
  std::string_view file = path.substr(path.rfind('/') + 1);
  return std::string(file.substr(0, file.find('.')));
}

// Splits at the first "--": "get-user--42" gives "42", and "a--b--c" gives "b--c".
std::optional<std::string> after_dashes(std::string_view text) {
  const auto at = text.find("--");
  if (at == std::string_view::npos)
    return std::nullopt;
  return std::string(text.substr(at + 2));
}

// Kinds other than added and removed, renames included, fold into changed; the sort below
// therefore keeps the original kinds beside the entries.
EntryChange change_of(SyncChangeKind kind) {
  switch (kind) {
  case SyncChangeKind::added:
    return EntryChange::added;
  case SyncChangeKind::removed:
    return EntryChange::removed;
  default:
    return EntryChange::changed;
  }
}

// Absent text and text that does not parse both come back as nullopt, so the caller has one case
// to handle.
std::optional<JsonValue> json_of(const std::optional<std::string> &text) {
  if (!text)
    return std::nullopt;
  auto value = parse_json(*text);
  return value ? std::optional(std::move(*value)) : std::nullopt;
}

struct DiffContext {
  fs::path tree;
  bool branch_exists = false;
  std::string branch;
  fs::path clone;
  fs::path index;
};

// The side that lacks the file counts as "{}", so an added or removed file lists its settings one
// by one. If either side cannot be read or parsed the result is empty, and the caller then drops
// the entry.
std::vector<SettingDifference> settings_details(const DiffContext &c, EntryChange change) {
  std::optional<std::string> here = change == EntryChange::removed
                                        ? std::optional<std::string>("{}")
                                        : whole_file_if_readable(c.tree / "settings.json");
  std::optional<std::string> there;
  if (change == EntryChange::added)
    there = "{}";
  else if (c.branch_exists)
    if (auto shown = run_index_git(c.clone, c.tree, c.index,
                                   {"show", "refs/remotes/origin/" + c.branch + ":settings.json"}))
      there = *shown;
  auto local = json_of(here), remote = json_of(there);
  if (!local || !remote)
    return {};
  // Only the settings a pull applies count: the others stay each machine's own, so a
  // difference in them is nothing a sync would bring or should list.
  for (JsonValue *side : {&*local, &*remote})
    if (auto read = settings_from_value(*side))
      *side = settings_to_value(portable_settings(*read));
  auto l = flatten_settings_value(*local), r = flatten_settings_value(*remote);
  // The union of both sides' keys, so a setting present on one side only is compared as well; the
  // set also removes duplicates and fixes the order.
  std::set<std::string> keys;
  for (const auto *list : {&l, &r})
    for (const auto &e : *list)
      keys.insert(e.key);
  return changed_setting_previews({keys.begin(), keys.end()}, l, r, false);
}

// Lines that do not parse are skipped, and a last line without a newline is still read. `kinds`
// grows in step with `out`, so every `continue` has to come before both pushes.
std::vector<SyncEntry> entries_from_diff(std::string_view output, const DiffContext &c) {
  std::vector<SyncEntry> out;
  std::vector<SyncChangeKind> kinds;
  std::size_t start = 0;
  while (start < output.size()) {
    auto end = output.find('\n', start);
    std::string_view line = output.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? output.size() : end + 1;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    auto ch = parse_name_status_line(line);
    if (!ch)
      continue;
    SyncEntry e;
    e.change = change_of(ch->kind);
    e.category_kind = ch->category;
    e.category = std::string(sync_category_label(ch->category));
    const std::string stem = stem_of(ch->path);
    if (ch->category == SyncCategory::request)
      e.id = after_dashes(stem);
    else if (ch->category == SyncCategory::favorite || ch->category == SyncCategory::history_entry)
      e.id = stem;
    // Other paths in the settings category are left out, and so is a settings.json whose
    // differences lie only in settings a pull would not apply.
    if (ch->category == SyncCategory::settings) {
      if (ch->path != "settings.json")
        continue;
      e.details = settings_details(c, e.change);
      if (e.details.empty())
        continue;
    }
    const std::string file = ch->path.substr(ch->path.rfind('/') + 1);
    if (ch->name)
      e.label = ch->name;
    else if (ch->path == "globals.yml")
      e.label = "Globals";
    else if (ch->category == SyncCategory::environment || ch->category == SyncCategory::settings)
      e.label = file;
    // 12 is the length of "collections/": for "collections/shop--c1/environments/dev.yml" the
    // folder is "shop--c1" and the collection id "c1".
    if (ch->category == SyncCategory::environment && ch->path.starts_with("collections/")) {
      std::string_view rest = std::string_view(ch->path).substr(12);
      e.collection = after_dashes(rest.substr(0, rest.find('/')));
    }
    out.push_back(std::move(e));
    kinds.push_back(ch->kind);
  }
  // Sorts positions rather than entries, because the key needs the parallel `kinds`. Being stable,
  // it keeps git's order among entries of equal category and kind.
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(out[a].category_kind, kinds[a]) < std::pair(out[b].category_kind, kinds[b]);
  });
  std::vector<SyncEntry> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order)
    sorted.push_back(std::move(out[i]));
  return sorted;
}

} // namespace

std::string_view sync_category_label(SyncCategory category) {
  switch (category) {
  case SyncCategory::request:
    return "Requests";
  case SyncCategory::collection:
    return "Collections";
  case SyncCategory::folder:
    return "Folders";
  case SyncCategory::environment:
    return "Environments";
  case SyncCategory::favorite:
    return "Favorites";
  case SyncCategory::history_entry:
    return "History";
  case SyncCategory::settings:
    return "Settings";
  case SyncCategory::other_file:
    break;
  }
  return "Other files";
}

// Flattens one level only: {"editor":{"font":12},"theme":"dark"} gives "editor.font" and "theme",
// and deeper objects stay whole as values. An empty object keeps an entry under its own name
// instead of vanishing; a value that is not an object gives an empty list.
std::vector<SettingEntry> flatten_settings_value(const JsonValue &value) {
  std::vector<SettingEntry> out;
  if (!value.is_object())
    return out;
  for (const JsonMember &m : value.members()) {
    if (m.value.is_object() && !m.value.members().empty()) {
      for (const JsonMember &inner : m.value.members())
        out.push_back({m.name + "." + inner.name, inner.value});
    } else {
      out.push_back({m.name, m.value});
    }
  }
  return out;
}

std::expected<std::vector<SyncEntry>, Error>
preview_sync_changes(const fs::path &data_folder, const std::string &branch, const SyncScope &scope,
                     const std::optional<std::string> &workspace_folder,
                     const std::optional<StoredEnvKey> &key, const OwnCollections *own) {
  // Git runs elsewhere with GIT_DIR and GIT_WORK_TREE: relative paths would point nowhere.
  std::error_code ec;
  const fs::path data_root = fs::absolute(data_folder, ec);
  const fs::path profile = data_root / "profile";
  // `none` is what status returns when the query itself fails, so an unreadable manifest is
  // treated like a missing one.
  const auto manifest = fs::status(profile / "selvor.json", ec).type();
  if (manifest == fs::file_type::not_found || manifest == fs::file_type::directory ||
      manifest == fs::file_type::none)
    return std::unexpected(Error(std::string(profile_not_saved_message)));
  const fs::path clone = sync_clone_dir(data_root);
  if (!fs::exists(clone / ".git", ec))
    return std::unexpected(Error(std::string(nothing_fetched_message)));
  // One folder per branch and workspace, kept while the process runs: each preview updates
  // the last one's tree in place, and git hashes only the files that changed since.
  static std::mutex kept_mutex;
  // Held until the function returns, git runs included: previews run one at a time, which protects
  // both the kept folders and `staged_against`.
  std::lock_guard kept_lock(kept_mutex);
  const auto folder = kept_sync_scratch(
      data_root,
      fmt::format("kept-preview-{:016x}",
                  std::hash<std::string>{}(branch + '\n' + workspace_folder.value_or(""))));
  if (!folder)
    return std::unexpected(Error("Could not make a scratch folder for the preview"));
  DiffContext c{*folder / "tree", false, branch, clone, *folder / "index"};
  // Has to be read before any git command below creates the index; it tells whether an earlier
  // preview left one.
  const bool indexed = fs::is_regular_file(c.index, ec);
  // A preview that fails part way leaves no index for the next one to build on.
  struct DropIndexUnlessDone {
    // Refers into `c`, which is declared earlier and so outlives this guard.
    const fs::path &index;
    bool done = false;
    ~DropIndexUnlessDone() {
      std::error_code ignored;
      if (!done)
        fs::remove(index, ignored);
    }
  } drop{c.index};
  // What the kept index was staged against: the branch as fetched, the scope and the key.
  static std::map<fs::path, std::pair<std::string, std::string>> staged_against;
  auto git = [&](const GitArgs &args) { return run_index_git(clone, c.tree, c.index, args); };
  // Asks for the tree, not the commit, so a new commit with identical content still matches the
  // kept index. A failure is taken as the branch being absent.
  const auto fetched = run_sync_git(
      clone, {"rev-parse", "--verify", "-q", "refs/remotes/origin/" + branch + "^{tree}"});
  const bool exists = fetched.has_value();
  // The scope belongs here because unticked parts are reset only in the full rebuild; reusing an
  // index staged under another scope would show the wrong parts.
  const std::string against =
      fmt::format("{} {}{}{}{}{} {}", fetched.value_or(""), scope.history, scope.favorites,
                  scope.collections, scope.environments, scope.settings, key.has_value());
  std::vector<fs::path> touched;
  // Only this preview's exports write into its tree: their copies are taken as they left them.
  SELVOR_TRY(export_sync_tree(profile, c.tree, scope, workspace_folder, key ? &*key : nullptr, own,
                              InPlaceExport{.target_state = "preview", .touched = &touched}));
  note_export_state(c.tree, {}, "preview");
  auto known = staged_against.find(*folder);
  if (indexed && known != staged_against.end() && known->second.first == against &&
      touched.size() <= 1000) {
    // The kept index holds the last preview's tree: only the files this export changed are
    // staged again.
    GitArgs add{"add", "-A", "--"};
    // The literal prefix keeps characters such as * or [ in a file name from acting as a pattern.
    for (const auto &file : touched)
      add.push_back(":(literal)" + file.lexically_relative(c.tree).generic_string());
    // With nothing touched the add is skipped, since "add -A" without paths would stage the whole
    // tree and undo the resets made by the rebuild. A failed add falls through to that rebuild.
    if (touched.empty() || git(add)) {
      auto diff = SELVOR_TRY(
          git({"diff", "--cached", "--name-status", "-M", "--no-color", known->second.second}));
      c.branch_exists = exists;
      drop.done = true;
      return entries_from_diff(diff, c);
    }
  }
  // Forgotten before the index is rewritten, so a failure part way leaves no record that claims a
  // match.
  staged_against.erase(*folder);
  // Read over the last preview's index, the files it hashed keep what git knows of them.
  SELVOR_TRY(git(!exists   ? GitArgs{"read-tree", "--empty"}
                 : indexed ? GitArgs{"read-tree", "--reset", "refs/remotes/origin/" + branch}
                           : GitArgs{"read-tree", "refs/remotes/origin/" + branch}));
  // Writing the base as a tree gives the resets and the diff something to compare with even when
  // there is no branch: the tree is then empty and every staged file shows as added.
  const std::string base = SELVOR_TRY(git({"write-tree"}));
  const std::string base_tree = git::trim_git_text(base);
  // Stages removals too: a branch file that the export did not write counts as deleted until a
  // reset below puts it back.
  SELVOR_TRY(git({"add", "-A"}));
  // Returns unticked parts to their state on the branch. With history unticked and three history
  // files on the branch but not in the export, the add stages three removals and this reset takes
  // them out of the diff.
  if (workspace_folder)
    for (auto [name, ticked] :
         {std::pair{"history", scope.history}, std::pair{"favorites", scope.favorites},
          std::pair{"collections", scope.collections}})
      if (!ticked)
        (void)git({"reset", "-q", base_tree, "--", name});
  // Environments this machine cannot seal stay on the branch as they are (the push keeps them
  // aside), so they are no pending change either.
  if (workspace_folder && (!scope.environments || !key))
    for (const char *kept :
         {"encryption.json", "globals.yml", "environments", ":(glob)collections/*/environments/**"})
      (void)git({"reset", "-q", base_tree, "--", kept});
  auto diff = SELVOR_TRY(git({"diff", "--cached", "--name-status", "-M", "--no-color", base_tree}));
  c.branch_exists = remote_branch_exists(clone, branch);
  // Recorded only once the diff has succeeded; the base tree is kept so that the quick path can
  // diff against it without another read-tree.
  staged_against.insert_or_assign(*folder, std::pair{against, base_tree});
  drop.done = true;
  return entries_from_diff(diff, c);
}

// A failed workspace preview fails the job, while a failed settings preview only leaves its
// entries out. The two calls must stay one after the other, as each takes the same non-recursive
// lock.
std::expected<std::vector<SyncEntry>, Error>
preview_changes_job(const fs::path &data_root, const std::string &branch,
                    const std::string &workspace_folder, const SyncScope &scope,
                    const std::optional<StoredEnvKey> &key, bool skip_empty_scope,
                    const OwnCollections *own) {
  if (skip_empty_scope && !scope.history && !scope.favorites && !scope.collections &&
      !scope.environments && !scope.settings)
    return std::vector<SyncEntry>{};
  auto entries = preview_sync_changes(data_root, branch, scope, workspace_folder, key, own);
  if (!entries || !scope.settings)
    return entries;
  // Runs without a workspace folder or key, so it gets a scratch folder of its own; entries
  // outside settings are filtered out, as this pass is not about them.
  if (auto settings =
          preview_sync_changes(data_root, "settings", scope, std::nullopt, std::nullopt))
    for (auto &e : *settings)
      if (e.category_kind == SyncCategory::settings && !e.details.empty())
        entries->push_back(std::move(e));
  return entries;
}

} // namespace selvor::sync
