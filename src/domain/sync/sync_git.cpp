/*
 * Runs git and gh as child processes for sync and keeps one local clone in a known state between
 * runs. ensure_sync_clone comes first: it checks the URL, sweeps what a killed run left, and
 * points the clone at the URL or makes it anew. fetch_sync_clone then updates the remote-tracking
 * refs, from which the branch checks, checkouts and key file reads work without asking the remote
 * again. Steps that change the work tree drop its "clean" note before they start, so an early
 * return leaves it marked as unknown. Failures come back as values whose text partly decides what
 * callers do next.
 */
#include "domain/sync/sync_git.h"

#include "base/try.h"
#include "domain/sync/sync_export.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/private_files.h"

#include <fstream>
#include <system_error>

namespace selvor::sync {
namespace {

// Puts the "-c" switches before the caller's arguments, since git takes them only ahead of the
// subcommand.
GitArgs with_switches(std::initializer_list<std::string_view> switches, const GitArgs &args) {
  GitArgs argv(switches.begin(), switches.end());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string first_of(const GitArgs &args) { return args.empty() ? std::string() : args.front(); }

// A worktree of a run that is gone, locked or not: git killed inside `worktree add` leaves one
// locked with a HEAD of zeros, which every later command that walks the refs refuses. Its
// folder is (or was) in the scratch folder of the run that made it.
void remove_dead_worktrees(const std::filesystem::path &clone) {
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(clone / ".git" / "worktrees", ec)) {
    std::ifstream in(entry.path() / "gitdir");
    std::string gitdir;
    if (!in || !std::getline(in, gitdir) || gitdir.empty())
      continue; // still being made, or not one of ours to judge
    // The gitdir file names the ".git" file inside the worktree, so its parent is the worktree
    // folder.
    const std::filesystem::path folder = std::filesystem::path(gitdir).parent_path();
    std::error_code missing;
    // exists() also gives false when the folder can't be examined; the error code tells that apart
    // from a folder that is really absent, and such an entry is not counted as gone.
    const bool gone = !std::filesystem::exists(folder, missing) && !missing;
    if (gone || (folder.filename().string().starts_with("selvor-sync-") &&
                 platform::scratch_folder_abandoned(folder.parent_path()))) {
      std::error_code ignored;
      // Only git's record of the worktree goes; a folder that still exists is left where it is.
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

// Removes what a run killed in the middle leaves: git's lock files and keep-aside folders.
void sweep_killed_run(const std::filesystem::path &clone) {
  std::error_code ec;
  // A missing ".git" sets ec and skips the loop. A lock that can't be removed doesn't end the
  // walk, because increment sets ec anew before the condition reads it.
  for (auto it = std::filesystem::recursive_directory_iterator(clone / ".git", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Keeps the walk out of git's object store, which can hold a great many files.
    if (it->path().filename() == "objects") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().extension() == ".lock" && it->is_regular_file(ec))
      std::filesystem::remove(it->path(), ec);
  }
  for (const auto &entry : std::filesystem::directory_iterator(clone.parent_path(), ec))
    if (entry.path().filename().string().starts_with(".selvor-keep-"))
      std::filesystem::remove_all(entry.path(), ec);
  remove_dead_worktrees(clone);
}

} // namespace

std::filesystem::path sync_clone_dir(const std::filesystem::path &data_root) {
  return data_root / "git-sync";
}

// The mutex is not recursive and no function here takes it: the caller holds it across a whole
// job, as push_sync_items does. Locking it inside one of these functions would deadlock that job.
std::mutex &sync_clone_lock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string> sync_url_problem(std::string_view url) {
  if (trim_ascii(url).empty())
    return "Enter the git URL of the sync repository";
  if (url.starts_with('-'))
    return "A repository URL can't start with \"-\"";
  // Read as unsigned so that the bytes of UTF-8 letters, 0x80 and up, don't turn negative and
  // count as below 0x20.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f)
      return "A repository URL can't hold control characters";
  // "ext::cmd" has its "::" at 3 with the plain word "ext" before it, and is refused. A bracketed
  // IPv6 host passes, because the scheme before its "::" already holds ":" and "/".
  const auto helper = url.find("::");
  if (helper != std::string_view::npos && url.find("://") != helper &&
      url.substr(0, helper).find_first_of("/:@") == std::string_view::npos)
    return "Remote helper URLs (\"name::address\") can't be used for sync";
  const auto scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    // Cut at the path, so that an "@" further on isn't taken for the end of a login.
    // "user:word@host" has a colon before its last "@" and is refused; "git@host:22" has one only
    // in the port and passes.
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
      return "Remove the password from the URL: Selvor would keep it in clear. Let git's "
             "credential helper store it instead (git config --global credential.helper)";
  }
  return std::nullopt;
}

GitResult run_sync_git(const std::filesystem::path &folder, const GitArgs &args,
                       const GitBridge *bridge) {
  const auto out = SELVOR_TRY(
      git::run_git_argv(folder.string(),
                        with_switches({"-c", "core.longpaths=true", "-c",
                                       "protocol.ext.allow=never", "-c", "core.symlinks=false"},
                                      args),
                        bridge));
  if (out.exit_code != 0)
    return std::unexpected(git::git_exit_message(first_of(args), out.err));
  // Callers compare this text directly: untouched_clone_head splits two rev-parse lines at the
  // newline, and one left after the second would make equal commits differ.
  return git::trim_git_text(url::utf8_lossy(out.out));
}

// GIT_INDEX_FILE keeps the clone's own index out of these commands. With quotepath off, paths with
// non-ASCII letters are printed as they are, and with autocrlf off line ends are not converted.
GitResult run_index_git(const std::filesystem::path &repository,
                        const std::filesystem::path &work_tree,
                        const std::filesystem::path &index_file, const GitArgs &args) {
  const auto out = SELVOR_TRY(
      git::run_git_argv(work_tree.string(),
                        with_switches({"-c", "core.longpaths=true", "-c", "core.quotepath=false",
                                       "-c", "core.autocrlf=false", "-c",
                                       "protocol.ext.allow=never", "-c", "core.symlinks=false"},
                                      args),
                        nullptr,
                        {{"GIT_DIR", (repository / ".git").string()},
                         {"GIT_WORK_TREE", work_tree.string()},
                         {"GIT_INDEX_FILE", index_file.string()}}));
  if (out.exit_code != 0) {
    std::string message = git::git_exit_message(first_of(args), out.err);
    // Drops the filler words only when git really wrote nothing, so "... failed: unknown error"
    // becomes "... failed: ". The same words coming from git itself are kept.
    if (message.ends_with("failed: unknown error") && trim_ascii(out.err).empty())
      message.resize(message.size() - std::string_view("unknown error").size());
    return std::unexpected(message);
  }
  return url::utf8_lossy(out.out);
}

GitResult run_gh(const GitArgs &args, std::string_view host) {
  platform::ChildCall call;
  call.program = "gh";
  call.args = args;
  // Keeps gh from waiting for an answer nobody can give, and colour codes out of the text that is
  // returned.
  call.env = {{"GH_PROMPT_DISABLED", "1"}, {"NO_COLOR", "1"}};
  if (!host.empty())
    call.env.emplace_back("GH_HOST", std::string(host));
  auto out = platform::run_child(call);
  if (!out)
    return std::unexpected("Could not run gh: " + out.error().message);
  if (out->exit_code != 0) {
    std::string message = git::git_exit_message(first_of(args), out->err);
    // The shared message begins with "git"; those three letters are replaced, so "git repo failed:
    // x" reads "gh repo failed: x".
    return std::unexpected("gh" + message.substr(3));
  }
  return git::trim_git_text(url::utf8_lossy(out->out));
}

// Asked once per run and kept: a connect asks on the main thread at every press. A git
// installed meanwhile is seen after a restart.
bool probe_git() {
  static const bool available = run_sync_git({}, {"--version"}).has_value();
  return available;
}

std::expected<std::filesystem::path, Error> ensure_sync_clone(const std::filesystem::path &clone,
                                                              std::string_view url,
                                                              const GitBridge *bridge,
                                                              SyncFetch *fetched) {
  if (auto problem = sync_url_problem(url))
    return std::unexpected(*problem);
  std::error_code ec;
  if (std::filesystem::symlink_status(clone / ".git", ec).type() !=
      std::filesystem::file_type::not_found) {
    // Comes before the git commands below: a config.lock left behind would make "remote set-url"
    // fail.
    sweep_killed_run(clone);
    // The clone's own repository, not one of a folder above it.
    auto git_dir = run_sync_git(clone, {"rev-parse", "--absolute-git-dir"});
    // equivalent() compares the folders themselves, not their spelling, so other separators or a
    // link in the path still match.
    if (git_dir && std::filesystem::equivalent(*git_dir, clone / ".git", ec)) {
      SELVOR_TRY(run_sync_git(clone, {"remote", "set-url", "--", "origin", std::string(url)}));
      // Nothing is recorded in `fetched` here: only origin's URL was set, so fetch_sync_clone
      // still has to ask the remote.
      return clone;
    }
    std::filesystem::remove_all(clone, ec);
  } else {
    sweep_killed_run(clone);
  }
  // A clone made anew holds none of what an export left.
  forget_exports(clone);
  std::filesystem::create_directories(clone.parent_path(), ec);
  if (ec)
    return std::unexpected(ec.message());
  auto cloned =
      run_sync_git({}, {"clone", "--no-checkout", "--", std::string(url), clone.string()}, bridge);
  if (cloned) {
    if (fetched)
      fetched->record(url);
    return clone;
  }
  std::filesystem::remove_all(clone, ec);
  return std::unexpected(cloned.error().message +
                         "\nCheck the URL and that your git credentials (SSH "
                         "key, credential helper) can reach it.");
}

// Without `fetched` it asks the remote each time, which push_sync_items uses to look again after a
// refused push. False means the refs are those of the earlier fetch.
std::expected<bool, Error> fetch_sync_clone(const std::filesystem::path &clone,
                                            std::string_view url, const GitBridge *bridge,
                                            SyncFetch *fetched) {
  if (fetched && fetched->covers(url))
    return false;
  // Pruning drops the refs of branches deleted on the remote; otherwise remote_branch_exists would
  // go on finding them.
  SELVOR_TRY(run_sync_git(clone, {"fetch", "--prune", "origin"}, bridge));
  if (fetched)
    fetched->record(url);
  return true;
}

// Looks at the remote-tracking ref only, so the answer is as old as the last fetch or push.
bool remote_branch_exists(const std::filesystem::path &clone, std::string_view branch) {
  std::error_code ec;
  if (!std::filesystem::exists(clone, ec))
    return false;
  return run_sync_git(clone, {"rev-parse", "--verify", "--quiet",
                              "refs/remotes/origin/" + std::string(branch)})
      .has_value();
}

GitDone clear_work_tree(const std::filesystem::path &folder) {
  note_work_tree_clean(folder, false);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec)
    return std::unexpected(ec.message());
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().filename() == ".git")
      continue;
    // is_directory follows links, so a link to a folder must take the other path, where only the
    // link itself is removed and not what it points to.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::remove_all(it->path(), ec);
    else
      std::filesystem::remove(it->path(), ec);
    if (ec)
      return std::unexpected(ec.message());
  }
  // An increment that fails turns the iterator into the end one, so the loop stops as if done;
  // only ec shows that entries may remain.
  if (ec)
    return std::unexpected(ec.message());
  return {};
}

