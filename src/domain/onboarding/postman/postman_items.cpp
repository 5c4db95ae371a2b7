/*
 * Turns discovered Postman items into import results or lists of requests. For collections,
 * environments and backups, item_value reads and parses the file or zip entry, import_value picks
 * an importer by the shape of the JSON, and import_postman_item then drops what the item's kind
 * does not cover. History takes another path: entries come from a JSON file or from the local
 * LevelDB stores, and postman_history_requests converts both in the same way. No state is kept
 * between calls, but import_value must check a backup's two arrays before import_backup runs, as
 * that reads them unchecked.
 */
#include "base/read_file.h"
#include "base/try.h"
#include "domain/import/postman/postman_import.h"
#include "domain/json/reader.h"
#include "domain/onboarding/discover.h"
#include "domain/onboarding/postman/history_item.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "domain/uuid/uuid.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <set>
#include <system_error>
#include <unordered_set>

namespace selvor::onboarding {

namespace fs = std::filesystem;

namespace {

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Gives null for a non-object as well as for a missing member, so callers can probe JSON of
// unknown shape with one test.
const JsonValue *items_member(const JsonValue &value, std::string_view name) {
  return value.is_object() ? value.find(name) : nullptr;
}

bool items_array_member(const JsonValue &value, std::string_view name) {
  const auto *m = items_member(value, name);
  return m && m->is_array();
}

// Accepts one leading plus sign and then decimal digits only: "+12" gives 12, while "-5", "1.5"
// and "1e3" give nothing. A number above 18446744073709551615 gives nothing too, because
// from_chars reports it as out of range.
std::optional<std::uint64_t> unsigned_digits(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Looks for a numeric time under all four keys before it considers strings, so {"time": "5",
// "createdAt": 7} gives 7. A value that unsigned_digits refuses, such as 1.5, passes the search on
// to the next key. An entry with no usable time gets the current time.
std::uint64_t history_time(const JsonValue &entry) {
  static constexpr std::string_view keys[] = {"time", "updatedAt", "createdAt", "timestamp"};
  for (auto key : keys)
    if (const auto *value = items_member(entry, key);
        value && value->type() == JsonValue::Type::number)
      if (auto n = unsigned_digits(value->text()))
        return *n;
  for (auto key : keys)
    if (const auto *value = items_member(entry, key); value && value->is_string())
      if (auto n = unsigned_digits(value->text()))
        return *n;
  return now_ms();
}

std::optional<std::string> text_of(const PostmanItem &item) {
  if (item.archive_entry)
    return read_postman_zip_entry(item.path, *item.archive_entry);
  return read_small_text_file(item.path, postman_file_limit);
}

// Works out afterwards why text_of gave nothing, since that returns no reason. It tests the size
// first, then reads the file again: if that read succeeds, bad UTF-8 is the cause left to report.
// The 50 MiB in the message is written out by hand, so it has to change together with
// postman_file_limit.
std::string read_failure(const fs::path &path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > postman_file_limit)
    return fmt::format("Failed to read {}: the file is larger than 50 MiB",
                       url::utf8_lossy(path.string()));
  auto bytes = read_whole_file(path);
  return fmt::format("Failed to read {}: {}", url::utf8_lossy(path.string()),
                     bytes ? std::string("stream did not contain valid UTF-8")
                           : bytes.error().message);
}

std::expected<JsonValue, Error> parse_file_text(std::string_view text) {
  auto value = parse_json(text, JsonSyntax::strict);
  if (!value)
    return std::unexpected("Not a valid JSON file: " + value.error().message);
  return std::move(*value);
}

// The item's file (or archive entry) as JSON, or the message for why not.
std::expected<JsonValue, Error> item_value(const PostmanItem &item) {
  auto text = text_of(item);
  if (!text)
    return std::unexpected(item.archive_entry
                               ? fmt::format("Failed to read {} in {}", *item.archive_entry,
                                             url::utf8_lossy(item.path.string()))
                               : read_failure(item.path));
  return parse_file_text(*text);
}

// Merges the parts of a backup into one result; the caller has already checked that both members
// are arrays. A part that fails to import is skipped without failing the rest. With
// only_environment set, collections are left out and only environments of that exact name are
// tried. If several environment parts carry globals, the last one wins.
selvor::importing::ImportAnswer import_backup(const JsonValue &value,
                                              const importing::ImportOptions &options,
                                              const std::optional<std::string> &only_environment) {
  selvor::importing::ImportResult merged =
      selvor::importing::empty_import_result(importing::ImportSource::PostmanCollection);
  if (!only_environment)
    for (const auto &collection : value.find("collections")->items()) {
      auto part = importing::import_postman_collection(collection, options);
      if (!part)
        continue;
      std::move(part->collections.begin(), part->collections.end(),
                std::back_inserter(merged.collections));
      std::move(part->issues.begin(), part->issues.end(), std::back_inserter(merged.issues));
      merged.request_count += part->request_count;
    }
  for (const auto &environment : value.find("environments")->items()) {
    if (only_environment) {
      const auto *name = items_member(environment, "name");
      if (!name || !name->is_string() || name->text() != *only_environment)
        continue;
    }
    auto part = importing::import_postman_environment(environment);
    if (!part)
      continue;
    std::move(part->environments.begin(), part->environments.end(),
              std::back_inserter(merged.environments));
    std::move(part->issues.begin(), part->issues.end(), std::back_inserter(merged.issues));
    if (part->globals)
      merged.globals = std::move(part->globals);
    // One environment of a backup imports once, under the first name that matches.
    if (only_environment)
      break;
  }
  return merged;
}

selvor::importing::ImportAnswer import_value(const JsonValue &value,
                                             const importing::ImportOptions &options,
                                             const std::optional<std::string> &only_environment) {
  // A backup is tested first because it is known by having both arrays, even if one of them is
  // empty.
  if (items_array_member(value, "collections") && items_array_member(value, "environments"))
    return import_backup(value, options, only_environment);
  // A file may hold its content under a "collection" member. Only the shape test looks inside it:
  // the importers receive the whole value, wrapper included.
  const JsonValue *inner = items_member(value, "collection");
  const JsonValue &c = inner ? *inner : value;
  if (c.is_object()) {
    // An "item" array or the mere presence of "info" makes it a collection, so a value that also
    // has "values" is not taken for an environment.
    if (items_array_member(c, "item") || c.find("info"))
      return importing::import_postman_collection(value, options);
    if (items_array_member(c, "values"))
      return importing::import_postman_environment(value);
  }
  return std::unexpected(std::string("Unrecognized Postman file format"));
}

} // namespace

std::vector<JsonValue> read_local_postman_history(const fs::path &data) {
  std::vector<JsonValue> out;
  std::error_code ec;
  fs::directory_iterator partitions(data / "Partitions", ec);
  if (ec)
    return out;
  for (; partitions != fs::directory_iterator(); partitions.increment(ec)) {
    if (ec)
      break;
    const auto indexed = partitions->path() / "IndexedDB";
    // Errors below one partition get their own code, so that they do not end the walk over the
    // other partitions through ec.
    std::error_code list_ec;
    if (!fs::is_directory(indexed, list_ec))
      continue;
    fs::directory_iterator stores(indexed, list_ec);
    if (list_ec)
      continue;
    for (; stores != fs::directory_iterator(); stores.increment(list_ec)) {
      if (list_ec)
        break;
      const std::string name = stores->path().filename().string();
      if (!url::is_valid_utf8(name) || !name.ends_with(".indexeddb.leveldb"))
        continue;
      std::vector<std::pair<std::uint64_t, JsonValue>> entries;
      for (const auto &object : read_leveldb_objects(stores->path()))
        if (auto entry = history_entry_to_item(object)) {
          // A time that is not a plain number counts as 0 and so sorts behind the dated entries.
          const auto time = unsigned_digits(entry->find("time")->text()).value_or(0);
          entries.emplace_back(time, std::move(*entry));
        }
      // Newest first, which decides what the duplicate checks below keep. The sort is stable, so
      // entries with equal times stay in the order they were read.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto &a, const auto &b) { return a.first > b.first; });
      // An entry must be new both by id and by its pair of method and raw URL. If GET of one URL
      // was sent at times 10 and 20 under different ids, the entry of time 20 comes first and
      // stays, and that of time 10 is dropped.
      std::unordered_set<std::string> ids;
      std::set<std::pair<std::string, std::string>> requests;
      for (auto &[time, entry] : entries) {
        const auto *id = entry.find("id");
        if (!ids.insert(id && id->is_string() ? id->text() : std::string()).second)
          continue;
        const JsonValue &request = *entry.find("request");
        // Method and URL are copied out as strings, because the entry itself is moved into the
        // result below.
        const std::string method = request.find("method")->text();
        const std::string raw = request.find("url")->find("raw")->text();
        if (!requests.emplace(method, raw).second)
          continue;
        out.push_back(std::move(entry));
      }
    }
  }
  return out;
}

// Accepts an object with a "history" array, or a bare array whose first element looks like a
// history entry: it has "request", or both "response" and "updatedAt". Only that first element is
// tested. Other shapes give an empty list, which import_postman_history_item reports as an error.
std::vector<RequestItem> postman_history_requests(const JsonValue &value) {
  const JsonValue *entries = nullptr;
  if (items_array_member(value, "history"))
    entries = value.find("history");
  else if (value.is_array() && !value.items().empty()) {
    const JsonValue &first = value.items().front();
    if (first.is_object() &&
        (first.find("request") || (first.find("response") && first.find("updatedAt"))))
      entries = &value;
  }
  std::vector<RequestItem> out;
  if (!entries)
    return out;
  std::size_t position = 0;
  for (const auto &entry : entries->items()) {
    // Counts skipped entries too, so a fallback name tells the place in the file: if the second of
    // three entries cannot be converted, an unnamed third is still "Request 3".
    ++position;
    // An entry without a "request" member is itself taken as the request.
    const JsonValue *inner = items_member(entry, "request");
    const JsonValue &request = inner ? *inner : entry;
    auto converted = importing::convert_postman_request(request, AuthState{}, RequestSettings{});
    if (!converted)
      continue;
    RequestItem item;
    const auto *entry_name = items_member(entry, "name");
    const auto *request_name = items_member(request, "name");
    if (entry_name && entry_name->is_string() && !is_blank(entry_name->text()))
      item.name = entry_name->text();
    else if (request_name && request_name->is_string() && !is_blank(request_name->text()))
      item.name = request_name->text();
    else
      item.name = fmt::format("Request {}", position);
    const auto *id = items_member(entry, "id");
    // An entry without a string id gets a fresh random one, so reading the same file again gives
    // it a different id.
    item.id = id && id->is_string() ? id->text() : uuid_v4();
    item.saved_at_ms = history_time(entry);
    item.request = std::move(*converted);
    out.push_back(std::move(item));
  }
  return out;
}

// Imports everything the JSON holds and then trims by kind. A collection item loses environments
// and globals, an environment item loses collections and their request count, and other kinds keep
// all. Issues are not trimmed, so they may concern parts that were dropped.
selvor::importing::ImportAnswer import_postman_item(const PostmanItem &item,
                                                    const importing::ImportOptions &options) {
  const auto value = SELVOR_TRY(item_value(item));
  auto result = import_value(value, options, item.environment);
  if (!result)
    return result;
  if (item.kind == PostmanItemKind::Collection) {
    result->environments.clear();
    result->globals.reset();
  } else if (item.kind == PostmanItemKind::Environment) {
    result->collections.clear();
    result->request_count = 0;
  }
  return result;
}

std::expected<std::vector<RequestItem>, Error>
import_postman_history_item(const PostmanItem &item) {
  std::vector<RequestItem> requests;
  // For local history the path is the data folder rather than a file. Its entries are wrapped in a
  // "history" object so that they take the same conversion as a file.
  if (item.local_history) {
    requests = postman_history_requests(
        JsonValue::object({{"history", JsonValue::array(read_local_postman_history(item.path))}}));
  } else {
    const auto value = SELVOR_TRY(item_value(item));
    requests = postman_history_requests(value);
  }
  if (requests.empty())
    return std::unexpected(std::string("No requests found in history file"));
  return requests;
}

// Removes named environment items that come from the same file, and the same archive entry if
// there is one, as a backup item, since importing the backup brings them already. An environment
// item without a name inside a file stays, as does one from any other file.
std::vector<PostmanItem> without_items_a_backup_brings(std::vector<PostmanItem> items) {
  std::vector<std::pair<fs::path, std::optional<std::string>>> backups;
  for (const PostmanItem &item : items)
    if (item.kind == PostmanItemKind::Backup)
      backups.emplace_back(item.path, item.archive_entry);
  // The backups are collected before anything is erased, so it does not matter whether a backup
  // stands before or after its environments in the list.
  std::erase_if(items, [&](const PostmanItem &item) {
    return item.kind == PostmanItemKind::Environment && item.environment &&
           std::ranges::find(backups, std::pair(item.path, item.archive_entry)) != backups.end();
  });
  return items;
}

} // namespace selvor::onboarding
