// The feedback form in a window: its marks, buttons, attachments and the sending state,
// against a real local feedback server.
#include "features/feedback/feedback_form.h"
#include "shell/app_menu_rows.h"
#include "support/process.h"
#include "support/recording_server.h"
#include "tests/shell/shell_app.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

// A shell window with the feedback form already open and drawn. The menu command is run on the
// shell directly, so the constructor has to redraw before an element can be found.
struct Feedback : testing::ShellApp {
  Feedback() {
    app().settings.onboarding_done = true;
    shell::run_app_menu_command(app().shell, shell::AppMenuCommand::send_feedback);
    redraw();
  }
  // Queued tasks run between the refresh and the last draw, so what they change is already in the
  // frame that the tests read. A submission's result comes in this way too.
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
  std::string text(const std::string &id) { return window.text_of(id).value_or("<none>"); }
  // Replaces all three fields at once; an email that is left out is emptied. No submit is made, so
  // a mark that moves afterwards moved by the drawing alone.
  void fill(std::string title, std::string message, std::string email = "") {
    app().shell.field_texts[FieldKind::FeedbackTitle] = std::move(title);
    app().shell.field_texts[FieldKind::FeedbackMessage] = std::move(message);
    app().shell.field_texts[FieldKind::FeedbackEmail] = std::move(email);
    redraw();
  }
};

TEST(FeedbackOverlay, MarksFollowTheFirstInvalidField) {
  Feedback f;
  ASSERT_TRUE(f.has("feedback-overlay"));
  EXPECT_EQ(f.text("feedback-heading"), "Send Feedback");
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::FeedbackTitle));
  EXPECT_FALSE(f.text("feedback-form").contains("Give the report a title.")) << "no mark yet";
  ASSERT_TRUE(f.window.click("feedback-submit"));
  EXPECT_TRUE(f.text("feedback-form").contains("Give the report a title."));
  EXPECT_FALSE(f.text("feedback-form").contains("Describe what happened.")) << "only the first";
  EXPECT_EQ(f.app().status_message, "Give the report a title.");
  // The earlier submit turned the marks on, so filling in the title moves the mark to the message
  // without another press.
  f.fill("Crash on save", "");
  EXPECT_FALSE(f.text("feedback-form").contains("Give the report a title."));
  EXPECT_TRUE(f.text("feedback-form").contains("Describe what happened."));
  f.fill("Crash on save", "It crashed.", "me@x");
  EXPECT_TRUE(f.text("feedback-form").contains("That doesn't look like an email address."));
  EXPECT_EQ(f.app().status_message, "Give the report a title.") << "the status keeps the submit's";
  ASSERT_TRUE(f.window.render_to_png(::testing::TempDir() + "feedback_errors.png"));
}

TEST(FeedbackOverlay, ScreenshotsFromTheDialogAndTheFooterCount) {
  Feedback f;
  EXPECT_EQ(f.text("feedback-add-screenshots"), "Add Screenshots…");
  EXPECT_EQ(f.text("feedback-attachment-count"), "");
  // The answer has to be queued before the click that opens the dialog. One image and one text
  // file give the mixed status below.
  f.test.platform().answer_next_open_dialog(
      std::vector<std::string>{"/data/shot.png", "/data/notes.txt"});
  ASSERT_TRUE(f.window.click("feedback-add-screenshots"));
  f.redraw();
  EXPECT_EQ(f.app().status_message, "Attached 1 screenshot, skipped 1 non-image file");
  ASSERT_EQ(f.test.platform().asked_open.size(), 1u);
  ASSERT_EQ(f.test.platform().asked_open[0].filters.size(), 1u) << "images are offered first";
  EXPECT_EQ(f.test.platform().asked_open[0].filters[0].name, "Images");
  const auto &patterns = f.test.platform().asked_open[0].filters[0].patterns;
  EXPECT_NE(std::ranges::find(patterns, "*.png"), patterns.end());
  EXPECT_EQ(f.text("feedback-attachment-count"), "1 attachment");
  EXPECT_EQ(f.text("feedback-add-screenshots"), "Add More…");
  EXPECT_TRUE(f.has("feedback-screenshot-0"));
  // No value stands for a dialog that was cancelled.
  f.test.platform().answer_next_open_dialog(std::nullopt);
  ASSERT_TRUE(f.window.click("feedback-add-screenshots"));
  f.redraw();
  EXPECT_EQ(f.app().feedback.screenshots.size(), 1u) << "a cancelled dialog changes nothing";
  ASSERT_TRUE(f.window.click("feedback-screenshot-remove-0"));
  f.redraw();
  EXPECT_EQ(f.app().status_message, "Removed shot.png");
  EXPECT_FALSE(f.has("feedback-screenshot-0"));
  EXPECT_EQ(f.text("feedback-attachment-count"), "");
}

