/*
 * Turns system errors into failure records and joins those records into one message for the user.
 * Notices may sit in the same list, but they neither count as failures nor appear in the message.
 */
#include "domain/persistence/load_failure.h"

#include "domain/documents/envelope.h"

namespace selvor::persistence {

std::string os_error_text(const std::error_code &error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

void record_io_failure(LoadFailures &failures, const std::string &path,
                       const std::error_code &error) {
  failures.push_back({path, os_error_text(error)});
}

bool has_load_failure(const LoadFailures &failures) {
  for (const auto &failure : failures)
    if (!failure.notice)
      return true;
  return false;
}

std::optional<std::string> load_failures_message(const LoadFailures &failures) {
  if (!has_load_failure(failures))
    return std::nullopt;
  std::string message = "Selvor could not load ";
  // Tracks the first failure printed, not the first element: with a notice at the front, a test on
  // the index would start the list with "; ".
  bool first = true;
  for (const auto &failure : failures) {
    if (failure.notice)
      continue;
    if (!first)
      message += "; ";
    first = false;
    message += failure.path + ": " + failure.error;
  }
  return message;
}

} // namespace selvor::persistence
