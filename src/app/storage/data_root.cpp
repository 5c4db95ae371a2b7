#include "app/storage/data_root.h"

#include <cstdlib>
#include <system_error>

namespace selvor {
namespace {

const char *env(const char *name) {
  const char *value = std::getenv(name);
  return value && *value ? value : nullptr;
}

} // namespace

std::filesystem::path resolve_data_root() {
  const std::filesystem::path folder = "selvor-qarn";
  if (const char *v = env("XDG_DATA_HOME"))
    return std::filesystem::path(v) / folder;
  if (const char *v = env("HOME"))
    return std::filesystem::path(v) / ".local" / "share" / folder;
  if (const char *v = env("LOCALAPPDATA"))
    return std::filesystem::path(v) / folder;
  if (const char *v = env("USERPROFILE"))
    return std::filesystem::path(v) / "AppData" / "Local" / folder;
  std::error_code ec;
  const auto temp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : temp) / folder;
}

std::filesystem::path data_root() {
  static const std::filesystem::path root = resolve_data_root();
  return root;
}

} // namespace selvor
