#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>

namespace selvor::platform {

// Moves a file or folder to the desktop's trash, where the file manager can restore it: the
// home trash, or the trash at the top of the item's own volume when it lies on another one.
// A failure is the system's reason alone; the caller names the item.
std::expected<void, Error> move_to_trash(const std::filesystem::path &item);

} // namespace selvor::platform
