#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct FeedbackAttachment {
  std::string name;
  std::string data; // base64
};

// What one submission sends.
struct FeedbackReport {
  std::string title;
  std::string description;
  std::string email;
  // The attached files' own names, in attach order; never their folders.
  std::vector<std::string> screenshot_names;
  std::string folder_stamp; // "%Y%m%d-%H%M%S"
  std::string submitted_at; // "%Y-%m-%d %H:%M:%S"
};

// Screenshots larger than this are refused with a message rather than read.
inline constexpr std::uintmax_t feedback_screenshot_limit = 10u << 20;

// "Selvor <version> on linux (x86_64)".
std::string feedback_environment(std::string_view version);

std::string feedback_folder_name(std::string_view title, std::string_view stamp);
std::string feedback_attachment_name(std::size_t position, const std::filesystem::path &path);
std::string feedback_report_text(const FeedbackReport &report, std::string_view environment);
std::string feedback_report_json(const FeedbackReport &report, std::string_view environment,
                                 const std::vector<FeedbackAttachment> &attachments);

// The reference of a 2xx answer, or the message for any other status.
struct FeedbackAnswer {
  bool ok = false;
  std::string text;
};
FeedbackAnswer read_feedback_answer(std::uint16_t status, std::string_view body,
                                    std::string_view endpoint);

} // namespace selvor
