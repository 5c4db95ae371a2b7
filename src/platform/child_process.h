#pragma once

#include "base/error.h"

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::platform {

// One run of a program by argument vector, never through a shell.
struct ChildCall {
  // Looked up on PATH when it holds no slash.
  std::string program;
  std::vector<std::string> args;
  // The child's working folder; empty keeps ours.
  std::filesystem::path folder;
  // Variables set (or replaced) in the inherited environment.
  std::vector<std::pair<std::string, std::string>> env;
  // Written whole to the child's standard input; without it the child reads /dev/null.
  std::optional<std::string> input;
};

struct ChildOutput {
  // The exit status, or 128 + the signal that ended the child.
  int exit_code = 0;
  std::string out;
  std::string err;
};

// Starts the child, feeds its input and drains both outputs together (no deadlock on large
// output), then waits for it. The error is the system's text and " (os error N)" when the child
// cannot be started or waited for (a missing program or folder included).
std::expected<ChildOutput, Error> run_child(const ChildCall &call);
// The same, the standard output handed to `on_out` piece by piece instead of kept in `out`.
// With `stop`, the child runs in a process group of its own, which is killed once the flag is
// raised (checked every 100 ms).
std::expected<ChildOutput, Error>
run_child(const ChildCall &call, const std::function<void(std::string_view)> &on_out,
          std::shared_ptr<const std::atomic<bool>> stop = nullptr);

// "<description> (os error N)" for an errno value.
std::string os_error_text(int error);

} // namespace selvor::platform
