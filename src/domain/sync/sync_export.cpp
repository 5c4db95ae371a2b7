#include "domain/sync/sync_export.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/documents/envelope.h"
#include "domain/documents/profile.h"

#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/persistence/collection_folder_writer.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/env_file.h"
#include "domain/sync/key_file.h"
#include "domain/sync/sync_changes.h"
#include "domain/sync/sync_git.h"
#include "domain/yaml/yaml_parse.h"
#include "platform/process_id.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using Done = std::expected<void, Error>;

std::unexpected<Error> failed(const std::error_code &ec) {
  return std::unexpected(Error(ec.message()));
}

bool is_real_folder(const fs::path &p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

std::vector<std::string> names_in(const fs::path &folder, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_real_folder(it->path()) == folders)
      out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

Done copy_entry(const fs::path &from, const fs::path &to);

Done copy_dir_recursive(const fs::path &from, const fs::path &to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec)
    return failed(ec);
  fs::directory_iterator it(from, ec);
  if (ec)
    return failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (auto copied = copy_entry(it->path(), to / it->path().filename()); !copied)
      return copied;
  }
  if (ec)
    return failed(ec);
  return {};
}

// A folder whole; anything else (a link included) as the file it leads to.
Done copy_entry(const fs::path &from, const fs::path &to) {
  if (is_real_folder(from))
    return copy_dir_recursive(from, to);
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec)
    return failed(ec);
  return {};
}

std::optional<std::string> read_text(const fs::path &file, std::error_code &ec) {
  auto text = whole_file_if_readable(file);
  if (!text)
    ec = fs::exists(file, ec) ? std::make_error_code(std::errc::permission_denied)
                              : std::error_code{};
  return text;
}

Done write_text(const fs::path &file, std::string_view text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec)
    return failed(ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out)
    return std::unexpected(fmt::format("Could not write {}", file.string()));
  return {};
}

std::optional<std::string> environment_file_id(std::string_view text) {
  auto doc = yaml::parse_yaml_document(text);
  if (!doc)
    return std::nullopt;
  const yaml::YamlNode *node = &*doc;
  for (std::string_view key : {"extensions", "selvor", "id"}) {
    node = node->is_mapping() ? node->find(key) : nullptr;
    if (!node)
      return std::nullopt;
  }
  return node->is_string() ? std::optional(node->text) : std::nullopt;
}

struct EnvExport {
  const fs::path &target;
  const StoredEnvKey &key;
  std::vector<std::string> ids;

  Done file(const fs::path &source, const std::string &repo_path) {
    std::error_code ec;
    auto text = read_text(source, ec);
    if (!text)
      return ec ? failed(ec) : Done{};
    if (auto id = environment_file_id(*text))
      ids.push_back(std::move(*id));
    return write_text(target / repo_path, seal_env_file(key.key, repo_path, *text));
  }
};

Done export_environments(const fs::path &workspace, const fs::path &target,
                         const fs::path &data_root, const StoredEnvKey &key,
                         const FieldTextMap &collection_secrets) {
  EnvExport env{target, key, {}};
  if (auto r = env.file(workspace / "globals.yml", "globals.yml"); !r)
    return r;
  for (const auto &name : names_in(workspace / "environments", false))
    if (auto r = env.file(workspace / "environments" / name, "environments/" + name); !r)
      return r;
  for (const auto &collection : names_in(workspace / "collections", true)) {
    const fs::path folder = workspace / "collections" / collection / "environments";
    for (const auto &name : names_in(folder, false))
      if (auto r = env.file(folder / name,
                            fmt::format("collections/{}/environments/{}", collection, name));
          !r)
        return r;
  }
  const std::string secrets = collect_env_secrets(data_root, env.ids, collection_secrets);
  if (!secrets.empty())
    if (auto r = write_text(target / "environments" / "secrets.json",
                            seal_env_file(key.key, "environments/secrets.json", secrets));
        !r)
      return r;
  return write_text(target / "encryption.json", serialize_key_file(key.keyfile) + "\n");
}

