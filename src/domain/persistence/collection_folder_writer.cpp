#include "domain/persistence/collection_folder_writer.h"

#include "domain/json/fields.h"
#include "domain/opencollection/auth_block.h"
#include "domain/opencollection/environment_patch.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/request_write.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/opencollection/scope_write.h"
#include "domain/opencollection/text_patch.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/orders.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/persistence/request_file_writer.h"
#include "domain/persistence/sweeps.h"
#include "domain/persistence/yaml_forms.h"
#include "domain/records/request_json.h"
#include "domain/text/ascii.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace selvor::persistence {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> existing_text(const fs::path &path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return std::nullopt;
  auto text = opencollection::read_utf8_file(path);
  return text ? std::optional(std::move(*text)) : std::nullopt;
}

std::string utf8_or(const std::string &text, std::string_view fallback) {
  return !text.empty() && opencollection::is_valid_utf8(text) ? text : std::string(fallback);
}

// A file the user keeps without a final line break is left so.
void plan_text(TreeWritePlan &plan, const fs::path &path, std::string text,
               const std::optional<std::string> &existing) {
  const bool unended = existing && !existing->empty() && !existing->ends_with('\n');
  if (!unended && (text.empty() || text.back() != '\n'))
    text += '\n';
  plan.write(path, std::move(text));
}

// Linked scope files are merged into their current text; nothing changes a file that already
// says the same.
void plan_linked_scope(TreeWritePlan &plan, const fs::path &file,
                       const std::optional<std::string> &existing, const std::string &name,
                       const std::string &fallback, std::optional<std::string> type,
                       std::optional<std::int64_t> order, const std::vector<EnvVar> &rows,
                       const RequestRuntime &runtime, ScriptSyntax unstated_syntax) {
  auto text = opencollection::write_scope_file(
      {existing, name, fallback, std::move(type), order, rows, runtime, unstated_syntax});
  if (!text)
    plan.not_written.emplace_back(file, text.error().message);
  else if (*text)
    plan_text(plan, file, std::move(**text), existing);
}

// A folder without its children: what a save compares one level at a time. Every field is
// named, so the compiler asks for a new one here.
FolderNode folder_fields(const FolderNode &folder) {
  return {folder.id, folder.name, folder.variables, folder.runtime, {}, folder.order};
}

// Every field of a request, as its tab is stored, hashed: what a save that is not told its
// edits compares with the memo.
std::uint64_t request_item_digest(const RequestItem &item) {
  std::string text = request_fingerprint_text(item.request);
  JsonWriter w(JsonLayout::compact);
  w.begin_array();
  write_value(w, item.id);
  write_value(w, item.name);
  write_value(w, item.response_id);
  write_value(w, item.saved_at_ms);
  write_value(w, item.order);
  w.end_array();
  text += w.take();
  return std::hash<std::string>{}(text);
}

// Whether a path names an entry of the directory itself, not of a folder below it.
bool directly_in(std::string_view path, const fs::path &dir) {
  const std::string &d = dir.native();
  return path.size() > d.size() + 1 && path.starts_with(d) && path[d.size()] == '/' &&
         path.find('/', d.size() + 1) == std::string_view::npos;
}

void collect_paths(const fs::path &parent, const fs::path &root,
                   const std::vector<CollectionNode> &items, PathSet &keep, const DirSet *skip);

bool is_request_file_name(const fs::path &path) {
  return path.extension() == ".yml" && path.filename() != "folder.yml";
}

struct TreeWriter {
  TreeWritePlan &plan;
  const fs::path &root;
  const fs::path &collection_folder;
  bool linked;
  OverlayAccumulators &overlays;
  const std::string &collection_id;
  // Texts of opencollection.yml and the folder.yml files down to the current folder.
  std::vector<std::string> scope_texts;
  // How a linked folder reads a script without `syntax`.
  ScriptSyntax unstated_syntax = ScriptSyntax::scrivel;
  // A linked folder the program keeps for the user: request files carry their places as `seq`.
  bool keeps_order = false;
  // The authentication the requests of the current folder inherit, made once per folder.
  std::optional<AuthState> inherited{};
  // How far in the scope files down to the current folder write sequence items (the nearest
  // that has a sequence), found once per folder: a request file with none of its own follows.
  std::optional<std::optional<std::size_t>> scope_offset{};
  // Levels this pass found equal to their memo: each request is compared once.
  std::unordered_set<const FolderMemo *> verified{};
  // A level this pass planned is, or was, not self-contained: the sweep walks the whole tree.
  bool sweep_all = false;
  // Levels this pass planned that an earlier save left a memo of.
  std::set<std::string, std::less<>> known{};
  // The whole tree of a linked collection, for finding where a renamed or moved node was.
  const std::vector<CollectionNode> *all_items = nullptr;
  // Directories a rename moved, with the one each was read from.
  std::map<fs::path, fs::path> moved_dirs{};
  // The files the tree names now, and the request files on disk it no longer names: made only
  // when a node's file is not where the tree says.
  std::optional<PathSet> claimed{};
  std::optional<std::vector<fs::path>> loose{};
  PathSet taken{};

