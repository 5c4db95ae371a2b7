#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace selvor::platform {

// Creates a new file holding `bytes`; fails, leaving any file already there untouched, when
// the path exists. The error is the system's message.
std::expected<void, Error> create_file_exclusively(const std::filesystem::path &path,
                                                   std::string_view bytes);

} // namespace selvor::platform