// The workspace's record without its links: they name folders of this machine (its own
// collections travel as collections), and another machine's would undo them on every sync.
// A file that does not read goes as it is.
Done export_workspace_document(const fs::path &from, const fs::path &to) {
  std::error_code ec;
  const auto text = read_text(from, ec);
  if (!text)
    return copy_entry(from, to);
  auto document = parse_workspace_document(*text);
  if (!document)
    return copy_entry(from, to);
  document->linked_collections.clear();
  return write_text(to, write_stored_document(*document));
}

Done export_workspace(const fs::path &workspace, const fs::path &target, const SyncScope &scope) {
  std::error_code ec;
  fs::directory_iterator it(workspace, ec);
  if (ec)
    return failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if ((name == "history" && !scope.history) || (name == "favorites" && !scope.favorites) ||
        (name == "collections" && !scope.collections) || name == "globals.yml" ||
        name == "environments")
      continue;
    if (name == "collections" && is_real_folder(it->path())) {
      fs::directory_iterator inner(it->path(), ec);
      if (ec)
        return failed(ec);
      fs::create_directories(target / "collections", ec);
      for (fs::directory_iterator end2; !ec && inner != end2; inner.increment(ec)) {
        const fs::path dest = target / "collections" / inner->path().filename();
        if (!is_real_folder(inner->path())) {
          if (auto r = copy_entry(inner->path(), dest); !r)
            return r;
          continue;
        }
        fs::create_directories(dest, ec);
        fs::directory_iterator files(inner->path(), ec);
        for (fs::directory_iterator end3; !ec && files != end3; files.increment(ec)) {
          if (files->path().filename() == "environments")
            continue;
          if (auto r = copy_entry(files->path(), dest / files->path().filename()); !r)
            return r;
        }
      }
      if (ec)
        return failed(ec);
      continue;
    }
    if (name == "workspace.json") {
      if (auto r = export_workspace_document(it->path(), target / name); !r)
        return r;
      continue;
    }
    if (auto r = copy_entry(it->path(), target / name); !r)
      return r;
  }
  if (ec)
    return failed(ec);
  return {};
}

// A folder of the work tree that this commit does not write, moved beside the clone while the
// work tree is emptied and refilled.
struct KeptAside {
  fs::path place;
  fs::path aside;
};

std::vector<KeptAside> keep_aside(const fs::path &work_tree, const SyncScope &scope,
                                  bool exports_environments, std::expected<void, Error> &r) {
  std::vector<std::string> paths;
  for (auto [name, ticked] :
       {std::pair{"history", scope.history}, std::pair{"favorites", scope.favorites},
        std::pair{"collections", scope.collections}})
    if (!ticked)
      paths.emplace_back(name);
  if (!exports_environments) {
    for (const char *name : {"environments", "globals.yml", "encryption.json"})
      paths.emplace_back(name);
    if (scope.collections)
      for (const auto &collection : names_in(work_tree / "collections", true))
        paths.push_back("collections/" + collection + "/environments");
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::vector<KeptAside> kept;
  std::size_t n = 0;
  for (const auto &path : paths) {
    const fs::path place = work_tree / path;
    std::error_code ec;
    if (fs::symlink_status(place, ec).type() == fs::file_type::not_found)
      continue;
    std::string label = path;
    std::replace(label.begin(), label.end(), '/', '+');
    const fs::path aside =
        work_tree.parent_path() /
        fmt::format(".selvor-keep-{}-{}-{}-{}", label, platform::current_process_id(), ms, n++);
    fs::rename(place, aside, ec);
    if (ec) {
      r = failed(ec);
      break;
    }
    kept.push_back({place, aside});
  }
  return kept;
}

Done put_back(const std::vector<KeptAside> &kept) {
  for (const auto &k : kept) {
    std::error_code ec;
    fs::remove_all(k.place, ec);
    // A collection's environments go back only where the collection still is.
    if (!fs::exists(k.place.parent_path(), ec)) {
      fs::remove_all(k.aside, ec);
      continue;
    }
    fs::rename(k.aside, k.place, ec);
    if (ec)
      return failed(ec);
  }
  return {};
}

} // namespace

