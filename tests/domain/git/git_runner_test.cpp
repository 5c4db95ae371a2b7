/*
 * Runs the git runner on small shell scripts put in git's place and on real repositories, to check
 * output shaping, failure texts, arguments and environment, patch application and run records. The
 * last test needs no process and turns failure texts into the short messages shown to a user. The
 * program name and the run recorder are set through free functions and outlive a single call. A
 * test that changes one therefore sets it back before it ends, or the tests after it would run
 * with the wrong program or recorder.
 */
#include "domain/git/git_failure_message.h"
#include "domain/git/git_runner.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace selvor::git {
namespace {

using testing::GitRepo;

// A stand-in git: a shell script printing what a case asks for, so that the runner's shaping
// of odd outputs is checked on a real child process.
struct ScriptedGit {
  // Holds the script, so the runner can be called only while this object is in scope.
  support::TempDir dir;
  explicit ScriptedGit(const std::string &body) {
    const auto path = dir.path() / "git";
    // The runner starts this file directly as a program, which is why it needs the interpreter
    // line and the execute permission set next.
    support::write_text_file(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    set_git_program(path.string());
  }
  // Also runs when a failed ASSERT leaves the scope early, so the next test still gets the real
  // git.
  ~ScriptedGit() { set_git_program("git"); }
};

// Selects the entry point a case goes through: run_git, run_git_trimmed or run_git_with_prompt, in
// this order.
enum class Via { plain, trimmed, combined };

struct RunnerCase {
  const char *name;
  const char *script; // empty: the real git
  Via via;
  GitArgs args;
  GitResult expected;
};

TEST(GitRunner, ShapesOutputsAndFailuresOfRealRuns) {
  const std::string long_err(1000, 'e');
  // The detail after the prefix is cut at 300 characters; the prefix itself doesn't count towards
  // them.
  const std::string cut = "git status failed: " + std::string(300, 'e');
  std::string accents;
  for (int i = 0; i < 400; ++i)
    accents += "\xc3\xa9";
  // A failure text names only the first argument, so "stash pop" reads "git stash failed", and an
  // empty list leaves two spaces. The detail comes from stderr; if that is empty, a CONFLICT line
  // on stdout is used, but other stdout text is not. Combined output trims both streams and puts
  // stdout first: "a" and "b\n" give "a\nb", and a blank stream adds no line break.
  const RunnerCase cases[] = {
      {"empty stderr",
       "exit 3",
       Via::plain,
       {"fetch"},
       std::unexpected("git fetch failed: unknown error")},
      {"no arguments", "exit 1", Via::plain, {}, std::unexpected("git  failed: unknown error")},
      {"a conflict told on stdout only",
       "printf 'Auto-merging f\\nCONFLICT (content): Merge conflict in f\\nOn branch main\\n'; "
       "exit 1",
       Via::trimmed,
       {"stash", "pop"},
       std::unexpected("git stash failed: CONFLICT (content): Merge conflict in f")},
      {"stdout without a conflict",
       "echo 'On branch main'; exit 1",
       Via::plain,
       {"merge"},
       std::unexpected("git merge failed: unknown error")},
      {"untrimmed output", "printf '  out \\n\\n'", Via::plain, {"log"}, GitResult("  out \n\n")},
      {"trimmed output", "printf '  out \\n\\n'", Via::trimmed, {"log"}, GitResult("out")},
      {"trimmed of Unicode white space",
       "printf '\\342\\200\\203out\\302\\240\\n'",
       Via::trimmed,
       {"log"},
       GitResult("out")},
      {"combined letters",
       "printf a; printf 'b\\n' >&2",
       Via::combined,
       {"push"},
       GitResult("a\nb")},
      {"combined empty stdout",
       "printf '  warn  \\n' >&2",
       Via::combined,
       {"push"},
       GitResult("warn")},
      {"combined blank stderr",
       "printf 'out\\n'; printf ' \\n ' >&2",
       Via::combined,
       {"push"},
       GitResult("out")},
      {"combined failure uses stderr",
       "echo out; echo bad >&2; exit 1",
       Via::combined,
       {"pull"},
       std::unexpected("git pull failed: bad")},
      {"invalid UTF-8 replaced",
       "printf 'a\\377b'",
       Via::plain,
       {"log"},
       GitResult("a\xef\xbf\xbd"
                 "b")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and bound to the loop body, so each run finds its own script.
    ScriptedGit git(c.script);
    support::TempDir folder;
    GitResult got = c.via == Via::plain     ? run_git(folder.path().string(), c.args)
                    : c.via == Via::trimmed ? run_git_trimmed(folder.path().string(), c.args)
                                            : run_git_with_prompt(folder.path().string(), c.args);
    EXPECT_EQ(got, c.expected);
  }
  {
    SCOPED_TRACE("300 characters, not bytes");
    ScriptedGit git("printf '" + accents + "' >&2; exit 1");
    support::TempDir folder;
    auto got = run_git(folder.path().string(), {"status"});
    ASSERT_FALSE(got);
    // Each accented letter takes two bytes, so 300 characters are 600 bytes. A cut counted in
    // bytes would keep only 150 letters, and one at an odd byte would split a letter.
    EXPECT_EQ(got.error(), "git status failed: " + accents.substr(0, 600));
  }
  {
    SCOPED_TRACE("1000 ASCII characters");
    ScriptedGit git("printf '" + long_err + "' >&2; exit 1");
    support::TempDir folder;
    EXPECT_EQ(run_git(folder.path().string(), {"status"}), std::unexpected(cut));
  }
}

TEST(GitRunner, ReportsAProgramOrFolderThatCannotBeStarted) {
  support::TempDir folder;
  set_git_program("selvor-no-such-git");
  EXPECT_EQ(run_git(folder.path().string(), {"status"}),
            std::unexpected("Could not run git: No such file or directory (os error 2)"));
  // With the real git back, the folder is the only thing missing in the next call. The system
  // reports both cases as the same error, hence the equal texts.
  set_git_program("git");
  EXPECT_EQ(run_git((folder.path() / "missing").string(), {"status"}),
            std::unexpected("Could not run git: No such file or directory (os error 2)"));
}

TEST(GitRunner, PassesItsSettingsAndTheBridgeOnlyWhenGiven) {
  // The shell repeats the first printf format for each argument, which puts a bar after every one.
  // The form ${NAME-unset} prints "unset" only for a variable that doesn't exist, so one passed on
  // as empty would show up as a difference.
  ScriptedGit git("printf '%s|' \"$@\"; printf '%s|%s|%s|%s|%s|%s' \"$GIT_TERMINAL_PROMPT\" "
                  "\"$LC_ALL\" \"${GIT_ASKPASS-unset}\" \"${SSH_ASKPASS-unset}\" "
                  "\"${SSH_ASKPASS_REQUIRE-unset}\" \"${SELVOR_ASKPASS_SOCKET-unset}\"");
  support::TempDir folder;
  const auto f = folder.path().string();
  // The two calls differ in their fixed arguments too: run_git passes core.longpaths,
  // run_git_with_prompt does not.
  EXPECT_EQ(run_git(f, {"status"}),
            GitResult("--no-optional-locks|-c|core.longpaths=true|-c|core.fsmonitor=false|status|"
                      "0|C|unset|unset|unset|unset"));
  // The first path fills both askpass variables and the second one the socket variable. The value
  // "force" makes ssh ask through that program even where it could use a terminal.
  const GitBridge bridge{"/opt/selvor", "/run/sock"};
  EXPECT_EQ(run_git_with_prompt(f, {"push"}, &bridge),
            GitResult("--no-optional-locks|-c|core.fsmonitor=false|push|"
                      "0|C|/opt/selvor|/opt/selvor|force|/run/sock"));
}

TEST(GitRunner, NeverStartsARepositorysFsmonitorHook) {
  GitRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit("one", 1700000000);
  // Lies beside the repository, not in it, so it can't appear in the status output.
  const auto marker = repo.dir.path() / "hook-ran";
  support::write_text_file(repo.root / "hook.sh", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  // Set only after the commit, so the add and commit above can't start the hook and the marker
  // could come only from the run being checked. The shell expands $PWD to the repository's
  // absolute path.
  repo.run("chmod +x hook.sh && git config core.fsmonitor \"$PWD/hook.sh\"");
  ASSERT_TRUE(run_git(repo.root.string(), {"status", "--porcelain=v1"}));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(GitRunner, AppliesAPatchRetryingOnceWithoutWhitespace) {
  GitRepo repo;
  repo.write("a.txt", "one two\ntwo\n");
  repo.commit("one", 1700000000);
  const std::string root = repo.root.string();
  // Turns the second line into "three" and matches the file exactly. The two patches below differ
  // from it in the first context line alone.
  const std::string exact = "--- a/a.txt\n+++ b/a.txt\n@@ -1,2 +1,2 @@\n one two\n-two\n+three\n";
  // Context lines whose white space differs apply only on the second run.
  const std::string spaced = "--- a/a.txt\n+++ b/a.txt\n@@ -1,2 +1,2 @@\n one  two\n-two\n+three\n";
  const std::string wrong = "--- a/a.txt\n+++ b/a.txt\n@@ -1,2 +1,2 @@\n nope\n-two\n+three\n";
  EXPECT_TRUE(apply_patch(root, spaced, {"--cached"}));
  // The patch before went into the index only. This puts the index back to the commit, while a.txt
  // in the working tree was never touched and still fits the exact patch.
  repo.run("git reset -q");
  EXPECT_TRUE(apply_patch(root, exact, {}));
  EXPECT_EQ(support::read_text_file(repo.root / "a.txt"), "one two\nthree\n");
  // The context "nope" is not a matter of white space, so the second run fails as well and git's
  // error is returned.
  auto failed = apply_patch(root, wrong, {});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("git apply failed: error: patch failed: a.txt:1"))
      << failed.error();
}

TEST(GitRunner, RecordsArgvAndExitCodes) {
  std::vector<GitRunRecord> seen;
  set_git_run_recorder([&](const GitRunRecord &r) { seen.push_back(r); });
  support::TempDir folder;
  (void)run_git(folder.path().string(), {"rev-parse", "--show-toplevel"});
  // Removed before the first ASSERT, which may return early: the recorder refers to the local
  // vector and must not outlive it.
  set_git_run_recorder({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].argv.back(), "--show-toplevel");
  // The folder is no repository, and git ends with 128 on a fatal error.
  EXPECT_EQ(seen[0].exit_code, 128);
}

TEST(GitErrorText, ClassifiesWellKnownFailures) {
  struct Case {
    std::string in, out;
  };
  // A bare name such as 'origin' means that no remote is set, while a path, URL or drive path
  // means that its address is wrong. The missing remote is tested before authentication, as the
  // case with both texts shows. Other texts lose the "git x failed: " prefix and keep their first
  // two lines that are neither blank nor a hint, joined by a space. Only the lower-case "hint:"
  // marks a hint.
  const Case cases[] = {
      {"git push failed: fatal: 'origin' does not appear to be a git repository",
       "No remote is set for this repository."},
      {"git fetch failed: remote: Invalid username or password. fatal: Authentication failed for x",
       "Authentication failed. Check your git credentials."},
      {"git push failed:  ! [rejected] main -> main (fetch first)",
       "The remote has commits you don't have. Pull, then push again."},
      // A remote that is set, its address no repository: a path, a URL, a host's path.
      {"git push failed: fatal: '/srv/gone.git' does not appear to be a git repository\n"
       "fatal: Could not read from remote repository.",
       "The remote's address is not a git repository. Check the remote's URL."},
      {"git fetch failed: fatal: 'git@example.com:team/api.git' does not appear to be a git "
       "repository",
       "The remote's address is not a git repository. Check the remote's URL."},
      {"git push failed: fatal: 'C:\\repos\\api' does not appear to be a git repository",
       "The remote's address is not a git repository. Check the remote's URL."},
      {"git push failed: no such remote; authentication failed",
       "No remote is set for this repository."},
      {"git pull failed: error: Your local changes would be overwritten by merge:\n  a.yml\nhint: "
       "commit\nAborting",
       "error: Your local changes would be overwritten by merge: a.yml"},
      {"Could not run git: program not found\r\n\nsecond\nthird",
       "Could not run git: program not found second"},
      {"git x failed: Hint: keep\nnext", "Hint: keep next"},
      {"git x failed: hint: only", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(git_error_text(c.in), c.out) << c.in;
}

} // namespace
} // namespace selvor::git
