/*
 * Runs the feedback form's state: checking the fields, sending, attaching screenshots and saving
 * or restoring a draft. Field texts live in the shell's field_texts, while screenshots, the error
 * and the sent reference live in app.feedback. A submit validates, marks the state as sending and
 * hands the work to a background task, whose result returns on the foreground through
 * finish_feedback_send. File picks come back the same way through attach_screenshots.
 */
#include "features/feedback/feedback_form.h"

#include "app/selvor_app.h"
#include "domain/documents/ui_document.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/text/path_names.h"
#include "features/feedback/feedback_overlay.h"
#include "features/feedback/send_feedback.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace selvor::feedback {
namespace fs = std::filesystem;
namespace {

// Looks up without inserting, and answers a field that has no entry with a shared empty string.
// The reference points into the map, so it must not be kept across a change to that field's text.
const std::string &form_text(const SelvorApp &app, FieldKind kind) {
  static const std::string empty;
  auto it = app.shell.field_texts.find(kind);
  return it == app.shell.field_texts.end() ? empty : it->second;
}

// Guards the calls to drop_focus, so closing the form or finishing a send leaves the focus alone
// when it is in some other field.
bool feedback_field_focused(const SelvorApp &app) {
  const FieldId f = app.shell.focus.focused_field;
  return !f.is_none() &&
         (f.kind == FieldKind::FeedbackTitle || f.kind == FieldKind::FeedbackMessage ||
          f.kind == FieldKind::FeedbackEmail);
}

const char *plural(std::size_t n) { return n == 1 ? "" : "s"; }

// The results of dialogs and sends come back here; a closed app takes nothing.
gui::Task<void> finish_task(gui::WeakEntity<SelvorApp> weak,
                            gui::Task<std::expected<std::string, Error>> send,
                            std::string endpoint) {
  auto result = co_await send;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    finish_feedback_send(app, std::move(result), endpoint);
    cx.notify();
  });
}

gui::Task<void> picked_task(gui::WeakEntity<SelvorApp> weak,
                            gui::Task<std::optional<std::vector<std::string>>> answer) {
  auto paths = co_await answer;
  // A cancelled dialog stops here. Passed on, an empty list would make attach_screenshots report
  // that the screenshots are already attached.
  if (!paths || paths->empty())
    co_return;
  std::vector<fs::path> chosen(paths->begin(), paths->end());
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    attach_screenshots(app, chosen);
    cx.notify();
  });
}

} // namespace

bool email_looks_valid(std::string_view text) {
  if (contains_unicode_white_space(text) || std::count(text.begin(), text.end(), '@') != 1)
    return false;
  const auto at = text.find('@');
  const std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
  return !local.empty() && domain.size() >= 3 && domain.find('.') != std::string_view::npos &&
         domain.front() != '.' && domain.back() != '.';
}

// Lower case and without the dot. Both the file dialog's patterns and is_image_file read this
// list, so a new format is added once.
constexpr std::array<std::string_view, 8> image_extensions = {"png",  "jpg", "jpeg", "gif",
                                                              "webp", "bmp", "svg",  "avif"};

// Judges by name alone and never opens the file. "photo.PNG" passes and "a.png.txt" does not,
// since the last dot decides; ".png" is a name without an extension.
bool is_image_file(const fs::path &path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..")
    return false;
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  return std::ranges::any_of(image_extensions,
                             [&](std::string_view e) { return iequals_ascii(ext, e); });
}

// Fields are checked from top to bottom and the first problem wins. The numbers are also indexes
// into the messages in submit_feedback and the codes feedback_hint_text takes, so all three must
// change together.
std::uint8_t first_invalid_field(std::string_view title, std::string_view description,
                                 std::string_view email) {
  if (is_blank(title))
    return 0;
  if (is_blank(description))
    return 1;
  if (!is_blank(email) && !email_looks_valid(trim_unicode(email)))
    return 2;
  return no_invalid_field;
}

