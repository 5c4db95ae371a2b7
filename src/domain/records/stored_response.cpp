/*
 * Derives a body file's path from its digest alone, so equal bodies share one path.
 */
#include "domain/records/stored_response.h"

#include <fmt/format.h>

namespace selvor {

std::string blob_path_for_digest(std::string_view sha256) {
  return fmt::format("blobs/sha256/{}/{}.deflate", sha256.substr(0, 2), sha256);
}

} // namespace selvor
