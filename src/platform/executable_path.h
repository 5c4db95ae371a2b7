#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string>

namespace selvor::platform {

// The running program's own file; the system's message when it cannot be read.
std::expected<std::filesystem::path, Error> current_executable_path();

// Whether this user may replace `file` in its folder: both are theirs and writable.
bool user_may_replace(const std::filesystem::path &file);

} // namespace selvor::platform
