/*
 * Runs the diff loaders on real git repositories and checks what they keep, what they only count
 * and what they skip. A test builds its repository with write, run and commit, reads the status
 * afresh and passes those entries to load_worktree_diff; the commit and stash loaders need just
 * the folder and a hash or an index. Files are then looked up by path or by position, so the order
 * of the result matters too. Two limits explain the large line counts: 2,000 kept lines for a file
 * and 30,000 for one load.
 */
#include "domain/git/diff_readers.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using namespace selvor::git;
using Repo = selvor::git::testing::GitRepo;

std::string lines(int n, const std::string &prefix = "line ") {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += prefix + std::to_string(i) + "\n";
  return s;
}

// The argument vectors of the git runs made while it lives.
struct RunLog {
  std::mutex mutex;
  std::vector<std::vector<std::string>> runs;
  RunLog() {
    set_git_run_recorder([this](const GitRunRecord &r) {
      std::lock_guard lock(mutex);
      runs.push_back(r.argv);
    });
  }
  // An empty recorder takes the callback off before the members it uses are destroyed. An earlier
  // recorder is not put back, so two logs must not be nested.
  ~RunLog() { set_git_run_recorder({}); }
  std::vector<std::vector<std::string>> diffs() {
    std::lock_guard lock(mutex);
    std::vector<std::vector<std::string>> out;
    for (const auto &r : runs)
      if (std::ranges::find(r, "diff") != r.end())
        out.push_back(r);
    return out;
  }
};

std::vector<StatusEntry> status_of(Repo &r) {
  auto status = read_status(r.root.string(), false);
  EXPECT_TRUE(status) << status.error();
  return status ? status->entries : std::vector<StatusEntry>{};
}

// ASSERT macros need a void function, so a missing path is reported with EXPECT_NE and answered
// with an empty DiffFile. That one is static because a reference is returned; a found one points
// into files, which must outlive it.
const DiffFile &named(const std::vector<DiffFile> &files, const std::string &path) {
  const auto it = std::ranges::find(files, path, &DiffFile::path);
  EXPECT_NE(it, files.end()) << path;
  static const DiffFile none;
  return it == files.end() ? none : *it;
}

TEST(DiffReaders, NewFilesAreReadFromDisk) {
  Repo r;
  r.write("big.txt", lines(5000));
  r.write("empty.txt", "");
  // The NUL is appended as a char, since a string built from a literal would end at it. It sits at
  // offset 7999 here and counts as binary; the one at offset 9000 below does not, so only the
  // start of a file decides.
  r.write("nul-early.bin", std::string(7999, 'a') + '\0' + "b\n");
  r.write("nul-late.txt", std::string(9000, 'a') + '\0' + "b\n");
  r.write("crlf.txt", "x\r\ny");
  const std::string folder = r.root.string();
  // Before the first commit nothing can be diffed: every file comes from disk.
  const auto entries = status_of(r);
  const auto files = load_worktree_diff(folder, entries, DiffScope::head);
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 5u);
  const DiffFile &big = named(*files, "big.txt");
  ASSERT_EQ(big.hunks.size(), 1u);
  // Header and added give the full 5000 lines although fewer rows are kept: 2000 kept + 3000
  // omitted = 5000.
  EXPECT_EQ(big.hunks[0].header, "@@ -0,0 +1,5000 @@");
  EXPECT_EQ(big.hunks[0].lines.size(), 2000u);
  EXPECT_EQ(big.hunks[0].lines[1999], (DiffLine{std::nullopt, 2000, "line 2000", LineKind::add}));
  EXPECT_EQ(big.added, 5000u);
  EXPECT_EQ(big.omitted, 3000u);
  EXPECT_TRUE(named(*files, "empty.txt").hunks.empty());
  EXPECT_EQ(named(*files, "empty.txt").added, 0u);
  EXPECT_TRUE(named(*files, "nul-early.bin").binary);
  EXPECT_FALSE(named(*files, "nul-late.txt").binary);
  ASSERT_EQ(named(*files, "crlf.txt").hunks.size(), 1u);
  EXPECT_EQ(named(*files, "crlf.txt").hunks[0].lines[0].text, "x");
  EXPECT_EQ(named(*files, "crlf.txt").added, 2u);

  r.run("git add big.txt");
  const auto staged = load_worktree_diff(folder, status_of(r), DiffScope::staged);
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(named(*staged, "big.txt").added, 5000u);
  EXPECT_TRUE(named(*staged, "empty.txt").hunks.empty());
  EXPECT_EQ(named(*staged, "empty.txt").added, 0u) << "an untracked file has no staged change";
}

