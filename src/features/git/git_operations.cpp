/*
 * Runs the git panel's operations one after another and brings their outcome back to the panel.
 * start_operation takes the lock, which is panel(app).operation, and runs the spec's body off the
 * main thread; operation_task awaits it and hands the result to finish_git_operation, which frees
 * the lock and sets the notice, the log and a refresh request. Operations that may need a password
 * also get a prompt queue, whose questions show_prompts puts on screen for submit_git_prompt or
 * cancel_git_prompt to settle. Staging holds the same lock but works through a queue of its own.
 * The ask functions store a confirmation that run_git_confirmation later turns into the operation.
 */
#include "features/git/git_operations.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "base/try.h"
#include "domain/git/git_commands.h"
#include "domain/git/git_failure_message.h"
#include "domain/text/ascii.h"
#include "features/git/diff/project_diff_ops.h"
#include "features/git/git_draft.h"
#include "features/git/git_refresh.h"
#include "features/git/graph/git_graph.h"
#include "features/git/panel_actions.h"
#include "features/git/picker/git_picker.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace selvor::collection_git {
namespace fs = std::filesystem;
using git::GitBridge;
using git::GitResult;

namespace {

// Gives a git call that yields no text a notice for its success. A failure is passed on as it is,
// so the text may be worded before the outcome is known.
GitResult with_text(const git::GitDone &done, std::string text) {
  SELVOR_TRY(done);
  return text;
}

// Looks the field up with find rather than operator[], so reading a field that holds nothing yet
// adds no entry.
std::string field_text(SelvorApp &app, FieldKind kind) {
  auto it = app.shell.field_texts.find(kind);
  return it == app.shell.field_texts.end() ? std::string() : it->second;
}

void focus_field(SelvorApp &app, FieldKind kind) {
  app.shell.focus.focused_field = FieldId::of(kind);
}

constexpr const char *identity_notice =
    "Git does not know your name and e-mail yet. Set them in a terminal with git config "
    "--global user.name \"Your Name\" and git config --global user.email "
    "\"you@example.com\", then ";

// The text is lowered first because the three phrases are written in lower case; one match is
// enough.
bool lacks_identity(std::string_view failure) {
  const std::string lower = ascii_lower(failure);
  return lower.find("please tell me who you are") != std::string::npos ||
         lower.find("author identity unknown") != std::string::npos ||
         lower.find("committer identity unknown") != std::string::npos;
}

// Git's own text of a runner failure, without the runner's "git <command> failed: ".
std::string git_explanation(std::string_view failure) {
  // 9 is the length of " failed: ". "git commit failed: fatal: x" becomes "fatal: x"; a text
  // without the marker is kept whole and only trimmed.
  if (auto at = failure.find(" failed: "); at != std::string_view::npos)
    failure.remove_prefix(at + 9);
  return std::string(trim_ascii(failure));
}

// The time comes from the foreground executor's clock. Without a gui app the notice gets a default
// Instant.
gui::Instant now_of(SelvorApp &app) {
  return panel(app).gui_app ? panel(app).gui_app->foreground().now() : gui::Instant{};
}

// Shows the questions git asked, newest last: one replaced on screen gets no answer.
void show_prompts(SelvorApp &app) {
  auto &git = panel(app);
  // This runs from a posted callback, so the operation may have ended in between;
  // finish_git_operation has then reset the queue and there is nothing left to ask.
  if (!git.prompt_queue)
    return;
  for (auto &request : git.prompt_queue->take_all()) {
    if (git.askpass_reply)
      git.askpass_reply->drop();
    git.prompts_seen.push_back(request.prompt);
    git.credential_prompt = std::move(request.prompt);
    git.askpass_reply = std::move(request.reply);
    // The answer lives in two places, the panel and the text field. Both are emptied, or what was
    // typed for the previous question would be sent for this one.
    git.secret_text.clear();
    app.shell.field_texts[FieldKind::GitSecret].clear();
    focus_field(app, FieldKind::GitSecret);
  }
  notify_git_panel(app);
}

// The second half of start_operation. The parameters are taken by value because the coroutine
// outlives the call that starts it, and references would dangle after the first co_await.
gui::Task<void> operation_task(gui::WeakEntity<SelvorApp> weak, gui::Task<GitResult> job,
                               std::string status_text, RefreshMode refresh,
                               std::function<void(SelvorApp &)> on_failure,
                               std::function<void(SelvorApp &, bool)> on_finish,
                               std::shared_ptr<PromptQueue> queue) {
  auto result = co_await job;
  if (queue)
    queue->close();
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    // This goes first because it resets the panel's state: the callbacks after it find the lock
    // free and can set fields over what it left, as the failed publish does when it raises
    // no_remote again.
    finish_git_operation(app, status_text, result, refresh);
    if (!result && on_failure)
      on_failure(app);
    // The flag handed over is true for a failure, not for a success.
    if (on_finish)
      on_finish(app, !result);
    cx.notify();
    // The other modes leave it at the request flag that finish_git_operation raised; this one
    // reads the status right away.
    if (refresh == RefreshMode::at_once)
      poll_git_status(app);
  });
}

// A remote operation may wait minutes for the user's password: it gets a thread of its own
// instead of holding one of the executor's workers.
gui::Task<GitResult> on_own_thread(std::function<GitResult()> run) {
  // The thread is detached, so it must own what it uses: the completer and the function go into
  // its lambda. The returned task shares its state with the completer and is finished by it.
  auto state = std::make_shared<gui::TaskState<GitResult>>();
  auto completer = std::make_shared<gui::Completer<GitResult>>(state);
  std::thread([completer, run = std::move(run)] { completer->finish(run()); }).detach();
  return gui::Task<GitResult>(state);
}

} // namespace

