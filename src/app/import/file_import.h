#pragma once

#include "domain/import/importers.h"

#include <filesystem>

namespace selvor {

struct SelvorApp;

// A chosen file or folder imported: a folder inside a Bruno collection as that collection,
// another folder as another client's data, a file by its contents. Reads only; for a
// background task.
selvor::import::ImportAnswer import_chosen_path(const std::filesystem::path &path);

// Adds an import's collections (with fresh ids, after the library's last), its environments
// (to its first collection, else to the workspace) and its globals to the library, saves it
// and says what came in.
void insert_import_result(SelvorApp &app, import::ImportResult result);

} // namespace selvor
