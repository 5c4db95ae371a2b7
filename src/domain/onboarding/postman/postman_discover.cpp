/*
 * Finds Postman data on this machine and describes each find as an item that an import can pick. A
 * scan looks through backups in the data folder, then zip and JSON files in three folders of the
 * user's home, then the local history store, and appends to one list in that order. JSON is
 * recognised by its shape, mostly without regard to its file name. Zip archives are read through a
 * single walker that bounds the entries visited and the bytes unpacked. Items carry the source
 * path and, where needed, the entry or environment name, so the content can be read again later.
 */
#include "base/read_file.h"
#include "domain/archive/archive_library.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/onboarding/discover.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/data_folders.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>

namespace selvor::onboarding {

namespace fs = std::filesystem;

namespace {

// "1 request", "2 requests": the count and the noun it takes.
std::string counted(std::size_t n, std::string_view one) {
  return fmt::format("{} {}{}", n, one, n == 1 ? "" : "s");
}

// Invalid UTF-8 is replaced, so the result suits messages and ids but may not lead back to the
// file. Items therefore keep the real path separately.
std::string discover_display(const fs::path &path) { return url::utf8_lossy(path.string()); }

// The name without its last extension; a name whose only dot leads is its own stem.
std::string stem_of(std::string_view path_or_name) {
  // Both separators count, since the argument may be a file path or the name of a zip entry.
  const auto slash = path_or_name.find_last_of("/\\");
  std::string_view name =
      slash == std::string_view::npos ? path_or_name : path_or_name.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0)
    name = name.substr(0, dot);
  // Callers compare against this fallback text to put in a word of their own, so it must change
  // here and there together.
  if (name.empty() || !url::is_valid_utf8(name))
    return "Postman Item";
  return std::string(name);
}

const JsonValue *discover_member(const JsonValue &value, std::string_view name) {
  return value.is_object() ? value.find(name) : nullptr;
}

bool discover_is_array_member(const JsonValue &value, std::string_view name) {
  const auto *m = discover_member(value, name);
  return m && m->is_array();
}

std::size_t array_size(const JsonValue *value) {
  return value && value->is_array() ? value->items().size() : 0;
}

// The pointer leads into `value` and lasts no longer than it. Null covers a value that is not an
// object, a missing member and one that is not text.
const std::string *text_member(const JsonValue &value, std::string_view name) {
  const auto *m = discover_member(value, name);
  return m && m->is_string() ? &m->text() : nullptr;
}

// Lets unique_ptr free the handle through the loaded library's own function, on every way out of
// walk_zip.
struct PostmanArchiveCloser {
  const ArchiveLibrary *library;
  void operator()(archive *a) const { library->read_free(a); }
};

// Visits the archive's entries in order within the caps; `visit(name, index, read)` calls
// `read()` for the entry's bytes (none past 50 MiB or the archive's total).
template <class Visit> void walk_zip(const fs::path &path, Visit visit) {
  // Without the archive library there is nothing to find in an export.
  auto library = archive_library();
  if (!library)
    return;
  const ArchiveLibrary &l = **library;
  // Declared after `library`, so it is destroyed first and the function that frees it is still
  // reachable.
  std::unique_ptr<archive, PostmanArchiveCloser> a(l.read_new(), {&l});
  l.read_support_format_zip(a.get());
  if (l.read_open_filename(a.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK)
    return;
  std::uintmax_t total = 0;
  // Skipped entries count toward the limit too, so `index` is the entry's position in the archive.
  for (std::size_t index = 0; index < postman_zip_entry_limit; ++index) {
    archive_entry *entry = nullptr;
    const int r = l.read_next_header(a.get(), &entry);
    // A warning still leaves a usable entry. Any other result, the normal end of the archive
    // included, stops the walk.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
      return;
    const char *raw = l.entry_pathname(entry);
    // Folders, links and encrypted entries are passed over, as are entries whose name cannot be
    // had.
    if (!raw || l.entry_is_encrypted(entry) || l.entry_filetype(entry) != AE_IFREG)
      continue;
    const std::string name = raw;
    // Reads from the archive's current entry, so a visitor must call it during its visit and not
    // keep it.
    auto read = [&]() -> std::optional<std::string> {
      std::string bytes;
      char buffer[64 * 1024];
      for (;;) {
        const la_ssize_t n = l.read_data(a.get(), buffer, sizeof buffer);
        if (n < 0)
          return std::nullopt;
        if (n == 0)
          return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // The total counts unpacked bytes over all entries, whatever sizes the archive declares.
        // Entries the visitor does not read add nothing. The limits are tested after each buffer,
        // so at most 64 KiB beyond them is held, and an entry of exactly the limit is accepted.
        total += static_cast<std::uintmax_t>(n);
        if (bytes.size() > postman_file_limit || total > postman_zip_total_limit)
          return std::nullopt;
      }
    };
    // One entry that is too large fails alone and the walk can go on, but once the total is
    // exceeded the walk ends whatever the visitor returns.
    if (!visit(name, index, read) || total > postman_zip_total_limit)
      return;
  }
}

// A cheap test on the name that spares unpacking entries unlikely to matter. Case is ignored, so
// "data/History.json" passes.
bool candidate_entry(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return lower.ends_with(".postman_collection.json") ||
         lower.ends_with(".postman_environment.json") || lower.ends_with("archive.json") ||
         lower.ends_with("history.json") ||
         (lower.starts_with("backup-") && lower.ends_with(".json"));
}

bool history_entry_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return lower.ends_with("archive.json") || lower.ends_with("history.json");
}

bool plain_file(const fs::path &path) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link is refused even when it points to a
  // regular file.
  return fs::is_regular_file(fs::symlink_status(path, ec)) && !ec;
}

} // namespace

