// Stand-in until the OpenAPI importer lands; that change deletes this file.
#include "domain/import/importers.h"

namespace selvor::import {

ImportAnswer import_openapi(const JsonValue &, const ImportOptions &) {
  return std::unexpected(std::string("Importing OpenAPI specifications is not built yet"));
}

} // namespace selvor::import
