/*
 * Checks how git's status output is parsed into a branch header and entries, and what is worked
 * out from them: change kind, list section, suggested commit message and fingerprints. The parsing
 * and classifying tests use hand-written records and need no repository, while the last two tests
 * call read_status on real ones. An expected entry gives the path, the old path, the index letter
 * and the working tree letter, in that order.
 */
#include "domain/git/git_status.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace selvor::git {
namespace {

using testing::GitRepo;
using namespace std::string_literals;

// The defaults describe a plain branch level with its upstream, so a case spells out only what
// differs from that. The flags are positional: gone, detached, unborn.
BranchHeader header(std::optional<std::string> branch, std::optional<std::string> upstream,
                    std::uint64_t ahead = 0, std::uint64_t behind = 0, bool gone = false,
                    bool detached = false, bool unborn = false) {
  return {std::move(branch), std::move(upstream), ahead, behind, gone, detached, unborn};
}

TEST(GitStatusParse, ReadsEveryHeaderForm) {
  struct Case {
    std::string line;
    BranchHeader expected;
  };
  // A count that is no number or is too large becomes 0 and the rest of the header still stands. A
  // plus sign before the digits and a second closing bracket do no harm.
  const Case cases[] = {
      {"## main...origin/main [ahead 2, behind 1]", header("main", "origin/main", 2, 1)},
      {"## feature...origin/feature [gone]", header("feature", "origin/feature", 0, 0, true)},
      {"## HEAD (no branch)", header(std::nullopt, std::nullopt, 0, 0, false, true)},
      {"## No commits yet on main", header("main", std::nullopt, 0, 0, false, false, true)},
      {"## main", header("main", std::nullopt)},
      {"## main...origin/main [ahead +3]", header("main", "origin/main", 3)},
      {"## main...origin/main [ahead x, behind 99999999999999999999999]",
       header("main", "origin/main")},
      {"## main...origin/main [behind 4]]", header("main", "origin/main", 0, 4)},
  };
  // Records end with a NUL rather than a line break, so one is added to the header line.
  for (const auto &c : cases)
    EXPECT_EQ(parse_status(c.line + '\0', "/r").header, c.expected) << c.line;
}

TEST(GitStatusParse, ReadsEntriesRenamesAndShortRecords) {
  struct Case {
    std::string output;
    std::vector<StatusEntry> expected;
  };
  // The s suffix keeps the NULs inside the literals. After an R or C record the next one is its
  // old path; if that is missing, the old path is an empty string and not nullopt. In "M\0\0MM\0"
  // the one-letter and the empty record are skipped, while "MM" has both letters and gives an
  // entry with an empty path.
  const Case cases[] = {
      {"R  new.yml\0old.yml\0"s, {{"new.yml", "old.yml", U'R', U' '}}},
      {"R  new.yml\0"s, {{"new.yml", "", U'R', U' '}}},
      {" M a.yml\0?? b.yml\0"s,
       {{"a.yml", std::nullopt, U' ', U'M'}, {"b.yml", std::nullopt, U'?', U'?'}}},
      {"C  copy\0src\0M  x\0"s, {{"copy", "src", U'C', U' '}, {"x", std::nullopt, U'M', U' '}}},
      {"M\0\0MM\0"s, {{"", std::nullopt, U'M', U'M'}}},
      {"## main\0 D gone.txt\0"s, {{"gone.txt", std::nullopt, U' ', U'D'}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_status(c.output, "/r").entries, c.expected) << c.output;
  // Without a "## " record the header keeps no branch.
  EXPECT_FALSE(parse_status(" M a\0"s, "/r").header.branch);
}

TEST(GitStatusKind, ClassifiesLetterPairs) {
  struct Case {
    char32_t x, y;
    ChangeKind kind;
  };
  const Case cases[] = {
      {U'A', U' ', ChangeKind::added},      {U' ', U'M', ChangeKind::modified},
      {U'R', U'M', ChangeKind::modified},   {U'R', U' ', ChangeKind::renamed},
      {U'D', U'D', ChangeKind::conflicted}, {U'A', U'A', ChangeKind::conflicted},
      {U'?', U'?', ChangeKind::untracked},  {U'U', U'M', ChangeKind::conflicted},
      {U' ', U'D', ChangeKind::deleted},    {U'?', U'A', ChangeKind::added},
  };
  for (const auto &c : cases)
    EXPECT_EQ(status_kind(c.x, c.y), c.kind) << letter_text(c.x) << letter_text(c.y);
}

TEST(GitStatusSection, GroupsByTrackingOrStaging) {
  struct Case {
    const char *letters;
    const char *by_status;
    const char *by_staging;
  };
  // By status, a newly added file stays under Untracked until it is edited again, so "A " and "AM"
  // differ. By staging, a working tree change decides: "MM" is partly staged and is listed as
  // Unstaged. Conflicts keep their own section in both groupings.
  const Case cases[] = {
      {"??", "Untracked", "Unstaged"},  {"A ", "Untracked", "Staged"},
      {" A", "Untracked", "Unstaged"},  {"M ", "Tracked", "Staged"},
      {" M", "Tracked", "Unstaged"},    {"MM", "Tracked", "Unstaged"},
      {"AM", "Tracked", "Unstaged"},    {"R ", "Tracked", "Staged"},
      {"UU", "Conflicts", "Conflicts"}, {"AA", "Conflicts", "Conflicts"},
      {"DD", "Conflicts", "Conflicts"}, {"DU", "Conflicts", "Conflicts"},
  };
  for (const auto &c : cases) {
    StatusEntry e{
        "p", {}, static_cast<char32_t>(c.letters[0]), static_cast<char32_t>(c.letters[1])};
    EXPECT_EQ(status_section_name(e, GitGroupBy::status), c.by_status) << c.letters;
    EXPECT_EQ(status_section_name(e, GitGroupBy::staging), c.by_staging) << c.letters;
    EXPECT_EQ(status_section_name(e, GitGroupBy::none), "") << c.letters;
  }
}

TEST(GitSuggestedMessage, NamesTheOneChange) {
  struct Case {
    std::vector<StatusEntry> entries;
    std::string message;
  };
  // Staged entries count first: with s.yml staged and u.yml only edited, the message names s.yml.
  // With nothing staged, a single tracked change is named and untracked files are passed over. Two
  // staged files, a conflict or only untracked files give the placeholder text. The folder part of
  // the path is dropped.
  const Case cases[] = {
      {{{"requests/get.yml", {}, U'A', U' '}}, "Create get.yml"},
      {{{"a/old.yml", {}, U'D', U' '}}, "Delete old.yml"},
      {{{"a", {}, U'M', U' '}, {"b", {}, U'A', U' '}}, "Enter commit message"},
      {{{"x/y.yml", {}, U' ', U'M'}, {"n.yml", {}, U'?', U'?'}}, "Update y.yml"},
      {{{"n.yml", {}, U'?', U'?'}}, "Enter commit message"},
      {{{"s.yml", {}, U'M', U' '}, {"u.yml", {}, U' ', U'M'}}, "Update s.yml"},
      {{{"c.yml", {}, U'U', U'U'}}, "Enter commit message"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(suggested_commit_message(c.entries), c.message);
}

TEST(GitStatusRead, ReadsRealRepositories) {
  GitRepo repo;
  const std::string root = repo.root.string();
  // Unborn branch, untracked files listed one by one.
  std::filesystem::create_directories(repo.root / "dir/sub");
  repo.write("dir/sub/u.yml", "u\n");
  auto unborn = read_status(root, true);
  ASSERT_TRUE(unborn) << unborn.error();
  EXPECT_EQ(unborn->header, header("main", std::nullopt, 0, 0, false, false, true));
  EXPECT_EQ(unborn->entries, (std::vector<StatusEntry>{{"dir/sub/u.yml", {}, U'?', U'?'}}));

  // Must stay the same through the move below, as git pairs a removed and an added file by their
  // content.
  repo.write("old.yml", "content that is long enough to be found as a rename\n");
  repo.commit("one", 1700000000);
  // The move goes straight into the index, while the edit of u.yml is not staged. That is why one
  // entry has its letter first and the other second.
  repo.run("git mv old.yml new.yml && printf 'x\\n' > dir/sub/u.yml");
  auto renamed = read_status(root, false);
  ASSERT_TRUE(renamed);
  // With false as the second argument the header is not filled in, though the repository is on a
  // branch.
  EXPECT_FALSE(renamed->header.branch);
  EXPECT_EQ(renamed->entries, (std::vector<StatusEntry>{{"dir/sub/u.yml", {}, U' ', U'M'},
                                                        {"new.yml", "old.yml", U'R', U' '}}));
  // Detached HEAD.
  repo.commit("two", 1700000100);
  repo.run("git checkout -q --detach HEAD");
  EXPECT_EQ(read_status(root, true)->header, header(std::nullopt, std::nullopt, 0, 0, false, true));
  // Not a repository.
  support::TempDir plain;
  auto outside = read_status(plain.path().string(), true);
  ASSERT_FALSE(outside);
  EXPECT_TRUE(outside.error().message.starts_with("git status failed: fatal: not a git repository"))
      << outside.error();
  EXPECT_FALSE(find_repo_toplevel(plain.path().string()));
  // Asked from a subfolder, the answer is still the repository's root.
  EXPECT_EQ(find_repo_toplevel((repo.root / "dir/sub").string()), root);
}

TEST(GitStatusRead, FingerprintsMoveOnAnOutsideEditOrStage) {
  GitRepo repo;
  const std::string root = repo.root.string();
  repo.write("a.yml", "a\n");
  repo.commit("one", 1700000000);
  // Edited before the first reading, so the file is already " M" by then. The next edit leaves the
  // letters as they are, and only the changed file itself can move the fingerprints.
  repo.write("a.yml", "changed\n");
  // Reads the status anew on each call. Two calls with nothing changed between them must agree, or
  // a watcher of these values would see changes that never happened.
  auto fp = [&] { return status_fingerprints(*read_status(root, false)); };
  const auto first = fp();
  EXPECT_EQ(fp(), first);
  // An edit that changes the file's size moves both.
  repo.write("a.yml", "changed again\n");
  const auto edited = fp();
  EXPECT_NE(edited.index, first.index);
  EXPECT_NE(edited.worktree, first.worktree);
  // Staging it changes only the letters: the index one moves, the worktree one stays.
  repo.run("git add a.yml");
  const auto staged = fp();
  EXPECT_NE(staged.index, edited.index);
  // Staging turns " M" into "M " without writing to a.yml.
  EXPECT_EQ(staged.worktree, edited.worktree);
}

} // namespace
} // namespace selvor::git