  void nodes(const fs::path &parent, const std::vector<CollectionNode> &items) {
    const auto orders = child_orders(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (const auto *request = std::get_if<RequestItem>(&items[i]))
        write_request(parent, *request, orders[i]);
      else
        write_folder(parent, std::get<FolderNode>(items[i]), orders[i]);
    }
  }

  void write_folder(const fs::path &parent, const FolderNode &folder, std::int64_t order) {
    write_folder_in(folder_directory(parent, root, folder, linked), folder, order);
  }

  const PathSet &claimed_paths() {
    if (!claimed) {
      claimed.emplace();
      if (all_items)
        collect_paths(root, root, *all_items, *claimed, nullptr);
    }
    return *claimed;
  }

  bool unclaimed_file(const fs::path &path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec)) && !claimed_paths().contains(path) &&
           !taken.contains(path);
  }

  // Whether a directory nobody claims holds what the folder holds: its files and folders by
  // name, or, for an empty folder, nothing but a folder.yml.
  bool holds_children(const fs::path &candidate, const fs::path &dir, const FolderNode &folder) {
    std::error_code ec;
    if (folder.children.empty()) {
      for (const auto &entry : fs::directory_iterator(candidate, ec))
        if (entry.path().filename() != "folder.yml")
          return false;
      return !ec;
    }
    for (const auto &node : folder.children) {
      if (const auto *request = std::get_if<RequestItem>(&node)) {
        if (!unclaimed_file(candidate / request_file_path(dir, root, *request, true).filename()))
          return false;
      } else if (!fs::is_directory(
                     candidate /
                         folder_directory(dir, root, std::get<FolderNode>(node), true).filename(),
                     ec)) {
        return false;
      }
    }
    return true;
  }

  // Where a folder whose directory is not on disk was read from: the same name below the
  // place its parent moved from, else the one directory beside it that no folder claims and
  // that holds its children.
  std::optional<fs::path> moved_folder_source(const fs::path &dir, const FolderNode &folder) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir, ec)))
      return std::nullopt;
    const fs::path parent = dir.parent_path();
    const auto up = moved_dirs.find(parent);
    const fs::path from_parent = up == moved_dirs.end() ? parent : up->second;
    auto free_dir = [&](const fs::path &p) {
      return fs::is_directory(p, ec) && !claimed_paths().contains(p / "folder.yml") &&
             !moved_dir_taken(p);
    };
    if (const fs::path same = from_parent / dir.filename();
        up != moved_dirs.end() && free_dir(same))
      return same;
    std::optional<fs::path> found;
    for (const auto &entry : fs::directory_iterator(from_parent, ec)) {
      const fs::path &p = entry.path();
      if (!free_dir(p) || p.filename().native().starts_with(".") || !holds_children(p, dir, folder))
        continue;
      if (found)
        return std::nullopt;
      found = p;
    }
    return found;
  }

  bool moved_dir_taken(const fs::path &p) const {
    return std::any_of(moved_dirs.begin(), moved_dirs.end(),
                       [&](const auto &m) { return m.second == p; });
  }

  const std::vector<fs::path> &loose_request_files() {
    if (!loose) {
      loose.emplace();
      std::error_code ec;
      fs::recursive_directory_iterator it(root, ec), end;
      for (; !ec && it != end; it.increment(ec)) {
        const fs::path &p = it->path();
        if (it->is_directory(ec)) {
          if (p.filename().native().starts_with(".") ||
              (it.depth() == 0 && p.filename() == "environments"))
            it.disable_recursion_pending();
          continue;
        }
        if (is_request_file_name(p) && !claimed_paths().contains(p))
          loose->push_back(p);
      }
    }
    return *loose;
  }

  // Where a request whose file is not on disk was read from: its name below the place its
  // folder moved from, else a file the tree no longer names that holds this very request (a
  // rename or a move to another folder), one in the same folder first.
  std::optional<fs::path> moved_request_source(const fs::path &parent, const fs::path &path,
                                               const RequestState &request) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)))
      return std::nullopt;
    if (auto from = moved_dirs.find(parent); from != moved_dirs.end())
      if (const fs::path same = from->second / path.filename(); unclaimed_file(same))
        return same;
    std::optional<fs::path> found;
    for (const auto &candidate : loose_request_files()) {
      if (taken.contains(candidate) || (found && found->parent_path() == parent))
        continue;
      auto text = existing_text(candidate);
      if (!text)
        continue;
      auto theirs = opencollection::decode_existing_request(
          *text, inherited_auth(), candidate.stem().string(), unstated_syntax);
      if (theirs && theirs->second == request && (!found || candidate.parent_path() == parent))
        found = candidate;
    }
    return found;
  }

  void write_folder_in(const fs::path &dir, const FolderNode &folder, std::int64_t order) {
    const fs::path file = dir / "folder.yml";
    FolderMemo *memo = nullptr;
    if (uses_memo()) {
      memo = saved_level(dir, folder.children, &folder, order);
      if (!memo)
        return;
    }
    auto split = split_variable_secrets("folder/" + folder.id, folder.variables);
    merge_overlay_entries(overlays.variable_secrets, "", split.secrets);
    if (memo)
      memo->variable_secrets = split.secrets;
    std::optional<std::string> existing;
    if (linked) {
      // A renamed folder's directory moves: its folder.yml changes only by the new name.
      fs::path source = dir;
      if (auto from = moved_folder_source(dir, folder)) {
        source = *from;
        moved_dirs.insert_or_assign(dir, source);
        plan.moved_from.insert_or_assign(file, source / "folder.yml");
        // Left with files that are not the system's, it stays; otherwise it goes.
        plan.drop_when_empty.push_back(source);
      }
      existing = existing_text(source / "folder.yml");
      // A folder of the user's that never had a folder.yml gets none while it has nothing to say.
      std::error_code ec;
      const bool says_nothing = !existing && fs::is_directory(fs::symlink_status(source, ec)) &&
                                split.rows.empty() && folder.runtime.empty() &&
                                folder.name == dir.filename().string();
      if (!says_nothing)
        plan_linked_scope(plan, file, existing, folder.name,
                          utf8_or(dir.filename().string(), folder.name), "folder", order,
                          split.rows, folder.runtime, unstated_syntax);
      if (source != dir && existing && !plan.writes.contains(file))
        plan.write(file, *existing);
    } else if (auto text =
                   managed_scope_text(folder.name, split.rows, folder.runtime, folder.id, order)) {
      plan.write(file, std::move(*text));
    }
    if (existing) {
      scope_texts.push_back(*existing);
      inherited.reset();
      scope_offset.reset();
    }
    if (memo)
      saved_children(dir, folder.children, *memo);
    else
      nodes(dir, folder.children);
    if (existing) {
      scope_texts.pop_back();
      inherited.reset();
      scope_offset.reset();
    }
  }

  // A linked file is another program's: the paths it names stay in it as they are, and only a
  // path that differs from it (chosen on this computer) goes to the overlay.
  void keep_shared_paths(const fs::path &path, SplitRequest &split) {
    auto text = existing_text(path);
    if (!text)
      return;
    auto theirs = opencollection::decode_existing_request(*text, inherited_auth(),
                                                          path.stem().string(), unstated_syntax);
    if (!theirs)
      return;
    for (auto it = split.paths.begin(); it != split.paths.end();) {
      const std::string *in_file = request_field_at(theirs->second, it->first);
      std::string *ours = request_field_at(split.request, it->first);
      if (in_file && ours)
        *ours = *in_file;
      it = in_file && *in_file == it->second ? split.paths.erase(it) : std::next(it);
    }
  }

  RequestMemo write_request(const fs::path &parent, const RequestItem &item, std::int64_t order) {
    auto split = split_request_secrets(item.request);
    const fs::path path = request_file_path(parent, root, item, linked);
    // A renamed or moved request's file moves as it is: only what the move changes is merged.
    std::optional<fs::path> source;
    // A file this process rendered at its path before is there: no look for where it was.
    if (linked && !plan.keys_only &&
        !(plan.rendered_before && plan.rendered_before->contains(path.native())))
      source = moved_request_source(parent, path, split.request);
    if (source) {
      taken.insert(*source);
      plan.moved_from.insert_or_assign(path, *source);
    }
    if (linked && !split.paths.empty())
      keep_shared_paths(source ? *source : path, split);
    const std::string owner = request_owner_key(collection_id, item.id, linked);
    merge_overlay_entries(overlays.request_secrets, owner, split.secrets);
    merge_overlay_entries(overlays.request_paths, owner, split.paths);
    RequestFileMeta meta;
    meta.order = order;
    meta.keeps_order = keeps_order;
    meta.kind = "collection_request";
    meta.id = item.id;
    meta.time_ms = item.saved_at_ms;
    meta.response_id = item.response_id;
    const std::size_t refused_before = plan.not_written.size();
    write_request_file(plan, path, item.name, inherited_auth(), meta, linked, split.request,
                       unstated_syntax, source ? &*source : nullptr,
                       linked ? scope_sequence_offset() : std::optional<std::size_t>());
    if (plan.not_written.size() > refused_before)
      plan.refused_requests.emplace_back(collection_id, item.id);
    if (!uses_memo())
      return {};
    // Keys taken from a read stand for the files as they were read.
    const bool planned = plan.keys_only || plan.writes_path(path);
    return {.id = item.id,
            .digest = request_item_digest(item),
            .read = plan.keys_only ? &item : nullptr,
            .order = order,
            .path = path.native(),
            .owner = owner,
            .secrets = std::move(split.secrets),
            .paths = std::move(split.paths),
            .planned = planned};
  }

  // The profile's own trees are compared with what they were last saved from, level by level:
  // a level equal to its memo with everything below it is neither rendered nor listed.
  bool same_as_saved(const FolderMemo &memo, const fs::path &dir,
                     const std::vector<CollectionNode> &items, const FolderNode *folder,
                     std::int64_t order) {
    if (plan.edits_located)
      return same_as_told(memo, dir.native(), items, folder, order);
    if (!memo.self_contained)
      return false;
    if (folder && (memo.order != order || !same_fields(memo.fields, *folder)))
      return false;
    if (memo.children.size() != items.size())
      return false;
    const auto orders = child_orders(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (const auto *request = std::get_if<RequestItem>(&items[i])) {
        const auto *was = std::get_if<RequestMemo>(&memo.children[i]);
        if (!was || !was->planned || was->order != orders[i] || !same_item(*was, *request))
          return false;
        continue;
      }
      const auto &sub = std::get<FolderNode>(items[i]);
      const fs::path sub_dir = folder_directory(dir, root, sub, linked);
      const auto *was = std::get_if<std::string>(&memo.children[i]);
      if (!was || *was != sub_dir.native())
        return false;
      auto at = plan.memo->levels.find(*was);
      if (at == plan.memo->levels.end())
        return false;
      if (verified.contains(&at->second))
        continue;
      if (!same_as_saved(at->second, sub_dir, sub.children, &sub, orders[i]))
        return false;
      verified.insert(&at->second);
    }
    return true;
  }

  // With the edits known, a level none of whose nodes was edited is as saved, orders and
  // directories included: nothing of it is compared or made again.
  bool same_as_told(const FolderMemo &memo, std::string_view dir,
                    const std::vector<CollectionNode> &items, const FolderNode *folder,
                    std::int64_t order) {
    if (!memo.self_contained || !memo.all_planned || memo.children.size() != items.size())
      return false;
    if (folder && (memo.order != order || !same_fields(memo.fields, *folder)))
      return false;
    // An edited request shows in the level it was saved in; one added shows in the count of
    // the level it went to, or in the level of a node it took the place of.
    for (const auto &edited : plan.edited_dirs)
      if (edited == dir ||
          (edited.size() > dir.size() && edited.starts_with(dir) && edited[dir.size()] == '/'))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto *sub = std::get_if<FolderNode>(&items[i]);
      if (!sub)
        continue;
      const FolderMemo *level = told_level(memo.children[i], *sub);
      if (!level)
        return false;
      if (verified.contains(level))
        continue;
      if (!same_as_told(*level, std::get<std::string>(memo.children[i]), sub->children, sub,
                        level->order))
        return false;
      verified.insert(level);
    }
    return true;
  }

  // The memo of a folder none of whose own fields was edited, found by the directory it was
  // saved in, which its name and id still give.
  const FolderMemo *told_level(const std::variant<RequestMemo, std::string> &child,
                               const FolderNode &folder) const {
    const auto *dir = std::get_if<std::string>(&child);
    if (!plan.edited || !dir || plan.edited->contains(folder.id))
      return nullptr;
    auto at = plan.memo->levels.find(*dir);
    if (at == plan.memo->levels.end() || at->second.fields.id != folder.id)
      return nullptr;
    return &at->second;
  }

  // Known edits spare the comparison of everything else.
  bool same_item(const RequestMemo &was, const RequestItem &item) const {
    if (plan.edited)
      return was.id == item.id && !plan.edited->contains(item.id);
    if (was.read == &item && !plan.memo->read_from.empty())
      return was.id == item.id;
    return was.id == item.id && was.digest == request_item_digest(item);
  }
  bool same_fields(const FolderNode &was, const FolderNode &folder) const {
    if (plan.edited)
      return was.id == folder.id && !plan.edited->contains(folder.id);
    return was == folder_fields(folder);
  }

  // An unchanged level gives the overlays what it gave last time.
  void reuse_saved(const std::string &dir) {
    const FolderMemo &memo = plan.memo->levels.at(dir);
    plan.memo->seen.insert(dir);
    merge_overlay_entries(overlays.variable_secrets, "", memo.variable_secrets);
    merge_overlay_entries(overlays.request_secrets, "", memo.request_secrets);
    merge_overlay_entries(overlays.request_paths, "", memo.request_paths);
    for (const auto &folder : memo.folders)
      reuse_saved(folder);
  }

  // Takes a level from its memo when nothing in it changed; else the memo to fill.
  FolderMemo *saved_level(const fs::path &dir, const std::vector<CollectionNode> &items,
                          const FolderNode *folder, std::int64_t order) {
    const std::string &key = dir.native();
    auto at = plan.memo->levels.find(key);
    const bool known = at != plan.memo->levels.end();
    if (known && takes_memo() &&
        (verified.contains(&at->second) || same_as_saved(at->second, dir, items, folder, order))) {
      reuse_saved(key);
      plan.unchanged_trees.insert(key);
      return nullptr;
    }
    sweep_all = sweep_all || (known && !at->second.self_contained);
    if (known)
      this->known.insert(key);
    plan.memo->seen.insert(key);
    FolderMemo &memo = plan.memo->levels[key];
    memo.fields = folder ? folder_fields(*folder) : FolderNode{};
    memo.order = order;
    memo.variable_secrets.clear();
    memo.self_contained = true;
    return &memo;
  }

  // The children of a changed level: requests equal to their memo keep their files.
  void saved_children(const fs::path &dir, const std::vector<CollectionNode> &items,
                      FolderMemo &memo) {
    const auto orders = child_orders(items);
    bool same_entries = known.contains(dir.native()) && memo.children.size() == items.size();
    memo.children.resize(items.size());
    memo.request_secrets.clear();
    memo.request_paths.clear();
    memo.folders.clear();
    memo.all_planned = true;
    std::vector<std::string> changed_below;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (const auto *request = std::get_if<RequestItem>(&items[i])) {
        const auto *was = std::get_if<RequestMemo>(&memo.children[i]);
        if (takes_memo() && was && was->planned && was->order == orders[i] &&
            same_item(*was, *request)) {
          plan.unchanged.insert(fs::path(was->path));
          merge_overlay_entries(overlays.request_secrets, was->owner, was->secrets);
          merge_overlay_entries(overlays.request_paths, was->owner, was->paths);
        } else {
          const std::string before = was ? was->path : std::string();
          memo.children[i] = write_request(dir, *request, orders[i]);
          same_entries =
              same_entries && was && std::get<RequestMemo>(memo.children[i]).path == before;
        }
        const auto &now = std::get<RequestMemo>(memo.children[i]);
        memo.all_planned = memo.all_planned && now.planned;
        plan.memo->level_of.insert_or_assign(request->id, dir.native());
        merge_overlay_entries(memo.request_secrets, now.owner, now.secrets);
        merge_overlay_entries(memo.request_paths, now.owner, now.paths);
        if (linked && !directly_in(now.path, dir))
          memo.self_contained = false;
        continue;
      }
      const auto &sub = std::get<FolderNode>(items[i]);
      // A folder the edits did not reach is handed on whole, its directory as it was.
      if (const FolderMemo *level =
              takes_memo() && plan.edits_located ? told_level(memo.children[i], sub) : nullptr) {
        const std::string &sub_key = std::get<std::string>(memo.children[i]);
        if (verified.contains(level) ||
            same_as_told(*level, sub_key, sub.children, &sub, orders[i])) {
          reuse_saved(sub_key);
          plan.unchanged_trees.insert(sub_key);
          plan.memo->level_of.insert_or_assign(sub.id, dir.native());
          memo.folders.push_back(sub_key);
          continue;
        }
      }
      const fs::path sub_dir = told_level(memo.children[i], sub)
                                   ? fs::path(std::get<std::string>(memo.children[i]))
                                   : folder_directory(dir, root, sub, linked);
      if (linked && !directly_in(sub_dir.native(), dir))
        memo.self_contained = false;
      const auto *was = std::get_if<std::string>(&memo.children[i]);
      same_entries = same_entries && was && *was == sub_dir.native();
      memo.children[i] = sub_dir.native();
      memo.folders.push_back(sub_dir.native());
      plan.memo->level_of.insert_or_assign(sub.id, dir.native());
      write_folder_in(sub_dir, sub, orders[i]);
      if (!plan.unchanged_trees.contains(sub_dir.native()))
        changed_below.push_back(sub_dir.native());
    }
    sweep_all = sweep_all || !memo.self_contained;
    // Its directory holds what the last save left there: a sweep enters only what changed.
    if (same_entries && takes_memo() && memo.self_contained)
      plan.same_entries.insert_or_assign(dir.native(), std::move(changed_below));
  }

  static std::vector<std::int64_t> child_orders(const std::vector<CollectionNode> &items) {
    std::vector<std::int64_t> stored;
    stored.reserve(items.size());
    for (const auto &node : items)
      stored.push_back(std::visit([](const auto &n) { return n.order; }, node));
    return assign_orders(stored);
  }

  // A keys-only pass with a memo fills it from a read; it takes nothing from it.
  bool uses_memo() const { return plan.memo != nullptr; }
  bool takes_memo() const { return !plan.keys_only; }

  // The tree's root level.
  void root_nodes(const std::vector<CollectionNode> &items) {
    if (!uses_memo()) {
      nodes(root, items);
      return;
    }
    if (FolderMemo *memo = saved_level(root, items, nullptr, 0))
      saved_children(root, items, *memo);
  }

  std::optional<std::size_t> scope_sequence_offset() {
    if (!scope_offset) {
      scope_offset.emplace();
      for (auto text = scope_texts.rbegin(); text != scope_texts.rend() && !*scope_offset; ++text)
        *scope_offset = opencollection::text_sequence_offset(*text);
    }
    return *scope_offset;
  }

  const AuthState &inherited_auth() {
    if (inherited)
      return *inherited;
    if (!linked)
      return inherited.emplace();
    // The request's secrets are split off before it is compared with what it inherits, so the
    // inherited authentication must lose the same fields, or `auth: inherit` turns explicit.
    RequestState from_files;
    from_files.auth = opencollection::inherited_auth_from_files(scope_texts);
    return inherited.emplace(split_request_secrets(from_files).request.auth);
  }
};

