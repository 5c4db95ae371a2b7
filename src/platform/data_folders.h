#pragma once

#include <filesystem>
#include <optional>

namespace selvor::platform {

// The user's home folder: HOME, else USERPROFILE.
std::optional<std::filesystem::path> home_folder();

// The system's temporary folder, "/tmp" when it cannot be told.
std::filesystem::path temporary_folder();

} // namespace selvor::platform
