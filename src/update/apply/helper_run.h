#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <functional>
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

// Where the helper at `self` works, from its place and its arguments.
struct HelperJob {
  std::filesystem::path root;
  std::filesystem::path log;
  HelperArgs args;
};

// The job of the helper at `self`, its start line logged; the failure text when it has no
// installation root (nothing is logged then).
std::expected<HelperJob, Error> start_helper_job(const std::filesystem::path &self,
                                                 const std::vector<std::string> &args);

// Checks the staged program, ends running copies, swaps it in and starts it unless told not
// to. `step_done` runs after each completed plan step. The failure text, or empty.
std::string apply_helper_job(const HelperJob &job, const std::function<void()> &step_done);

// The error box's text for a failure: "Error: " and the failure; a longer text is cut on a
// character boundary to 600 bytes and "...\n" follows.
std::string helper_error_text(const std::string &failure);

// The whole helper run for the program at `self` without a window; failures go to the log
// and standard error.
void run_update_helper(const std::filesystem::path &self, const std::vector<std::string> &args);

} // namespace selvor::update
