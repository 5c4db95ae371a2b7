/*
 * Keeps the commit message box and its draft in step for one repository at a time. The field's
 * text is the source: commit_message copies it into the panel, and the other functions compare
 * that copy with saved_draft_message to see an unsaved change. run_draft_rules is called after
 * each refresh and either starts restore_task or saves an older change in the background, while
 * flush_commit_draft writes at once.
 */
#include "features/git/git_draft.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "domain/text/ascii.h"
#include "features/git/git_refresh.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"

#include <chrono>
#include <filesystem>

namespace selvor::collection_git {
using namespace std::chrono_literals;

namespace {

// The parameters are taken by value so that they live in the coroutine across the wait. The weak
// handle doesn't keep the app alive while the draft loads.
gui::Task<void> restore_task(gui::WeakEntity<SelvorApp> weak, std::string root,
                             gui::Task<git::DraftLoad> load) {
  auto loaded = co_await load;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    // Checked after the load, since the user may have typed or changed repository meanwhile.
    auto &git = panel(app);
    // The user's own text always wins.
    if (!git.draft_root || !same_folder(*git.draft_root, root) ||
        !trim_ascii(commit_message(app)).empty())
      return;
    if (loaded.draft && !trim_ascii(loaded.draft->message).empty()) {
      git.commit_signoff = git.commit_signoff || loaded.draft->signoff;
      // Recorded as saved so that the restored text doesn't count as an edit. A merge message
      // isn't recorded, so a later refresh treats it as a change and saves it as a draft.
      git.saved_draft_message = loaded.draft->message;
      set_commit_message(app, loaded.draft->message);
    } else if (loaded.merge_message) {
      set_commit_message(app, *loaded.merge_message);
    }
    cx.notify();
  });
}

void write_in_background(SelvorApp &app, const std::string &root) {
  auto &git = panel(app);
  git::CommitDraft draft{git.commit_message, git.commit_signoff};
  if (!git.gui_app) {
    (void)git::write_commit_draft(root, draft);
    return;
  }
  git.gui_app->background().post([root, draft] { (void)git::write_commit_draft(root, draft); });
}

} // namespace

const std::string &commit_message(SelvorApp &app) {
  auto &git = panel(app);
  if (auto it = app.shell.field_texts.find(FieldKind::GitCommitMessage);
      it != app.shell.field_texts.end())
    git.commit_message = it->second;
  return git.commit_message;
}

void set_commit_message(SelvorApp &app, std::string text) {
  // The field's input keeps its own copy while it has the focus: left alone, a commit's
  // emptied message stayed on screen and came back with the next key typed.
  if (auto *inputs = app_text_input(app))
    if (auto in = inputs->hosted.find(FieldId::of(FieldKind::GitCommitMessage), field_owners(app)))
      (void)in->update([&](input::TextInput &t, input::TextInput::Cx &cx) {
        if (t.text != text)
          t.set_text(text, cx);
      });
  // The text is copied here and moved on the next line, so that line must stay last.
  app.shell.field_texts[FieldKind::GitCommitMessage] = text;
  panel(app).commit_message = std::move(text);
}

void flush_commit_draft(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.draft_root)
    return;
  const std::string &message = commit_message(app);
  if (message == git.saved_draft_message && !git.draft_edit_since)
    return;
  git.saved_draft_message = message;
  git.draft_edit_since.reset();
  (void)git::write_commit_draft(*git.draft_root, {message, git.commit_signoff});
}

void run_draft_rules(SelvorApp &app, const std::string &root) {
  auto &git = panel(app);
  bool conflicts = false;
  if (git.status)
    for (const auto &e : git.status->entries)
      conflicts = conflicts || git::entry_in_conflict(e);
  if (!conflicts)
    git.draft_had_conflicts = false;
  bool restore = !git.draft_root;
  if (git.draft_root && !same_folder(*git.draft_root, root)) {
    // Must come before draft_root changes, or the old repository's message would be written into
    // the new one.
    flush_commit_draft(app);
    restore = true;
  } else if (git.draft_root && conflicts && !git.draft_had_conflicts) {
    restore = true;
  }
  if (restore) {
    git.draft_root = root;
    // Makes a conflict restore once: the refresh that first sees it sets the flag, later ones find
    // it set, and a refresh without conflicts clears it for the next.
    git.draft_had_conflicts = conflicts;
    if (!git.gui_app)
      return;
    auto load = git.gui_app->background().spawn([root] { return git::load_commit_draft(root); });
    restore_task(git.self, root, std::move(load)).detach();
    return;
  }
  const std::string &message = commit_message(app);
  if (message == git.saved_draft_message)
    return;
  const auto now = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
  if (!git.draft_edit_since)
    git.draft_edit_since = now;
  // Counted from the refresh that first saw the change, not from the last key. Seen at 0 ms, it is
  // left alone by a refresh at 400 ms and saved by one at 700 ms, even if typing went on.
  if (now - *git.draft_edit_since >= 600ms) {
    git.saved_draft_message = message;
    git.draft_edit_since.reset();
    write_in_background(app, root);
  }
}

} // namespace selvor::collection_git
