/*
 * Checks what is built from a user's feedback and how the server's reply is understood. Names for
 * the report's folder and its screenshots come from free text and file paths, and are reduced to
 * plain characters. The same report is then written as readable text and as the JSON body to send,
 * and both must trim the user's input in the same way. The reply is reduced to a success flag and
 * one text to show.
 */
#include "domain/feedback/feedback_report.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

TEST(FeedbackReport, FolderAndAttachmentNames) {
  EXPECT_EQ(feedback_folder_name("Crash when saving", "20260101-101010"),
            "20260101-101010-crash-when-saving");
  // A title with no usable characters leaves just the time stamp, without a hyphen at the end.
  EXPECT_EQ(feedback_folder_name("?!…", "20260101-101010"), "20260101-101010");
  auto long_name = feedback_folder_name(
      "the sidebar loses its place whenever a collection reloads from disk", "s");
  // The title's part is limited to 48 characters and ends at a whole word. Up to and including
  // "collection" it would be 49, so that word is dropped completely.
  EXPECT_EQ(long_name, "s-the-sidebar-loses-its-place-whenever-a");
  // The 2 stands for the "s-" in front of the title's part.
  EXPECT_LE(long_name.size(), 2u + 48u);
  // Positions count from 0 but names from 1. Only the last part of the path is used, a run of
  // other characters becomes one hyphen, and leading dots and hyphens go. If nothing is left, as
  // with "...", the name falls back to "screenshot".
  struct Case {
    std::size_t position;
    const char *path, *name;
  } cases[] = {{0, "/home/alice/My Shot (1).PNG", "1-My-Shot-1-.PNG"},
               {2, "/tmp/-.png", "3-png"},
               {1, "/tmp/...", "2-screenshot"},
               {0, "/", "1-screenshot"}};
  for (const auto &c : cases)
    EXPECT_EQ(feedback_attachment_name(c.position, c.path), c.name) << c.path;
}

TEST(FeedbackReport, TextAndBody) {
  // The blanks around the title are there on purpose: they must be gone from the heading, the JSON
  // and the folder name.
  FeedbackReport r{" Title ", "It broke.", "", {}, "20260101-101010", "2026-01-01 10:10:10"};
  const std::string env = feedback_environment("0.1.1");
  EXPECT_EQ(env, "Selvor 0.1.1 on linux (x86_64)");
  EXPECT_EQ(feedback_report_text(r, env),
            "# Title\n\nIt broke.\n\n## Contact\n\nNo email given — this report can't be "
            "replied to.\n\n## Environment\n\n- Selvor 0.1.1 on linux (x86_64)\n- Submitted "
            "2026-01-01 10:10:10\n");
  EXPECT_TRUE(
      feedback_report_json(r, env, {})
          .starts_with(
              R"({"folder":"20260101-101010-title","title":"Title","email":"","submitted_at")"));
  // The list of screenshots is written even when it is empty.
  EXPECT_NE(feedback_report_json(r, env, {}).find(R"("screenshots":[]})"), std::string::npos);
  // Unicode spaces around the texts go too, as the form's blank check counts them.
  FeedbackReport spaced{"\u00a0Title\u3000", "It broke.\u2003",    "\u00a0", {},
                        "20260101-101010",   "2026-01-01 10:10:10"};
  EXPECT_TRUE(feedback_report_text(spaced, env)
                  .starts_with("# Title\n\nIt broke.\n\n## Contact"
                               "\n\nNo email given"));
  EXPECT_TRUE(
      feedback_report_json(spaced, env, {})
          .starts_with(
              R"({"folder":"20260101-101010-title","title":"Title","email":"","submitted_at")"));

  r.email = " me@example.com ";
  // The report shows the stored name beside the picked one, so "a b.png" at position 0 appears as
  // 1-a-b.png.
  r.screenshot_names = {"a b.png"};
  auto text = feedback_report_text(r, env);
  EXPECT_NE(text.find("## Contact\n\nme@example.com\n\n## Screenshots\n\n1. "
                      "`screenshots/1-a-b.png` — picked from `a b.png`\n\n## Environment"),
            std::string::npos)
      << text;
  // The attachment's data goes into the body just as it is passed in, so it must already be
  // encoded as text.
  auto body = feedback_report_json(r, env, {{"1-a-b.png", "AAEC"}});
  EXPECT_NE(body.find(R"("screenshots":[{"name":"1-a-b.png","data":"AAEC"}]})"), std::string::npos);
}

// On success the text is the location, else the id if it is a string, else the endpoint's own
// address, so there is always something to show. On failure it is the status, followed by the JSON
// error if that is not empty, or by the trimmed body if that is not JSON. Such a body is cut to
// 200 characters, as the one of 250 shows.
TEST(FeedbackReport, AnswersOfTheService) {
  struct Case {
    std::uint16_t status;
    std::string body;
    bool ok;
    std::string text;
  } cases[] = {
      {201, R"({"location":"https://f/1","id":"x"})", true, "https://f/1"},
      {200, R"({"id":"abc"})", true, "abc"},
      {200, R"({"id":7})", true, "http://end/feedback"},
      {200, "not json", true, "http://end/feedback"},
      {500, "", false, "the feedback server answered 500"},
      {400, R"({"error":"title missing"})", false,
       "the feedback server answered 400: title missing"},
      {400, R"({"error":""})", false, "the feedback server answered 400"},
      {502, "  bad\ngateway  ", false, "the feedback server answered 502: bad\ngateway"},
      {503, std::string(250, 'x'), false,
       "the feedback server answered 503: " + std::string(200, 'x')},
  };
  for (const auto &c : cases) {
    // The last argument is the address that was posted to, which serves as the fallback text for a
    // success.
    auto a = read_feedback_answer(c.status, c.body, "http://end/feedback");
    EXPECT_EQ(a.ok, c.ok) << c.body;
    EXPECT_EQ(a.text, c.text) << c.body;
  }
}

} // namespace
} // namespace selvor