std::string collect_env_secrets(const fs::path &data_root, const std::vector<std::string> &ids,
                                const FieldTextMap &extra) {
  std::error_code ec;
  auto text = read_text(data_root / "local" / "secrets" / "environments.json", ec);
  std::optional<JsonValue> value;
  if (text)
    if (auto parsed = parse_json(*text); parsed && parsed->is_object())
      value = std::move(*parsed);
  // The overlay file keeps its entries under "values"; the branch's file has the same form.
  const JsonValue *found = value ? value->find("values") : nullptr;
  const JsonValue no_values = JsonValue::object();
  const JsonValue *values = found && found->is_object() ? found : &no_values;
  std::vector<std::string> prefixes;
  prefixes.reserve(ids.size());
  for (const auto &id : ids)
    prefixes.push_back("environment/" + id + ".");
  std::map<std::string, const JsonValue *> kept;
  for (const auto &member : values->members())
    for (const auto &prefix : prefixes)
      if (member.name.starts_with(prefix) || member.name.find("/" + prefix) != std::string::npos) {
        kept[member.name] = &member.value;
        break;
      }
  std::map<std::string, JsonValue> out;
  for (const auto &[name, v] : kept)
    out.emplace(name, *v);
  for (const auto &[name, v] : extra)
    out.insert_or_assign(name, JsonValue::string(v));
  if (out.empty())
    return {};
  JsonWriter w(JsonLayout::pretty);
  w.begin_object();
  w.key("values");
  w.begin_object();
  for (const auto &[name, v] : out) {
    w.key(name);
    w.value(v);
  }
  w.end_object();
  w.end_object();
  return w.take();
}

namespace {

// In the layout of a profile collection. Their environments go sealed with the workspace's
// when `env_key` is given (their secret values into `env_secrets`), else they stay here.
Done export_own_collections(const fs::path &target, const OwnCollections &own,
                            const StoredEnvKey *env_key, FieldTextMap &env_secrets) {
  persistence::TreeWritePlan plan;
  persistence::OverlayAccumulators overlays;
  std::set<fs::path> env_folders;
  for (const LibraryCollection &c : own) {
    if (c.placeholder || c.header_only)
      continue;
    LibraryCollection copy = c;
    copy.linked_path.clear();
    if (!env_key)
      copy.environments.clear();
    const fs::path folder =
        target / "collections" /
        (persistence::file_slug(c.name) + "--" + persistence::path_safe_name(c.id));
    env_folders.insert(folder / "environments");
    persistence::write_collection_folder(plan, copy, c.order, folder, folder / ".selvor", false,
                                         overlays);
  }
  for (const auto &[path, bytes] : plan.writes) {
    if (env_key && env_folders.contains(path.parent_path())) {
      const std::string repo_path = path.lexically_relative(target).generic_string();
      if (auto r = write_text(path, seal_env_file(env_key->key, repo_path, bytes)); !r)
        return r;
    } else if (auto r = write_text(path, bytes); !r) {
      return r;
    }
  }
  for (auto &[name, value] : overlays.variable_secrets)
    if (name.find("/environment/") != std::string::npos)
      env_secrets.insert_or_assign(name, std::move(value));
  return {};
}

} // namespace