// False means that nothing was started and nothing in the panel changed: an operation is running,
// there is no gui app, or there is no working folder. True says only that the job was launched;
// how it ended comes through on_finish and the spec's on_failure.
bool start_operation(SelvorApp &app, OperationSpec spec, OperationFinish on_finish) {
  auto &git = panel(app);
  if (git.operation || !git.gui_app)
    return false;
  auto folder = working_folder(app);
  if (!folder)
    return false;
  // This text is both the status shown and the lock. It is set before the job is launched, so a
  // second call from here on is refused until finish_git_operation resets it.
  git.operation = spec.status_text;
  git.notice.reset();
  // Menus and popovers close; the picker does not: its delete and drop start here and keep it
  // open, and its other operations dismiss it themselves.
  close_git_popovers(git);
  std::shared_ptr<PromptQueue> queue;
  if (spec.prompts) {
    queue = std::make_shared<PromptQueue>();
    // The push callback changes no panel state itself. It posts to the foreground, and
    // show_prompts runs there with the app in hand, if the app still exists.
    queue->on_push([gui_app = git.gui_app, weak = git.self] {
      gui_app->foreground().post([weak] {
        (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &) { show_prompts(a); });
      });
    });
    git.prompt_queue = queue;
  }
  // All the job needs is copied or moved in here, since it runs on another thread and must not
  // read the app or the panel.
  auto run = [folder = *folder, queue, body = std::move(spec.body),
              storage = app.services.storage]() -> GitResult {
    // Saves still queued are written first, so git sees the files as the user left them.
    if (storage)
      storage->flush_storage_writer();
    // A body started without prompts gets a null bridge, so a body that hands its bridge on to git
    // needs spec.prompts set.
    if (!queue)
      return body(folder, nullptr);
    // The bridge lives exactly as long as the body's git runs.
    auto server = SELVOR_TRY(AskpassServer::start(queue));
    const GitBridge bridge = server->bridge();
    return body(folder, &bridge);
  };
  // Both branches yield the same kind of task, so what follows does not depend on where the job
  // runs.
  gui::Task<GitResult> job = spec.prompts ? on_own_thread(std::move(run))
                                          : git.gui_app->background().spawn(std::move(run));
  operation_task(git.self, std::move(job), spec.status_text, spec.refresh,
                 std::move(spec.on_failure), std::move(on_finish), queue)
      .detach();
  notify_git_panel(app);
  return true;
}

// Frees the lock and settles an open question before it looks at the result, so each of the ends
// below leaves an unlocked panel. Then a missing remote turns into a question, another failure
// into an error notice, and a success into a notice with perhaps a log.
void finish_git_operation(SelvorApp &app, const std::string &status_text, const GitResult &result,
                          RefreshMode refresh) {
  auto &git = panel(app);
  git.operation.reset();
  (refresh == RefreshMode::full ? git.refresh_full_requested : git.refresh_requested) = true;
  git.credential_prompt.reset();
  // A question can still be open when git has ended. Its reply is dropped and not merely
  // forgotten, so the asking side learns that no answer comes.
  if (git.askpass_reply) {
    git.askpass_reply->drop();
    git.askpass_reply.reset();
  }
  git.prompt_queue.reset();
  // These flags stand for the notice's buttons: false offers the log, true the pull request page.
  // They are cleared for each operation and added again below, so buttons of an earlier one do not
  // stay.
  git.remote_output_flags.clear();
  if (!result) {
    // "no-remote" is a marker and not a text for the user. It raises no_remote, which makes the
    // credential modal ask for a URL, and the focus moves to that field; no notice is shown.
    if (result.error() == "no-remote") {
      git.no_remote = true;
      git.notice.reset();
      focus_field(app, FieldKind::GitRemoteUrl);
      return;
    }
    git.notice_is_error = true;
    git.notice_at = now_of(app);
    if (!lacks_identity(result.error().message)) {
      git.notice = git::git_error_text(result.error().message);
      return;
    }
    // Git's two first lines say only that it does not know the user: the notice says what to
    // do, and View Log keeps git's whole explanation.
    git.notice = std::string(identity_notice) +
                 (status_text == "Committing" ? "commit again." : "try again.");
    git.remote_output = git_explanation(result.error().message);
    git.remote_output_flags.push_back(false);
    return;
  }
  // Takes apart what the bodies join with headline_with_details: the headline becomes the notice,
  // and the details become the log or, after an uncommit, the commit message.
  auto [headline, details] = git::split_notice_details(*result);
  git.notice = headline;
  git.notice_is_error = false;
  git.notice_at = now_of(app);
  // The status text also tells the kind of operation. Rewording "Pulling", "Pushing" or "Fetching"
  // where an operation starts would lose its log here and its title in the credential modal, which
  // compares the same words.
  if (status_text == "Pulling" || status_text == "Pushing" || status_text == "Fetching") {
    // A run that printed nothing leaves no log: the last operation's output is not this one's.
    git.remote_output = details;
    if (details)
      git.remote_output_flags.push_back(false);
    // Only where the remote is a site with pull request pages: for a local path or an unknown
    // host the button could only say so.
    if (status_text == "Pushing" && pull_request_page(app))
      git.remote_output_flags.push_back(true);
  } else if (status_text == "Uncommitting" && details) {
    // The undone commit's message returns to the box, but a message the user has already begun is
    // left alone.
    if (trim_ascii(commit_message(app)).empty()) {
      set_commit_message(app, *details);
      focus_field(app, FieldKind::GitCommitMessage);
    }
  }
}

