/*
 * Runs git as a child process and turns the result into output text or a message for the user. The
 * wrappers differ in the switches they add and in how they treat output, but they all pass through
 * `start`, which sets the environment, applies the thread's stop flag and reports the run to the
 * recorder. Program and recorder are process-wide and guarded by one mutex, whereas the stop flag
 * belongs to the thread that starts git. A non-zero exit code becomes an error, except in
 * `run_git_argv`, which hands the code back.
 */
#include "domain/git/git_runner.h"

#include "base/try.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "platform/child_process.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace selvor::git {
namespace {

// `mutex` guards the two other fields; hold it for each read or write of them.
struct RunnerGlobals {
  std::mutex mutex;
  std::function<void(const GitRunRecord &)> recorder;
  std::string program = "git";
};

RunnerGlobals &globals() {
  // Built on first use, which C++ makes thread-safe, so a call made during static initialisation
  // finds it ready.
  static RunnerGlobals g;
  return g;
}

// A repository's config must not make a mere status start programs: an fsmonitor hook would
// run at every poll. Filters (LFS) stay.
constexpr std::string_view no_fsmonitor = "core.fsmonitor=false";

// Null outside a GitStopScope. It does not carry over to a thread started within a scope; that
// thread needs a scope of its own.
thread_local std::shared_ptr<const std::atomic<bool>> thread_stop;

std::expected<platform::ChildOutput, Error>
start(const std::string &folder, GitArgs argv, const GitBridge *bridge,
      std::optional<std::string> input = std::nullopt, GitEnv extra_env = {},
      const std::function<void(std::string_view)> &on_out = {}, bool literal_paths = true) {
  platform::ChildCall call;
  std::function<void(const GitRunRecord &)> recorder;
  {
    // Both values are copied under the lock and used after its release. A long git run therefore
    // blocks no other thread, and the recorder may itself start git or replace the recorder
    // without a deadlock.
    auto &g = globals();
    std::lock_guard lock(g.mutex);
    call.program = g.program;
    recorder = g.recorder;
  }
  call.args = std::move(argv);
  call.folder = folder;
  call.input = std::move(input);
  // With the terminal prompt off, git fails instead of waiting for an answer. LC_ALL=C keeps its
  // messages untranslated, on which the "CONFLICT (" test below and the parser of the status
  // header rely.
  call.env = {{"GIT_TERMINAL_PROMPT", "0"}, {"LC_ALL", "C"}};
  // A path is a user's file name, never a pattern: "notes[1].txt" must not also match
  // "notes1.txt", nor ":admin.yml" name "admin.yml".
  if (literal_paths)
    call.env.emplace_back("GIT_LITERAL_PATHSPECS", "1");
  if (bridge) {
    call.env.emplace_back("GIT_ASKPASS", bridge->program);
    call.env.emplace_back("SSH_ASKPASS", bridge->program);
    // Makes ssh ask through the helper even when a terminal is present.
    call.env.emplace_back("SSH_ASKPASS_REQUIRE", "force");
    call.env.emplace_back("SELVOR_ASKPASS_SOCKET", bridge->socket);
  }
  for (auto &variable : extra_env)
    call.env.push_back(std::move(variable));
  auto out = platform::run_child(call, on_out, thread_stop);
  // Recorded before the error return, so a git that could not start is seen too. The first word is
  // "git" whatever program set_git_program named.
  if (recorder) {
    GitRunRecord record;
    record.argv.push_back("git");
    record.argv.insert(record.argv.end(), call.args.begin(), call.args.end());
    record.exit_code = out ? out->exit_code : -1;
    recorder(record);
  }
  if (!out)
    return std::unexpected("Could not run git: " + out.error().message);
  return out;
}

// Switches such as -c must stand before git's subcommand, so the prefix goes in front of the
// caller's arguments.
GitArgs with_prefix(std::initializer_list<std::string_view> prefix, const GitArgs &args) {
  GitArgs argv;
  argv.reserve(prefix.size() + args.size());
  for (auto p : prefix)
    argv.emplace_back(p);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string first_of(const GitArgs &args) { return args.empty() ? std::string() : args.front(); }

} // namespace

std::expected<platform::ChildOutput, Error> run_git_argv(const std::string &folder, GitArgs argv,
                                                         const GitBridge *bridge, GitEnv env) {
  // A non-zero exit code is no error here: the caller has to look at exit_code itself.
  return start(folder, std::move(argv), bridge, std::nullopt, std::move(env), {}, false);
}

std::string trim_git_text(std::string_view text) { return std::string(trim_unicode(text)); }

namespace {

// Git's "CONFLICT (...): ..." lines of a merge-like run, one a line.
std::string conflict_lines(std::string_view out) {
  std::string lines;
  while (!out.empty()) {
    // find gives npos on a last line without a newline; min turns that into the rest of the text,
    // and the min below keeps end + 1 within it.
    const auto end = std::min(out.size(), out.find('\n'));
    if (std::string_view line = out.substr(0, end); line.starts_with("CONFLICT ("))
      lines += (lines.empty() ? "" : "\n") + std::string(line);
    out.remove_prefix(std::min(out.size(), end + 1));
  }
  return lines;
}

} // namespace

std::string git_exit_message(std::string_view first_arg, std::string_view err,
                             std::string_view out) {
  std::string detail = trim_git_text(url::utf8_lossy(err));
  // A stash pop or merge that conflicts says so on standard output only.
  if (detail.empty())
    detail = trim_git_text(url::utf8_lossy(conflict_lines(out)));
  // 300 characters, not bytes: cut at the start of the 301st code point.
  std::size_t chars = 0, cut = detail.size();
  for (std::size_t i = 0; i < detail.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a code point and are not counted.
    if ((static_cast<unsigned char>(detail[i]) & 0xC0) == 0x80)
      continue;
    // The count before the increment is compared: with 301 ASCII letters it is 300 at index 300,
    // so 300 letters stay. With 300 letters it never matches and `cut` keeps the full size.
    if (chars++ == 300) {
      cut = i;
      break;
    }
  }
  detail.resize(cut);
  if (detail.empty())
    detail = "unknown error";
  return "git " + std::string(first_arg) + " failed: " + detail;
}

GitResult run_git(const std::string &folder, const GitArgs &args, const GitBridge *bridge) {
  auto out = SELVOR_TRY(start(
      folder,
      with_prefix({"--no-optional-locks", "-c", "core.longpaths=true", "-c", no_fsmonitor}, args),
      bridge));
  // The message is built from the caller's arguments, not the added switches: {"log", "-n1"} gives
  // "git log failed: ...".
  if (out.exit_code != 0)
    return std::unexpected(git_exit_message(first_of(args), out.err, out.out));
  return url::utf8_lossy(out.out);
}

GitDone run_git_streamed(const std::string &folder, const GitArgs &args,
                         const std::function<void(std::string_view)> &on_out) {
  // `on_out` may have received pieces before a failure shows, so its receiver must cope with
  // partial output. The pieces do not pass through utf8_lossy as run_git's text does.
  auto out = SELVOR_TRY(start(
      folder,
      with_prefix({"--no-optional-locks", "-c", "core.longpaths=true", "-c", no_fsmonitor}, args),
      nullptr, std::nullopt, {}, on_out));
  if (out.exit_code != 0)
    return std::unexpected(git_exit_message(first_of(args), out.err));
  return {};
}

GitResult run_git_trimmed(const std::string &folder, const GitArgs &args) {
  auto out = SELVOR_TRY(run_git(folder, args));
  return trim_git_text(out);
}

GitResult run_git_with_prompt(const std::string &folder, const GitArgs &args,
                              const GitBridge *bridge) {
  auto out = SELVOR_TRY(
      start(folder, with_prefix({"--no-optional-locks", "-c", no_fsmonitor}, args), bridge));
  if (out.exit_code != 0)
    return std::unexpected(git_exit_message(first_of(args), out.err));
  std::string text = url::utf8_lossy(out.out);
  std::string err = url::utf8_lossy(out.err);
  // Git reports progress and results of a fetch or push on standard error even on success, so that
  // text is kept. Output "a" and error "b" give two lines; a blank error adds nothing.
  if (!trim_unicode(err).empty()) {
    if (!text.empty() && text.back() != '\n')
      text.push_back('\n');
    text += err;
  }
  return trim_git_text(text);
}

GitDone run_git_apply(const std::string &folder, const std::string &patch, const GitArgs &extra,
                      bool ignore_whitespace) {
  GitArgs argv{"-c", std::string(no_fsmonitor), "apply", "--recount"};
  if (ignore_whitespace)
    argv.emplace_back("--ignore-whitespace");
  argv.insert(argv.end(), extra.begin(), extra.end());
  // The closing "-" makes git apply read the patch from standard input.
  argv.emplace_back("-");
  auto out = SELVOR_TRY(start(folder, std::move(argv), nullptr, patch));
  if (out.exit_code != 0)
    return std::unexpected(git_exit_message("apply", out.err));
  return {};
}

GitDone apply_patch(const std::string &folder, const std::string &patch, const GitArgs &extra) {
  auto first = run_git_apply(folder, patch, extra, false);
  if (first)
    return first;
  // By default git apply changes nothing unless the whole patch fits, so the second attempt meets
  // the same files as the first.
  if (run_git_apply(folder, patch, extra, true))
    return {};
  return first;
}

void set_git_run_recorder(std::function<void(const GitRunRecord &)> recorder) {
  auto &g = globals();
  // A run that has already copied the old recorder still reports to that one.
  std::lock_guard lock(g.mutex);
  g.recorder = std::move(recorder);
}

void set_git_program(std::string program) {
  auto &g = globals();
  std::lock_guard lock(g.mutex);
  g.program = std::move(program);
}

// The old flag is kept so that scopes nest: when an inner one ends, the outer flag applies again.
// A scope must end on the thread that made it, since the destructor writes the variable of the
// thread it runs on.
GitStopScope::GitStopScope(std::shared_ptr<const std::atomic<bool>> stop)
    : previous_(std::exchange(thread_stop, std::move(stop))) {}

GitStopScope::~GitStopScope() { thread_stop = std::move(previous_); }

} // namespace selvor::git