GitDone checkout_sync_branch(const std::filesystem::path &clone, std::string_view branch) {
  const std::string name(branch);
  note_work_tree_clean(clone, false);
  if (remote_branch_exists(clone, branch)) {
    // Files a killed run left changed are made again from the profile: they never block the
    // switch. A file a killed export had begun (empty, cut short, or of an entry no commit
    // holds) is in no commit: a pull would read it as the branch's and a push commit it.
    SELVOR_TRY(run_sync_git(clone, {"checkout", "-q", "-f", "-B", name, "origin/" + name}));
    SELVOR_TRY(run_sync_git(clone, {"reset", "-q", "--hard", "origin/" + name}));
    // The second "-f" also removes untracked folders that are git repositories themselves, and
    // "-x" removes ignored files.
    SELVOR_TRY(run_sync_git(clone, {"clean", "-q", "-f", "-f", "-d", "-x"}));
    // Reached only when all three commands succeeded. push_item passes the noted export state on
    // only while this holds.
    note_work_tree_clean(clone, true);
    return {};
  }
  // A local branch that never reached the remote (a push killed or refused) is scratch.
  (void)run_sync_git(clone, {"update-ref", "-d", "refs/heads/" + name});
  // An orphan checkout keeps the former branch's files in the index, and the first commit would
  // include them, hence the "rm --cached". That fails on an index that is already empty, so its
  // result is ignored.
  SELVOR_TRY(run_sync_git(clone, {"checkout", "-q", "--orphan", name}));
  (void)run_sync_git(clone, {"rm", "-rf", "--cached", "-q", "."});
  return clear_work_tree(clone);
}