// The files of a linked tree's levels, but for the directories the sweep skips.
void collect_paths(const fs::path &parent, const fs::path &root,
                   const std::vector<CollectionNode> &items, PathSet &keep, const DirSet *skip) {
  for (const auto &node : items) {
    if (const auto *request = std::get_if<RequestItem>(&node)) {
      keep.insert(request_file_path(parent, root, *request, true));
      continue;
    }
    const auto &folder = std::get<FolderNode>(node);
    const fs::path dir = folder_directory(parent, root, folder, true);
    if (skip && skip->contains(dir.native()))
      continue;
    keep.insert(dir / "folder.yml");
    collect_paths(dir, root, folder.children, keep, skip);
  }
}

bool same_rows(const std::vector<EnvVar> &a, const std::vector<EnvVar> &b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].enabled != b[i].enabled ||
        a[i].secret != b[i].secret || a[i].kind != b[i].kind)
      return false;
  return true;
}

// A link in the environments folder is not read, as the reader reads none: its target may lie
// outside the collection.
std::optional<std::string> environment_text(const fs::path &path) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec)))
    return std::nullopt;
  return existing_text(path);
}

std::optional<CollectionEnvironment> parsed_environment(const fs::path &path,
                                                        std::string_view fallback) {
  auto text = environment_text(path);
  if (!text)
    return std::nullopt;
  auto env = opencollection::parse_environment_file(
      *text, opencollection::environment_default_name(fallback));
  return env ? std::optional(std::move(*env)) : std::nullopt;
}

