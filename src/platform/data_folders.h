#pragma once

#include <filesystem>
#include <optional>

namespace selvor::platform {

// The folder for the user's application data: the first of XDG_DATA_HOME, HOME/.local/share,
// LOCALAPPDATA, USERPROFILE/AppData/Local that is set and not empty. The Windows names keep
// working for users who set them.
std::optional<std::filesystem::path> user_data_folder();

// The user's home folder: HOME, else USERPROFILE.
std::optional<std::filesystem::path> home_folder();

// The system's temporary folder, "/tmp" when it cannot be told.
std::filesystem::path temporary_folder();

} // namespace selvor::platform