namespace {

struct CommitText {
  std::string typed;
  bool head_whole = false; // HEAD's whole message instead, when it can be read
};

// Calls git and so belongs in an operation's body, off the main thread. When HEAD cannot be read
// or its message is empty, the typed text is used.
std::string message_or_head(const std::string &folder, const CommitText &message) {
  if (!message.head_whole)
    return message.typed;
  auto head = git::run_git_trimmed(folder, {"show", "-s", "--format=%B", "HEAD"});
  return head && !head->empty() ? *head : message.typed;
}

} // namespace

void start_commit(SelvorApp &app) {
  auto &git = panel(app);
  git.commit_editor_open = false;
  // Every attempt ends the commit modal, a refused one too: its refusal shows in the panel.
  app.shell.overlays.commit_modal_open = false;
  // A running operation holds the lock: the press waits for it rather than saying so.
  if (git.operation || !working_folder(app))
    return;
  // The reason the commit button shows, in its order.
  if (auto reason = commit_blocker(app)) {
    git.notice = std::move(*reason);
    git.notice_is_error = true;
    return;
  }
  CommitText message{git::trim_git_text(commit_message(app))};
  // Nothing staged: the tracked changes go in whole (`commit -a`).
  bool all = false;
  if (git.status) {
    const auto &entries = git.status->entries;
    const bool staged = std::any_of(entries.begin(), entries.end(), [](const git::StatusEntry &e) {
      return e.x != U' ' && e.x != U'?' && e.x != U'U';
    });
    all = !staged && std::any_of(entries.begin(), entries.end(), [](const git::StatusEntry &e) {
      return !git::entry_untracked(e);
    });
  }
  // Kept untrimmed beside the trimmed message: it is compared with the prefill letter for letter
  // and goes back into the box unchanged if the commit fails.
  const std::string typed = commit_message(app);
  const bool amend = git.commit_amend;
  // An amend started while the box holds only the subject put in for it (Ctrl+Shift+Enter on
  // an empty box) takes HEAD's whole message: the subject alone would drop its body.
  message.head_whole = amend && git.amend_prefill && typed == *git.amend_prefill;
  git.amend_prefill.reset();
  // The box is emptied before git has committed, so the next message can be begun at once. The
  // failure callback relies on this: a box that is no longer empty holds something new.
  set_commit_message(app, "");
  // Amend holds for one commit. Sign-off and no-verify are not reset here and stay as the user set
  // them.
  git.commit_amend = false;
  const git::CommitOptions options{all, amend, git.commit_signoff, git.commit_no_verify};
  start_operation(app,
                  {"Committing", RefreshMode::full, false,
                   [message, options](const std::string &folder, const GitBridge *) -> GitResult {
                     auto line = SELVOR_TRY(
                         git::commit_changes(folder, message_or_head(folder, message), options));
                     return GitResult("Committed " + line);
                   },
                   // A failing hook must not cost the message: it goes back while the box
                   // is still empty, with the amend choice.
                   [typed, amend](SelvorApp &a) {
                     // New text wins over the old message, and the amend choice is then left alone
                     // too, since it belonged to that message.
                     if (!trim_ascii(commit_message(a)).empty())
                       return;
                     set_commit_message(a, typed);
                     panel(a).commit_amend = amend;
                   }});
}

namespace {

// The whole message of HEAD replaces the subject put in at once, while the box still holds
// just that subject and amend is still on in the same repository.
gui::Task<void> apply_amend_message(gui::WeakEntity<SelvorApp> weak, std::string root,
                                    std::string subject,
                                    gui::Task<std::expected<std::string, Error>> read) {
  auto body = co_await read;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &git = panel(app);
    // A commit started meanwhile took the prefill, and reads the whole message itself.
    if (!git.amend_prefill || *git.amend_prefill != subject)
      return;
    // The prefill is used up here, before the remaining checks, so it is gone even when the
    // message is not put in.
    git.amend_prefill.reset();
    // Apart from a failed or empty read, each condition is something that can change while git
    // runs: amend switched off, another repository opened, the box edited. In all these cases the
    // box keeps what it holds.
    if (!body || body->empty() || !git.commit_amend || !git.status || git.status->root != root ||
        commit_message(app) != subject)
      return;
    set_commit_message(app, *body);
    cx.notify();
  });
}

} // namespace

// Switching amend off leaves the box as it is, and switching it on fills only a box that is empty
// or blank, so typed text is not replaced.
void set_commit_amend(SelvorApp &app, bool amend) {
  auto &git = panel(app);
  git.commit_amend = amend;
  if (!amend || !trim_ascii(commit_message(app)).empty())
    return;
  // No git on the main thread: the subject read with the status goes in now, the body follows.
  const std::string subject = git.last_commit ? git.last_commit->first : std::string();
  if (!subject.empty())
    set_commit_message(app, subject);
  if (!git.status || !git.gui_app)
    return;
  const std::string root = git.status->root;
  // Recorded even when no last commit is known and the subject is empty: HEAD's message can then
  // still arrive, as long as the box is empty too.
  git.amend_prefill = subject;
  // The root is copied into the job and also handed to the follow-up, which compares it with the
  // status of that moment to notice a change of repository.
  auto read = git.gui_app->background().spawn([root] {
    return git::run_git_trimmed(root, {"show", "-s", "--format=%B", "HEAD"});
  });
  apply_amend_message(git.self, root, subject, std::move(read)).detach();
}

