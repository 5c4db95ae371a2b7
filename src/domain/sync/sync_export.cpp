#include "domain/sync/sync_export.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/documents/envelope.h"
#include "domain/documents/profile.h"

#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/persistence/collection_folder_writer.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/sync/env_file.h"
#include "domain/sync/key_file.h"
#include "domain/sync/profile_watch.h"
#include "domain/sync/sync_changes.h"
#include "domain/sync/sync_git.h"
#include "domain/yaml/yaml_parse.h"
#include "platform/file_identity.h"
#include "platform/process_id.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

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

std::optional<std::string> read_text(const fs::path &file, std::error_code &ec) {
  auto text = whole_file_if_readable(file);
  // A file that is not there leaves `ec` clear; one that cannot be looked at keeps the look's
  // error, so that no caller takes it for a missing one.
  if (!text && fs::exists(file, ec))
    ec = std::make_error_code(std::errc::permission_denied);
  return text;
}

// The folders down to `dir`; a file or link in the way (left by an earlier branch) goes.
Done make_folders(const fs::path &dir) {
  std::error_code ec;
  if (fs::create_directories(dir, ec); !ec)
    return {};
  fs::path at;
  for (const auto &part : dir) {
    at /= part;
    const auto type = fs::symlink_status(at, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::directory)
      fs::remove(at, ec);
  }
  fs::create_directories(dir, ec);
  if (ec)
    return failed(ec);
  return {};
}

// A file of an earlier export: where it was copied from, and what a stat showed of both.
struct ExportedFile {
  std::string source;
  platform::FileStamp source_stamp;
  platform::FileStamp target_stamp;
  // Both stamps are older than any write in the tick the export began: a later write shows.
  bool settled = false;
  // Copied through a link, from where the profile watch does not look.
  bool link = false;
};
struct ExportRecord {
  // In path order, so that a folder's files lie together.
  std::map<std::string, ExportedFile> files;
  // The profile watch's count the export began at.
  std::optional<std::uint64_t> watched_at;
  std::string state;
};

// What the last export into each folder kept in place left there, for this process.
struct ExportRecords {
  std::mutex mutex;
  // By target and record name.
  std::map<std::pair<fs::path, std::string>, ExportRecord> by_target;
  std::set<fs::path> clean;
};
ExportRecords &export_records() {
  static ExportRecords records;
  return records;
}

// One export. Kept in place, a file whose source and copy both show the stamps an earlier
// export recorded is taken as it is; any other is read, and written only where it differs, so
// that git finds the unchanged files as it left them. Files no export wrote go afterwards.
class TreeExport {
public:
  TreeExport(const fs::path &profile, const fs::path &target, std::optional<InPlaceExport> in_place)
      : target_(target), in_place_(in_place.has_value()) {
    if (!in_place_)
      return;
    touched_ = in_place->touched;
    record_ = {target_, std::move(in_place->record)};
    {
      auto &records = export_records();
      std::lock_guard lock(records.mutex);
      records.clean.erase(target_);
      // Taken out: an export that fails leaves no record to trust.
      if (auto at = records.by_target.find(record_); at != records.by_target.end()) {
        last_ = std::move(at->second);
        records.by_target.erase(at);
      }
    }
    trust_target_ = !in_place->target_state.empty() && last_.state == in_place->target_state;
    // Caught up before any file is read: a write after this shows at the next export.
    auto &watch = sync::ProfileWatch::of(profile);
    watched_at_ = watch.caught_up();
    if (watched_at_ && last_.watched_at)
      changed_ = watch.changed_since(*last_.watched_at);
    if (changed_)
      for (const auto &path : *changed_)
        for (fs::path dir = fs::path(path).parent_path();
             dir.native().size() > profile.native().size() && changed_dirs_.insert(dir).second;
             dir = dir.parent_path()) {
        }
    if (auto now = file_clock_at(target_))
      settled_before_ns_ = *now - in_place->settle.count();
  }

  // A folder whole; anything else (a link included) as the file it leads to.
  Done copy_entry(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    const auto type = fs::symlink_status(from, ec).type();
    bool dirty = true;
    if (changed_) {
      dirty = false;
      for (fs::path at = from; !dirty && at.has_relative_path(); at = at.parent_path())
        dirty = changed_->contains(at.native());
    }
    return copy_entry(from, to, type == fs::file_type::directory, nullptr, dirty,
                      type == fs::file_type::symlink);
  }

