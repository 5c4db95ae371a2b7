// Stand-in until the Yaak importer lands; that change deletes this file.
#include "domain/import/importers.h"

namespace selvor::import {

ImportAnswer import_yaak_export(const JsonValue &, const ImportOptions &) {
  return std::unexpected(std::string("Importing Yaak workspaces is not built yet"));
}

} // namespace selvor::import