namespace {

bool counts_as_new_file(const git::StatusEntry &e) {
  if (e.x == U'U')
    return false;
  if (e.y == U'A')
    return e.x != U'A';
  if (e.y == U'D')
    return e.x == U'A';
  if (e.y == U'U')
    return false;
  if (e.x == U'?')
    return e.y == U'?';
  return e.x == U'A';
}

// Gives copies, in the order of the status and not of the paths, because a job on another thread
// works with them. A path the status does not list drops out, and one named twice still gives a
// single entry.
std::vector<git::StatusEntry> entries_for(const SelvorApp &app,
                                          const std::vector<std::string> &paths) {
  std::vector<git::StatusEntry> out;
  if (!panel(app).status)
    return out;
  for (const auto &e : panel(app).status->entries)
    if (std::find(paths.begin(), paths.end(), e.path) != paths.end())
      out.push_back(e);
  return out;
}

std::string entry_name(const std::string &path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Discards without asking; ask_discard puts the question. The entries are looked up in the status
// of this moment, so paths that have left it since the question are skipped.
void start_discard(SelvorApp &app, const std::vector<std::string> &paths) {
  auto &git = panel(app);
  if (!git.status)
    return;
  auto entries = entries_for(app, paths);
  std::size_t new_files = 0;
  for (const auto &e : entries)
    new_files += counts_as_new_file(e) ? 1 : 0;
  if (git.operation || !working_folder(app))
    return;
  git.refresh_requested = true;
  const std::size_t total = entries.size();
  start_operation(app, {"Discarding",
                        RefreshMode::at_once,
                        false,
                        [entries, total, new_files](const std::string &folder, const GitBridge *) {
                          // The wording rests on the counts taken before the job: one new file
                          // gives "Moved 1 file to the trash", while three files of which two are
                          // new give "Discarded changes to 3 file(s)".
                          std::string text;
                          if (total == new_files && total == 1)
                            text = "Moved 1 file to the trash";
                          else if (total == new_files)
                            text = "Moved " + std::to_string(total) + " files to the trash";
                          else
                            text = "Discarded changes to " + std::to_string(total) + " file(s)";
                          return with_text(git::discard_paths(folder, entries), text);
                        },
                        {}});
}

void start_init(SelvorApp &app) {
  auto target = current_git_target(app);
  if (!target)
    return;
  // The folder comes from the git target, read here on the calling thread; the one start_operation
  // passes to the body is not used.
  start_operation(app, {"Initializing",
                        RefreshMode::full,
                        false,
                        [folder = target->folder, branch = panel(app).prefs.fallback_branch_name](
                            const std::string &, const GitBridge *) {
                          return with_text(git::init_repository(folder, branch),
                                           "Initialized a Git repository");
                        },
                        {}});
}

void start_stash(SelvorApp &app, int mode) {
  auto &git = panel(app);
  // The text field comes first and the panel's own copy is the fallback. Both are cleared below,
  // or an old message would show up in the next stash dialog.
  std::string message = field_text(app, FieldKind::GitStashMessage);
  if (message.empty())
    message = git.stash_message;
  git.stash_message.clear();
  app.shell.field_texts[FieldKind::GitStashMessage].clear();
  git.stash_dialog = stash_dialog_closed;
  // Focus is taken away only from the closing dialog's own field; if it is somewhere else it stays
  // there.
  if (app.shell.focus.focused_field == FieldId::of(FieldKind::GitStashMessage))
    app.shell.focus.focused_field = FieldId::none();
  dismiss_git_picker(app);
  // The status says which changes went into the stash.
  static constexpr const char *texts[] = {"Stashed changes", "Stashed tracked changes",
                                          "Stashed staged changes"};
  // The clamp keeps the index inside the three texts whatever mode comes in.
  const std::string text = texts[std::clamp(mode, 0, 2)];
  start_operation(app, {"Stashing", RefreshMode::full, false,
                        [mode, message, text](const std::string &folder, const GitBridge *) {
                          return with_text(git::stash_changes(folder, mode, message), text);
                        },
                        // The typed message comes back for another try.
                        [message](SelvorApp &a) {
                          // Both copies must still be empty, otherwise a message typed for the
                          // next stash would be overwritten.
                          if (panel(a).stash_message.empty() &&
                              field_text(a, FieldKind::GitStashMessage).empty()) {
                            panel(a).stash_message = message;
                            a.shell.field_texts[FieldKind::GitStashMessage] = message;
                          }
                        }});
}

// Index 0 is git's newest stash. A pop also takes it off the stash list once it has been applied.
void restore_latest_stash(SelvorApp &app) {
  start_operation(app, {"Restoring stash",
                        RefreshMode::full,
                        false,
                        [](const std::string &folder, const GitBridge *) {
                          return with_text(git::pop_stash(folder, 0), "Restored stash");
                        },
                        {}});
}

// A pop removes the stash after applying it and an apply keeps it, which the notice reflects. The
// caller's status text should not be one that finish_git_operation treats specially, such as
// "Pulling".
void start_stash_restore(SelvorApp &app, const std::string &status_text, std::size_t index,
                         bool pop) {
  start_operation(app, {status_text,
                        RefreshMode::full,
                        false,
                        [index, pop](const std::string &folder, const GitBridge *) {
                          return pop ? with_text(git::pop_stash(folder, index), "Restored stash")
                                     : with_text(git::apply_stash(folder, index), "Applied stash");
                        },
                        {}});
}

void start_create_branch(SelvorApp &app, const std::string &name) {
  start_operation(app, {"Creating branch",
                        RefreshMode::full,
                        false,
                        [name](const std::string &folder, const GitBridge *) {
                          return with_text(git::create_branch(folder, name), "Created " + name);
                        },
                        {}});
}

// A failure that is no refused switch goes through with_text with git's own message.
GitResult switched_text(const git::GitDone &done, const std::string &name) {
  // Git's refusal lists the files over several lines that the notice would cut to its first:
  // one sentence says what the switch would have lost and what to do.
  if (!done)
    if (auto text = git::refused_switch_text(done.error().message, name))
      return std::unexpected(Error(std::move(*text)));
  return with_text(done, "Switched to " + name);
}

void start_switch_branch(SelvorApp &app, const std::string &name) {
  start_operation(app, {"Switching branch",
                        RefreshMode::full,
                        false,
                        [name](const std::string &folder, const GitBridge *) {
                          return switched_text(git::switch_branch(folder, name), name);
                        },
                        {}});
}

void start_delete_branch(SelvorApp &app, const std::string &name, bool remote_tracking) {
  start_operation(app, {"Deleting branch",
                        RefreshMode::full,
                        false,
                        [name, remote_tracking](const std::string &folder, const GitBridge *) {
                          return with_text(git::delete_branch(folder, name, remote_tracking),
                                           "Deleted " + name);
                        },
                        {}});
}

void start_add_remote(SelvorApp &app, const std::string &name, const std::string &url) {
  start_operation(app, {"Creating remote",
                        RefreshMode::full,
                        false,
                        [name, url](const std::string &folder, const GitBridge *) {
                          return with_text(git::add_remote(folder, name, url),
                                           "Added remote " + name);
                        },
                        {}});
}

void start_fetch(SelvorApp &app, bool all_remotes) {
  start_operation(
      app, {"Fetching",
            RefreshMode::full,
            true,
            [all_remotes](const std::string &folder, const GitBridge *bridge) -> GitResult {
              // A repository without a remote ends here, before any fetch is run.
              SELVOR_TRY(git::require_remote(folder));
              git::GitArgs args{"fetch"};
              if (all_remotes)
                args.emplace_back("--all");
              // Pruning removes remote-tracking branches whose branch no longer exists on the
              // remote, so the branch lists do not keep them.
              args.emplace_back("--prune");
              auto out = SELVOR_TRY(git::run_git_with_prompt(folder, args, bridge));
              return GitResult(
                  git::headline_with_details(all_remotes ? "Fetched all remotes" : "Fetched", out));
            },
            {}});
}

void start_fetch_remote(SelvorApp &app, const std::string &remote) {
  start_operation(app, {"Fetching",
                        RefreshMode::full,
                        true,
                        [remote](const std::string &folder, const GitBridge *bridge) -> GitResult {
                          // A name that looks like an option is refused, and --end-of-options
                          // below makes git read what follows as a name even if it begins with a
                          // dash.
                          SELVOR_TRY(git::refuse_option_like(remote, "A remote name"));
                          auto out = SELVOR_TRY(git::run_git_with_prompt(
                              folder, {"fetch", "--prune", "--end-of-options", remote}, bridge));
                          return GitResult(git::headline_with_details("Fetched " + remote, out));
                        },
                        {}});
}

namespace {

// Git puts its CONFLICT lines on standard output, so a failed pull's message holds only the
// fetch's lines. Files left unmerged say what stopped it and what to do next.
std::optional<Error> pull_stop_text(const std::string &folder, bool rebase) {
  // Called after a pull has failed. With -z git ends each path with a NUL and does not quote
  // unusual names, so paths with spaces or line breaks come through whole.
  auto unmerged = git::run_git(folder, {"diff", "--name-only", "--diff-filter=U", "-z"});
  // When the check itself fails or no file is unmerged, the caller falls back to the pull's own
  // error.
  if (!unmerged || unmerged->empty())
    return std::nullopt;
  std::vector<std::string> files;
  for (std::size_t at = 0; at < unmerged->size();) {
    // min covers a last path without a NUL. For "a\0b\0" the loop takes "a" at 0, "b" at 2, and
    // stops at 4, the size.
    const auto end = std::min(unmerged->find('\0', at), unmerged->size());
    if (end > at)
      files.push_back(unmerged->substr(at, end - at));
    at = end + 1;
  }
  if (files.empty())
    return std::nullopt;
  // One file reads "a", two read "a and b", and three read "a and 2 more files".
  std::string names = files.front();
  if (files.size() == 2)
    names += " and " + files[1];
  else if (files.size() > 2)
    names += " and " + std::to_string(files.size() - 1) + " more files";
  return Error(std::string("The pull stopped on a conflict in ") + names +
               ". Resolve it in the changes, stage the files, then " +
               (rebase ? "continue the rebase." : "commit."));
}

} // namespace

void start_pull(SelvorApp &app, bool rebase) {
  start_operation(
      app, {"Pulling",
            RefreshMode::full,
            true,
            [rebase](const std::string &folder, const GitBridge *bridge) -> GitResult {
              SELVOR_TRY(git::require_remote(folder));
              // Both forms name the strategy outright, so a pull.rebase in the user's
              // configuration does not change what was chosen. --no-edit keeps a merge from
              // opening an editor, which nobody could answer here.
              const git::GitArgs args = rebase ? git::GitArgs{"pull", "--rebase"}
                                               : git::GitArgs{"pull", "--no-rebase", "--no-edit"};
              auto ran = git::run_git_with_prompt(folder, args, bridge);
              if (!ran)
                return std::unexpected(pull_stop_text(folder, rebase).value_or(ran.error()));
              auto out = std::move(*ran);
              const bool up_to_date = out.find("Already up to date") != std::string::npos;
              return GitResult(
                  git::headline_with_details(up_to_date ? "Already up to date" : "Pulled", out));
            },
            {}});
}

void start_push(SelvorApp &app, const std::optional<std::string> &remote) {
  // The push names the branch the status read: before that read there is nothing to push.
  if (!panel(app).status)
    return;
  // Copied when the button is pressed, so the job pushes the branch seen then, even if a newer
  // status replaces this one while it waits.
  const auto header = panel(app).status->header;
  start_operation(
      app, {"Pushing",
            RefreshMode::full,
            true,
            [header, remote](const std::string &folder, const GitBridge *bridge) -> GitResult {
              // A remote named by the caller skips this check.
              if (!remote)
                SELVOR_TRY(git::require_remote(folder));
              auto out = SELVOR_TRY(git::push_branch(folder, header, remote, bridge));
              // A vanished upstream decides the headline first, even when a remote was named.
              const std::string headline = header.upstream_gone ? "Republished"
                                           : remote             ? "Pushed to " + *remote
                                                                : "Pushed";
              return GitResult(git::headline_with_details(headline, out));
            },
            {}});
}

void start_uncommit(SelvorApp &app) {
  start_operation(app, {"Uncommitting",
                        RefreshMode::full,
                        false,
                        [](const std::string &folder, const GitBridge *) -> GitResult {
                          // The removed commit's message travels as the details of the result, and
                          // finish_git_operation puts it into an empty message box.
                          auto message = SELVOR_TRY(git::uncommit_head(folder));
                          return GitResult(
                              git::headline_with_details("Uncommitted the last commit", message));
                        },
                        {}});
}

void publish_to_remote_url(SelvorApp &app) {
  auto &git = panel(app);
  std::string typed = field_text(app, FieldKind::GitRemoteUrl);
  if (typed.empty())
    typed = git.remote_url_text;
  const std::string url = git::trim_git_text(typed);
  // An empty address leaves the question on screen. The status is needed too, because the push
  // takes its branch from the header.
  if (url.empty() || !git.status)
    return;
  const auto header = git.status->header;
  // Lowering no_remote takes the question off the screen. The address is already copied, so both
  // places that hold it can be cleared.
  git.no_remote = false;
  git.remote_url_text.clear();
  app.shell.field_texts[FieldKind::GitRemoteUrl].clear();
  app.shell.focus.focused_field = FieldId::none();
  // Shared by the body on its thread and the failure callback on the main one. It is read only
  // after the job has ended, so it needs no lock.
  auto added = std::make_shared<bool>(false);
  start_operation(
      app, {"Pushing", RefreshMode::full, true,
            [url, header, added](const std::string &folder, const GitBridge *bridge) -> GitResult {
              SELVOR_TRY(git::add_remote(folder, "origin", url));
              *added = true;
              return with_text(git::push_with_upstream(folder, header, bridge), "Published");
            },
            // While the remote could not be added the address comes back to be
            // corrected; once added, a retry is a plain push.
            [url, added](SelvorApp &a) {
              if (*added || !trim_ascii(field_text(a, FieldKind::GitRemoteUrl)).empty())
                return;
              panel(a).no_remote = true;
              panel(a).remote_url_text = url;
              a.shell.field_texts[FieldKind::GitRemoteUrl] = url;
            }});
}

void start_ignore(SelvorApp &app, const std::string &pattern, bool exclude) {
  start_operation(app,
                  {"Updating ignore rules",
                   RefreshMode::full,
                   false,
                   [pattern, exclude](const std::string &folder, const GitBridge *) -> GitResult {
                     std::error_code ec;
                     // The error code overload does not throw: a pattern such as "*.log" that
                     // names no existing path just counts as no directory. A trailing slash
                     // settles it without asking the file system.
                     const bool is_dir =
                         pattern.ends_with('/') || fs::is_directory(fs::path(folder) / pattern, ec);
                     // False is not a failure here: the rule was already there, and the notice
                     // says so.
                     const bool added =
                         SELVOR_TRY(exclude ? git::add_to_git_exclude(folder, pattern, is_dir)
                                            : git::add_to_gitignore(folder, pattern, is_dir));
                     const std::string label = exclude ? ".git/info/exclude" : ".gitignore";
                     return GitResult(added ? "Added " + pattern + " to " + label
                                            : pattern + " is already in " + label);
                   },
                   {}});
}

// Only stores the question, replacing one that still waits. Nothing is done until
// run_git_confirmation takes it.
void ask_git_confirmation(SelvorApp &app, GitConfirmation confirmation) {
  auto &git = panel(app);
  // Nothing the modal could sit under stays open: the picker hands its focus back, the menus
  // and popovers close, and the new-branch row goes with its text.
  close_git_picker(app);
  close_git_menus(git);
  git.branch_input_open = false;
  git.branch_name_text.clear();
  app.shell.field_texts[FieldKind::GitBranchName].clear();
  if (app.shell.focus.focused_field.kind == FieldKind::GitBranchName)
    app.shell.focus.focused_field = FieldId::none();
  git.confirmation = std::move(confirmation);
}

// Words the question by what would be lost: a single file is named, several new files are only
// trashed, and a mix says that new ones go to the trash. If none of the paths is in the status,
// nothing is asked.
void ask_discard(SelvorApp &app, const std::vector<std::string> &paths) {
  auto &git = panel(app);
  const auto entries = entries_for(app, paths);
  if (entries.empty())
    return;
  std::size_t new_files = 0;
  for (const auto &e : entries)
    new_files += counts_as_new_file(e) ? 1 : 0;
  GitConfirmation c;
  c.action = GitConfirmation::Action::discard_paths;
  // The paths are kept, not the entries: start_discard looks them up again on confirmation and so
  // acts on the letters of that moment.
  c.paths = paths;
  // A single new file is moved to the trash without a question, since it can be fetched back from
  // there. An older question is removed first.
  if (entries.size() == 1 && new_files == 1) {
    close_git_menus(git);
    git.confirmation.reset();
    start_discard(app, paths);
    return;
  }
  std::string names;
  // Up to five names are listed. With seven files the message shows five and then "and 2 more".
  for (std::size_t i = 0; i < entries.size() && i < 5; ++i)
    names += (i ? "\n" : "") + entry_name(entries[i].path);
  if (entries.size() > 5)
    names += "\nand " + std::to_string(entries.size() - 5) + " more";
  if (entries.size() == 1) {
    // For a deleted file the discard brings content back instead of losing it, so both the message
    // and the button speak of restoring.
    const bool deleted = git::status_kind(entries[0].x, entries[0].y) == git::ChangeKind::deleted;
    c.title = "Are you sure you want to discard changes to " + entry_name(entries[0].path) + "?";
    c.message = deleted ? "The file comes back as it was in the last commit."
                        : "Its changes since the last commit are lost and cannot be undone.";
    c.confirm_label = deleted ? "Restore File" : "Discard Changes";
  } else if (new_files == entries.size()) {
    c.title = "Trash these files?";
    c.message = names;
    c.confirm_label = "Trash Files";
  } else {
    c.title = "Discard changes to these files?";
    c.message = names + (new_files ? "\n\nNew files are moved to the trash." : "");
    c.confirm_label = "Discard Changes";
  }
  // Done even when the setting then answers at once: asking also closes the picker, the menus and
  // the new-branch row, and both ways run the same stored confirmation.
  ask_git_confirmation(app, std::move(c));
  // The setting, read where it is kept, decides whether the user is asked.
  if (!app.settings.git_confirm_discard)
    run_git_confirmation(app);
}

// An empty section gives no paths, and ask_discard then returns without a question.
void ask_discard_section(SelvorApp &app, std::string_view section) {
  std::vector<std::string> paths;
  for (const auto &e : section_entries(app, section))
    paths.push_back(e.path);
  ask_discard(app, paths);
}

void ask_drop_stash(SelvorApp &app, std::size_t index) {
  std::string message;
  for (const auto &s : panel(app).stashes)
    if (s.index == index)
      message = s.message;
  GitConfirmation c;
  c.action = GitConfirmation::Action::drop_stash;
  c.stash_index = index;
  c.title = "Drop this stash?";
  // Not "deleted for good ... cannot be brought back": a dropped stash's commit stays in the
  // repository until git prunes it, and the drop's notice gives its id and the command that
  // applies it again. The question warns without contradicting that notice.
  c.message = "\"" + message +
              "\" is deleted from the stash list; only the commit id the drop reports brings its "
              "changes back.";
  c.confirm_label = "Drop Stash";
  ask_git_confirmation(app, std::move(c));
}

void request_uncommit(SelvorApp &app) {
  auto &git = panel(app);
  // Without a remote known to hold the commit, undoing it affects the local branch alone and needs
  // no question.
  if (!git.pushed_upstream_remote)
    return start_uncommit(app);
  GitConfirmation c;
  c.action = GitConfirmation::Action::uncommit;
  c.title = "Are you sure?";
  c.message = "This commit was already pushed to " + *git.pushed_upstream_remote + ".";
  c.confirm_label = "Uncommit";
  ask_git_confirmation(app, std::move(c));
}

void ask_force_push(SelvorApp &app) {
  GitConfirmation c;
  c.action = GitConfirmation::Action::force_push;
  c.title = "Force push?";
  c.message = "The remote branch is overwritten with yours. The push is refused if someone else "
              "pushed since your last fetch.";
  c.confirm_label = "Force Push";
  ask_git_confirmation(app, std::move(c));
}

// Runs the stored confirmation, for the modal's button and for ask_discard when the setting skips
// the question. Without one it only has the panel drawn again.
void run_git_confirmation(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.confirmation) {
    notify_git_panel(app);
    return;
  }
  // Taken out before the action starts, so a second press finds nothing to run, and a question the
  // action might raise itself is not cleared afterwards.
  const GitConfirmation c = std::move(*git.confirmation);
  git.confirmation.reset();
  using A = GitConfirmation::Action;
  switch (c.action) {
  case A::discard_paths:
    start_discard(app, c.paths);
    break;
  case A::force_push: {
    if (!git.status)
      break;
    // The header is read on confirmation, not when the question was asked, so the push goes by the
    // branch the status shows now.
    const auto header = git.status->header;
    start_operation(
        app, {"Pushing",
              RefreshMode::full,
              true,
              [header](const std::string &folder, const GitBridge *bridge) -> GitResult {
                return with_text(git::force_push_branch(folder, header, bridge), "Force pushed");
              },
              {}});
    break;
  }
  // One call serves both kinds of branch; the action decides the remote-tracking flag.
  case A::force_delete_branch:
  case A::force_delete_remote_branch:
    start_delete_branch(app, c.branch, c.action == A::force_delete_remote_branch);
    break;
  case A::drop_stash:
    drop_picker_stash(app, c.stash_index);
    break;
  case A::uncommit:
    start_uncommit(app);
    break;
  case A::restore_hunk_in_project_diff:
  case A::restore_hunk:
    // One restore for both: the diff page's follow-up after it does nothing without an open
    // page.
    start_restore_hunk(app, c.patch, c.and_next);
    break;
  }
  notify_git_panel(app);
}

namespace {

void run_next_staging_job(SelvorApp &app);

// One link of the staging chain: when a job ends, it starts the next one or, with the queue empty,
// frees the lock and reads the status.
gui::Task<void> staging_task(gui::WeakEntity<SelvorApp> weak, gui::Task<git::GitDone> job) {
  auto done = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &git = panel(app);
    git.refresh_requested = true;
    // Must be cleared before the next job is started, because run_next_staging_job returns at once
    // while it is set.
    git.staging_running = false;
    // A failure shows its notice but does not stop the chain; jobs queued behind it still run.
    if (!done) {
      git.notice = git::git_error_text(done.error().message);
      git.notice_is_error = true;
      git.notice_at = now_of(app);
    }
    if (!git.staging_queue.empty()) {
      run_next_staging_job(app);
    } else {
      // The lock is held across the whole queue, so no other operation gets in between two staging
      // jobs.
      git.operation.reset();
      poll_git_status(app);
    }
    cx.notify();
  });
}