// An environment file of the user's changes only where its rows do: edited rows are rewritten
// in place and the rest of its text stays as it is. A ".local.yml" file's name is not its own.
// `moved_from` is the text of the file a renamed environment was read from: the file moves to
// `path` with its bytes, only its name changed.
void plan_environment_file(TreeWritePlan &plan, const fs::path &path, std::string_view stem,
                           const std::string &name, const std::vector<EnvVar> &rows,
                           const std::function<std::size_t()> &offset, bool named = true,
                           std::optional<std::string> moved_from = std::nullopt) {
  bool changed = moved_from.has_value();
  auto text = changed ? std::move(moved_from) : environment_text(path);
  std::optional<CollectionEnvironment> current;
  if (text)
    if (auto env = opencollection::parse_environment_file(
            *text, opencollection::environment_default_name(stem)))
      current = std::move(*env);
  if (current && named && current->name != name)
    if (auto renamed = opencollection::patch_environment_name(*text, name)) {
      text = std::move(renamed);
      current->name = name;
      changed = true;
    }
  if (current && (!named || current->name == name)) {
    if (same_rows(current->variables, rows)) {
      if (changed)
        plan.write(path, std::move(*text));
      return;
    }
    if (auto patched = opencollection::patch_environment_rows(*text, rows)) {
      plan.write(path, std::move(*patched));
      return;
    }
  }
  if (auto fresh = environment_file_text(name, rows, offset()))
    plan.write(path, std::move(*fresh));
}

