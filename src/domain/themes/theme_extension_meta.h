#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace selvor {

// What an installed theme extension's "extension.meta" says of it.
struct ThemeExtensionMeta {
  // The extension's id.
  std::string folder_name;
  std::string name;
  std::string version;
  // Plain file names inside the extension's folder, in file order.
  std::vector<std::string> theme_files;
  bool operator==(const ThemeExtensionMeta &) const = default;
};

// One record per entry of the installed-extensions folder listing whose "extension.meta" can
// be read, in listing order; the others are left out without a word.
std::vector<ThemeExtensionMeta>
read_theme_extension_meta(const std::vector<std::filesystem::path> &entries);

// The record a meta text gives for the extension folder `folder_name`.
ThemeExtensionMeta parse_theme_extension_meta(std::string folder_name, std::string_view text);

} // namespace selvor
