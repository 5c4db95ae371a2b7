// Stand-ins until the Postman importers land beside them.
#include "domain/import/importers.h"

namespace selvor::import {

ImportAnswer import_postman_collection(const JsonValue &, const ImportOptions &) {
  return std::unexpected(std::string("Importing Postman collections is not built yet"));
}

ImportAnswer import_postman_environment(const JsonValue &) {
  return std::unexpected(std::string("Importing Postman environments is not built yet"));
}

} // namespace selvor::import