// Walks folders recursively. An item with a "request" counts as one and its children are not
// visited, so one request beside a folder of two gives 3.
std::uint64_t count_postman_requests(const JsonValue &items) {
  std::uint64_t count = 0;
  if (!items.is_array())
    return 0;
  for (const auto &item : items.items()) {
    if (!item.is_object())
      continue;
    if (item.find("request"))
      ++count;
    else if (const auto *children = item.find("item"); children && children->is_array())
      count += count_postman_requests(*children);
  }
  return count;
}

// Tests the shapes from the most specific to the loosest, and the first match decides the kind.
// The id and path are set from the argument as given; callers that hold a better path or id
// overwrite them afterwards.
std::optional<PostmanItem> classify_postman_json(std::string_view path_or_name,
                                                 const JsonValue &value) {
  PostmanItem item;
  item.id = std::string(path_or_name);
  item.path = fs::path(std::string(path_or_name));
  const std::string stem = stem_of(path_or_name);
  if (discover_is_array_member(value, "collections") &&
      discover_is_array_member(value, "environments")) {
    const auto collections = array_size(discover_member(value, "collections"));
    const auto environments = array_size(discover_member(value, "environments"));
    item.kind = PostmanItemKind::Backup;
    item.name = stem + " (Backup Snapshot)";
    item.count = collections + environments;
    item.detail = fmt::format("{} collections, {} environments", collections, environments);
    return item;
  }
  // A collection or environment may be wrapped in a "collection" member. The backup test above and
  // the history test below look at the outer value instead.
  const JsonValue *inner = discover_member(value, "collection");
  const JsonValue &c = inner ? *inner : value;
  if (c.is_object()) {
    const JsonValue *info = c.find("info");
    // "info" alone is not enough: it needs a text "schema" inside it or an "item" array beside it.
    // In the second case "info" may be something other than an object, and text_member then gives
    // null and the stem becomes the name.
    if (info && ((info->is_object() && text_member(*info, "schema")) ||
                 discover_is_array_member(c, "item"))) {
      const std::string *name = text_member(*info, "name");
      item.kind = PostmanItemKind::Collection;
      item.name = name ? *name : stem;
      const JsonValue *items = c.find("item");
      item.count = items ? count_postman_requests(*items) : 0;
      item.detail = counted(item.count, "request");
      return item;
    }
    if (discover_is_array_member(c, "values")) {
      const std::string *name = text_member(c, "name");
      item.kind = PostmanItemKind::Environment;
      item.name = name ? *name : stem;
      item.count = array_size(c.find("values"));
      item.detail = counted(item.count, "variable");
      return item;
    }
  }
  std::size_t history = 0;
  // Only the first element is examined, and then the whole array is counted as history. An empty
  // array falls through to a count of zero and so to no item.
  if (value.is_array() && !value.items().empty()) {
    const JsonValue &first = value.items().front();
    if (first.is_object() &&
        (first.find("request") || (first.find("response") && first.find("updatedAt"))))
      history = value.items().size();
  } else if (discover_is_array_member(value, "history")) {
    history = array_size(discover_member(value, "history"));
  }
  if (history == 0)
    return std::nullopt;
  item.kind = PostmanItemKind::History;
  item.name = stem + " (History)";
  item.count = history;
  item.detail = counted(history, "request");
  return item;
}

