/*
 * Finds two base folders from the environment; an empty HOME counts as unset and lets USERPROFILE
 * answer, and a failed lookup gives nothing or a fixed default, not an error.
 */
#include "platform/data_folders.h"

#include "platform/environment.h"

#include <system_error>

namespace selvor::platform {

std::optional<std::filesystem::path> home_folder() {
  if (auto v = environment_value("HOME"))
    return std::filesystem::path(*v);
  if (auto v = environment_value("USERPROFILE"))
    return std::filesystem::path(*v);
  return std::nullopt;
}

std::filesystem::path temporary_folder() {
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}

} // namespace selvor::platform
