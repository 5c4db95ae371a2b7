// Stand-in until the readers of other clients' local data land; that change deletes this file.
#include "domain/import/importers.h"

namespace selvor::import {

ImportAnswer import_native_store(const std::filesystem::path &, const ImportOptions &) {
  return std::unexpected(
      std::string("Importing other clients' local data (Yaak, Insomnia) is not built yet"));
}

} // namespace selvor::import
