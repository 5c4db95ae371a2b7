/*
 * Works out the texts of the git modals and carries out their presses. The label functions read a
 * view or a string and return what to draw. Two sources can keep the stash and confirmation modals
 * open, the shell's overlay flag and the state the git services report, so closing one ends the
 * git side first and then lowers the flag. git_prompt_label decides which waiting question is
 * asked, and a cancel goes by the answer field it returns.
 */
#include "features/git/git_modals.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "features/sync/sync.h"
#include "shell/focus.h"

#include <array>

namespace selvor::shell {

std::string commit_branch_label(const GitModalsView &v) {
  if (!v.status)
    return "<no branch>";
  if (v.status->branch)
    return *v.status->branch;
  if (v.second_branch)
    return *v.second_branch;
  return "(no branch)";
}

std::string commit_message_placeholder(const GitModalsView &v) {
  return v.status ? v.status->suggested_commit_message : "Enter commit message";
}

// A limit of 0 turns the check off. With a limit of 50, a title of 50 characters passes and one of
// 51 is too long.
bool commit_title_too_long(std::string_view message, std::size_t limit) {
  if (limit == 0)
    return false;
  // Without a line break find gives npos, and substr then takes the whole message.
  std::string_view title = message.substr(0, message.find('\n'));
  // Every CR at the title's end goes, not only the one of a CR LF: git's clean-up strips white
  // space at the end of each line, so these never reach the commit's title.
  while (!title.empty() && (title.back() == '\r' || title.back() == '\n'))
    title.remove_suffix(1);
  std::size_t chars = 0;
  // Counts UTF-8 code points: continuation bytes look like 10xxxxxx and are skipped, so a two-byte
  // "é" counts as 1.
  for (unsigned char ch : title)
    chars += (ch & 0xC0) != 0x80;
  return chars > limit;
}

// The mode is the array index, so the titles must keep the order of StashMode's values.
std::string_view stash_modal_title(StashMode mode) {
  static constexpr std::array<std::string_view, 3> titles = {
      "Stash all changes", "Stash tracked changes", "Stash staged changes"};
  return titles[static_cast<std::size_t>(mode)];
}

std::vector<std::string> remote_log_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos)
      break;
    // "a\n\nb" gives "a", "" and "b": an empty line in the middle is kept, while text that ends
    // after a break leaves the loop.
    text.remove_prefix(end + 1);
  }
  return lines;
}

namespace {

// Git's own prompts hide the answer unless they ask for a name or a yes or no.
bool answer_is_secret(std::string_view prompt) {
  // The match is case-sensitive, and a question that fits neither pattern hides its answer.
  return prompt.find("yes/no") == std::string_view::npos &&
         prompt.find("Username") == std::string_view::npos;
}

// An empty status equals none of the texts and falls through to plain "git".
std::string askpass_title(const std::optional<std::string> &status) {
  if (status == "Pulling")
    return "git pull";
  if (status == "Pushing")
    return "git push";
  if (status == "Fetching")
    return "git fetch";
  return "git";
}

void blur(SelvorApp &app) {
  if (app.services.text_input)
    app.services.text_input->blur_focused_input(app);
  else
    drop_focus(app.shell);
}

} // namespace

// The order is the priority when several wait: the sync's question, then git's own, then the
// missing remote.
std::optional<GitPrompt> git_prompt_label(const GitPromptState &s) {
  if (s.sync_prompt)
    return GitPrompt{"git sync", *s.sync_prompt, FieldKind::SyncSecret,
                     answer_is_secret(*s.sync_prompt)};
  if (s.askpass_question)
    return GitPrompt{askpass_title(s.operation_status), *s.askpass_question, FieldKind::GitSecret,
                     answer_is_secret(*s.askpass_question)};
  if (s.no_remote)
    return GitPrompt{"git push",
                     "This repository has no remote. URL for 'origin':", FieldKind::GitRemoteUrl,
                     false};
  return std::nullopt;
}

bool stash_modal_shown(const SelvorApp &app, const GitModalsView &view) {
  return app.shell.overlays.stash_modal_open || view.stash_mode.has_value();
}

bool credential_modal_shown(const SelvorApp &, const GitModalsView &view) {
  return git_prompt_label(view.prompt).has_value();
}

bool git_confirmation_shown(const SelvorApp &app, const GitModalsView &view) {
  return app.shell.overlays.git_confirmation || view.confirmation.has_value();
}

bool stash_modal_shown(const SelvorApp &app) {
  return stash_modal_shown(app, app.services.git->git_modals_view(app));
}

bool credential_modal_shown(const SelvorApp &app) {
  return credential_modal_shown(app, app.services.git->git_modals_view(app));
}

bool git_confirmation_shown(const SelvorApp &app) {
  return git_confirmation_shown(app, app.services.git->git_modals_view(app));
}

void close_commit_modal_by_press(SelvorApp &app) {
  app.shell.overlays.commit_modal_open = false;
  blur(app);
}

void toggle_commit_branch_picker(SelvorApp &app) {
  auto &git = *app.services.git;
  if (git.picker_open(app))
    git.close_git_picker(app);
  else
    git.open_git_picker(app, 0, false);
}

void close_git_modal_on_backdrop(SelvorApp &app) {
  cancel_stash_modal(app);
  close_remote_log(app);
}

void cancel_stash_modal(SelvorApp &app) {
  app.services.git->close_stash_modal(app);
  app.shell.overlays.stash_modal_open = false;
}

// The flag goes down whatever came of the action, because its outcome is not looked at here.
void confirm_stash_modal(SelvorApp &app) {
  app.services.git->run_stash_action(app);
  app.shell.overlays.stash_modal_open = false;
}

void close_remote_log(SelvorApp &app) { app.shell.overlays.remote_log_open = false; }

void cancel_git_prompt(SelvorApp &app) {
  // Read before anything is cancelled, since the answer field tells whose question it is.
  auto prompt = git_prompt_label(app.services.git->git_modals_view(app).prompt);
  // Nothing asked: the focus and whatever the panel holds stay as they are.
  if (!prompt)
    return;
  // Without a sync service even a sync question goes to git's cancel.
  if (prompt->answer == FieldKind::SyncSecret && app.services.git_sync)
    app.services.git_sync->cancel_sync_operation(app);
  else
    app.services.git->cancel_credential_prompt(app);
  blur(app);
}

void cancel_git_confirmation(SelvorApp &app) {
  app.services.git->dismiss_git_confirmation(app);
  app.shell.overlays.git_confirmation = false;
}

void confirm_git_confirmation(SelvorApp &app) {
  app.services.git->run_git_confirmation(app);
  app.shell.overlays.git_confirmation = false;
}

} // namespace selvor::shell
