/*
 * Turns a filled form into one JSON POST and the server's answer into a reference or a message for
 * the user. stamped_submission first gathers the texts, times and endpoint into a value;
 * send_feedback_task then works from that value without touching the app, which lets it run on
 * another thread. It blocks on file reads and on the network.
 */
#include "features/feedback/send_feedback.h"

#include "app/build_info.h"
#include "base/read_file.h"
#include "core/transport/http_client.h"
#include "domain/feedback/feedback_report.h"
#include "domain/text/base64.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace selvor::feedback {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view feedback_service_base = "https://feedback.selvor.app";

std::string local_time(const char *format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Fills our own tm, where plain localtime would share one buffer between threads.
  localtime_r(&now, &tm);
  // Must hold the formatted text and its terminator: the longer format here gives 19 characters.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &tm);
  return buffer;
}

} // namespace

std::string feedback_base_url() {
  // A value that is unset, not valid UTF-8 or blank falls through to the default. One that is used
  // stands as the whole URL, with no "/feedback" added.
  if (const char *v = std::getenv("SELVOR_FEEDBACK_URL"); v && url::is_valid_utf8(v)) {
    std::string t(trim_unicode(v));
    if (!t.empty())
      return t;
  }
  return std::string(feedback_service_base) + "/feedback";
}

FeedbackSubmission stamped_submission(std::string title, std::string description, std::string email,
                                      std::vector<fs::path> screenshots) {
  // Filled by position. Six of the fields are strings, so a wrong order would still compile.
  return {std::move(title),       std::move(description),      std::move(email),
          std::move(screenshots), local_time("%Y%m%d-%H%M%S"), local_time("%Y-%m-%d %H:%M:%S"),
          feedback_base_url()};
}

std::expected<std::string, Error> send_feedback_task(const FeedbackSubmission &s) {
  FeedbackReport report{s.title, s.description, s.email, {}, s.folder_stamp, s.submitted_at};
  std::vector<FeedbackAttachment> attachments;
  for (std::size_t i = 0; i < s.screenshots.size(); ++i) {
    const fs::path &path = s.screenshots[i];
    std::string name = path.filename().string();
    std::error_code ec;
    // The error_code form does not throw. If the size can't be had, the limit is skipped and the
    // read below reports the failure. A file exactly at the limit passes.
    auto size = fs::file_size(path, ec);
    if (!ec && size > feedback_screenshot_limit)
      return std::unexpected(
          Error(fmt::format("{}: screenshots of more than 10 MiB are not sent", name)));
    const auto bytes = read_whole_file(path);
    if (!bytes)
      return std::unexpected(Error(fmt::format("{}: {}", name, bytes.error().message)));
    report.screenshot_names.push_back(name);
    attachments.push_back({feedback_attachment_name(i, path), base64_standard(*bytes)});
  }
  std::string environment = feedback_environment(version());
  transport::HttpRequest request;
  request.method = "POST";
  request.url = s.endpoint;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = feedback_report_json(report, environment, attachments);
  request.timeout_secs = 20;
  auto response = transport::HttpClient::default_client().send(request);
  if (!response) {
    // A host that does not resolve is the usual offline case: it gets the same hint.
    const std::string &why = response.error().message;
    // Relies on the wording of the transport's messages: if that changes, the hint is lost and the
    // plain error is returned.
    if (why.starts_with("Could not connect to") || why.starts_with("Could not find the host"))
      return std::unexpected(Error(
          fmt::format("couldn't reach the feedback server at {} — check your connection, or point "
                      "SELVOR_FEEDBACK_URL at another server",
                      s.endpoint)));
    return std::unexpected(response.error());
  }
  // Any HTTP status gets here; the text is the reference when ok, else the error message.
  auto answer = read_feedback_answer(response->status, response->body, s.endpoint);
  if (!answer.ok)
    return std::unexpected(Error(answer.text));
  return answer.text;
}

} // namespace selvor::feedback