  // `in` holds the folders of both when the caller has them open.
  struct Folders {
    const platform::OpenDirectory &from, &to;
  };
  // `changed`: the watch may have seen `from` (or a folder it lies in) change, or cannot tell.
  Done copy_entry(const fs::path &from, const fs::path &to, bool real_folder, const Folders *in,
                  bool changed, bool link) {
    if (real_folder)
      return copy_folder(from, to, changed);
    // A link leads where the watch does not look.
    changed = changed || link;
    if (!in_place_) {
      std::error_code ec;
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec)
        return failed(ec);
      return {};
    }
    if (!changed)
      if (auto at = last_.files.find(to.native()); at != last_.files.end()) {
        const ExportedFile &was = at->second;
        if (was.source == from.native() &&
            (trust_target_ ||
             (was.settled && (in ? in->to.stamp(from.filename().c_str(), false)
                                 : platform::file_stamp(to, false)) == was.target_stamp))) {
          now_.files.insert(last_.files.extract(at));
          return {};
        }
      }
    const std::string name = from.filename().native();
    const auto source = in ? in->from.stamp(name.c_str(), true) : platform::file_stamp(from, true);
    if (source)
      if (auto at = last_.files.find(to.native()); at != last_.files.end()) {
        const ExportedFile &was = at->second;
        if (was.settled && was.source == from.native() && was.source_stamp == *source &&
            (in ? in->to.stamp(name.c_str(), false) : platform::file_stamp(to, false)) ==
                was.target_stamp) {
          now_.files.insert(last_.files.extract(at));
          return {};
        }
      }
    std::error_code ec;
    auto text = read_text(from, ec);
    if (!text)
      return failed(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    SELVOR_TRY(put(to, *text, from, source));
    if (link)
      if (auto at = now_.files.find(to.native()); at != now_.files.end())
        at->second.link = true;
    return {};
  }

  // Trusted on both sides, a folder with no change in or below it is taken whole, as the last
  // export left it, without a look at its files.
  bool take_unchanged_folder(const fs::path &from, const fs::path &to) {
    if (!changed_ || !trust_target_ || changed_dirs_.contains(from))
      return false;
    const std::string prefix = to.native() + "/";
    const std::string source_prefix = from.native() + "/";
    const auto begin = last_.files.lower_bound(prefix);
    auto end = begin;
    for (; end != last_.files.end() && end->first.starts_with(prefix); ++end)
      if (end->second.link || !end->second.source.starts_with(source_prefix))
        return false;
    if (begin == end)
      return false;
    for (auto at = begin; at != end;)
      now_.files.insert(last_.files.extract(at++));
    return true;
  }

