#pragma once

#include "base/error.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// Bounds of a downloaded theme extension.
inline constexpr std::size_t extension_download_limit = 64u << 20;
inline constexpr std::size_t extension_theme_file_limit = 4u << 20;
inline constexpr std::size_t extension_theme_file_count = 64;
inline constexpr std::size_t extension_inflated_limit = 256u << 20;
inline constexpr std::size_t extension_entry_limit = 10000;

// A theme file of an extension archive: its name inside "themes/" and its text.
struct ExtensionThemeFile {
  std::string name;
  std::string text;
  bool operator==(const ExtensionThemeFile &) const = default;
};

// The theme files of a gzip-compressed tar archive, in archive order: regular files at
// "themes/<name>.json" (any letter case, "." parts skipped), at most 64. Links and other entry
// types are passed over; an archive that inflates past 256 MiB or holds more than 10,000
// entries, a theme file over 4 MiB, and anything that is not gzip and tar are refused.
std::expected<std::vector<ExtensionThemeFile>, Error>
read_extension_archive(std::string_view bytes);

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~, for one path segment or query value.
std::string encode_url_component(std::string_view text);

// Tabs, line feeds and carriage returns become spaces.
std::string single_line(std::string_view text);

} // namespace selvor
