/*
 * Escapes a path for a URL byte by byte: a space becomes %20, and é in UTF-8 becomes %C3%A9.
 */
#include "platform/file_url.h"

#include <fmt/format.h>

namespace selvor::platform {

std::string url_path(const std::string &path) {
  std::string out;
  // Unsigned, since a negative char would not format as two hex digits.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain)
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

} // namespace selvor::platform