  Done copy_folder(const fs::path &from, const fs::path &to, bool changed) {
    changed = changed || !changed_ || changed_->contains(from.native());
    if (!changed && take_unchanged_folder(from, to))
      return {};
    if (auto made = make_folders(to); !made)
      return made;
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec)
      return failed(ec);
    const platform::OpenDirectory from_folder(from), to_folder(to);
    const Folders folders{from_folder, to_folder};
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
      // The type the listing gave: no look at each file for it.
      std::error_code type_ec;
      const bool link = it->is_symlink(type_ec);
      const bool real_folder = !link && it->is_directory(type_ec);
      const bool entry_changed = changed || changed_->contains(it->path().native());
      if (auto copied = copy_entry(it->path(), to / it->path().filename(), real_folder, &folders,
                                   entry_changed, link);
          !copied)
        return copied;
    }
    if (ec)
      return failed(ec);
    return {};
  }

  // `text` into `file`, made from `source` when it was copied.
  Done put(const fs::path &file, std::string_view text, const fs::path &source = {},
           std::optional<platform::FileStamp> source_stamp = std::nullopt) {
    if (in_place_) {
      std::error_code ec;
      const auto type = fs::symlink_status(file, ec).type();
      bool same = false;
      if (type == fs::file_type::regular) {
        auto existing = whole_file_if_readable(file);
        same = existing && *existing == text;
      } else if (type != fs::file_type::not_found) {
        fs::remove_all(file, ec);
      }
      if (!same) {
        SELVOR_TRY(write_text(file, text));
        if (touched_)
          touched_->push_back(file);
      }
      last_.files.erase(file.native());
      ExportedFile done;
      if (source_stamp)
        done.source = source.native();
      if (auto stamp = platform::file_stamp(file, false)) {
        done.target_stamp = *stamp;
        if (source_stamp) {
          done.source_stamp = *source_stamp;
          done.settled = settled(*source_stamp) && settled(*stamp);
        }
      }
      now_.files.insert_or_assign(file.native(), std::move(done));
      return {};
    }
    return write_text(file, text);
  }

  // Kept in place: every file this export did not write goes, with the folders left empty, and
  // what it wrote is recorded for the next one.
  Done finish() {
    if (!in_place_)
      return {};
    if (trust_target_) {
      // The target holds only what the last export wrote: what this one did not write goes.
      for (const auto &[path, file] : last_.files) {
        std::error_code ec;
        fs::remove(path, ec);
        if (touched_)
          touched_->push_back(path);
        for (fs::path dir = fs::path(path).parent_path();
             dir != target_ && dir.native().starts_with(target_.native()) && fs::remove(dir, ec);
             dir = dir.parent_path()) {
        }
      }
    } else if (auto swept = sweep(target_, true); !swept) {
      return swept;
    }
    // Its state is noted once the caller knows the target kept what it wrote (a commit that
    // went through): a push that fails resets the work tree.
    now_.watched_at = watched_at_;
    auto &records = export_records();
    std::lock_guard lock(records.mutex);
    records.by_target.insert_or_assign(record_, std::move(now_));
    return {};
  }

private:
  static Done write_text(const fs::path &file, std::string_view text) {
    if (auto made = make_folders(file.parent_path()); !made)
      return made;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
      return std::unexpected(fmt::format("Could not write {}", file.string()));
    return {};
  }

  // The file clock now, as the disk of `target` keeps it (in ticks of its own): a file written
  // in the same tick has the same time. Read from a file in the folder git never takes in.
  static std::optional<std::int64_t> file_clock_at(const fs::path &target) {
    const fs::path clock = target / ".git" / "selvor-export-clock";
    std::error_code ec;
    fs::create_directories(clock.parent_path(), ec);
    std::ofstream(clock, std::ios::binary | std::ios::trunc) << "\n";
    const auto stamp = platform::file_stamp(clock, false);
    if (!stamp)
      return std::nullopt;
    return stamp->modified_ns;
  }

  bool settled(const platform::FileStamp &stamp) const {
    return std::max(stamp.modified_ns, stamp.changed_ns) < settled_before_ns_;
  }

  Done sweep(const fs::path &folder, bool top) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
      return failed(ec);
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
      const fs::path &path = it->path();
      if (top && path.filename() == ".git")
        continue;
      std::error_code entry_ec;
      if (!it->is_symlink(entry_ec) && it->is_directory(entry_ec)) {
        SELVOR_TRY(sweep(path, false));
        if (fs::is_empty(path, entry_ec))
          fs::remove(path, entry_ec);
      } else if (!now_.files.contains(path.native())) {
        fs::remove(path, entry_ec);
        if (touched_)
          touched_->push_back(path);
      }
      if (entry_ec)
        return failed(entry_ec);
    }
    if (ec)
      return failed(ec);
    return {};
  }

  const fs::path &target_;
  bool in_place_;
  // Nothing is trusted while the clock is not known.
  std::int64_t settled_before_ns_ = std::numeric_limits<std::int64_t>::min();
  ExportRecord last_;
  ExportRecord now_;
  std::vector<fs::path> *touched_ = nullptr;
  std::pair<fs::path, std::string> record_;
  bool trust_target_ = false;
  std::optional<std::uint64_t> watched_at_;
  // What the profile watch saw change since the last export; none: anything may have.
  std::optional<std::unordered_set<std::string>> changed_;
  // The folders holding those changes, at any depth.
  std::set<fs::path> changed_dirs_;
};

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
  TreeExport &out;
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
    return out.put(target / repo_path, seal_env_file(key.key, repo_path, *text));
  }
};

