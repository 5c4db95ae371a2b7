#pragma once

#include <filesystem>

namespace support {

// A collection folder of 10,000 request files in 200 folders of 50, with an environment,
// generated once per process in a temporary folder and removed at exit.
inline constexpr int generated_folders = 200;
inline constexpr int generated_requests_per_folder = 50;
const std::filesystem::path &generated_collection();

} // namespace support
