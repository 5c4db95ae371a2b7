#pragma once

#include "app/services/app_services.h"
#include "app/startup/startup_essentials.h"

#include <filesystem>

namespace selvor {

// The essential loads: the side files on a helper thread while the profile tree is read,
// then sanitised. Blocking; runs on a background thread.
StartupEssentials load_essentials(const AppServices &services,
                                  const std::filesystem::path &data_folder);

// The sanitising of what was read (widths raised and rounded, split clamped, a stale
// environment selection cleared).
void sanitize_profile_tree(ProfileTree &tree);

// The theme to show: the settings' name, else "One Dark", else the first. The settings keep
// their name: a theme file that is mid-edit must not lose the user's choice.
size_t choose_theme_index(const ThemeList &themes, const std::string &settings_theme);

} // namespace selvor
