#pragma once

#include "app/import/import_insert.h"
#include "domain/import/importers.h"

#include <filesystem>

namespace selvor {

// A chosen file or folder imported: a folder inside a Bruno collection as that collection,
// another folder as another client's data, a file by its contents. Reads only; for a
// background task.
selvor::import::ImportAnswer import_chosen_path(const std::filesystem::path &path);

} // namespace selvor
