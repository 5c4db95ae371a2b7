// The feedback form's rules and operations, on an app without a window: a submission then
// runs on the calling thread against a real local server.
#include "app/selvor_app.h"
#include "features/feedback/feedback_form.h"
#include "support/process.h"
#include "support/recording_server.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace selvor::feedback {
namespace {
namespace fs = std::filesystem;

// Gives a reference into the shell's field texts, so the tests use it both to read a field and to
// fill it in.
std::string &text(SelvorApp &app, FieldKind kind) { return app.shell.field_texts[kind]; }

TEST(FeedbackForm, EmailRule) {
  // The cases need one "@" with text before it and a domain with a dot that is neither its first
  // nor its last character. White space fails anywhere, also the Unicode kinds U+00A0 and U+3000.
  struct Case {
    const char *email;
    bool ok;
  } cases[] = {
      {"a@b.c", true},         {"first.last@mail.example.org", true},
      {"a@bc", false},         {"a@b.", false},
      {"@b.cd", false},        {"a@.bc", false},
      {"a@bc.", false},        {"a b@c.de", false},
      {"a@b.c\t", false},      {"a@b\u00a0.cd", false},
      {"a@b@c.de", false},     {"a@xy", false},
      {"a@b\u3000.cd", false}, {"", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(email_looks_valid(c.email), c.ok) << c.email;
}

TEST(FeedbackForm, ImageNames) {
  // The extension after the last dot decides, in either case, so "a.tar.avif" passes. ".png" is a
  // name that starts with a dot and has no extension, so it is no image.
  struct Case {
    const char *path;
    bool image;
  } cases[] = {
      {"/tmp/shot.png", true},   {"/tmp/shot.PNG", true},   {"/tmp/.png", false},
      {"/tmp/x.", false},        {"/tmp/name..jpeg", true}, {"/tmp/..", false},
      {"/tmp/notes.txt", false}, {"/tmp/a.tar.avif", true}, {"/tmp/photo", false},
      {"/tmp/icon.SvG", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(is_image_file(c.path), c.image) << c.path;
}

TEST(FeedbackForm, SubmitMarksTheFirstInvalidFieldAndSendsNothing) {
  SelvorApp app;
  // The empty title stops the submission before `sending` is set; `show_errors` is what makes the
  // marks appear from then on.
  submit_feedback(app);
  EXPECT_TRUE(app.feedback.show_errors);
  EXPECT_FALSE(app.feedback.sending);
  EXPECT_EQ(app.status_message, "Give the report a title.");
  EXPECT_TRUE(app.status_is_error);
  // Fields are checked in the order title, message, email, and the index of the first bad one
  // comes back: 0, 1 or 2.
  EXPECT_EQ(first_invalid_field(app), 0);
  text(app, FieldKind::FeedbackTitle) = "Crash on save";
  EXPECT_EQ(first_invalid_field(app), 1) << "the mark moves as the user types";
  text(app, FieldKind::FeedbackMessage) = " \n ";
  EXPECT_EQ(first_invalid_field(app), 1) << "white space alone is blank";
  text(app, FieldKind::FeedbackMessage) = "It crashed.";
  text(app, FieldKind::FeedbackEmail) = "   ";
  EXPECT_EQ(first_invalid_field(app), no_invalid_field) << "spaces are no e-mail";
  text(app, FieldKind::FeedbackEmail) = " me@xy ";
  EXPECT_EQ(first_invalid_field(app), 2);
  // The status line still holds the hint about the title; a further submit replaces it with the
  // one for field 2.
  submit_feedback(app);
  EXPECT_EQ(app.status_message,
            "That doesn't look like an email address. Leave it empty to send without one.");
  text(app, FieldKind::FeedbackEmail) = " me@x.org ";
  EXPECT_EQ(first_invalid_field(app), no_invalid_field) << "checked trimmed";
}

TEST(FeedbackForm, AttachingReportsWhatItTookAndSkipped) {
  SelvorApp app;
  // The steps run on one app, so `count` adds up: 2, 2, 4, 4, 5. "/s/A.PNG" is taken beside
  // "/s/a.png" because paths compare by case, while "/s//b.jpg" equals "/s/b.jpg" because they
  // compare part by part. A repeated image is not counted as skipped.
  struct Step {
    std::vector<fs::path> paths;
    const char *status;
    std::size_t count;
  } steps[] = {
      {{"/s/a.png", "/s/b.jpg"}, "Attached 2 screenshots", 2},
      {{"/s/a.png", "/s/notes.txt"}, "Skipped 1 file — images only", 2},
      {{"/s/A.PNG", "/s/c.gif", "/s/x.txt", "/s/y.md"},
       "Attached 2 screenshots, skipped 2 non-image files",
       4},
      {{"/s/c.gif", "/s//b.jpg"}, "Those screenshots are already attached", 4},
      {{"/s/d.webp", "/s/e"}, "Attached 1 screenshot, skipped 1 non-image file", 5},
  };
  for (const auto &s : steps) {
    // An old error is planted before each step to show that attaching clears it, even when no file
    // is taken.
    app.feedback.error = "old";
    attach_screenshots(app, s.paths);
    EXPECT_EQ(app.status_message, s.status);
    EXPECT_FALSE(app.status_is_error);
    EXPECT_FALSE(app.feedback.error);
    EXPECT_EQ(app.feedback.screenshots.size(), s.count) << s.status;
  }
  EXPECT_EQ(app.feedback.screenshots[2], fs::path("/s/A.PNG")) << "attach order is kept";

  app.status_message = "before";
  // Five screenshots are attached, so 5 is the first index past the end.
  remove_screenshot(app, 5);
  EXPECT_EQ(app.status_message, "before") << "an index past the end changes nothing";
  app.feedback.error = "old";
  // Set by hand beforehand, so that the check below can see the removal reset it.
  app.shell.code_copied = true;
  remove_screenshot(app, 0);
  EXPECT_EQ(app.status_message, "Removed a.png");
  EXPECT_FALSE(app.feedback.error);
  EXPECT_FALSE(app.shell.code_copied);
  EXPECT_EQ(app.feedback.screenshots.front(), fs::path("/s/b.jpg")) << "the later ones move up";
  // The byte 0xFF is not valid UTF-8, so the status shows U+FFFD in its place. The new file is the
  // last in the list, hence the index size − 1.
  attach_screenshots(app, {"/s/shot-\xff.png"});
  remove_screenshot(app, app.feedback.screenshots.size() - 1);
  EXPECT_EQ(app.status_message, "Removed shot-\uFFFD.png") << "named as its chip shows it";
  EXPECT_EQ(attachment_count_text(0), "");
  EXPECT_EQ(attachment_count_text(1), "1 attachment");
  EXPECT_EQ(attachment_count_text(4), "4 attachments");
}

// Points SELVOR_FEEDBACK_URL at a local server for as long as the object lives, and unsets it
// afterwards so that later tests in the process do not post there. The spaces around the address
// have to be trimmed by the code that reads it.
struct FeedbackServer {
  support::RecordingServer server;
  explicit FeedbackServer(const std::vector<int> &statuses) : server(statuses) {
    setenv("SELVOR_FEEDBACK_URL", ("  " + server.url("/feedback") + " ").c_str(), 1);
  }
  ~FeedbackServer() { unsetenv("SELVOR_FEEDBACK_URL"); }
};

TEST(FeedbackForm, AFailedSendKeepsTheFormAndASuccessEmptiesIt) {
  support::TempDir dir;
  auto shot = dir.path() / "shot.png";
  support::write_text_file(shot, "png");
  // The first submission is answered 500 and the second 201, so one form goes through both
  // outcomes.
  FeedbackServer peer({500, 201});
  const std::string url = peer.server.url("/feedback");
  SelvorApp app;
  open_feedback(app);
  EXPECT_TRUE(app.shell.overlays.feedback_open);
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::FeedbackTitle));
  text(app, FieldKind::FeedbackTitle) = "Crash on save";
  text(app, FieldKind::FeedbackMessage) = "It crashed.";
  attach_screenshots(app, {shot});

  submit_feedback(app);
  EXPECT_EQ(app.status_message,
            R"(Feedback not sent: the feedback server answered 500: {"id":"1"})");
  EXPECT_TRUE(app.status_is_error);
  // The form's error line is the status text without its "Feedback not sent: " prefix.
  EXPECT_EQ(app.feedback.error, R"(the feedback server answered 500: {"id":"1"})");
  EXPECT_FALSE(app.feedback.sending);
  EXPECT_EQ(text(app, FieldKind::FeedbackTitle), "Crash on save");
  EXPECT_EQ(app.feedback.screenshots.size(), 1u);

  close_feedback(app);
  EXPECT_FALSE(app.feedback.error) << "closing clears the error line";
  EXPECT_TRUE(app.shell.focus.focused_field.is_none());
  open_feedback(app);
  EXPECT_EQ(text(app, FieldKind::FeedbackTitle), "Crash on save") << "texts survive a reopen";

  submit_feedback(app);
  EXPECT_EQ(app.status_message, "Feedback sent to " + url);
  EXPECT_FALSE(app.status_is_error);
  // The reference is the "id" in the server's answer, the same body that the failure message above
  // quotes.
  EXPECT_EQ(app.feedback.sent_reference, "1");
  EXPECT_FALSE(app.feedback.show_errors);
  EXPECT_TRUE(app.feedback.screenshots.empty());
  for (auto kind : {FieldKind::FeedbackTitle, FieldKind::FeedbackMessage, FieldKind::FeedbackEmail})
    EXPECT_EQ(text(app, kind), "");
  EXPECT_TRUE(app.shell.focus.focused_field.is_none());
  auto requests = peer.server.requests();
  // Both attempts reached the server. The second carries the title that was typed before the
  // failure, which shows the kept text is what was sent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].second.find(R"("title":"Crash on save")"), std::string::npos);

  // Dropping the reference brings the empty form back in place of the sent page, with the focus on
  // the title as after a first opening.
  write_another_report(app);
  EXPECT_FALSE(app.feedback.sent_reference);
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::FeedbackTitle));
}

} // namespace
} // namespace selvor::feedback