Done export_environments(const fs::path &workspace, const fs::path &target,
                         const fs::path &data_root, const StoredEnvKey &key,
                         const FieldTextMap &collection_secrets, TreeExport &out) {
  EnvExport env{out, target, key, {}};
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
  std::string workspace_id;
  std::error_code ec;
  if (auto text = read_text(workspace / "workspace.json", ec))
    if (auto doc = parse_json(*text); doc && doc->is_object())
      if (const auto *id = doc->find("id"); id && id->is_string())
        workspace_id = id->text();
  const std::string secrets =
      collect_env_secrets(data_root, env.ids, collection_secrets, workspace_id);
  if (!secrets.empty())
    if (auto r = out.put(target / "environments" / "secrets.json",
                         seal_env_file(key.key, "environments/secrets.json", secrets));
        !r)
      return r;
  return out.put(target / "encryption.json", serialize_key_file(key.keyfile) + "\n");
}

// The workspace's record without its links: they name folders of this machine (its own
// collections travel as collections), and another machine's would undo them on every sync.
// A file that does not read goes as it is.
Done export_workspace_document(const fs::path &from, const fs::path &to, TreeExport &out) {
  std::error_code ec;
  const auto text = read_text(from, ec);
  if (!text)
    return out.copy_entry(from, to);
  auto document = parse_workspace_document(*text);
  if (!document)
    return out.copy_entry(from, to);
  document->linked_collections.clear();
  // The name and place each machine gives the workspace are its own ("Default 2" beside a
  // "Default" of its own): the branch keeps the ones it has, or each machine's push would write
  // its own back over the other's.
  if (auto there = read_text(to, ec))
    if (auto theirs = parse_workspace_document(*there); theirs && theirs->id == document->id) {
      document->name = theirs->name;
      document->order = theirs->order;
    }
  return out.put(to, write_stored_document(*document));
}

// The profile's manifest: its id is each machine's own, so the branch keeps the one it has.
Done export_profile_manifest(const fs::path &from, const fs::path &to, TreeExport &out) {
  std::error_code ec;
  const auto text = read_text(from, ec);
  const auto there = read_text(to, ec);
  if (!text || !there)
    return out.copy_entry(from, to);
  auto manifest = parse_profile_manifest(*text);
  auto theirs = parse_profile_manifest(*there);
  if (!manifest || !theirs)
    return out.copy_entry(from, to);
  manifest->profile_id = theirs->profile_id;
  return out.put(to, write_stored_document(*manifest));
}

Done export_workspace(const fs::path &workspace, const fs::path &target, const SyncScope &scope,
                      TreeExport &out) {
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
      SELVOR_TRY(make_folders(target / "collections"));
      for (fs::directory_iterator end2; !ec && inner != end2; inner.increment(ec)) {
        const fs::path dest = target / "collections" / inner->path().filename();
        if (!is_real_folder(inner->path())) {
          if (auto r = out.copy_entry(inner->path(), dest); !r)
            return r;
          continue;
        }
        SELVOR_TRY(make_folders(dest));
        fs::directory_iterator files(inner->path(), ec);
        for (fs::directory_iterator end3; !ec && files != end3; files.increment(ec)) {
          if (files->path().filename() == "environments")
            continue;
          if (auto r = out.copy_entry(files->path(), dest / files->path().filename()); !r)
            return r;
        }
      }
      if (ec)
        return failed(ec);
      continue;
    }
    if (name == "workspace.json") {
      if (auto r = export_workspace_document(it->path(), target / name, out); !r)
        return r;
      continue;
    }
    if (auto r = out.copy_entry(it->path(), target / name); !r)
      return r;
  }
  if (ec)
    return failed(ec);
  return {};
}

// A folder of the work tree that this commit does not write, moved beside the clone while the
// work tree is brought up to the export.
struct KeptAside {
  fs::path place;
  fs::path aside;
};

// The environments of the work tree: the workspace's, the global tier, the key file and each
// collection's.
std::vector<std::string> environment_paths(const fs::path &work_tree) {
  std::vector<std::string> paths{"environments", "globals.yml", "encryption.json"};
  for (const auto &collection : names_in(work_tree / "collections", true))
    paths.push_back("collections/" + collection + "/environments");
  return paths;
}