void run_next_staging_job(SelvorApp &app) {
  auto &git = panel(app);
  // Callers need not check whether a job is running: a call made meanwhile does nothing, and
  // staging_task takes the queued job up when the current one ends.
  if (git.staging_running || git.staging_queue.empty() || !git.gui_app)
    return;
  StagingJob job = std::move(git.staging_queue.front());
  git.staging_queue.pop_front();
  auto folder = working_folder(app);
  // With the folder gone the waiting jobs have no place to run. They are dropped and the lock is
  // freed, or the panel would stay blocked.
  if (!folder) {
    git.staging_queue.clear();
    git.operation.reset();
    return;
  }
  git.operation = "Staging";
  git.staging_running = true;
  auto body = git.gui_app->background().spawn([folder = *folder, job = std::move(job),
                                               storage = app.services.storage] {
    if (storage)
      storage->flush_storage_writer();
    return job.stage ? git::stage_paths(folder, job.paths) : git::unstage_paths(folder, job.paths);
  });
  staging_task(git.self, std::move(body)).detach();
}

} // namespace

// Another operation's lock refuses the request, while "Staging" lets it through, so quick presses
// on several files line up and run in the order made.
void queue_staging(SelvorApp &app, std::vector<std::string> paths, bool stage) {
  auto &git = panel(app);
  if (paths.empty() || (git.operation && *git.operation != "Staging"))
    return;
  // The list shows the change before git has made it; renames wait for git.
  if (git.status)
    for (auto &e : git.status->entries)
      if (!e.orig_path && std::find(paths.begin(), paths.end(), e.path) != paths.end())
        std::tie(e.x, e.y) = letters_after_staging(e.x, e.y, stage);
  git.notice.reset();
  close_git_menus(git);
  // The letters just set are a guess; the refresh replaces them with what git really did, also
  // after a failure.
  git.refresh_requested = true;
  // Set before the job is started, so the lock is held while jobs wait.
  git.operation = "Staging";
  git.staging_queue.push_back({std::move(paths), stage});
  run_next_staging_job(app);
  notify_git_panel(app);
}

