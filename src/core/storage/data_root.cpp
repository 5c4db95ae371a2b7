/*
 * Turns environment variables into one folder path: `find_data_root` returns the first usable
 * candidate or an error, `resolve_data_root` flattens that error to an empty path, and `data_root`
 * keeps the first answer.
 */
#include "core/storage/data_root.h"

#include "platform/environment.h"

namespace selvor {

std::expected<std::filesystem::path, Error> find_data_root() {
  const std::filesystem::path folder = "selvor-qarn";
  // A relative value would put the data wherever the program happens to be started.
  if (auto v = platform::environment_value("XDG_DATA_HOME"))
    if (std::filesystem::path(*v).is_absolute())
      return std::filesystem::path(*v) / folder;
  // A relative XDG_DATA_HOME falls through to here; HOME=/home/u then gives
  // /home/u/.local/share/selvor-qarn.
  if (auto v = platform::environment_value("HOME"))
    return std::filesystem::path(*v) / ".local" / "share" / folder;
  if (auto v = platform::environment_value("LOCALAPPDATA"))
    return std::filesystem::path(*v) / folder;
  if (auto v = platform::environment_value("USERPROFILE"))
    return std::filesystem::path(*v) / "AppData" / "Local" / folder;
  return std::unexpected(Error("Selvor cannot tell where to keep its data: none of HOME, "
                               "XDG_DATA_HOME, LOCALAPPDATA and USERPROFILE is set. Set HOME "
                               "to your home folder and start Selvor again."));
}

std::filesystem::path resolve_data_root() { return find_data_root().value_or(""); }

std::filesystem::path data_root() {
  // Initialised by the first call, even with several threads calling; later environment changes
  // have no effect, and an empty result stays too.
  static const std::filesystem::path root = resolve_data_root();
  return root;
}

} // namespace selvor