std::vector<KeptAside> keep_aside(const fs::path &work_tree, const SyncScope &scope,
                                  bool exports_environments, bool remove_environments,
                                  std::expected<void, Error> &r) {
  // Removed before the collections go aside, so that none keeps its environments.
  if (!exports_environments && remove_environments)
    for (const auto &path : environment_paths(work_tree)) {
      std::error_code ec;
      fs::remove_all(work_tree / path, ec);
      if (ec) {
        r = failed(ec);
        return {};
      }
    }
  std::vector<std::string> paths;
  for (auto [name, ticked] :
       {std::pair{"history", scope.history}, std::pair{"favorites", scope.favorites},
        std::pair{"collections", scope.collections}})
    if (!ticked)
      paths.emplace_back(name);
  // Environments this machine does not seal (unticked, or locked here) stay on the branch as
  // they are: removing them would delete every other machine's environments with one push.
  // Only turning their syncing off here removes them.
  if (!exports_environments && !remove_environments)
    for (auto &path : environment_paths(work_tree))
      if (scope.collections || !path.starts_with("collections/"))
        paths.push_back(std::move(path));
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
    // The path, with a count: a collection's `environments` goes aside too, and two moves in
    // one millisecond must not meet.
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
                                const FieldTextMap &extra, std::string_view workspace_id) {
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
  const std::string shared = std::string(persistence::shared_globals_owner_key) + ".";
  if (!workspace_id.empty() && std::ranges::find(ids, "__globals__") != ids.end()) {
    const std::string own = persistence::globals_owner_key(workspace_id) + ".";
    for (const auto &member : values->members())
      if (member.name.starts_with(own))
        out.insert_or_assign(shared + member.name.substr(own.size()), member.value);
  }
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
// Orders as the collection's folder gives them back: it keeps only the places, read back as
// 1000, 2000, ... from the top of each level. Sent as kept in memory, a home's next start would
// read other numbers than the branch holds, and every request moved by a number would count as
// edited there, undoing deletes and moves of the other home.
void number_by_place(std::vector<CollectionNode> &nodes) {
  std::int64_t at = 0;
  for (auto &node : nodes) {
    at += 1000;
    std::visit([&](auto &n) { n.order = at; }, node);
    if (auto *folder = std::get_if<FolderNode>(&node))
      number_by_place(folder->children);
  }
}

Done export_own_collections(const fs::path &target, const OwnCollections &own,
                            const StoredEnvKey *env_key, FieldTextMap &env_secrets,
                            TreeExport &out) {
  persistence::TreeWritePlan plan;
  persistence::OverlayAccumulators overlays;
  std::set<fs::path> env_folders;
  for (const LibraryCollection &c : own) {
    if (c.placeholder || c.header_only)
      continue;
    LibraryCollection copy = c;
    copy.linked_path.clear();
    number_by_place(copy.items);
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
      if (auto r = out.put(path, seal_env_file(env_key->key, repo_path, bytes)); !r)
        return r;
    } else if (auto r = out.put(path, bytes); !r) {
      return r;
    }
  }
  for (auto &[name, value] : overlays.variable_secrets)
    if (name.find("/environment/") != std::string::npos)
      env_secrets.insert_or_assign(name, std::move(value));
  return {};
}

} // namespace

void note_export_state(const fs::path &target, const std::string &record, std::string state) {
  auto &records = export_records();
  std::lock_guard lock(records.mutex);
  if (auto at = records.by_target.find({target, record}); at != records.by_target.end())
    at->second.state = std::move(state);
}

void forget_exports(const fs::path &target) {
  auto &records = export_records();
  std::lock_guard lock(records.mutex);
  std::erase_if(records.by_target, [&](const auto &entry) { return entry.first.first == target; });
  records.clean.erase(target);
}

bool work_tree_clean(const fs::path &target) {
  auto &records = export_records();
  std::lock_guard lock(records.mutex);
  return records.clean.contains(target);
}

void note_work_tree_clean(const fs::path &target, bool clean) {
  auto &records = export_records();
  std::lock_guard lock(records.mutex);
  if (clean)
    records.clean.insert(target);
  else
    records.clean.erase(target);
}

