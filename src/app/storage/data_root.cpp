/*
 * Picks the program's data folder, falling back to the temporary folder, and keeps the first
 * answer for the life of the process.
 */
#include "app/storage/data_root.h"

#include "platform/data_folders.h"

namespace selvor {

std::filesystem::path resolve_data_root() {
  const std::filesystem::path folder = "selvor-qarn";
  if (auto base = platform::user_data_folder())
    return *base / folder;
  return platform::temporary_folder() / folder;
}

std::filesystem::path data_root() {
  static const std::filesystem::path root = resolve_data_root();
  return root;
}

} // namespace selvor
