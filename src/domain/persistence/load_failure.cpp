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

std::optional<std::string> load_failures_message(const LoadFailures &failures) {
  if (failures.empty())
    return std::nullopt;
  std::string message = "Selvor could not load ";
  for (std::size_t i = 0; i < failures.size(); ++i) {
    if (i)
      message += "; ";
    message += failures[i].path + ": " + failures[i].error;
  }
  return message;
}

} // namespace selvor::persistence
