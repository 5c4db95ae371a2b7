#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor::feedback {

struct FeedbackSubmission {
  std::string title;
  std::string description;
  std::string email;
  std::vector<std::filesystem::path> screenshots;
  std::string folder_stamp;
  std::string submitted_at;
  std::string endpoint;
};

// SELVOR_FEEDBACK_URL, trimmed, when it holds text; else our service's "/feedback".
std::string feedback_base_url();

// The submission stamped with the local time now.
FeedbackSubmission stamped_submission(std::string title, std::string description, std::string email,
                                      std::vector<std::filesystem::path> screenshots);

// Posts the report; the service's reference, or the message for the user. Blocking.
std::expected<std::string, Error> send_feedback_task(const FeedbackSubmission &submission);

} // namespace selvor::feedback
