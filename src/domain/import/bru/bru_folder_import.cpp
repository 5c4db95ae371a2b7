/*
 * Imports a collection straight from its folder by building one JSON document in the export's
 * shape and giving it to import_bruno_json. import_bru_folder checks the folder and bruno.json,
 * settles the name and the ignore list, lets walk_bru_folder collect requests and folders
 * recursively, and then adds the environments. Troubles met on the way are gathered in one report
 * and placed before the importer's own issues at the end. The import fails only for a path that is
 * no folder, a missing or unreadable bruno.json, or a document the importer refuses.
 */
#include "domain/import/bru/bru_folder_import.h"

#include "base/read_file.h"
#include "domain/import/bru/bru_blocks.h"
#include "domain/import/bru/bru_folder_files.h"
#include "domain/import/bru/bru_local_modules.h"
#include "domain/import/bru/bru_request.h"
#include "domain/import/import_file.h"
#include "domain/import/import_ops.h"
#include "domain/import/import_walk.h"
#include "domain/json/reader.h"
#include "domain/text/blank.h"
#include "domain/text/path_names.h"
#include "domain/url/percent_encoding.h"

#include <algorithm>
#include <fmt/format.h>
#include <system_error>

namespace selvor::importing {

namespace fs = std::filesystem;

namespace {

// For names shown or stored in JSON. Files are opened through the original path, whose bytes may
// differ from this text.
std::string display(const fs::path &name) { return url::utf8_lossy(name.string()); }

// The type of the entry itself, not of a link's target. An error gives `none`, which callers treat
// as neither file nor folder.
fs::file_type link_type(const fs::path &path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return error ? fs::file_type::none : status.type();
}

// The entries of a folder sorted by path, or the system's reason it cannot be listed.
std::expected<std::vector<fs::path>, Error> list_folder(const fs::path &folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // increment(error) reports trouble through `error` instead of throwing. A failure halfway
  // discards the entries gathered so far, so a partial listing is never returned as complete.
  for (; !error && it != fs::directory_iterator(); it.increment(error))
    entries.push_back(it->path());
  if (error)
    return std::unexpected(error.message());
  // Directory iteration has no set order. Sorting gives the same import for the same files.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The text after the last dot that is not the name's first character.
std::string extension_of(const std::string &name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// "dev.local.bru" gives "dev.local", with "bru" as its extension. ".bru" is all stem and has no
// extension.
std::string stem_of(const std::string &name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

constexpr std::string_view link_skipped = "Skipped: a link: links are not followed";

// A link the walk would have read had it been a file or folder of its own: a .bru file or a
// folder. Only its own kind is looked at, nothing through it is read.
bool names_a_dropped_link(const fs::path &entry) {
  if (link_type(entry) != fs::file_type::symlink)
    return false;
  if (extension_of(entry.filename().string()) == "bru")
    return true;
  std::error_code error;
  // Unlike link_type, this follows the link to see whether its target is a folder. A broken link
  // gives false.
  return fs::is_directory(entry, error);
}

void add_folder_warnings(std::vector<BruFileWarning> &warnings, ImportResult &result) {
  for (BruFileWarning &warning : warnings)
    add_warning(result, std::move(warning.subject), std::move(warning.message));
  // The texts were moved out above, so the emptied entries are removed before the list can be used
  // again.
  warnings.clear();
}

std::optional<std::string> root_meta_name(const std::optional<JsonValue> &root) {
  if (!root)
    return std::nullopt;
  const JsonValue *meta = root->find("meta");
  const JsonValue *name = meta && meta->is_object() ? meta->find("name") : nullptr;
  // A blank name counts as no name, so callers move on to their next choice.
  if (!name || !name->is_string() || is_blank(name->text()))
    return std::nullopt;
  return std::string(trim_unicode(name->text()));
}

} // namespace

std::vector<fs::path> bru_environment_files(const fs::path &folder) {
  std::vector<fs::path> files;
  auto entries = list_folder(folder);
  if (!entries)
    return files;
  for (const fs::path &entry : *entries) {
    const std::string name = entry.filename().string();
    // A ".local.bru" file is no environment of its own: import_bru_folder reads it together with
    // the file it belongs to.
    if (link_type(entry) == fs::file_type::regular && extension_of(name) == "bru" &&
        !stem_of(name).ends_with(".local"))
      files.push_back(entry);
  }
  return files;
}

// Gives the JSON items of one folder, calling itself for subfolders. `depth` is 0 for the
// collection folder. `path` holds the names shown in messages, and each push is undone by a pop,
// so the caller gets it back unchanged. An unreadable folder gives an empty array and a note, and
// the walk goes on elsewhere.
JsonValue walk_bru_folder(const fs::path &folder, const fs::path &collection_folder,
                          const std::vector<std::string> &ignore, std::size_t depth,
                          std::vector<std::string> &path, ImportResult &result) {
  JsonValue items = JsonValue::array();
  // Folders at exactly the limit are still read. The check also bounds the recursion.
  if (depth > bru_folder_depth_limit) {
    // Said, not only stopped: the folders below would otherwise go missing unseen.
    add_skipped(
        result, joined_path(path),
        fmt::format("Skipped folder: nested more than {} levels deep", bru_folder_depth_limit));
    return items;
  }
  auto entries = list_folder(folder);
  if (!entries) {
    add_skipped(result, joined_path(path),
                fmt::format("Skipped folder: can't read directory: {}", entries.error()));
    return items;
  }
  for (const fs::path &entry : *entries) {
    const std::string name = display(entry.filename());
    const fs::file_type type = link_type(entry);
    // Links are not followed, but said; fifos, sockets and devices are no files to read (a fifo
    // would block the import for good).
    if (type != fs::file_type::directory && type != fs::file_type::regular) {
      // A link whose name is on the ignore list would not have been read anyway, so it is passed
      // over without a note.
      if (names_a_dropped_link(entry) &&
          std::find(ignore.begin(), ignore.end(), name) == ignore.end()) {
        path.push_back(name);
        add_skipped(result, joined_path(path), std::string(link_skipped));
        path.pop_back();
      }
      continue;
    }
    if (type == fs::file_type::regular) {
      // folder.bru holds settings and is never a request. collection.bru is special only at the
      // top, where import_bru_folder reads it; deeper down it is a request like others.
      if (extension_of(name) != "bru" || name == "folder.bru" ||
          (depth == 0 && name == "collection.bru"))
        continue;
      auto text = read_whole_file(entry);
      if (!text) {
        path.push_back(name);
        add_skipped(result, joined_path(path),
                    fmt::format("Skipped: can't read file: {}", text.error().text()));
        path.pop_back();
        continue;
      }
      JsonValue item = bru_request_to_json(stem_of(name), *text);
      json_put(item, "filename", JsonValue::string(name));
      items.items().push_back(std::move(item));
      continue;
    }
    // The first three names are skipped whatever the ignore list says. "environments" is left out
    // only at the top, because import_bru_folder reads it separately. Ignore entries are compared
    // with the bare name, not with a path.
    if (name == "node_modules" || name == ".git" || name == ".selvor" ||
        std::find(ignore.begin(), ignore.end(), name) != ignore.end() ||
        (depth == 0 && name == "environments"))
      continue;
    std::vector<BruFileWarning> warnings;
    // Read before going down, because the name in its meta block is what messages about the
    // folder's content show.
    const std::optional<JsonValue> root = read_bru_folder_file(entry / "folder.bru", warnings);
    add_folder_warnings(warnings, result);
    const std::string folder_name = root_meta_name(root).value_or(name);
    path.push_back(folder_name);
    JsonValue children = walk_bru_folder(entry, collection_folder, ignore, depth + 1, path, result);
    path.pop_back();
    JsonValue item = JsonValue::object();
    json_put(item, "type", JsonValue::string("folder"));
    json_put(item, "name", JsonValue::string(folder_name));
    json_put(item, "items", std::move(children));
    // "name" may come from the meta block, while "filename" keeps the name on disk.
    json_put(item, "filename", JsonValue::string(name));
    if (root) {
      const JsonValue *meta = root->find("meta");
      // The sequence number is copied up to the item and also stays inside "root".
      if (const JsonValue *seq = meta && meta->is_object() ? meta->find("seq") : nullptr)
        json_put(item, "seq", *seq);
      json_put(item, "root", *root);
    }
    items.items().push_back(std::move(item));
  }
  return items;
}

ImportAnswer import_bru_folder(const fs::path &path, const ImportOptions &options) {
  std::error_code error;
  if (!fs::is_directory(path, error) || error)
    return std::unexpected(std::string("Path is not a folder"));
  const fs::path config_path = path / "bruno.json";
  const fs::file_type config_type = link_type(config_path);
  if (config_type != fs::file_type::regular) {
    // A link is refused like a missing file: it could point anywhere.
    return std::unexpected(fmt::format("Not a Bruno collection folder (missing {})", "bruno.json"));
  }
  auto config_text = read_whole_file(config_path);
  if (!config_text)
    return std::unexpected(
        fmt::format("can't read {}: {}", "bruno.json", config_text.error().text()));

  ImportResult folder_report = empty_import_result(ImportSource::BrunoFolder);
  // Stays empty when bruno.json is not valid JSON. The import still goes on, with the name and
  // ignore list taken from the fallbacks below.
  std::optional<JsonValue> config;
  // An editor may have saved it with a byte-order mark.
  if (auto parsed = parse_json(without_byte_order_marks(*config_text)))
    config = std::move(*parsed);
  else
    add_warning(folder_report, "bruno.json",
                fmt::format("{} is not valid JSON ({}) — collection settings ignored", "bruno.json",
                            parsed.error().text()));

  std::vector<BruFileWarning> warnings;
  const std::optional<JsonValue> collection_root =
      read_bru_folder_file(path / "collection.bru", warnings);
  add_folder_warnings(warnings, folder_report);

  // The first usable name wins: bruno.json, the meta block of collection.bru, the folder's own
  // name, then the whole path.
  std::string name;
  const JsonValue *config_name = config && config->is_object() ? config->find("name") : nullptr;
  if (config_name && config_name->is_string() && !is_blank(config_name->text()))
    name = std::string(trim_unicode(config_name->text()));
  else if (auto meta_name = root_meta_name(collection_root))
    name = std::move(*meta_name);
  else if (auto file_name = path_file_name(path))
    name = url::utf8_lossy(*file_name);
  else
    name = url::utf8_lossy(path.string());

  std::vector<std::string> ignore;
  const JsonValue *ignore_list = config && config->is_object() ? config->find("ignore") : nullptr;
  // An array replaces the default list even when it is empty. Entries that are not strings are
  // passed over.
  if (ignore_list && ignore_list->is_array()) {
    for (const JsonValue &entry : ignore_list->items())
      if (entry.is_string())
        ignore.push_back(entry.text());
  } else {
    ignore = {"node_modules", ".git"};
  }

  // Begins with the collection's name, so each place named in a message starts there.
  std::vector<std::string> walk_path{name};
  JsonValue items = walk_bru_folder(path, path, ignore, 0, walk_path, folder_report);

  JsonValue environments = JsonValue::array();
  const fs::path environments_folder = path / "environments";
  if (link_type(environments_folder) == fs::file_type::directory) {
    // Links are looked for separately because bru_environment_files leaves them out without a
    // word.
    if (auto entries = list_folder(environments_folder))
      for (const fs::path &entry : *entries)
        if (names_a_dropped_link(entry))
          add_skipped(folder_report,
                      fmt::format("{} / {} / {}", name, "environments", display(entry.filename())),
                      std::string(link_skipped));
    for (const fs::path &file : bru_environment_files(environments_folder)) {
      const std::string file_name = display(file.filename());
      auto text = read_whole_file(file);
      if (!text) {
        add_skipped(folder_report, fmt::format("{} / {} / {}", name, "environments", file_name),
                    fmt::format("Skipped: can't read file: {}", text.error().text()));
        continue;
      }
      const std::string stem = stem_of(file_name);
      JsonValue environment = bru_environment_to_json(stem, *text);
      // Built from the raw file name, not from the display text, so that it names the real file.
      // For "dev.bru" it is "dev.local.bru".
      const fs::path companion =
          environments_folder / (stem_of(file.filename().string()) + ".local.bru");
      // The companion holds this machine's values, secrets among them: one that is there but
      // cannot be read is said, or they would go missing unseen.
      if (link_type(companion) == fs::file_type::regular) {
        if (auto local = read_whole_file(companion)) {
          JsonValue local_environment = bru_environment_to_json(stem, *local);
          JsonValue *variables = environment.find("variables");
          // bru_environment_to_json writes "variables" every time, so neither lookup is null.
          // Local rows are added after the shared ones, not merged: a name present in both files
          // appears twice, the second time marked "local".
          for (JsonValue &variable : local_environment.find("variables")->items()) {
            json_put(variable, "local", JsonValue::boolean(true));
            variables->items().push_back(std::move(variable));
          }
        } else {
          add_warning(folder_report, fmt::format("{} / {} / {}", name, "environments", file_name),
                      fmt::format("Local values not imported: can't read {}: {} — enter them "
                                  "again in this environment",
                                  display(companion.filename()), local.error().text()));
        }
      }
      environments.items().push_back(std::move(environment));
    }
  }

  JsonValue document = JsonValue::object();
  json_put(document, "name", JsonValue::string(name));
  json_put(document, "version", JsonValue::string("1"));
  json_put(document, "items", std::move(items));
  json_put(document, "environments", std::move(environments));
  if (collection_root)
    json_put(document, "root", *collection_root);
  // The config is moved away only now. The name and ignore list were copied out of it earlier, and
  // the pointers into it must not be used after this.
  if (config && config->is_object())
    json_put(document, "brunoConfig", std::move(*config));

  // The runner loads a script's require("./lib/x") from the collection's folder: the export
  // shape has no place for those files, so their text goes where they are required.
  put_local_modules(document, path);
  ImportAnswer imported = import_bruno_json(document, options);
  if (!imported)
    return imported;
  // Issues found in the folder come first, followed by those of the importer. When the importer
  // fails, its error is returned alone.
  folder_report.issues.insert(folder_report.issues.end(),
                              std::make_move_iterator(imported->issues.begin()),
                              std::make_move_iterator(imported->issues.end()));
  imported->issues = std::move(folder_report.issues);
  // Replaces the source set by import_bruno_json, which was given a document and not a folder.
  imported->source = ImportSource::BrunoFolder;
  drop_name_byte_order_marks(*imported);
  return imported;
}

} // namespace selvor::importing