bool has_yml_extension_any_case(const fs::path &path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0)
    return false;
  return iequals_ascii(std::string_view(name).substr(dot + 1), "yml");
}

void linked_environments(TreeWritePlan &plan, const LibraryCollection &collection,
                         const fs::path &collection_folder, FieldTextMap &variable_secrets) {
  const fs::path folder = collection_folder / "environments";
  PathSet written;
  std::set<std::string> stems;
  bool any_local = false;
  // The files the environments were read from keep their names ("DEV.yml" stays so); files
  // holding one name go to its environments in the order the reader lists them.
  std::map<std::string, std::vector<fs::path>> read_from;
  // Files no environment has the name of any more: where a renamed one was.
  std::vector<std::pair<fs::path, CollectionEnvironment>> renamed_from;
  {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entry_ec;
      const auto status = it->symlink_status(entry_ec);
      if (!has_yml_extension_any_case(it->path()) ||
          opencollection::is_local_overlay_file(it->path()))
        continue;
      if (fs::is_regular_file(status))
        found.push_back(it->path());
      else if (fs::is_symlink(status))
        stems.insert(it->path().stem().string()); // a new file never takes a link's place
    }
    std::sort(found.begin(), found.end());
    std::set<std::string> names;
    for (const auto &env : collection.environments)
      names.insert(env.name);
    for (const auto &path : found)
      if (auto env = parsed_environment(path, path.stem().string())) {
        read_from[env->name].push_back(path);
        if (!names.contains(env->name))
          renamed_from.emplace_back(path, std::move(*env));
      }
  }
  std::size_t without_file = 0;
  for (const auto &env : collection.environments)
    without_file += !read_from.contains(env.name);
  // A file written anew indents its rows as the folder's other environment files do, else as
  // the collection's own file; read only when one is.
  std::optional<std::size_t> found_offset;
  const std::function<std::size_t()> offset = [&]() -> std::size_t {
    if (found_offset)
      return *found_offset;
    std::optional<std::size_t> said;
    for (auto it = read_from.begin(); it != read_from.end() && !said; ++it)
      if (auto text = existing_text(it->second.front()))
        said = opencollection::text_sequence_offset(*text);
    if (!said)
      if (auto text = existing_text(collection_folder / "opencollection.yml"))
        said = opencollection::text_sequence_offset(*text);
    found_offset = said.value_or(0);
    return *found_offset;
  };
  // Secrets are keyed by the ids the next read gives, not by the ids in memory.
  const auto env_ids =
      opencollection::environment_ids_for_files(collection.id, collection.environments);
  std::map<std::string, std::size_t> files_taken;
  for (std::size_t env_index = 0; env_index < collection.environments.size(); ++env_index) {
    const CollectionEnvironment &env = collection.environments[env_index];
    // Split as the reader lists them, the local rows after the shared ones, so that a local
    // secret is kept under the index its row is read back at, never in its file.
    std::vector<EnvVar> rows = env.variables;
    const auto is_shared = [](const EnvVar &row) { return !row.local; };
    std::stable_partition(rows.begin(), rows.end(), is_shared);
    const std::string prefix = "collection/" + collection.id + "/environment/" + env_ids[env_index];
    auto split = split_variable_secrets(prefix, rows);
    merge_overlay_entries(variable_secrets, "", split.secrets);
    const auto first_local = std::partition_point(split.rows.begin(), split.rows.end(), is_shared);
    std::vector<EnvVar> local_rows(std::make_move_iterator(first_local),
                                   std::make_move_iterator(split.rows.end()));
    split.rows.erase(first_local, split.rows.end());
    for (EnvVar &row : local_rows)
      row.local = false;
    // Renamed since the last save: its old file, found by its rows, or the only one left over
    // when only this environment lacks a file.
    std::optional<fs::path> moved;
    std::string stem = file_slug(env.name);
    if (!read_from.contains(env.name)) {
      auto it = std::find_if(renamed_from.begin(), renamed_from.end(), [&](const auto &f) {
        return same_rows(f.second.variables, split.rows);
      });
      if (it == renamed_from.end() && renamed_from.size() == 1 && without_file == 1)
        it = renamed_from.begin();
      if (it != renamed_from.end()) {
        moved = it->first;
        // A folder that names its files as its environments ("Local.yml") keeps doing so.
        if (it->first.stem().string() == it->second.name && is_safe_file_name(env.name) &&
            !opencollection::is_local_overlay_file(env.name + ".yml"))
          stem = env.name;
        renamed_from.erase(it);
      }
    }
    // Names whose slugs collide ("Тест", "Прод") each keep a file of their own, and so do
    // files holding one name.
    std::optional<fs::path> own;
    if (auto at = read_from.find(env.name); at != read_from.end()) {
      std::size_t &next = files_taken[env.name];
      if (next < at->second.size() && !stems.contains(at->second[next].stem().string())) {
        own = at->second[next];
        stem = own->stem().string();
      }
      ++next;
    }
    for (int n = 2; stems.contains(stem); ++n)
      stem = file_slug(env.name) + "-" + std::to_string(n);
    stems.insert(stem);
    // Its own file as it is spelled ("Dev.YML").
    const fs::path shared = own ? *own : folder / (stem + ".yml");
    written.insert(shared);
    plan_environment_file(plan, shared, stem, env.name, split.rows, offset, true,
                          moved ? existing_text(*moved) : std::nullopt);
    if (moved && *moved != shared)
      plan.moved_from.emplace(shared, *moved);
    const fs::path local = opencollection::environment_local_path(shared);
    if (local_rows.empty()) {
      if (parsed_environment(local, stem))
        plan.remove(local);
      continue;
    }
    any_local = true;
    written.insert(local);
    plan_environment_file(plan, local, stem, env.name, local_rows, offset, false,
                          moved ? environment_text(opencollection::environment_local_path(*moved))
                                : std::nullopt);
    if (moved && *moved != shared)
      plan.moved_from.emplace(local, opencollection::environment_local_path(*moved));
  }
  if (any_local) {
    const fs::path ignore = folder / ".gitignore";
    std::string text = existing_text(ignore).value_or("");
    bool present = false;
    std::string_view rest = text;
    while (!rest.empty() && !present) {
      const auto nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
      present = line == "*.local.yml";
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    if (!present) {
      if (!text.empty() && text.back() != '\n')
        text += '\n';
      text += "*.local.yml\n";
      plan.write(ignore, std::move(text));
    }
  }
  // Sweep: environment files nobody writes any more; anything else stays.
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)))
    return;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    const auto status = it->symlink_status(entry_ec);
    const fs::path &path = it->path();
    if (entry_ec || !fs::is_regular_file(status) || !has_yml_extension_any_case(path) ||
        written.contains(path))
      continue;
    if (opencollection::is_local_overlay_file(path)) {
      const std::string stem = path.stem().string();
      const auto at = stem.rfind(".local");
      const fs::path shared =
          folder / ((at == std::string::npos ? std::string() : stem.substr(0, at)) + ".yml");
      if (written.contains(shared))
        continue;
    }
    if (parsed_environment(path, ""))
      plan.remove(path);
    else
      plan.kept.push_back(path);
  }
}

} // namespace

