#pragma once

#include "domain/git/git_runner.h"
#include "domain/git/git_status.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
class PromptQueue;
} // namespace selvor

// The git panel's operations: one at a time, each a starter on the main thread, a body of git
// runs on the background executor and `git_operation_task` writing its result back.
namespace selvor::collection_git {
struct GitConfirmation;

enum class RefreshMode : std::uint8_t { full, at_once };

// The body of one operation: runs git in the folder, with the bridge when it asked for one.
using OperationBody =
    std::function<git::GitResult(const std::string &folder, const git::GitBridge *bridge)>;

struct OperationSpec {
  std::string status_text;
  RefreshMode refresh = RefreshMode::full;
  // The operation talks to a remote: a password bridge is started for it.
  bool prompts = false;
  OperationBody body;
  // Run on the main thread after a failure (gives back what the starter took out of a field).
  std::function<void(SelvorApp &)> on_failure;
};
// Run on the main thread after an operation's completion, with whether its body failed.
using OperationFinish = std::function<void(SelvorApp &, bool failed)>;

// Starts the operation unless one runs or there is no working folder; whether it started.
bool start_operation(SelvorApp &app, OperationSpec spec, OperationFinish on_finish = {});

// The completion step every operation ends in.
void finish_git_operation(SelvorApp &app, const std::string &status_text,
                          const git::GitResult &result, RefreshMode refresh);

// Starters.
void start_commit(SelvorApp &app);
void set_commit_amend(SelvorApp &app, bool amend);
void start_discard(SelvorApp &app, const std::vector<std::string> &paths);
void start_init(SelvorApp &app);
void start_stash(SelvorApp &app, int mode);
void restore_latest_stash(SelvorApp &app);
void start_stash_restore(SelvorApp &app, const std::string &status_text, std::size_t index,
                         bool pop);
void start_create_branch(SelvorApp &app, const std::string &name);
void start_switch_branch(SelvorApp &app, const std::string &name);
// "Switched to " + name, or the failure; a switch git refused over files it would overwrite
// says so in one sentence.
git::GitResult switched_text(const git::GitDone &done, const std::string &name);
void start_delete_branch(SelvorApp &app, const std::string &name, bool remote_tracking);
void start_add_remote(SelvorApp &app, const std::string &name, const std::string &url);
void start_fetch(SelvorApp &app, bool all_remotes);
void start_fetch_remote(SelvorApp &app, const std::string &remote);
void start_pull(SelvorApp &app, bool rebase);
void start_push(SelvorApp &app, const std::optional<std::string> &remote);
void start_uncommit(SelvorApp &app);
// Uncommits at once, or asks first when the commit is already on the upstream's remote.
void request_uncommit(SelvorApp &app);
void publish_to_remote_url(SelvorApp &app);
// `exclude`: the repository's private exclude file instead of ".gitignore".
void start_ignore(SelvorApp &app, const std::string &pattern, bool exclude);

// Confirmations and what runs once confirmed.
// Posts `confirmation` as the one pending modal, closing what could sit above it.
void ask_git_confirmation(SelvorApp &app, GitConfirmation confirmation);
void ask_discard(SelvorApp &app, const std::vector<std::string> &paths);
// Asks to discard every entry of a section of the changes list.
void ask_discard_section(SelvorApp &app, std::string_view section);
void ask_drop_stash(SelvorApp &app, std::size_t index);
void ask_force_push(SelvorApp &app);
void run_git_confirmation(SelvorApp &app);

// Staging: queued jobs run one after the other; the status is read once the queue drains.
void queue_staging(SelvorApp &app, std::vector<std::string> paths, bool stage);
void stage_all_entries(SelvorApp &app, bool stage);

// The credential prompt of the running operation.
void submit_git_prompt(SelvorApp &app);
void cancel_git_prompt(SelvorApp &app);

} // namespace selvor::collection_git