void stage_all_entries(SelvorApp &app, bool stage) {
  std::vector<std::string> paths;
  if (panel(app).status)
    for (const auto &e : panel(app).status->entries) {
      paths.push_back(e.path);
      // Git's index knows a rename as one path removed and another added, so both must be named
      // for the whole rename to move.
      if (e.orig_path)
        paths.push_back(*e.orig_path);
    }
  queue_staging(app, std::move(paths), stage);
}

void submit_git_prompt(SelvorApp &app) {
  auto &git = panel(app);
  // Without a waiting reply there is nobody to answer, for instance when the operation ended
  // before the press.
  if (!git.askpass_reply)
    return;
  std::string answer = field_text(app, FieldKind::GitSecret);
  if (answer.empty())
    answer = git.secret_text;
  // Hands the answer to the side that waits for it. The reply is then let go, so a second press
  // cannot answer twice, and both copies of the secret are cleared.
  git.askpass_reply->fill(std::move(answer));
  git.askpass_reply.reset();
  git.credential_prompt.reset();
  git.secret_text.clear();
  app.shell.field_texts[FieldKind::GitSecret].clear();
  app.shell.focus.focused_field = FieldId::none();
}

// Drops the question without an answer. The operation itself is not ended here: its lock stays
// until git returns and finish_git_operation runs.
void cancel_git_prompt(SelvorApp &app) {
  auto &git = panel(app);
  if (git.askpass_reply)
    git.askpass_reply->drop();
  git.askpass_reply.reset();
  git.credential_prompt.reset();
  git.secret_text.clear();
  app.shell.field_texts[FieldKind::GitSecret].clear();
  app.shell.focus.focused_field = FieldId::none();
}

} // namespace selvor::collection_git