std::uint8_t first_invalid_field(const SelvorApp &app) {
  return first_invalid_field(form_text(app, FieldKind::FeedbackTitle),
                             form_text(app, FieldKind::FeedbackMessage),
                             form_text(app, FieldKind::FeedbackEmail));
}

std::string attachment_count_text(std::size_t count) {
  if (count == 0)
    return {};
  return count == 1 ? "1 attachment" : fmt::format("{} attachments", count);
}

// Texts and screenshots are kept, so an unfinished report is still there on reopening. Settings
// are toggled only when open, as the toggle would otherwise open them.
void open_feedback(SelvorApp &app) {
  shell::dismiss_overlays(app.shell);
  if (app.shell.overlays.settings_open)
    shell::toggle_settings(app.shell);
  app.shell.overlays.feedback_open = true;
  app.feedback.error.reset();
  app.feedback.sent_reference.reset();
  shell::focus_field(app.shell, field(FieldKind::FeedbackTitle));
}

void close_feedback(SelvorApp &app) {
  if (!app.shell.overlays.feedback_open)
    return;
  app.shell.overlays.feedback_open = false;
  app.feedback.error.reset();
  if (feedback_field_focused(app))
    shell::drop_focus(app.shell);
}

// Errors are switched off again, so the emptied fields do not start out marked as refused.
void write_another_report(SelvorApp &app) {
  app.feedback.sent_reference.reset();
  app.feedback.error.reset();
  app.feedback.show_errors = false;
  shell::focus_field(app.shell, field(FieldKind::FeedbackTitle));
}

void submit_feedback(SelvorApp &app) {
  FeedbackState &f = app.feedback;
  f.show_errors = true;
  f.error.reset();
  // Past this test the value is 0, 1 or 2, which keeps it inside the messages array.
  if (auto invalid = first_invalid_field(app); invalid != no_invalid_field) {
    constexpr std::array<std::string_view, 3> messages = {
        "Give the report a title.", "Describe what happened.",
        "That doesn't look like an email address. Leave it empty to send without one."};
    set_status(app, std::string(messages[invalid]), true);
    return;
  }
  // One send at a time. This comes after validation, so a submit during a send still reports a bad
  // field.
  if (f.sending)
    return;
  auto submission = stamped_submission(form_text(app, FieldKind::FeedbackTitle),
                                       form_text(app, FieldKind::FeedbackMessage),
                                       form_text(app, FieldKind::FeedbackEmail), f.screenshots);
  f.sending = true;
  set_status(app, fmt::format("Sending feedback to {}…", submission.endpoint));
  gui::App *gui_app = app.shell.gui_app;
  // With no gui app there are no executors, so the send runs right here and its result is applied
  // before returning.
  if (!gui_app) {
    finish_feedback_send(app, send_feedback_task(submission), submission.endpoint);
    return;
  }
  // Copied before the submission is moved into the background task, because the final status still
  // needs it.
  std::string endpoint = submission.endpoint;
  auto send = gui_app->background().spawn(
      [submission = std::move(submission)] { return send_feedback_task(submission); });
  gui_app->foreground()
      .spawn(finish_task(app.shell.self, std::move(send), std::move(endpoint)))
      .detach();
}

void finish_feedback_send(SelvorApp &app, std::expected<std::string, Error> result,
                          std::string_view endpoint) {
  FeedbackState &f = app.feedback;
  f.sending = false;
  // A failure keeps the texts and screenshots, so the user can submit again without retyping.
  if (!result) {
    set_status(app, "Feedback not sent: " + result.error().message, true);
    f.error = result.error().message;
    return;
  }
  for (auto kind : {FieldKind::FeedbackTitle, FieldKind::FeedbackMessage, FieldKind::FeedbackEmail})
    app.shell.field_texts[kind].clear();
  f.screenshots.clear();
  f.show_errors = false;
  set_status(app, "Feedback sent to " + std::string(endpoint));
  // Setting the reference swaps the form for its sent page, so a focus left in one of the form's
  // fields is dropped next.
  f.sent_reference = std::move(*result);
  if (feedback_field_focused(app))
    shell::drop_focus(app.shell);
}