bool is_own_collection_folder(const fs::path &data_root, std::string_view folder) {
  if (folder.empty())
    return false;
  std::error_code ec;
  const fs::path own = fs::weakly_canonical(data_root / "linked-collections", ec);
  const fs::path path = fs::weakly_canonical(fs::path(folder), ec);
  if (ec)
    return false;
  const fs::path rel = path.lexically_relative(own);
  return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

std::expected<void, Error> export_sync_tree(const fs::path &profile, const fs::path &target,
                                            const SyncScope &scope,
                                            const std::optional<std::string> &workspace_folder,
                                            const StoredEnvKey *key, const OwnCollections *own) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec)
    return failed(ec);
  fs::directory_iterator it(profile, ec);
  if (ec)
    return failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "workspaces" && is_real_folder(it->path())) {
      if (!workspace_folder)
        continue;
      const fs::path workspace = it->path() / *workspace_folder;
      if (!fs::exists(workspace, ec))
        continue;
      if (auto r = export_workspace(workspace, target, scope); !r)
        return r;
      const StoredEnvKey *env_key = scope.environments ? key : nullptr;
      FieldTextMap collection_secrets;
      if (own && scope.collections)
        if (auto r = export_own_collections(target, *own, env_key, collection_secrets); !r)
          return r;
      if (env_key)
        if (auto r = export_environments(workspace, target, profile.parent_path(), *env_key,
                                         collection_secrets);
            !r)
          return r;
      continue;
    }
    if (workspace_folder && name != "selvor.json")
      continue;
    if (auto r = copy_entry(it->path(), target / name); !r)
      return r;
  }
  if (ec)
    return failed(ec);
  return {};
}

std::expected<CommitOutcome, Error>
commit_sync_tree(const fs::path &work_tree, const fs::path &profile, const SyncScope &scope,
                 const std::optional<std::string> &workspace_folder, const StoredEnvKey *key,
                 const OwnCollections *own) {
  std::error_code ec;
  if (fs::symlink_status(profile / "selvor.json", ec).type() != fs::file_type::regular)
    return std::unexpected(std::string(profile_not_saved_message));
  std::optional<StoredEnvKey> chosen;
  std::vector<KeptAside> kept;
  Done step;
  if (workspace_folder) {
    if (scope.environments && key) {
      chosen = *key;
      if (auto theirs = read_tree_key_file(work_tree)) {
        if (!key_file_compatible(key->keyfile, *theirs, key->key))
          return std::unexpected(std::string(different_key_message));
        if (key_opens_challenge(*theirs, key->key) && theirs->updated_at > key->keyfile.updated_at)
          chosen->keyfile = *theirs;
      }
    }
    kept = keep_aside(work_tree, scope, chosen.has_value(), step);
  }
  if (step) {
    if (auto cleared = sync::clear_work_tree(work_tree); !cleared)
      step = std::unexpected(cleared.error());
    else
      step = export_sync_tree(profile, work_tree, scope, workspace_folder,
                              chosen ? &*chosen : nullptr, own);
  }
  SELVOR_TRY(put_back(kept));
  if (!step)
    return std::unexpected(step.error());

  auto git = [&](const sync::GitArgs &args) { return sync::run_sync_git(work_tree, args); };
  SELVOR_TRY(git({"add", "-A"}));
  if (git({"diff", "--cached", "--quiet"}))
    return CommitOutcome::nothing_to_commit;
  auto email = git({"config", "user.email"});
  const bool needs_identity = !email || email->empty();
  std::vector<SyncChange> changes;
  if (auto listed = git({"diff", "--cached", "--name-status", "-M"})) {
    std::string_view rest = *listed;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      if (auto change = parse_name_status_line(rest.substr(0, end)))
        changes.push_back(std::move(*change));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
  } else {
    return std::unexpected(listed.error());
  }
  sync::GitArgs args{"-c", "commit.gpgsign=false"};
  if (needs_identity)
    args.insert(args.end(),
                {"-c", "user.name=Selvor Sync", "-c", "user.email=sync@selvor.invalid"});
  args.insert(args.end(), {"commit", "-q", "-m", sync_commit_message(changes)});
  SELVOR_TRY(git(args));
  return CommitOutcome::committed;
}

} // namespace selvor
