#include "app/import/file_import.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/import/import_ops.h"
#include "domain/import/postman/postman_import.h"
#include "domain/opencollection/environments.h"
#include "domain/uuid/uuid.h"
#include "script/script_host.h"

#include <fmt/format.h>

namespace selvor {
namespace fs = std::filesystem;

namespace {

// Ids of one import repeat in the next; the library's must not.
void fresh_ids(std::vector<CollectionNode> &nodes) {
  for (CollectionNode &node : nodes) {
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      folder->id = uuid_v4();
      fresh_ids(folder->children);
    } else {
      std::get<RequestItem>(node).id = uuid_v4();
    }
  }
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

} // namespace

selvor::import::ImportAnswer import_chosen_path(const fs::path &path) {
  const import::ImportOptions options{import_script::import_script_measurer()};
  if (auto bruno = import::collection_folder_kind(path))
    return import::import_bru_folder(*bruno, options);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return import::import_native_store(path, options);
  // Another client's database file; a lone Yaak export file still imports as a file.
  if (auto store = import::detect_native_store(path);
      store && store->kind != import::NativeStoreKind::YaakWorkspaceFolder)
    return import::import_native_store(*store, options);
  auto text = opencollection::read_utf8_file(path);
  if (!text)
    return std::unexpected(
        fmt::format("Could not read {}: {}", path.filename().string(), text.error().message));
  return import::import_file(*text, options);
}

void insert_import_result(SelvorApp &app, import::ImportResult result) {
  const std::string title = import::import_result_title(result);
  std::int64_t order = 0;
  for (const auto &other : app.collections())
    order = std::max(order, other.order + 1);
  std::vector<std::string> ids;
  for (LibraryCollection &c : result.collections) {
    c.id = uuid_v4();
    c.order = order++;
    fresh_ids(c.items);
    for (CollectionEnvironment &env : c.environments)
      env.id = uuid_v4();
    ids.push_back(c.id);
  }
  for (Environment &env : result.environments) {
    env.id = uuid_v4();
    if (!result.collections.empty())
      result.collections.front().environments.push_back(
          {env.id, env.name, std::move(env.variables), env.order});
    else
      app.environments.push_back(std::move(env));
  }
  if (result.globals)
    import::upsert_env_vars(app.globals, std::move(result.globals->variables));
  auto &library = collections_mut(app);
  for (LibraryCollection &c : result.collections)
    library.push_back(std::move(c));
  for (const std::string &id : ids)
    app.services.storage->migrate_to_linked_folder(app, id);
  app.services.storage->save_profile_tree(app);
  // Show what came in.
  if (!ids.empty())
    app.sidebar_view = SidebarView::collections;

  const std::size_t skipped = import::import_issue_count(result, import::ImportIssueKind::Skipped);
  const std::size_t warnings = import::import_issue_count(result, import::ImportIssueKind::Warning);
  std::string message =
      fmt::format("Imported {} ({}): {}", title, import::import_source_label(result.source),
                  counted(result.request_count, "request", "requests"));
  if (skipped != 0)
    message += ", " + counted(skipped, "item skipped", "items skipped");
  if (warnings != 0)
    message += ", " + counted(warnings, "warning", "warnings");
  set_status(app, std::move(message));
}

} // namespace selvor
