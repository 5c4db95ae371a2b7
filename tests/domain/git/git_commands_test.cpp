/*
 * Runs the git commands on real repositories and checks the outcome by reading back files, status
 * entries or recorded git runs; the text helpers beside them are checked from tables of input and
 * expected result. A command's result carries either a value or an error, so EXPECT_FALSE on such
 * a result tests for failure and not for a false value. Two tests change process-wide state, the
 * XDG_DATA_HOME variable and the git run recorder, and have to undo that themselves.
 */
#include "domain/git/git_commands.h"
#include "git_repo.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace selvor::git {
namespace {

using testing::GitRepo;

TEST(GitIgnoreRules, BuildsPatternsAndAppendsOnce) {
  // The leading slash ties a pattern to the folder of the ignore file. A folder gets one closing
  // slash, whether the flag or the path says so. The wildcards * and ? are escaped, a # at the
  // start of the name but not inside it ("x#y" stays as it is), and a trailing space because git
  // would drop it.
  const std::pair<std::pair<const char *, bool>, const char *> patterns[] = {
      {{"requests/get.yml", false}, "/requests/get.yml"},
      {{"build/", false}, "/build/"},
      {{"logs", true}, "/logs/"},
      {{"a*b?.yml", false}, "/a\\*b\\?.yml"},
      {{"#notes", false}, "/\\#notes"},
      {{"x#y", false}, "/x#y"},
      {{"!keep", false}, "/\\!keep"},
      {{"name ", false}, "/name\\ "},
  };
  for (const auto &[in, out] : patterns)
    EXPECT_EQ(gitignore_pattern(in.first, in.second), out) << in.first;
  // A missing final newline is added first; without it "b" and "c" would become one line, "bc".
  EXPECT_EQ(append_unique_line("a\nb", "c"), "a\nb\nc\n");
  // nullopt means the line is already there and nothing has to be written. The carriage return is
  // not part of the comparison.
  EXPECT_EQ(append_unique_line("a\r\nc\r\n", "c"), std::nullopt);
  EXPECT_EQ(append_unique_line("", "c"), "c\n");
  // A CRLF file stays CRLF.
  EXPECT_EQ(append_unique_line("a\r\nb\r\n", "c"), "a\r\nb\r\nc\r\n");
}

TEST(GitIgnoreRules, WritesIgnoreAndExcludeFilesSafely) {
  GitRepo repo;
  const std::string root = repo.root.string();
  repo.write(".gitignore", "node_modules\r\n");
  ::chmod((repo.root / ".gitignore").c_str(), 0640);
  // true means a line was added, false that it was there already. Both are successes, unlike the
  // EXPECT_FALSE checks further down, which expect an error.
  EXPECT_EQ(add_to_gitignore(root, "out.log", false), true);
  EXPECT_EQ(add_to_gitignore(root, "out.log", false), false);
  EXPECT_EQ(support::read_text_file(repo.root / ".gitignore"), "node_modules\r\n/out.log\r\n");
  struct stat after {};
  ASSERT_EQ(::stat((repo.root / ".gitignore").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0640u) << "the user's file keeps its mode";
  EXPECT_EQ(add_to_git_exclude(root, "local", true), true);
  EXPECT_EQ(support::read_text_file(repo.root / ".git/info/exclude").substr(0, 0), "");
  EXPECT_NE(support::read_text_file(repo.root / ".git/info/exclude").find("/local/\n"),
            std::string::npos);
  // A path with a line break would make two patterns.
  EXPECT_FALSE(add_to_gitignore(root, "a\nb", false));
  EXPECT_FALSE(add_to_git_exclude(root, "a\rb", false));
  // A file we cannot read as text is never written over.
  repo.write(".gitignore", "bad \xff\n");
  EXPECT_FALSE(add_to_gitignore(root, "x", false));
  EXPECT_EQ(support::read_text_file(repo.root / ".gitignore"), "bad \xff\n");
}

// Discarding untracked items moves them to the trash under their own names; a nested
// repository is listed as "sub/", with its slash.
TEST(GitDiscard, UntrackedItemsGoToTheTrashByName) {
  GitRepo repo;
  const std::string root = repo.root.string();
  const auto data = repo.dir.path() / "data";
  std::filesystem::create_directories(data);
  // Copied into a string, as setenv may invalidate the pointer getenv gave. nullopt keeps "not
  // set" apart from "set but empty", so that the variable can be unset again.
  const std::optional<std::string> saved =
      std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME"))
                                   : std::nullopt;
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  repo.write("keep.txt", "k\n");
  repo.commit("base", 1700000000);
  repo.write("new.yml", "n\n");
  repo.run("mkdir sub && git -C sub init -q");
  repo.write("sub/x.txt", "x\n");
  auto status = read_status(root, false);
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(status->entries.size(), 2u);
  EXPECT_EQ(status->entries[1].path, "sub/");
  const auto discarded = discard_paths(root, status->entries);
  // A failure names the item and gives the system's reason once: here a trash whose
  // "files" is not a folder.
  const auto broken = repo.dir.path() / "broken";
  std::filesystem::create_directories(broken / "Trash");
  // With a regular file in its place, no entry can be created below "files", and the system
  // reports ENOTDIR, "Not a directory".
  support::write_text_file(broken / "Trash" / "files", "");
  ::setenv("XDG_DATA_HOME", broken.c_str(), 1);
  repo.write("locked.yml", "l\n");
  StatusEntry locked;
  locked.x = locked.y = U'?';
  locked.path = "locked.yml";
  const auto refused = discard_paths(root, {locked});
  // Put back before the two discards are asserted: a failing ASSERT leaves the test at once and
  // would skip it.
  if (saved)
    ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(discarded) << discarded.error();
  EXPECT_FALSE(std::filesystem::exists(repo.root / "sub"));
  // The listed name "sub/" goes into the trash as "sub", with its content; the note under info
  // bears the same name.
  EXPECT_EQ(support::read_text_file(data / "Trash" / "files" / "sub" / "x.txt"), "x\n");
  EXPECT_TRUE(std::filesystem::exists(data / "Trash" / "info" / "sub.trashinfo"));
  EXPECT_EQ(support::read_text_file(data / "Trash" / "files" / "new.yml"), "n\n");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Failed to trash locked.yml: Not a directory");
  EXPECT_TRUE(std::filesystem::exists(repo.root / "locked.yml"));
}

TEST(GitCommitDraft, ReadsWritesAndRemoves) {
  struct Case {
    const char *text;
    std::optional<CommitDraft> draft;
  };
  // Two forms are read, an object and a [message, signoff] array. The message is required and must
  // be a string, and signoff is false when an object leaves it out. A repeated message key or text
  // after the closing brace makes the whole draft invalid; spaces around it are allowed.
  const Case cases[] = {
      {R"({"message":"hi","signoff":true})", CommitDraft{"hi", true}},
      {R"( {"message":"only"} )", CommitDraft{"only", false}},
      {R"({"signoff":true})", std::nullopt},
      {R"(["m", true])", CommitDraft{"m", true}},
      {R"({"message":"a","message":"b"})", std::nullopt},
      {R"({"message":1})", std::nullopt},
      {R"({"message":"x"} trailing)", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_commit_draft(c.text), c.draft) << c.text;
  EXPECT_EQ(commit_draft_text({"a \"q\"\né", false}),
            "{\"message\":\"a \\\"q\\\"\\né\",\"signoff\":false}");

  GitRepo repo;
  const std::string root = repo.root.string();
  const auto file = repo.root / ".git/selvor-commit-draft.json";
  ASSERT_TRUE(write_commit_draft(root, {"Fix the thing\n\nbody", true}));
  EXPECT_EQ(load_commit_draft(root).draft, (CommitDraft{"Fix the thing\n\nbody", true}));
  // A message of nothing but spaces counts as no draft: the write succeeds by removing the file.
  ASSERT_TRUE(write_commit_draft(root, {"   ", false}));
  EXPECT_FALSE(std::filesystem::exists(file));
  support::TempDir plain;
  EXPECT_EQ(write_commit_draft(plain.path().string(), {"x", false}),
            std::unexpected("No git directory"));
}

TEST(GitLastCommit, AnEmptyMessageStillNamesTheCommit) {
  GitRepo repo;
  const std::string root = repo.root.string();
  // nullopt stands for a repository without commits. A commit with an empty message gives a pair
  // with an empty text instead, so a caller has to test the optional and not the message.
  EXPECT_EQ(read_last_commit(root), std::nullopt);
  repo.write("a.txt", "a\n");
  repo.commit("first", 1700000000);
  EXPECT_EQ(read_last_commit(root), (std::pair<std::string, bool>{"first", false}));
  repo.run("git commit -q --allow-empty --allow-empty-message -m ''");
  EXPECT_EQ(read_last_commit(root), (std::pair<std::string, bool>{"", true}));
}

TEST(GitPullRequestUrl, EncodesTheBranch) {
  struct Case {
    const char *remote, *branch;
    std::optional<std::string> url;
  };
  // The scp-like, https and ssh forms are reduced to host and path, losing user, port, closing
  // slash and ".git". The host picks the shape of the address. The branch is percent-encoded, or
  // "fix#2" would be cut at the # as a fragment; a slash in a branch stays as it is in a path. An
  // unknown host or a path of a single part gives nullopt.
  const Case cases[] = {
      {"git@github.com:ada/api.git", "fix#2", "https://github.com/ada/api/pull/new/fix%232"},
      {"https://user@github.com/ada/api/", "feature/a b",
       "https://github.com/ada/api/pull/new/feature/a%20b"},
      {"ssh://git@gitlab.com:22/g/sub/p.git", "x?y",
       "https://gitlab.com/g/sub/p/-/merge_requests/new?merge_request%5Bsource_branch%5D=x%3Fy"},
      {"https://bitbucket.org/t/r", "a&b",
       "https://bitbucket.org/t/r/pull-requests/new?source=a%26b"},
      {"https://codeberg.org/a/b", "main", std::nullopt},
      {"https://github.com/only", "main", std::nullopt},
      {"git@github.com:/ada/api.git", "main", "https://github.com/ada/api/pull/new/main"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pull_request_url(c.remote, c.branch), c.url) << c.remote;
}

TEST(GitCommands, NeverTakeANameForAPathOrAnOption) {
  GitRepo repo;
  const std::string root = repo.root.string();
  std::filesystem::create_directories(repo.root / "items");
  repo.write("items/a.yml", "one\n");
  repo.commit("one", 1700000000);
  repo.write("items/a.yml", "edited\n");
  // No branch "items": the checkout fails instead of restoring the folder.
  EXPECT_FALSE(switch_branch(root, "items"));
  // The uncommitted edit is the evidence: had git taken "items" as a path, the file would read
  // "one" again.
  EXPECT_EQ(support::read_text_file(repo.root / "items/a.yml"), "edited\n");
  struct Refusal {
    GitDone result;
    const char *message;
  };
  // The calls run while this table is built, so the loop only compares their results. Passed on to
  // git, a leading "-" would make it read the name as an option.
  const Refusal refusals[] = {
      {switch_branch(root, "--orphan=x"), "A branch name cannot start with \"-\""},
      {create_branch(root, "-f"), "A branch name cannot start with \"-\""},
      {delete_branch(root, "--all", false), "A branch name cannot start with \"-\""},
      {add_remote(root, "origin", "--upload-pack=touch x"), "A remote URL cannot start with \"-\""},
      {add_remote(root, "-x", "u"), "A remote name cannot start with \"-\""},
  };
  for (const auto &r : refusals)
    EXPECT_EQ(r.result, std::unexpected(r.message));
  EXPECT_TRUE(create_branch(root, "feature/x"));
  // git does not delete the branch that is checked out, so main has to be current first.
  EXPECT_TRUE(switch_branch(root, "main"));
  EXPECT_TRUE(delete_branch(root, "feature/x", false));
}

// The work tree's line counts against HEAD, keyed by the path as it is on disk: a name with a
// space, a tab or a non-ASCII letter unquoted; staged and unstaged edits together; a rename as
// the removed old file and the added new one; a binary file left out (git counts no lines).
// Without a commit there is nothing to count against.
TEST(GitCommands, NumstatCountsEveryChangedPathByItsName) {
  GitRepo repo;
  const std::string root = repo.root.string();
  EXPECT_TRUE(read_diff_numstat(root).empty());
  repo.write("a.yml", "1\n2\n3\n");
  repo.write("old name.yml", "x\ny\n");
  repo.write("b\tc.yml", "one\n");
  repo.write("größe.yml", "g\n");
  repo.write("bin.dat", std::string("\0\1\2", 3));
  repo.commit("base", 1700000000);
  repo.write("a.yml", "1\nTWO\n3\n4\n");
  repo.run("git add a.yml");
  // The staged version has four lines and the file on disk five. Counting from HEAD to the disk
  // gives TWO, 4 and 5 as added and 2 as removed, hence {3, 1}.
  repo.write("a.yml", "1\nTWO\n3\n4\n5\n");
  repo.run("git mv 'old name.yml' 'new name.yml'");
  repo.write("b\tc.yml", "");
  repo.write("größe.yml", "g\nh\n");
  repo.write("bin.dat", std::string("\0\3\2", 3));
  using Counts = std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(read_diff_numstat(root), (Counts{{"a.yml", {3, 1}},
                                             {"b\tc.yml", {0, 1}},
                                             {"größe.yml", {1, 0}},
                                             {"new name.yml", {2, 0}},
                                             {"old name.yml", {0, 2}}}));
  const support::TempDir outside;
  EXPECT_TRUE(read_diff_numstat(outside.path().string()).empty());
}

TEST(GitCommands, StagesManyPathsInRuns) {
  GitRepo repo;
  const std::string root = repo.root.string();
  std::vector<std::string> paths;
  for (int i = 0; i < 250; ++i) {
    paths.push_back("f" + std::to_string(i) + ".yml");
    repo.write(paths.back(), "x\n");
  }
  std::vector<GitRunRecord> runs;
  set_git_run_recorder([&](const GitRunRecord &r) { runs.push_back(r); });
  ASSERT_TRUE(stage_paths(root, paths));
  // The callback refers to the local vector, so it has to come off before that goes out of scope.
  set_git_run_recorder({});
  ASSERT_EQ(runs.size(), 3u);
  // 250 paths go in runs of 100, 100 and 50. The fixed arguments are the same, so the last run is
  // shorter by exactly 50.
  EXPECT_EQ(runs[2].argv.size(), runs[0].argv.size() - 50);
  EXPECT_EQ(read_status(root, false)->entries.size(), 250u);
  EXPECT_EQ(read_status(root, false)->entries[0].x, U'A');
  // There is no commit yet, so unstaging cannot rely on HEAD; the files go back to untracked.
  ASSERT_TRUE(unstage_paths(root, paths));
  EXPECT_EQ(read_status(root, false)->entries[0].x, U'?');
  EXPECT_TRUE(stage_paths(root, {}));
}

} // namespace

// The branch names come with the checked-out one marked; where git cannot list them (no
// repository) the result is git's failure, not an empty list.
TEST(GitCommands, BranchNamesOrTheFailure) {
  GitRepo repo;
  repo.write("a.yml", "one\n");
  repo.commit("one", 1700000000);
  repo.run("git branch feature");
  const auto names = read_branch_names(repo.root.string());
  ASSERT_TRUE(names);
  // git branch creates "feature" without switching to it, so main keeps the mark.
  EXPECT_EQ(*names,
            (std::vector<std::pair<std::string, bool>>{{"feature", false}, {"main", true}}));
  const support::TempDir outside;
  const auto failed = read_branch_names(outside.path().string());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("git for-each-ref failed"))
      << failed.error().message;
}

} // namespace selvor::git
