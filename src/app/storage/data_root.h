#pragma once

#include <filesystem>

namespace selvor {

// The data folder, worked out once per process: "selvor-qarn" under the first of
// XDG_DATA_HOME, HOME/.local/share, LOCALAPPDATA, USERPROFILE/AppData/Local that is set and
// not empty, else under the temporary folder. Not created here.
std::filesystem::path data_root();

// The same resolution, done afresh on every call.
std::filesystem::path resolve_data_root();

} // namespace selvor