TEST(DiffReaders, TrackedChangesRenamesBinaryAndConflicts) {
  Repo r;
  r.write("a.txt", lines(10));
  r.write("move.txt", lines(30, "moved "));
  r.write("img.bin", std::string("\0\1\2", 3));
  r.write("tail.txt", "no end");
  r.write("both.txt", "base\n");
  r.commit("base", 1'700'000'000);
  // Renamed to two names on two branches: the old name is deleted on both ("DD").
  r.run("git switch -q -c side && git mv both.txt two.txt && git commit -qm two");
  r.run("git switch -q main && git mv both.txt one.txt && git commit -qm one");
  // The merge must stop on the conflict, and the ! turns its failing exit code into success.
  // Without the conflict this command would fail instead.
  r.run("! git merge -q side");
  r.run("git mv move.txt moved.txt");
  r.write("a.txt", lines(10) + "eleven\n");
  r.write("img.bin", std::string("\0\3", 2));
  r.write("tail.txt", "new end");
  const std::string folder = r.root.string();
  const auto files = load_worktree_diff(folder, status_of(r), DiffScope::head);
  ASSERT_TRUE(files) << files.error();
  const DiffFile &a = named(*files, "a.txt");
  ASSERT_EQ(a.hunks.size(), 1u);
  EXPECT_EQ(a.added, 1u);
  EXPECT_TRUE(named(*files, "img.bin").binary);
  const DiffFile &tail = named(*files, "tail.txt");
  // Neither version ends in a newline, so both rows of the hunk are marked, the removed "no end"
  // and the added "new end".
  EXPECT_EQ(tail.no_newline, (std::set<LineKey>{{0, 0}, {0, 1}}));
  EXPECT_TRUE(named(*files, "moved.txt").hunks.empty());

  const auto entries = status_of(r);
  const auto dd = std::ranges::find(entries, "both.txt", &StatusEntry::path);
  ASSERT_NE(dd, entries.end());
  EXPECT_TRUE(entry_in_conflict(*dd));
  // Deleted on both sides, the path has no file in the work tree that could hold conflict markers.
  // The conflict shows in the status entry alone, and the file still does not count as not loaded.
  EXPECT_TRUE(named(*files, "both.txt").conflicts.empty());
  EXPECT_FALSE(named(*files, "both.txt").not_loaded);
}

TEST(DiffReaders, LimitsOfFilesLinesAndPaths) {
  Repo r;
  for (int i = 0; i < 20; ++i)
    r.write("f" + std::to_string(100 + i) + ".txt", lines(2100));
  r.commit("base", 1'700'000'000);
  for (int i = 0; i < 20; ++i)
    r.write("f" + std::to_string(100 + i) + ".txt", lines(2100, "new "));
  const std::string folder = r.root.string();
  // The commit is read, not the work tree, so the rewrite above plays no part. rev-parse ends its
  // output with a newline; the first 40 characters are the bare SHA-1 hash.
  const auto files = load_commit_diff(folder, r.run("git rev-parse HEAD").substr(0, 40));
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    const DiffFile &f = (*files)[i];
    // Each file may keep 2000 of its 2100 lines, and 15 x 2000 = 30,000 uses up the budget of the
    // load: files 0 to 14 have rows, 15 to 19 are only listed.
    EXPECT_EQ(f.not_loaded, i >= 15) << f.path;
    if (i < 15) {
      EXPECT_EQ(f.hunks[0].lines.size(), 2000u) << f.path;
      EXPECT_EQ(f.omitted, 100u) << f.path;
    }
  }

  // 101 changed paths: the diff names none of them.
  r.commit("more", 1'700'000'100);
  for (int i = 0; i < 101; ++i)
    r.write("p" + std::to_string(i) + ".txt", "x\n");
  r.commit("many", 1'700'000'200);
  for (int i = 0; i < 101; ++i)
    r.write("p" + std::to_string(i) + ".txt", "y\n");
  {
    RunLog log;
    const auto many = load_worktree_diff(folder, status_of(r), DiffScope::unstaged);
    ASSERT_TRUE(many) << many.error();
    EXPECT_EQ(many->size(), 101u);
    const auto diffs = log.diffs();
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(std::ranges::find(diffs[0], "--"), diffs[0].end());
    EXPECT_NE(std::ranges::find(diffs[0], "--no-textconv"), diffs[0].end());
  }

  // 450 files against a revision: 400 shown, 50 counted beyond.
  r.commit("ys", 1'700'000'300);
  for (int i = 0; i < 450; ++i)
    r.write("q" + std::to_string(i) + ".txt", "q\n");
  // A diff against a revision leaves untracked files out, so the 450 have to be in the index.
  r.run("git add -A");
  const auto against = load_project_diff(folder, {}, DiffScope::head, "HEAD");
  ASSERT_TRUE(against) << against.error();
  EXPECT_EQ(against->files.size(), 400u);
  EXPECT_EQ(against->overflow, 50u);
  // A ref that starts with "-" would reach git as an option, here one that writes a file, so it
  // must fail.
  EXPECT_FALSE(load_ref_diff(folder, "--output=x"));
}

TEST(DiffReaders, StashesWithAndWithoutUntrackedFiles) {
  Repo r;
  r.write("a.txt", "a\n");
  r.commit("base", 1'700'000'000);
  r.write("a.txt", "b\n");
  r.run("git stash -q");
  r.write("a.txt", "c\n");
  r.write("new.txt", "fresh\n");
  // -u adds untracked files to the stash, as a third parent commit. This stash becomes index 0 and
  // pushes the first one to index 1.
  r.run("git stash -q -u");
  const std::string folder = r.root.string();
  const auto with_new = load_stash_diff(folder, 0);
  ASSERT_TRUE(with_new) << with_new.error();
  ASSERT_EQ(with_new->size(), 2u);
  EXPECT_EQ((*with_new)[0].path, "a.txt");
  EXPECT_EQ((*with_new)[1].path, "new.txt");
  EXPECT_EQ((*with_new)[1].added, 1u);
  const auto plain = load_stash_diff(folder, 1);
  ASSERT_TRUE(plain) << plain.error();
  ASSERT_EQ(plain->size(), 1u);
  EXPECT_EQ((*plain)[0].hunks[0].lines.back().text, "b");
  EXPECT_FALSE(load_stash_diff(folder, 5));
  // An untracked part git cannot read (a blob gone) is left out whole: the tracked files stay.
  r.write("a.txt", "d\n");
  r.write("z_new.txt", "lost\n");
  r.write("m_new.txt", "kept?\n");
  r.run("git stash -q -u");
  const std::string blob = r.run("git rev-parse stash@{0}^3:z_new.txt");
  // A loose object is stored under the first two digits of its hash, in a file named by the other
  // 38.
  r.run("rm -f .git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2, 38));
  const auto broken = load_stash_diff(folder, 0);
  ASSERT_TRUE(broken) << broken.error();
  // m_new.txt sorts before the file with the missing blob and is itself intact, yet it is dropped
  // too: a half-readable untracked part is not shown.
  ASSERT_EQ(broken->size(), 1u);
  EXPECT_EQ((*broken)[0].path, "a.txt");
}

} // namespace

namespace {

// Diffs are parsed while git writes them: what is past the budget is counted, not kept, and
// the work-tree read spends the budget in status order as before.
TEST(DiffReaders, StreamedReadsCountWhatTheyDoNotKeep) {
  Repo r;
  r.write("keep.txt", "k\n");
  r.commit("base", 1'700'000'000);
  // One file far past every limit, CRLF line ends and no final newline.
  std::string huge;
  for (int i = 1; i <= 100'000; ++i)
    huge += "row " + std::to_string(i) + "\r\n";
  huge += "last";
  r.write("huge.txt", huge);
  r.write("small.txt", "s\n");
  r.commit("huge", 1'700'000'100);
  const std::string folder = r.root.string();
  const auto files = load_commit_diff(folder, r.run("git rev-parse HEAD").substr(0, 40));
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 2u);
  const DiffFile &big = named(*files, "huge.txt");
  ASSERT_EQ(big.hunks.size(), 1u);
  EXPECT_EQ(big.hunks[0].header, "@@ -0,0 +1,100001 @@");
  EXPECT_EQ(big.hunks[0].lines.size(), 2000u);
  EXPECT_EQ(big.hunks[0].lines[1999].text, "row 2000");
  EXPECT_EQ(big.added, 100'001u);
  EXPECT_EQ(big.omitted, 98'001u);
  EXPECT_TRUE(big.no_newline.empty()) << "the marked line was not kept";
  // The huge file is charged only for its 2000 kept rows; charged for all of them it would leave
  // nothing for this one.
  EXPECT_EQ(named(*files, "small.txt").hunks[0].lines.size(), 1u);

  // Eighteen files of 900 lines rewritten (1,800 diff lines each): sixteen whole, the
  // seventeenth cut to the 1,200 lines left of the budget, the eighteenth not loaded.
  for (int i = 0; i < 18; ++i)
    r.write("w" + std::to_string(10 + i) + ".txt", lines(900));
  r.commit("ws", 1'700'000'200);
  for (int i = 0; i < 18; ++i)
    r.write("w" + std::to_string(10 + i) + ".txt", lines(900, "new "));
  const auto tree = load_worktree_diff(folder, status_of(r), DiffScope::unstaged);
  ASSERT_TRUE(tree) << tree.error();
  ASSERT_EQ(tree->size(), 18u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ((*tree)[i].hunks[0].lines.size(), 1800u);
    EXPECT_EQ((*tree)[i].omitted, 0u);
  }
  const DiffFile &cut = (*tree)[16];
  EXPECT_FALSE(cut.not_loaded);
  ASSERT_EQ(cut.hunks.size(), 1u);
  // 16 x 1800 = 28,800 leaves 1200 of the 30,000. The hunk lists the 900 removed lines first, so
  // 300 added ones still fit and 600 are omitted, while added stays at the full 900.
  EXPECT_EQ(cut.hunks[0].lines.size(), 1200u);
  EXPECT_EQ(cut.omitted, 600u);
  EXPECT_EQ(cut.added, 900u);
  EXPECT_TRUE((*tree)[17].not_loaded);
}

} // namespace
