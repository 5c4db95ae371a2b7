#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace selvor::update {

struct HelperArgs {
  bool launch = true;
  // Handed on to the restarted program.
  std::vector<std::string> pass_through;
};

// Only the first argument may be "--launch" (with the value next) or "--launch=<value>";
// only "false" turns the relaunch off.
HelperArgs parse_helper_args(const std::vector<std::string> &args);

// Why `root`/install/selvor is not the build versions.txt names, or empty when it is.
std::string staged_update_mismatch(const std::filesystem::path &root);

// One log line, "[<seconds since 1970>] <message>", appended; failures are ignored.
void append_helper_log(const std::filesystem::path &log, const std::string &message);

// The whole helper run for the program at `self`; failures go to the log and standard error.
void run_update_helper(const std::filesystem::path &self, const std::vector<std::string> &args);

} // namespace selvor::update
