#pragma once

#include "domain/json/value.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace selvor::importing {

// The script with each require("./x") of a file inside the collection folder replaced by that
// file's module, as the Bruno runner loads it from there: the file's text run once in a
// function of its own that gives its `module.exports`. Paths are taken from `base` (the
// collection folder for a request's or folder's script, the requiring file's folder in a
// module); a name that leaves the collection folder, names a link or no file is left as it is,
// so the script fails there as the runner would.
std::string with_local_modules(std::string_view script, const std::filesystem::path &base,
                               const std::filesystem::path &collection_folder);

// Every script of an assembled collection (the `script` texts and `tests` of its root, folders
// and requests) with its local modules in place.
void put_local_modules(JsonValue &document, const std::filesystem::path &collection_folder);

} // namespace selvor::importing