// Gives none for a file that cannot be read within the limit, is not strict JSON or matches no
// known shape.
std::optional<PostmanItem> classify_postman_file(const fs::path &path) {
  auto text = read_small_text_file(path, postman_file_limit);
  if (!text)
    return std::nullopt;
  auto value = parse_json(*text, JsonSyntax::strict);
  if (!value)
    return std::nullopt;
  auto item = classify_postman_json(discover_display(path), *value);
  // Replaces the path made from the display text, which may have lost bytes that were not valid
  // UTF-8.
  if (item)
    item->path = path;
  return item;
}

// Fetches one entry by its exact name, case included; the first match ends the walk. None means
// either that no such entry was reached or that its bytes could not be read within the limits.
std::optional<std::string> read_postman_zip_entry(const fs::path &archive,
                                                  std::string_view wanted) {
  std::optional<std::string> out;
  walk_zip(archive, [&](const std::string &name, std::size_t, auto &read) {
    if (name != wanted)
      return true;
    out = read();
    return false;
  });
  return out;
}

// An entry's item names the archive and the entry, which the import reads again: no copy of
// another client's data is left in the temporary folder.
void read_postman_zip_export(const fs::path &archive, std::vector<PostmanItem> &items) {
  const std::string label = stem_of(discover_display(archive)) == "Postman Item"
                                ? std::string("export")
                                : stem_of(discover_display(archive));
  walk_zip(archive, [&](const std::string &name, std::size_t, auto &read) {
    if (!candidate_entry(name))
      return true;
    auto bytes = read();
    // An entry that is unreadable, not UTF-8 or not JSON is skipped by returning true, so it does
    // not hide the entries after it.
    if (!bytes || !url::is_valid_utf8(*bytes))
      return true;
    auto value = parse_json(*bytes, JsonSyntax::strict);
    if (!value)
      return true;
    // Joins archive and entry, so that equal entry names in two archives get different ids.
    const std::string id = fmt::format("{}:{}", discover_display(archive), name);
    // Entries with these names go to postman_history_requests alone and never reach the
    // classifier. With no requests found they add no item.
    if (history_entry_name(name)) {
      const auto requests = postman_history_requests(*value).size();
      if (requests == 0)
        return true;
      items.push_back({PostmanItemKind::History, id, fmt::format("{} ({})", label, name), archive,
                       counted(requests, "request") + " (from zip)", requests, name, std::nullopt,
                       false});
      return true;
    }
    auto item = classify_postman_json(name, *value);
    if (!item)
      return true;
    // The classifier saw only the entry name, so the id and path it set are replaced by ones that
    // lead to the archive.
    item->id = id;
    item->path = archive;
    item->archive_entry = name;
    item->detail = fmt::format("{} (from zip)", item->detail);
    items.push_back(std::move(*item));
    return true;
  });
}

std::optional<fs::path> find_postman_data_folder() {
  auto folders = config_folders("Postman", "com.getpostman.Postman", "postman");
  if (folders.empty())
    return std::nullopt;
  return folders.front();
}

InstallProbe detect_postman_installation() {
  // An existing data folder is proof enough; the general probe runs only without one.
  if (auto data = find_postman_data_folder())
    return {true, "Found Postman data at " + discover_display(*data)};
  return installed_probe(postman_tool());
}

