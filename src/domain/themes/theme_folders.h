#pragma once

#include "base/error.h"
#include "domain/themes/theme_list.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// A theme file larger than this is skipped, as the gallery refuses one: a stray big file in a
// theme folder must not hold up every start.
inline constexpr std::uintmax_t theme_file_size_limit = 4u << 20;
// Folders below this many levels are not walked; with the walk's visited set, a link that points
// back up cannot walk for ever.
inline constexpr int theme_folder_depth_limit = 16;

// How an environment variable is read: its value, or none when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char *name)>;

// The theme folders in search order: the data root's own, then the editor's whose theme format
// is read (APPDATA, then the XDG config folder when absolute, else HOME/.config). Paths only.
std::vector<std::filesystem::path> user_theme_folders(const std::filesystem::path &data_root,
                                                      const EnvironmentLookup &environment);

// Appends the themes of every theme file in the folder and its sub-folders: files before
// sub-folders, each sorted by path; "LICENSES" folders are skipped, a folder already walked
// (through a link) is not walked again, and the walk stops 16 levels down.
void load_theme_folder(ThemeList &list, const std::filesystem::path &folder,
                       const ThemeDiagnostics &diagnostics = theme_diagnostics_to_stderr);

// `<themes>/vennic-extensions/<id>`, or an error for an id outside [A-Za-z0-9._-], ".", "..".
std::expected<std::filesystem::path, Error> extension_folder(const std::filesystem::path &themes,
                                                             std::string_view id);

} // namespace selvor
