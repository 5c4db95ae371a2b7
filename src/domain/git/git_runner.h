#pragma once

#include "base/error.h"
#include "platform/child_process.h"

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::git {

// What a git run reads of a password bridge: the helper program git starts for a question,
// and the socket that helper talks to.
struct GitBridge {
  std::string program;
  std::string socket;
};

// Success: git's output; failure: the message for the user.
using GitResult = std::expected<std::string, Error>;
using GitDone = std::expected<void, Error>;
using GitArgs = std::vector<std::string>;
using GitEnv = std::vector<std::pair<std::string, std::string>>;

// Git with "--no-optional-locks" and "-c core.longpaths=true": the standard output untrimmed.
GitResult run_git(const std::string &folder, const GitArgs &args,
                  const GitBridge *bridge = nullptr);
// `run_git` without a bridge, the output trimmed at both ends.
GitResult run_git_trimmed(const std::string &folder, const GitArgs &args);
// Hands the output on piece by piece as git writes it; nothing of it is kept here.
GitDone run_git_streamed(const std::string &folder, const GitArgs &args,
                         const std::function<void(std::string_view)> &on_out);
// Git with "--no-optional-locks" only: standard output, then standard error on its own line,
// trimmed. Fetch, pull and push talk through it.
GitResult run_git_with_prompt(const std::string &folder, const GitArgs &args,
                              const GitBridge *bridge = nullptr);
// One "git apply --recount [--ignore-whitespace] EXTRA -" with the patch on standard input.
GitDone run_git_apply(const std::string &folder, const std::string &patch, const GitArgs &extra,
                      bool ignore_whitespace);
// `run_git_apply`, once more with "--ignore-whitespace" when the first run fails; the first
// run's message when both fail.
GitDone apply_patch(const std::string &folder, const std::string &patch, const GitArgs &extra);

// Every run but `run_git_argv`'s takes each path literally (GIT_LITERAL_PATHSPECS): no "*",
// "?", "[...]" or ":(magic)" in a user's file name is read as a pattern.
//
// Git with exactly `argv` (no switches added) and `env` beside the runner's own variables, as
// the recorder sees every run: the exit code and both outputs, or "Could not run git: ...".
// Its pathspecs keep git's magic, so its caller spells each path as ":(literal)PATH".
std::expected<platform::ChildOutput, Error> run_git_argv(const std::string &folder, GitArgs argv,
                                                         const GitBridge *bridge, GitEnv env = {});

// The failure text of a run that exited with a non-zero code: its standard error, or when that
// is empty the conflict lines of its standard output.
std::string git_exit_message(std::string_view first_arg, std::string_view err,
                             std::string_view out = {});

// One finished (or unstartable, exit code -1) git run, as the recorder sees it.
struct GitRunRecord {
  std::vector<std::string> argv;
  int exit_code = 0;
};
// Every run from now on is handed to `recorder` (from the thread that ran it); an empty
// function stops the recording.
void set_git_run_recorder(std::function<void(const GitRunRecord &)> recorder);

// While it lives, every git run on this thread is stopped (its process group killed) once the
// flag is raised: a cancelled job's git ends instead of working on beside the next one.
class GitStopScope {
public:
  explicit GitStopScope(std::shared_ptr<const std::atomic<bool>> stop);
  ~GitStopScope();
  GitStopScope(const GitStopScope &) = delete;
  GitStopScope &operator=(const GitStopScope &) = delete;

private:
  std::shared_ptr<const std::atomic<bool>> previous_;
};

// The program started as git; "git" unless a test names another one.
void set_git_program(std::string program);

// White space trimmed at both ends.
std::string trim_git_text(std::string_view text);

} // namespace selvor::git