PostmanScan discover_postman_items() {
  PostmanScan scan;
  scan.installation = detect_postman_installation();
  const auto data = find_postman_data_folder();
  if (data) {
    std::vector<fs::path> backups;
    for (const auto &path : sorted_folder_entries(*data)) {
      const std::string name = path.filename().string();
      if (plain_file(path) && url::is_valid_utf8(name) && name.size() >= 7 &&
          name.starts_with("backup-") && name.ends_with(".json"))
        backups.push_back(path);
    }
    // Shared by all backups, so an environment name is listed once, from the first backup that has
    // it. Later ones of the same name are skipped even if their values differ.
    std::set<std::string> environments;
    for (const auto &backup : backups) {
      // Read once within the cap, classified and then looked into.
      auto text = read_small_text_file(backup, postman_file_limit);
      if (!text)
        continue;
      auto value = parse_json(*text, JsonSyntax::strict);
      if (!value)
        continue;
      // A backup with empty lists is recognised but has a count of 0, so it is not offered.
      if (auto item = classify_postman_json(discover_display(backup), *value);
          item && item->count > 0) {
        item->path = backup;
        scan.items.push_back(std::move(*item));
      }
      // The lookups below need an object. A file that is a bare history array has already been
      // handled by the classifier.
      if (!value->is_object())
        continue;
      if (const auto *list = value->find("environments"); list && list->is_array())
        for (const auto &env : list->items()) {
          const std::string *name = text_member(env, "name");
          if (!name || !environments.insert(*name).second)
            continue;
          // `env` is known to be an object here, because text_member found a name in it.
          const auto count = array_size(env.find("values"));
          scan.items.push_back({PostmanItemKind::Environment,
                                fmt::format("{}:env:{}", discover_display(backup), *name), *name,
                                backup, counted(count, "variable") + " (from backup)", count,
                                std::nullopt, *name, false});
        }
      const auto history = array_size(value->find("history"));
      const std::string id = fmt::format("{}:history", discover_display(backup));
      if (history > 0 && std::none_of(scan.items.begin(), scan.items.end(),
                                      [&](const PostmanItem &i) { return i.id == id; })) {
        const std::string stem = stem_of(discover_display(backup));
        scan.items.push_back({PostmanItemKind::History, id,
                              "History from " + (stem == "Postman Item" ? "backup" : stem), backup,
                              counted(history, "request"), history, std::nullopt, std::nullopt,
                              false});
      }
    }
  }
  if (const auto home = platform::home_folder())
    for (const char *sub : {"Downloads", "Documents", "Desktop"}) {
      std::error_code ec;
      // A folder that is missing or cannot be opened sets `ec` and is skipped. Only its direct
      // entries are listed, not those of subfolders.
      fs::directory_iterator it(*home / sub, ec);
      if (ec)
        continue;
      for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
          break;
        const auto &path = it->path();
        const std::string name = path.filename().string();
        if (!plain_file(path) || !url::is_valid_utf8(name))
          continue;
        // The name decides whether a file is opened at all: "postman-export.zip" is walked and
        // "photos.zip" is not. JSON files need "postman" or "history" in the name, and zip files
        // "postman", "backup" or "export".
        const std::string lower = ascii_lower(name);
        if (lower.ends_with(".zip") && (lower.find("postman") != std::string::npos ||
                                        lower.find("backup") != std::string::npos ||
                                        lower.find("export") != std::string::npos))
          read_postman_zip_export(path, scan.items);
        else if (lower.ends_with(".json") && (lower.find("postman") != std::string::npos ||
                                              lower.find("history") != std::string::npos))
          if (auto item = classify_postman_file(path))
            scan.items.push_back(std::move(*item));
      }
    }
  // The import reads the store again rather than a history file extracted here.
  if (data) {
    // Here the item's path is the data folder itself, not a file. Its final field is true, where
    // the items built above from backups and zip history pass false.
    const auto history = read_local_postman_history(*data);
    if (!history.empty())
      scan.items.push_back({PostmanItemKind::History, "postman-leveldb-history",
                            "Postman Request History", *data,
                            counted(history.size(), "request") + " from local database",
                            history.size(), std::nullopt, std::nullopt, true});
  }
  return scan;
}

} // namespace selvor::onboarding
