// A feedback report typed in the started program and not sent, even after a failed send, is
// there again after a quit; a report that went is not.
#include "shell/app_menu_rows.h"
#include "support/process.h"
#include "support/recording_server.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace selvor::testing {
namespace {

namespace fs = std::filesystem;

void open_form(StartedWindow &w) {
  (void)w.app().shell.self.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    shell::run_app_menu_command(a.shell, shell::AppMenuCommand::send_feedback);
  });
  w.settle();
}

std::string drawn(StartedWindow &w, const std::string &id) {
  return w.shown(id) ? w.window().text_of(id).value_or("") : "<not drawn>";
}

TEST(FeedbackDraft, AnUnsentReportOutlivesAQuitAndASentOneDoesNot) {
  support::TempDir dir;
  const fs::path shot = dir.path() / "save dialog.png";
  support::write_text_file(shot, "\x89PNG\r\n\x1a\n");
  // Nothing listens there: the send fails at once.
  setenv("SELVOR_FEEDBACK_URL", "http://127.0.0.1:9/feedback", 1);
  StartedWindow w;
  open_form(w);
  w.type_by_key("Save loses my edit");
  w.click("feedback-message");
  w.type_by_key("I pressed Ctrl+S twice.");
  w.test().platform().answer_next_open_dialog(std::vector<std::string>{shot.string()});
  w.click("feedback-add-screenshots");
  w.click("feedback-submit");
  ASSERT_TRUE(w.shown("feedback-error")) << w.app().status_message;

  w.stop();
  w.start();
  open_form(w);
  EXPECT_NE(drawn(w, "feedback-title").find("Save loses my edit"), std::string::npos)
      << drawn(w, "feedback-title");
  EXPECT_NE(drawn(w, "feedback-message").find("I pressed Ctrl+S twice."), std::string::npos)
      << drawn(w, "feedback-message");
  EXPECT_EQ(drawn(w, "feedback-attachment-count"), "1 attachment");
  ASSERT_EQ(w.app().feedback.screenshots.size(), 1u);
  EXPECT_EQ(w.app().feedback.screenshots[0], shot);

  // Sent, the report leaves the form and the next start finds none.
  support::RecordingServer server({201});
  setenv("SELVOR_FEEDBACK_URL", server.url("/feedback").c_str(), 1);
  w.click("feedback-submit");
  ASSERT_TRUE(w.shown("feedback-reference")) << w.app().status_message;
  unsetenv("SELVOR_FEEDBACK_URL");
  w.stop();
  w.start();
  open_form(w);
  EXPECT_EQ(drawn(w, "feedback-attachment-count"), "");
  EXPECT_TRUE(w.app().feedback.screenshots.empty());
  for (auto kind : {FieldKind::FeedbackTitle, FieldKind::FeedbackMessage, FieldKind::FeedbackEmail})
    EXPECT_EQ(w.app().shell.field_texts[kind], "");
}

} // namespace
} // namespace selvor::testing