TEST(FeedbackOverlay, BackdropCancelAndEscapeClose) {
  Feedback f;
  ASSERT_TRUE(f.window.click("feedback-heading"));
  EXPECT_TRUE(f.app().shell.overlays.feedback_open) << "a press inside the window stays there";
  // The point lies outside the form's window, on the backdrop; the button goes down and up at the
  // same place to make one press.
  f.window.mouse_down({40, 680});
  f.window.mouse_up({40, 680});
  f.redraw();
  EXPECT_FALSE(f.app().shell.overlays.feedback_open) << "the backdrop closes";
  // The form is opened anew for each way of closing it. Two are element ids to click and "escape"
  // is a key, which is why the loop tells them apart.
  for (const char *how : {"feedback-cancel", "feedback-close", "escape"}) {
    shell::run_app_menu_command(f.app().shell, shell::AppMenuCommand::send_feedback);
    f.redraw();
    ASSERT_TRUE(f.has("feedback-overlay")) << how;
    if (std::string(how) == "escape")
      ASSERT_TRUE(f.window.keystrokes("escape"));
    else
      ASSERT_TRUE(f.window.click(how)) << how;
    f.redraw();
    EXPECT_FALSE(f.has("feedback-overlay")) << how;
    // Closing has to give up the field's focus as well, or typing would still go to a field that
    // is not drawn.
    EXPECT_TRUE(f.app().shell.focus.focused_field.is_none()) << how;
  }
}

TEST(FeedbackOverlay, SendingGoesOnWhileClosedAndTheSentPageFollows) {
  support::RecordingServer server({201});
  // The variable stays set until the answer is in and is unset before the assertions that could
  // end the test.
  setenv("SELVOR_FEEDBACK_URL", server.url("/feedback").c_str(), 1);
  Feedback f;
  f.fill("Crash on save", "It crashed.");
  // Runs an operation inside an update of the app's entity, where a submission is started as a
  // task and `sending` can be seen as true, unlike on an app without a window.
  auto run = [&](void (*op)(SelvorApp &)) {
    (void)f.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) { op(a); });
  };
  // Straight through the operations: the result comes back only when the app runs its tasks.
  run(feedback::submit_feedback);
  EXPECT_TRUE(f.app().feedback.sending);
  EXPECT_EQ(f.app().status_message, "Sending feedback to " + server.url("/feedback") + "…");
  // While the first submission is under way, a second one, a close and a reopen follow. None of
  // them may start another request or end the first, so the server counts one.
  run(feedback::submit_feedback);
  run(feedback::close_feedback);
  run(feedback::open_feedback);
  EXPECT_TRUE(f.app().feedback.sending) << "closing does not stop the submission";
  // This runs the waiting tasks, so the server's answer is applied here and `sending` is false
  // right after.
  f.redraw();
  unsetenv("SELVOR_FEEDBACK_URL");
  ASSERT_FALSE(f.app().feedback.sending);
  EXPECT_EQ(server.requests().size(), 1u) << "a second submit while sending does nothing";
  EXPECT_EQ(f.text("feedback-heading"), "Report Sent");
  EXPECT_EQ(f.text("feedback-reference"), "1");
  ASSERT_TRUE(f.window.click("feedback-done"));
  shell::run_app_menu_command(f.app().shell, shell::AppMenuCommand::send_feedback);
  f.redraw();
  EXPECT_EQ(f.text("feedback-heading"), "Send Feedback") << "a reopen shows the empty form";
  EXPECT_EQ(f.text("feedback-submit"), "Send");
  // Set by hand to see the button's label without a submission.
  f.app().feedback.sending = true;
  f.redraw();
  EXPECT_EQ(f.text("feedback-submit"), "Sending…");
}

} // namespace
} // namespace selvor::ui
