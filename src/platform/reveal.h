#pragma once

#include <filesystem>

namespace selvor::platform {

// Shows a file or folder in the desktop's file manager: selected in its parent by the file
// manager's session service when one answers, else opened with xdg-open. Blocks until the
// launch is done (run it off the main thread); true when one of them went through.
bool reveal_in_file_manager(const std::filesystem::path &item);

} // namespace selvor::platform
