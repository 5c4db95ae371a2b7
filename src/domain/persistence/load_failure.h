#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace selvor {
struct DocumentFailure;
}

namespace selvor::persistence {

// A file that exists but could not be used; or, with `notice`, a file that was read otherwise
// than it is written (its query rows gave way to its URL): the user is told, nothing is lost.
struct LoadFailure {
  std::string path;
  std::string error;
  bool notice = false;
  bool operator==(const LoadFailure &) const = default;
};
using LoadFailures = std::vector<LoadFailure>;

// An error the system reports: its message and " (os error N)".
std::string os_error_text(const std::error_code &error);

void record_io_failure(LoadFailures &failures, const std::string &path,
                       const std::error_code &error);

// "Selvor could not load " and each "path: error", joined by "; "; none for no failures.
// Notices are no failures and are left out.
std::optional<std::string> load_failures_message(const LoadFailures &failures);

bool has_load_failure(const LoadFailures &failures);

} // namespace selvor::persistence