GitDone push_sync_branch(const std::filesystem::path &clone, std::string_view branch,
                         const GitBridge *bridge) {
  const std::string name(branch);
  // Not forced, so the remote refuses a branch that has moved on. A successful push also moves the
  // remote-tracking ref, which lets untouched_clone_head find both commits equal next time.
  auto pushed = run_sync_git(clone, {"push", "-u", "origin", "refs/heads/" + name}, bridge);
  if (pushed)
    return {};
  // The clean-up below ignores its own failures, so the work tree can't be relied on afterwards.
  // Where the remote lacks the branch, HEAD is detached first, as git won't delete the branch that
  // is checked out.
  note_work_tree_clean(clone, false);
  if (remote_branch_exists(clone, branch)) {
    (void)run_sync_git(clone, {"reset", "-q", "--hard", "origin/" + name});
  } else {
    (void)run_sync_git(clone, {"checkout", "-q", "--detach"});
    (void)run_sync_git(clone, {"branch", "-D", "--", name});
  }
  // Matches git's English wording, which the C locale ensures. push_sync_items compares the result
  // with this exact constant to decide on a fetch and a second attempt, so the text must be passed
  // on unchanged.
  if (pushed.error().message.find("rejected") != std::string::npos ||
      pushed.error().message.find("fetch first") != std::string::npos)
    return std::unexpected(std::string(remote_changed_message));
  return std::unexpected(pushed.error());
}

// Reads the file out of the last fetched commit, so neither the checked-out branch nor the work
// tree matters. A missing clone, branch or file and a file that doesn't parse all give none, and
// the caller can't tell them apart.
std::optional<KeyFile> read_branch_key_file(const std::filesystem::path &clone,
                                            std::string_view branch) {
  std::error_code ec;
  // Without its own ".git", git would search the folders above and could answer from another
  // repository.
  if (!std::filesystem::exists(clone / ".git", ec) || !remote_branch_exists(clone, branch))
    return std::nullopt;
  auto text = run_sync_git(
      clone, {"show", "refs/remotes/origin/" + std::string(branch) + ":encryption.json"});
  if (!text)
    return std::nullopt;
  auto file = deserialize_key_file(*text);
  if (!file)
    return std::nullopt;
  return std::move(*file);
}

} // namespace selvor::sync