fs::path folder_directory(const fs::path &parent, const fs::path &root, const FolderNode &folder,
                          bool linked) {
  if (linked && folder.id.size() >= 10 && folder.id.starts_with("oc-folder-"))
    return join_relative_path(root, std::string_view(folder.id).substr(10));
  const std::string id = is_safe_file_name(folder.id) ? folder.id : path_safe_name(folder.id);
  return parent / (file_slug(folder.name) + "--" + id);
}

void write_managed_environment_file(TreeWritePlan &plan, const fs::path &path,
                                    std::string_view name, std::string_view prefix,
                                    std::string_view id, const std::vector<EnvVar> &rows,
                                    std::int64_t order, FieldTextMap &variable_secrets) {
  auto split = split_variable_secrets(prefix, rows);
  merge_overlay_entries(variable_secrets, "", split.secrets);
  if (auto text = managed_environment_text(name, split.rows, id, order))
    plan.write(path, std::move(*text));
}

void write_environment_folder(TreeWritePlan &plan, const fs::path &base,
                              const std::vector<CollectionEnvironment> &environments,
                              std::string_view prefix, FieldTextMap &variable_secrets) {
  std::vector<std::int64_t> stored;
  stored.reserve(environments.size());
  for (const auto &env : environments)
    stored.push_back(env.order);
  const auto orders = assign_orders(stored);
  for (std::size_t i = 0; i < environments.size(); ++i) {
    const auto &env = environments[i];
    auto name = entity_file_name(env.name, env.id, "yml");
    const fs::path file = base / "environments" / (name ? *name : path_safe_name(env.id) + ".yml");
    write_managed_environment_file(plan, file, env.name,
                                   std::string(prefix) + "environment/" + env.id, env.id,
                                   env.variables, orders[i], variable_secrets);
  }
}

