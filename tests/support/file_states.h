#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace support {

// A regular file's modification time (nanoseconds) and bytes: a rewrite of the same bytes
// still shows.
using FileState = std::tuple<std::int64_t, std::string>;

// Every regular file under `root` but those of its .git folder, by path relative to it.
std::map<std::string, FileState> file_states(const std::filesystem::path &root);

// The paths added, removed or rewritten between two readings.
std::set<std::string> changed_files(const std::map<std::string, FileState> &before,
                                    const std::map<std::string, FileState> &after);

} // namespace support
