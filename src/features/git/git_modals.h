#pragma once

#include "features/git/git_repository_services.h"
#include "input/field_id.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// What the git modals show and what their presses do; the git state is the git subsystem's.
namespace selvor::shell {

// The commit modal's branch button: "<no branch>" before a status, then the status's branch,
// the second branch name, "(no branch)".
std::string commit_branch_label(const GitModalsView &view);
std::string commit_message_placeholder(const GitModalsView &view);
// The first line, trailing CR/LF dropped, has more characters than a set limit.
bool commit_title_too_long(std::string_view message, std::size_t limit);
std::string_view stash_modal_title(StashMode mode);
// One entry per output line; "\r\n" ends a line too and a final line break adds no line.
std::vector<std::string> remote_log_lines(std::string_view text);

// The GitHub page on signing in from git, for the credential modal's "Learn more".
inline constexpr std::string_view github_git_auth_docs_url =
    "https://docs.github.com/en/get-started/git-basics/caching-your-github-credentials-in-git";

// The question of the credential modal.
struct GitPrompt {
  std::string title;
  std::string question;
  FieldKind answer = FieldKind::GitSecret;
  bool secret = false;
};
std::optional<GitPrompt> git_prompt_label(const GitPromptState &state);

// Whether the window shows each git modal: its overlay flag, or the git state that asks for it
// (a stash mode chosen, a question waiting, a confirmation pending). The credential modal has no
// flag: it shows exactly while a question waits.
bool stash_modal_shown(const SelvorApp &app);
bool credential_modal_shown(const SelvorApp &app);
bool git_confirmation_shown(const SelvorApp &app);
// The same from a view already built: a frame builds it once for all its layers.
bool stash_modal_shown(const SelvorApp &app, const GitModalsView &view);
bool credential_modal_shown(const SelvorApp &app, const GitModalsView &view);
bool git_confirmation_shown(const SelvorApp &app, const GitModalsView &view);

// A press beside the commit modal's card.
void close_commit_modal_by_press(SelvorApp &app);
// The branch button: closes an open picker, else opens it as a popover on its first tab.
void toggle_commit_branch_picker(SelvorApp &app);
// A press on the stash modal's or the output log's backdrop closes both.
void close_git_modal_on_backdrop(SelvorApp &app);
void cancel_stash_modal(SelvorApp &app);
void confirm_stash_modal(SelvorApp &app);
void close_remote_log(SelvorApp &app);
// The prompt's question is dropped by its answer field's owner: git, or the sync.
void cancel_git_prompt(SelvorApp &app);
void cancel_git_confirmation(SelvorApp &app);
void confirm_git_confirmation(SelvorApp &app);

} // namespace selvor::shell
