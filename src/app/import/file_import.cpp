/*
 * Imports a chosen path by trying what it can be, from the most specific to the least: a
 * recognised collection folder, another directory, a client's store, then a text file.
 */
#include "app/import/file_import.h"

#include "domain/opencollection/environments.h"
#include "script/script_host.h"

#include <fmt/format.h>

namespace selvor {
namespace fs = std::filesystem;

selvor::import::ImportAnswer import_chosen_path(const fs::path &path) {
  const import::ImportOptions options{import_script::import_script_measurer()};
  if (auto bruno = import::collection_folder_kind(path))
    return import::import_bru_folder(*bruno, options);
  // With an error code the check does not throw; a path that cannot be examined counts as no
  // directory and goes on to the file steps.
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return import::import_native_store(path, options);
  // Another client's database file; a lone Yaak export file still imports as a file.
  if (auto store = import::detect_native_store(path);
      store && store->kind != import::NativeStoreKind::YaakWorkspaceFolder)
    return import::import_native_store(*store, options);
  auto text = opencollection::read_utf8_file(path);
  if (!text)
    return std::unexpected(fmt::format("can't read file: {}", text.error().message));
  return import::import_file(*text, options);
}

} // namespace selvor
