#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>

namespace selvor {

// The data folder, worked out once per process: "selvor-qarn" under the first of
// XDG_DATA_HOME (when absolute), HOME/.local/share, LOCALAPPDATA, USERPROFILE/AppData/Local
// that is set and not empty. Not created here. Empty when none is set: the program then
// refuses to start (`find_data_root` says why) rather than keep the user's data in a folder
// that every user of the machine shares.
std::filesystem::path data_root();

// The same resolution, done afresh on every call.
std::expected<std::filesystem::path, Error> find_data_root();
std::filesystem::path resolve_data_root();

} // namespace selvor
