#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace support {

// Runs the program in `cwd` and stops the process with its output when it fails.
void must_run(const std::vector<std::string> &argv, const std::filesystem::path &cwd);

// A git repository of 100,000 commits on "main" over 10,000 request files (every file in the
// first commit, then one file changed per commit), made once with `git fast-import` in `dir`
// and kept there for the next run.
inline constexpr int generated_commits = 100000;
inline constexpr int generated_repository_files = 10000;
void make_generated_repository(const std::filesystem::path &dir);

} // namespace support
