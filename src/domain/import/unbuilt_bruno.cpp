// Stand-ins until the Bruno importers land; that change deletes this file.
#include "domain/import/importers.h"

namespace selvor::import {

ImportAnswer import_bruno_json(const JsonValue &, const ImportOptions &) {
  return std::unexpected(std::string("Importing Bruno collections is not built yet"));
}

ImportAnswer import_bruno_environment(const JsonValue &) {
  return std::unexpected(std::string("Importing Bruno environments is not built yet"));
}

ImportAnswer import_bru_folder(const std::filesystem::path &, const ImportOptions &) {
  return std::unexpected(std::string("Importing Bruno collection folders is not built yet"));
}

} // namespace selvor::import