void pick_screenshots(SelvorApp &app) {
  gui::App *gui_app = app.shell.gui_app;
  if (!gui_app)
    return;
  gui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = true;
  options.prompt = "Add Screenshots";
  gui::FileFilter images{"Images", {}};
  for (std::string_view e : image_extensions)
    images.patterns.push_back("*." + std::string(e));
  options.filters = {std::move(images)};
  gui_app->foreground()
      .spawn(picked_task(app.shell.self, gui_app->platform().prompt_for_paths(options)))
      .detach();
}

// A path already attached counts as neither attached nor skipped. From an empty list, a.png twice
// plus notes.txt gives "Attached 1 screenshot, skipped 1 non-image file"; a.png alone once more
// gives the "already attached" message.
void attach_screenshots(SelvorApp &app, const std::vector<fs::path> &paths) {
  auto &shots = app.feedback.screenshots;
  std::size_t attached = 0, skipped = 0;
  for (const auto &p : paths) {
    if (!is_image_file(p)) {
      ++skipped;
      continue;
    }
    if (std::ranges::find(shots, p) != shots.end())
      continue;
    shots.push_back(p);
    ++attached;
  }
  app.feedback.error.reset();
  std::string message;
  if (attached > 0 && skipped > 0)
    message = fmt::format("Attached {} screenshot{}, skipped {} non-image file{}", attached,
                          plural(attached), skipped, plural(skipped));
  else if (attached > 0)
    message = fmt::format("Attached {} screenshot{}", attached, plural(attached));
  else if (skipped > 0)
    message = fmt::format("Skipped {} file{} — images only", skipped, plural(skipped));
  else
    message = "Those screenshots are already attached";
  set_status(app, std::move(message));
}

void remove_screenshot(SelvorApp &app, std::size_t index) {
  auto &shots = app.feedback.screenshots;
  if (index >= shots.size())
    return;
  // The name the chip showed, so a file name that is no UTF-8 reads the same in the status.
  const std::string name = path_display_name(shots[index]);
  // Must come after the name is read, since the index then means the next screenshot or none.
  shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(index));
  app.feedback.error.reset();
  app.shell.code_copied = false;
  set_status(app, "Removed " + name);
}

std::optional<FeedbackDraft> feedback_draft(const SelvorApp &app) {
  FeedbackDraft draft{form_text(app, FieldKind::FeedbackTitle),
                      form_text(app, FieldKind::FeedbackMessage),
                      form_text(app, FieldKind::FeedbackEmail),
                      {}};
  for (const fs::path &shot : app.feedback.screenshots)
    draft.screenshots.push_back(shot.string());
  // Nothing typed and nothing attached means no draft. Texts are compared untrimmed, so a single
  // space already makes one.
  if (draft == FeedbackDraft{})
    return std::nullopt;
  return draft;
}

// Replaces the current texts and screenshots instead of merging. A path repeated in the draft is
// added once, in its first position.
void restore_feedback_draft(SelvorApp &app, const FeedbackDraft &draft) {
  app.shell.field_texts[FieldKind::FeedbackTitle] = draft.title;
  app.shell.field_texts[FieldKind::FeedbackMessage] = draft.description;
  app.shell.field_texts[FieldKind::FeedbackEmail] = draft.email;
  app.feedback.screenshots.clear();
  for (const std::string &shot : draft.screenshots)
    if (std::ranges::find(app.feedback.screenshots, fs::path(shot)) ==
        app.feedback.screenshots.end())
      app.feedback.screenshots.emplace_back(shot);
}

} // namespace selvor::feedback
