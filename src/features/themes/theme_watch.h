#pragma once

#include "app/selvor_app.h"
#include "features/themes/theme_services.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// A rebuilt theme list replaces the app's, keeping the chosen theme by name (else "One Dark",
// else the first); when the choice had to move, the settings are saved.
void replace_themes_keeping_choice(SelvorApp &app, ThemeList list);

// The status line of a theme file the loader skipped: its error-output line, capitalised.
std::string theme_skip_status(std::string_view line);

// Whether a change seen below the watched folders concerns a theme file: a ".json" file (any
// letter case) inside one of them.
bool is_theme_file_change(const std::filesystem::path &path,
                          const std::vector<std::filesystem::path> &folders);

// Watches the user's theme folders that exist (not recursively); a burst of changes to their
// theme files rebuilds the list once, 100 ms after the first. Ends with the root object.
void start_theme_folder_watch(gui::App &app, const gui::Entity<SelvorApp> &entity,
                              const std::shared_ptr<ThemeServices> &themes,
                              const std::vector<std::filesystem::path> &folders);

} // namespace selvor
