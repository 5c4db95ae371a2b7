/*
 * Chooses the unit in steps of 1024 and formats the size with it, so 1536 bytes give "1.5 KB".
 */
#include "domain/response/response_size.h"

#include <fmt/format.h>

namespace selvor {

std::string response_size_text(std::uint64_t bytes) {
  if (bytes < 1024)
    return fmt::format("{} B", bytes);
  if (bytes < 1024 * 1024)
    return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

} // namespace selvor
