/*
 * Looks up an embedded file by exact path, giving null when none matches.
 */
#include "assets/embedded_files.h"

namespace selvor::assets {

const EmbeddedFile *find_embedded_file(std::string_view path) {
  for (const EmbeddedFile &file : embedded_files())
    if (file.path == path)
      return &file;
  return nullptr;
}

} // namespace selvor::assets
