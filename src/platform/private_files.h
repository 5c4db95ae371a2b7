#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace selvor::platform {

// A folder for this process that only this user can enter, inside "<temp>/<root_name>" (a
// folder that must be ours, mode 0700 and not a link; else a fresh private one is made). The
// process holds a lock in it while it lives; folders of processes that are gone (their lock
// is free) are removed, never a folder by its age alone. None when nothing can be made.
std::optional<std::filesystem::path> make_private_scratch_folder(const std::filesystem::path &temp,
                                                                 std::string_view root_name);

// Whether `folder`, one made by make_private_scratch_folder, has no process holding it: its
// lock is free or missing (a run killed while making or removing it).
bool scratch_folder_abandoned(const std::filesystem::path &folder);

// Writes `bytes` to a new file of mode 0600 that must not exist yet (a link there is refused);
// false when it could not be written whole, and then no file is left.
bool write_private_file(const std::filesystem::path &path, std::string_view bytes);

} // namespace selvor::platform
