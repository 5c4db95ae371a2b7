/*
 * Checks the sending of a feedback report below the form. A submission is stamped from title,
 * message, email and screenshot paths, is given an endpoint, and the task then posts it as JSON
 * and returns the answer's id or an error message. The endpoint is replaced after stamping, so the
 * tests reach a local server or an address that cannot answer. The last part reads the default
 * address from SELVOR_FEEDBACK_URL, which is process-wide and therefore unset at the end.
 */
#include "features/feedback/send_feedback.h"
#include "support/process.h"
#include "support/recording_server.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace selvor::feedback {
namespace {
namespace fs = std::filesystem;

TEST(SendFeedback, PostsTheReportWithScreenshotNamesOnly) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "alice");
  // The folder and the space matter: the body may hold the name but not the path, and the sent
  // name becomes "1-My-Shot.png".
  auto shot = dir.path() / "alice" / "My Shot.png";
  support::write_text_file(shot, std::string("\x89PNG", 4));
  support::RecordingServer server({201});
  auto s = stamped_submission("Save fails", "Steps…", "", {shot});
  s.endpoint = server.url("/feedback");
  auto ref = send_feedback_task(s);
  ASSERT_TRUE(ref) << ref.error().message;
  EXPECT_EQ(*ref, "1") << "the answer's id";
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, "application/json");
  const std::string &body = requests[0].second;
  EXPECT_EQ(body.find(dir.path().string()), std::string::npos) << "no local path is sent";
  EXPECT_NE(body.find(R"("screenshots":[{"name":"1-My-Shot.png","data":"iVBORw=="}])"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("picked from `My Shot.png`"), std::string::npos);
}

TEST(SendFeedback, MessagesForWhatCannotBeSent) {
  support::TempDir dir;
  auto big = dir.path() / "big.png";
  // One byte more than 10 MiB, the smallest size that is refused. The message is about the size
  // although nothing answers at the endpoint, so files are checked before the connection.
  support::write_text_file(big, std::string((10u << 20) + 1, 'x'));
  auto s = stamped_submission("t", "d", "", {big});
  s.endpoint = "http://127.0.0.1:9/feedback";
  EXPECT_EQ(send_feedback_task(s).error().message,
            "big.png: screenshots of more than 10 MiB are not sent");
  s.screenshots = {dir.path() / "gone.png"};
  EXPECT_EQ(send_feedback_task(s).error().message, "gone.png: No such file or directory");
  s.screenshots.clear();
  // A refused connection and a host that does not resolve both point at SELVOR_FEEDBACK_URL.
  for (const std::string &endpoint :
       {"http://127.0.0.1:" + std::to_string(support::free_port()) + "/feedback",
        std::string("http://feedback.invalid/feedback")}) {
    // The same submission is sent again to another endpoint; names under ".invalid" are reserved
    // and do not resolve.
    s.endpoint = endpoint;
    EXPECT_EQ(send_feedback_task(s).error().message,
              "couldn't reach the feedback server at " + s.endpoint +
                  " — check your connection, or point SELVOR_FEEDBACK_URL at another server");
  }

  setenv("SELVOR_FEEDBACK_URL", "   ", 1);
  EXPECT_EQ(feedback_base_url(), "https://feedback.selvor.app/feedback");
  setenv("SELVOR_FEEDBACK_URL", "  http://x/y  ", 1);
  EXPECT_EQ(feedback_base_url(), "http://x/y");
  // A value that is not text counts as unset.
  setenv("SELVOR_FEEDBACK_URL", "http://x/\xff", 1);
  EXPECT_EQ(feedback_base_url(), "https://feedback.selvor.app/feedback");
  unsetenv("SELVOR_FEEDBACK_URL");
}

} // namespace
} // namespace selvor::feedback
