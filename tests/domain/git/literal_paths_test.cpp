// A path the user chose reaches git as that one file: "[", "]", "*", "?" and a leading ":" are
// letters of a name, never a pattern that takes a neighbour's edit with it.
#include "domain/git/diff_readers.h"
#include "domain/git/git_commands.h"
#include "domain/git/git_log.h"
#include "domain/git/hunk_staging.h"
#include "git_repo.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace selvor::git {
namespace {

using testing::GitRepo;

// Each chosen name beside the neighbour git's pattern reading would also match.
struct Pair {
  const char *chosen;
  const char *neighbour;
};
constexpr Pair pairs[] = {
    {"notes[1].txt", "notes1.txt"},
    {":admin.yml", "admin.yml"},
    {"Users [v2]/get-users.yml", "Users 2/get-users.yml"},
    {"a?.yml", "ab.yml"},
    {"*", "star.yml"},
};

// Trash moves land in the test's own folder while it lives.
struct OwnTrash {
  std::optional<std::string> saved;
  explicit OwnTrash(const std::filesystem::path &data) {
    if (const char *v = std::getenv("XDG_DATA_HOME"))
      saved = v;
    std::filesystem::create_directories(data);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  ~OwnTrash() {
    if (saved)
      ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
};

void write_all(GitRepo &repo, const std::string &text) {
  for (const auto &p : pairs) {
    std::filesystem::create_directories((repo.root / p.chosen).parent_path());
    std::filesystem::create_directories((repo.root / p.neighbour).parent_path());
    repo.write(p.chosen, text);
    repo.write(p.neighbour, text);
  }
}

StatusEntry entry_of(const std::string &root, const std::string &path) {
  auto status = read_status(root, false);
  EXPECT_TRUE(status) << status.error();
  for (const auto &e : status->entries)
    if (e.path == path)
      return e;
  ADD_FAILURE() << path << " is not in the status";
  return {};
}

TEST(GitLiteralPaths, DiscardRevertsOnlyTheChosenFile) {
  // Modified: back to HEAD; the neighbour keeps its edit.
  for (const auto &p : pairs) {
    GitRepo repo;
    write_all(repo, "one\n");
    repo.commit("base", 1700000000);
    write_all(repo, "edited\n");
    ASSERT_TRUE(discard_paths(repo.root.string(), {entry_of(repo.root.string(), p.chosen)}));
    EXPECT_EQ(support::read_text_file(repo.root / p.chosen), "one\n") << p.chosen;
    EXPECT_EQ(support::read_text_file(repo.root / p.neighbour), "edited\n") << p.chosen;
  }
}

TEST(GitLiteralPaths, DiscardOfRenamedAddedAndFirstCommitEntries) {
  for (const auto &p : pairs) {
    SCOPED_TRACE(p.chosen);
    {
      // Renamed and staged: the old name comes back, the new one goes, the neighbour's
      // staged edit stays.
      GitRepo repo;
      OwnTrash trash(repo.dir.path() / "data");
      write_all(repo, "one\n");
      repo.commit("base", 1700000000);
      repo.write(p.neighbour, "edited\n");
      repo.run("git add -A && git mv -- '" + std::string(p.chosen) + "' 'moved [x].yml'");
      const auto moved = entry_of(repo.root.string(), "moved [x].yml");
      ASSERT_EQ(moved.x, U'R');
      ASSERT_EQ(moved.orig_path, p.chosen);
      const auto done = discard_paths(repo.root.string(), {moved});
      ASSERT_TRUE(done) << done.error();
      EXPECT_EQ(support::read_text_file(repo.root / p.chosen), "one\n");
      EXPECT_FALSE(std::filesystem::exists(repo.root / "moved [x].yml"));
      EXPECT_EQ(support::read_text_file(repo.root / p.neighbour), "edited\n");
      EXPECT_EQ(repo.run("git diff --cached --name-only").find(p.chosen), std::string::npos);
      EXPECT_NE(repo.run("git diff --cached --name-only -z").find(p.neighbour), std::string::npos);
    }
    for (const bool first_commit : {false, true}) {
      // Added (in a repository with history, then in one with none): the chosen file leaves
      // the index and goes to the trash; the neighbour stays added, on disk.
      GitRepo repo;
      OwnTrash trash(repo.dir.path() / "data");
      if (!first_commit) {
        repo.write("base.txt", "b\n");
        repo.commit("base", 1700000000);
      }
      write_all(repo, "new\n");
      repo.run("git add -A");
      const auto added = entry_of(repo.root.string(), p.chosen);
      ASSERT_EQ(added.x, U'A');
      const auto done = discard_paths(repo.root.string(), {added});
      ASSERT_TRUE(done) << done.error();
      EXPECT_FALSE(std::filesystem::exists(repo.root / p.chosen));
      EXPECT_EQ(support::read_text_file(repo.root / p.neighbour), "new\n");
      const auto staged = repo.run("git diff --cached --name-only -z --diff-filter=A");
      EXPECT_NE(staged.find(std::string(p.neighbour) + '\0'), std::string::npos)
          << first_commit << ": " << staged;
      EXPECT_EQ(staged.find(std::string(p.chosen) + '\0'), std::string::npos) << first_commit;
    }
  }
}

TEST(GitLiteralPaths, StageUnstageHunksLogAndDiffTakeOneFile) {
  for (const auto &p : pairs) {
    SCOPED_TRACE(p.chosen);
    GitRepo repo;
    const std::string root = repo.root.string();
    write_all(repo, "one\n");
    repo.commit("base", 1700000000);
    repo.write(p.neighbour, "neighbour only\n");
    repo.commit("neighbour", 1700000100);
    write_all(repo, "edited\n");

    // Stage both, unstage the chosen one: the neighbour stays staged.
    ASSERT_TRUE(stage_paths(root, {p.chosen, p.neighbour}));
    ASSERT_TRUE(unstage_paths(root, {p.chosen}));
    EXPECT_EQ(entry_of(root, p.chosen).x, U' ');
    EXPECT_EQ(entry_of(root, p.neighbour).x, U'M');
    ASSERT_TRUE(unstage_paths(root, {p.neighbour}));

    // Hunks read for the chosen file are its own; staging one stages that file only.
    auto map = load_diff_map(root, {p.chosen}, false);
    ASSERT_TRUE(map) << map.error();
    ASSERT_EQ(map->size(), 1u);
    ASSERT_TRUE(map->contains(p.chosen));
    auto files = load_worktree_diff(root, {entry_of(root, p.chosen)}, DiffScope::head);
    ASSERT_TRUE(files) << files.error();
    ASSERT_EQ(files->size(), 1u);
    ASSERT_EQ(files->front().path, p.chosen);
    ASSERT_TRUE(stage_hunk(root, files->front(), 0, false));
    EXPECT_EQ(entry_of(root, p.chosen).x, U'M');
    EXPECT_EQ(entry_of(root, p.neighbour).x, U' ');

    // The chosen file's history holds only the commit that touched it.
    auto history = load_path_history(root, 50, p.chosen);
    ASSERT_TRUE(history) << history.error();
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ(history->front().subject, "base");
    auto found = search_commit_shas(root, "neighbour", false, std::string(p.chosen));
    ASSERT_TRUE(found) << found.error();
    EXPECT_TRUE(found->empty());
  }
}

} // namespace
} // namespace selvor::git