void write_collection_folder(TreeWritePlan &plan, const LibraryCollection &collection,
                             std::int64_t order, const fs::path &collection_folder,
                             const fs::path &tree_folder, bool linked,
                             OverlayAccumulators &overlays, bool keeps_order) {
  auto split = split_variable_secrets("collection/" + collection.id, collection.variables);
  merge_overlay_entries(overlays.variable_secrets, "", split.secrets);
  const fs::path root_file = collection_folder / "opencollection.yml";
  TreeWriter tree{plan, tree_folder, collection_folder, linked, overlays, collection.id, {}};
  tree.all_items = &collection.items;
  tree.keeps_order = linked && keeps_order;
  if (linked) {
    const auto existing = existing_text(root_file);
    if (existing)
      tree.scope_texts.push_back(*existing);
    tree.unstated_syntax = opencollection::unstated_script_syntax(existing.value_or(""));
    plan_linked_scope(plan, root_file, existing, collection.name,
                      utf8_or(collection_folder.filename().string(), "Collection"), std::nullopt,
                      std::nullopt, split.rows, collection.runtime, tree.unstated_syntax);
    linked_environments(plan, collection, collection_folder, overlays.variable_secrets);
  } else {
    if (auto text = managed_scope_text(collection.name, split.rows, collection.runtime,
                                       collection.id, order))
      plan.write(root_file, std::move(*text));
    write_environment_folder(plan, collection_folder, collection.environments,
                             "collection/" + collection.id + "/", overlays.variable_secrets);
  }
  tree.root_nodes(collection.items);
  // A keys-only pass deletes nothing. Levels taken as written are self-contained, so their
  // directories hold nothing stale; a level that is not so has the whole tree swept.
  if (linked && !plan.keys_only) {
    const DirSet *skip = tree.sweep_all ? nullptr : &plan.unchanged_trees;
    if (skip && skip->contains(tree_folder.native()))
      return;
    PathSet keep;
    collect_paths(tree_folder, tree_folder, collection.items, keep, skip);
    plan_stale_collection_files(plan, tree_folder, keep, skip);
  }
}

} // namespace selvor::persistence