bool is_own_collection_folder(const fs::path &data_root, std::string_view folder) {
  if (folder.empty())
    return false;
  std::error_code ec;
  const fs::path path = fs::weakly_canonical(fs::path(folder), ec);
  if (ec)
    return false;
  // New and moved collections, and imported ones: both are folders the program made itself.
  for (const char *sub : {"linked-collections", "imported-collections"}) {
    const fs::path own = fs::weakly_canonical(data_root / sub, ec);
    if (ec)
      return false;
    const fs::path rel = path.lexically_relative(own);
    if (!rel.empty() && *rel.begin() != ".." && *rel.begin() != ".")
      return true;
  }
  return false;
}

std::expected<void, Error> export_sync_tree(const fs::path &profile, const fs::path &target,
                                            const SyncScope &scope,
                                            const std::optional<std::string> &workspace_folder,
                                            const StoredEnvKey *key, const OwnCollections *own,
                                            std::optional<InPlaceExport> in_place) {
  SELVOR_TRY(make_folders(target));
  TreeExport out(profile, target, std::move(in_place));
  std::error_code ec;
  fs::directory_iterator it(profile, ec);
  if (ec)
    return failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "workspaces" && is_real_folder(it->path())) {
      if (!workspace_folder)
        continue;
      const fs::path workspace = it->path() / *workspace_folder;
      // Only a workspace this profile lacks is left out: one that cannot be looked at would
      // commit the removal of all its data from the branch.
      std::error_code look;
      if (!fs::exists(workspace, look)) {
        if (look)
          return failed(look);
        continue;
      }
      if (auto r = export_workspace(workspace, target, scope, out); !r)
        return r;
      const StoredEnvKey *env_key = scope.environments ? key : nullptr;
      FieldTextMap collection_secrets;
      if (own && scope.collections)
        if (auto r = export_own_collections(target, *own, env_key, collection_secrets, out); !r)
          return r;
      if (env_key)
        if (auto r = export_environments(workspace, target, profile.parent_path(), *env_key,
                                         collection_secrets, out);
            !r)
          return r;
      continue;
    }
    if (workspace_folder && name != "selvor.json")
      continue;
    if (name == "selvor.json") {
      if (auto r = export_profile_manifest(it->path(), target / name, out); !r)
        return r;
      continue;
    }
    // The settings branch takes settings.json as saved, machine-local members included: a pull
    // compares and applies only the synced members, so they never reach another machine.
    if (auto r = out.copy_entry(it->path(), target / name); !r)
      return r;
  }
  if (ec)
    return failed(ec);
  return out.finish();
}

std::expected<CommitOutcome, Error>
commit_sync_tree(const fs::path &work_tree, const fs::path &profile, const SyncScope &scope,
                 const std::optional<std::string> &workspace_folder, const StoredEnvKey *key,
                 const OwnCollections *own, std::string record, std::string target_state,
                 bool remove_environments, const std::string &note) {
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
    kept = keep_aside(work_tree, scope, chosen.has_value(), remove_environments, step);
  }
  if (step)
    step = export_sync_tree(
        profile, work_tree, scope, workspace_folder, chosen ? &*chosen : nullptr, own,
        InPlaceExport{.record = std::move(record), .target_state = std::move(target_state)});
  SELVOR_TRY(put_back(kept));
  if (!step)
    return std::unexpected(step.error());

  auto git = [&](const sync::GitArgs &args) { return sync::run_sync_git(work_tree, args); };
  SELVOR_TRY(git({"add", "-A"}));
  std::vector<SyncChange> changes;
  // One run both tells whether anything is staged and lists it; like every git step before the
  // commit, its failure fails the commit rather than committing under a generic message.
  if (auto listed = git({"diff", "--cached", "--name-status", "-M"})) {
    // Nothing staged: nothing to commit.
    if (listed->empty())
      return CommitOutcome::nothing_to_commit;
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
  auto email = git({"config", "user.email"});
  const bool needs_identity = !email || email->empty();
  sync::GitArgs args{"-c", "commit.gpgsign=false"};
  if (needs_identity)
    args.insert(args.end(),
                {"-c", "user.name=Selvor Sync", "-c", "user.email=sync@selvor.invalid"});
  args.insert(args.end(), {"commit", "-q", "-m", sync_commit_message(changes)});
  // The items whose version on one side gave way, one a line, as the sync's notice said them.
  if (!note.empty())
    args.insert(args.end(), {"-m", note});
  SELVOR_TRY(git(args));
  return CommitOutcome::committed;
}

} // namespace selvor
