// Stand-in until the Insomnia importer lands; that change deletes this file.
#include "domain/import/importers.h"

namespace selvor::import {

ImportAnswer import_insomnia_export(const JsonValue &, const ImportOptions &) {
  return std::unexpected(std::string("Importing Insomnia exports is not built yet"));
}

} // namespace selvor::import
