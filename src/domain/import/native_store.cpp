/*
 * Recognises a Yaak or Insomnia data store from a folder or from a file inside it, and imports
 * what it holds. Detection yields a kind and a path, and the kind picks the route. Loose Yaak
 * files are gathered into one export-shaped document and imported in a single call. A Yaak
 * database or Insomnia store is opened once, its workspaces are listed, and each is imported by
 * itself and merged, so that one failing workspace does not lose the others.
 */
#include "base/read_file.h"
#include "domain/import/import_file.h"
#include "domain/onboarding/discover.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "domain/yaml/yaml_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <system_error>

namespace selvor::importing {

namespace fs = std::filesystem;

namespace {

// Judges by name alone; import_yaak_folder looks at the content later.
bool is_yaak_workspace_file(const fs::path &path) {
  const std::string name = path.filename().string();
  return name.starts_with("yaak.") &&
         (name.ends_with(".yaml") || name.ends_with(".yml") || name.ends_with(".json"));
}

// A bare file name has an empty parent path, which stands for the current folder.
fs::path parent_or_dot(const fs::path &path) {
  auto parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// Stops at the first hit when `out` is none.
bool walk_yaak_files(const fs::path &folder, int depth, std::vector<fs::path> *out) {
  // The error_code overloads keep an unreadable folder from throwing; it counts as holding nothing
  // more. When collecting into `out`, the result is false even if files were found, so that the
  // walk goes on through the sibling folders.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec)
    return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      return false;
    const auto &path = it->path();
    std::error_code status_ec;
    // symlink_status does not follow links, so a linked folder is not entered and a link cycle
    // cannot trap the walk.
    const auto status = it->symlink_status(status_ec);
    if (status_ec)
      continue;
    if (fs::is_directory(status)) {
      const auto name = path.filename();
      // `depth` counts the levels still allowed below this folder: with 4 at the top, files four
      // folders down are still seen, and nothing deeper.
      if (depth > 0 && name != "node_modules" && name != ".git" &&
          walk_yaak_files(path, depth - 1, out))
        return true;
    } else if (is_yaak_workspace_file(path)) {
      if (!out)
        return true;
      out->push_back(path);
    }
  }
  return false;
}

// Without the dot: "db.sqlite" gives "sqlite". A name whose only dot comes first, such as
// ".sqlite", has no extension.
std::string extension_of(const fs::path &path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

ImportAnswer import_yaak_folder(const fs::path &folder, const ImportOptions &options) {
  std::vector<fs::path> files;
  walk_yaak_files(folder, 4, &files);
  // Directory iteration has no specified order; sorting makes the order of the imported items
  // repeatable.
  std::sort(files.begin(), files.end());
  // Pairs the "model" value in a file with the key its list gets under "resources". `lists` runs
  // parallel to it, and "workspace" has to stay first because `lists[0]` is tested below.
  constexpr std::array models{
      std::pair{std::string_view("workspace"), std::string_view("workspaces")},
      std::pair{std::string_view("environment"), std::string_view("environments")},
      std::pair{std::string_view("folder"), std::string_view("folders")},
      std::pair{std::string_view("http_request"), std::string_view("httpRequests")},
      std::pair{std::string_view("grpc_request"), std::string_view("grpcRequests")},
      std::pair{std::string_view("websocket_request"), std::string_view("websocketRequests")},
  };
  std::array<std::vector<JsonValue>, models.size()> lists;
  for (const auto &file : files) {
    auto text = whole_file_if_readable(file);
    if (!text)
      continue;
    auto document = yaml::parse_yaml_as_json(*text);
    // Files that cannot be read or parsed, or whose model is not in the table, are passed over
    // without an issue being recorded.
    if (!document || !document->is_object())
      continue;
    const auto *model = document->find("model");
    if (!model || !model->is_string())
      continue;
    for (std::size_t i = 0; i < models.size(); ++i)
      if (model->text() == models[i].first) {
        // `model` points into `document`, so it must not be read after this move; the break sees
        // to that.
        lists[i].push_back(std::move(*document));
        break;
      }
  }
  if (lists[0].empty())
    return std::unexpected(
        std::string("No Yaak workspace file (yaak.<id>.yaml) found in this folder"));
  std::vector<JsonMember> resources;
  for (std::size_t i = 0; i < models.size(); ++i)
    resources.push_back({std::string(models[i].second), JsonValue::array(std::move(lists[i]))});
  const auto document = JsonValue::object({{"yaakVersion", JsonValue::string("selvor-sync-read")},
                                           {"yaakSchema", JsonValue::number("4")},
                                           {"resources", JsonValue::object(std::move(resources))}});
  return import_yaak_export(document, options);
}

// Takes `part` by value so its lists can be moved out. Lists are appended and request counts
// added, but there is room for one `globals`: the first part that has it wins.
void merge_into(ImportResult &merged, ImportResult part) {
  std::move(part.collections.begin(), part.collections.end(),
            std::back_inserter(merged.collections));
  std::move(part.environments.begin(), part.environments.end(),
            std::back_inserter(merged.environments));
  std::move(part.issues.begin(), part.issues.end(), std::back_inserter(merged.issues));
  std::move(part.script_tallies.begin(), part.script_tallies.end(),
            std::back_inserter(merged.script_tallies));
  merged.request_count += part.request_count;
  if (!merged.globals && part.globals)
    merged.globals = std::move(part.globals);
}

// The id selects what to import; the name only labels a failure.
struct Workspace {
  std::string id;
  std::string name;
};

template <class ImportOne>
ImportAnswer merge_workspaces(ImportSource source, std::string_view store_label,
                              const std::vector<Workspace> &workspaces, ImportOne import_one) {
  if (workspaces.empty())
    return std::unexpected(fmt::format("No workspaces found in {}", store_label));
  ImportResult merged = empty_import_result(source);
  std::vector<std::string> failures;
  for (const auto &workspace : workspaces) {
    auto part = import_one(workspace.id);
    if (!part)
      failures.push_back(fmt::format("{}: {}", workspace.name, part.error()));
    else
      merge_into(merged, std::move(*part));
  }
  // Collections or environments decide whether anything was imported; globals or issues alone do
  // not count. With nothing imported, the failures become the error, joined as "A: reason; B:
  // reason".
  if (merged.collections.empty() && merged.environments.empty()) {
    std::string message;
    for (const auto &failure : failures)
      message += (message.empty() ? "" : "; ") + failure;
    // Every workspace opened but none held anything: a blank failure would show the user an
    // empty error line, so it is said in words.
    return std::unexpected(message.empty() ? std::string("Nothing to import in this store")
                                           : message);
  }
  // Something was imported, so the failed workspaces are reported as skipped items within a
  // successful result.
  for (auto &failure : failures)
    add_skipped(merged, "workspace", std::move(failure));
  return merged;
}

} // namespace

// What the returned path means depends on the kind: the database file itself for YaakDatabase, a
// folder for the others. For a folder, the fixed names are tried before the recursive walk, so a
// folder holding both "db.sqlite" and Yaak files is taken as a database.
std::optional<NativeStore> detect_native_store(const fs::path &path) {
  if (onboarding::is_folder_path(path)) {
    if (onboarding::is_plain_file(path / "insomnia.Workspace.db") ||
        onboarding::is_insomnia_document_folder(path))
      return NativeStore{NativeStoreKind::InsomniaData, path};
    if (onboarding::is_plain_file(path / "db.sqlite"))
      return NativeStore{NativeStoreKind::YaakDatabase, path / "db.sqlite"};
    if (walk_yaak_files(path, 4, nullptr))
      return NativeStore{NativeStoreKind::YaakWorkspaceFolder, path};
    return std::nullopt;
  }
  const std::string name = path.filename().string();
  if (!url::is_valid_utf8(name))
    return std::nullopt;
  if (is_yaak_workspace_file(path))
    return NativeStore{NativeStoreKind::YaakWorkspaceFolder, parent_or_dot(path)};
  // For "a/.insomnia/Request/r.yml" the grandparent is "a/.insomnia" and the store path becomes
  // "a", the folder that holds ".insomnia".
  const auto folder = path.parent_path();
  const auto grandparent = folder.parent_path();
  if (grandparent.filename() == ".insomnia" &&
      onboarding::is_folder_path(grandparent / "Workspace"))
    return NativeStore{NativeStoreKind::InsomniaData, parent_or_dot(grandparent)};
  // A single Insomnia data file stands for its whole folder, but only if the workspace file lies
  // beside it.
  if (name.starts_with("insomnia.") && name.ends_with(".db")) {
    if (onboarding::is_plain_file(parent_or_dot(path) / "insomnia.Workspace.db"))
      return NativeStore{NativeStoreKind::InsomniaData, parent_or_dot(path)};
    return std::nullopt;
  }
  // Lower-casing lets "Backup.SQLITE3" match as well. The file is not opened here, so a database
  // of another kind gets past this point.
  const std::string extension = ascii_lower(extension_of(path));
  if (extension == "sqlite" || extension == "sqlite3")
    return NativeStore{NativeStoreKind::YaakDatabase, path};
  return std::nullopt;
}

ImportAnswer import_native_store(const NativeStore &store, const ImportOptions &options) {
  switch (store.kind) {
  case NativeStoreKind::YaakWorkspaceFolder:
    return import_yaak_folder(store.path, options);
  case NativeStoreKind::YaakDatabase: {
    // One private copy for the whole import.
    auto database = onboarding::YaakDatabase::open(store.path);
    if (!database)
      return std::unexpected(database.error());
    auto listed = database->list_workspaces();
    if (!listed)
      return std::unexpected(listed.error());
    std::vector<Workspace> workspaces;
    for (auto &summary : *listed)
      workspaces.push_back({std::move(summary.id), std::move(summary.name)});
    // The lambda borrows `database`, which is sound because merge_workspaces makes its calls
    // before it returns.
    return merge_workspaces(
        ImportSource::YaakWorkspace, "Yaak workspace", workspaces, [&](const std::string &id) {
          return onboarding::import_yaak_workspace(*database, id, std::nullopt, options);
        });
  }
  case NativeStoreKind::InsomniaData: {
    // The data files are read once for the whole import.
    auto data = onboarding::read_insomnia_store(store.path);
    if (!data)
      return std::unexpected(data.error());
    std::vector<Workspace> workspaces;
    for (auto &workspace : onboarding::list_insomnia_workspaces(*data))
      workspaces.push_back({std::move(workspace.id), std::move(workspace.name)});
    // The return type is spelled out because the two returns have different types, which a lambda
    // cannot deduce.
    return merge_workspaces(ImportSource::Insomnia, "Insomnia", workspaces,
                            [&](const std::string &id) -> ImportAnswer {
                              auto document = onboarding::build_insomnia_export(*data, id);
                              if (!document)
                                return std::unexpected(document.error());
                              return import_insomnia_export(*document, options);
                            });
  }
  }
  // Reached only when `kind` holds a value outside the cases above.
  return std::unexpected(std::string("Unknown local data store"));
}

ImportAnswer import_native_store(const fs::path &path, const ImportOptions &options) {
  auto store = detect_native_store(path);
  // The name may be the very one detection refused as invalid UTF-8, so it is converted before it
  // goes into the message.
  if (!store)
    return std::unexpected(fmt::format("{} is not a Yaak or Insomnia data folder",
                                       url::utf8_lossy(path.filename().string())));
  return import_native_store(*store, options);
}

} // namespace selvor::importing
