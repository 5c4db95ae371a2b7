/*
 * Runs hunk patches, staging, unstaging and hunk states against throwaway repositories with real
 * git. Most tests commit a base, edit the work tree, read the file's diff against HEAD, hand a
 * hunk of it to the staging calls, and then ask git what the index holds. The order matters: a
 * DiffFile is a snapshot, and several tests keep using one after the index has moved on. The state
 * rules are also checked on hand-built hunks with no repository.
 */
#include "domain/git/diff_readers.h"
#include "domain/git/hunk_patches.h"
#include "domain/git/hunk_staging.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using namespace selvor::git;
using Repo = selvor::git::testing::GitRepo;

// Both ends are included, and from > to gives an empty string.
std::string lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i)
    s += "line " + std::to_string(i) + "\n";
  return s;
}

// Only the first match changes. Callers put the newline into both strings, so exactly one whole
// line is swapped and the line count stays. The text must contain from: otherwise find returns
// npos and replace throws.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// A failed read is recorded as a test failure and gives an empty list, so the caller goes on
// without entries.
std::vector<StatusEntry> status_of(Repo &r) {
  auto status = read_status(r.root.string(), false);
  EXPECT_TRUE(status) << status.error();
  return status ? status->entries : std::vector<StatusEntry>{};
}

// The project diff's view of one file against HEAD.
DiffFile head_diff(Repo &r, const std::string &path) {
  // Entries of other paths are dropped before loading, so the diff can hold this one file at most.
  auto entries = status_of(r);
  std::erase_if(entries, [&](const StatusEntry &e) { return e.path != path; });
  auto files = load_worktree_diff(r.root.string(), entries, DiffScope::head);
  EXPECT_TRUE(files && files->size() == 1) << path;
  // After a failed load the caller gets a DiffFile without hunks. That is why the tests assert the
  // hunk count before they use hunk 0.
  return files && !files->empty() ? files->front() : DiffFile{};
}

// With --check git only tests the patch, fed through standard input, against the index. Nothing is
// staged here, so the later stage_hunk call starts from an unchanged index.
void expect_applies(Repo &r, const std::optional<std::string> &patch, const std::string &what) {
  ASSERT_TRUE(patch) << what;
  r.run("git apply --cached --check -", *patch);
}

TEST(HunkStaging, PatchesOfWholeHunks) {
  struct Case {
    const char *name;
    std::string before; // committed; empty: no such file
    std::string after;  // in the work tree; empty: removed
    std::vector<std::string> expected_lines;
  };
  const std::vector<Case> cases = {
      {"new file",
       "",
       "a\nb\n",
       {"new file mode 100644", "--- /dev/null", "+++ b/f.txt", "@@ -0,0 +1,2 @@"}},
      {"whole content removed",
       "a\nb\nc\n",
       "",
       {"deleted file mode 100644", "--- a/f.txt", "+++ /dev/null", "@@ -1,3 +0,0 @@"}},
      {"last line without newline", "a\nb", "a\nc\n", {"-b", "\\ No newline at end of file", "+c"}},
      {"section heading with a dash",
       "- x\n- y\n- z\n- w\n- v\n",
       "- x\n- y\n- Z\n- w\n- v\n",
       {"@@ -1,5 +1,5 @@"}},
  };
  for (const auto &c : cases) {
    Repo r;
    // Gives the base commit some content in the "new file" case, where f.txt is not written before
    // the commit.
    r.write("keep.txt", "k\n");
    if (!c.before.empty())
      r.write("f.txt", c.before);
    r.commit("base", 1'700'000'000);
    if (c.after.empty())
      r.run("rm f.txt");
    else
      r.write("f.txt", c.after);
    // Read once while index and HEAD are equal. The same hunk is then used in both directions, to
    // stage and to unstage.
    const DiffFile file = head_diff(r, "f.txt");
    ASSERT_EQ(file.hunks.size(), 1u) << c.name;
    const auto patch = hunk_patch(file, 0);
    expect_applies(r, patch, c.name);
    // The newline added to each expected line ties it to a line end. "@@ -1,5 +1,5 @@" is
    // therefore found only if no section heading follows it.
    for (const auto &l : c.expected_lines)
      EXPECT_NE(patch->find(l + "\n"), std::string::npos) << c.name << ": " << l << "\n" << *patch;
    ASSERT_TRUE(stage_hunk(r.root.string(), file, 0, false)) << c.name;
    EXPECT_EQ(r.run("git diff"), "") << c.name << ": all of it is staged";
    ASSERT_TRUE(unstage_hunk(r.root.string(), file, 0)) << c.name;
    EXPECT_EQ(r.run("git diff --cached"), "") << c.name << ": all of it is back";
  }
  // A hunk whose section heading holds a "-" field still starts at old line 4.
  DiffFile f;
  f.path = "g.txt";
  f.hunks = {{"@@ -4,2 +4,3 @@ - item",
              {{4, 4, "a", LineKind::context},
               {std::nullopt, 5, "b", LineKind::add},
               {5, 6, "c", LineKind::context}}}};
  EXPECT_NE(hunk_patch(f, 0)->find("\n@@ -4,2 +4,3 @@\n"), std::string::npos);
  f.binary = true;
  EXPECT_FALSE(hunk_patch(f, 0));
}

TEST(HunkStaging, FallbackOnAHunkReadAgainstHead) {
  Repo r;
  r.write("f.txt", lines(1, 20));
  r.commit("base", 1'700'000'000);
  const std::string folder = r.root.string();
  // One change staged, one two lines below it only in the work tree: one HEAD hunk.
  const std::string staged = replaced(lines(1, 20), "line 8\n", "EIGHT\n");
  r.write("f.txt", staged);
  r.run("git add f.txt");
  const std::string both = replaced(staged, "line 11\n", "ELEVEN\n");
  r.write("f.txt", both);
  const DiffFile clicked = head_diff(r, "f.txt");
  ASSERT_EQ(clicked.hunks.size(), 1u);
  EXPECT_FALSE(stage_hunk(folder, clicked, 0, false));
  const auto states = hunk_stage_states(folder, {clicked}, status_of(r));
  ASSERT_TRUE(states) << states.error();
  EXPECT_EQ(states->at({0, 0}), HunkState::partly);

  ASSERT_TRUE(stage_hunk_with_fallback(folder, clicked, 0, false));
  // "git show :f.txt" prints the index copy, which must now hold EIGHT and ELEVEN.
  EXPECT_EQ(r.run("git show :f.txt"), both);
  EXPECT_EQ(r.run("git diff"), "");
  const auto all_staged = hunk_stage_states(folder, {clicked}, status_of(r));
  EXPECT_EQ(all_staged->at({0, 0}), HunkState::staged);

  // Nothing left to stage: the fresh diff has no hunk, so the direct message stands.
  const auto again = stage_hunk_with_fallback(folder, clicked, 0, false);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().message.starts_with("git apply failed")) << again.error();

  // Unstaging the clicked hunk takes both staged changes back out, the lower one first.
  ASSERT_TRUE(unstage_hunk_with_fallback(folder, clicked, 0));
  EXPECT_EQ(r.run("git diff --cached"), "");

  // Two work-tree changes inside one clicked hunk, with a staged one between them.
  const std::string middle = replaced(lines(1, 20), "line 9\n", "NINE\n");
  // The index equals HEAD again after the unstaging above, so NINE becomes the only staged change.
  r.write("f.txt", middle);
  r.run("git add f.txt");
  const std::string three = replaced(replaced(middle, "line 7\n", "SEVEN\n"), "line 11\n", "X\n");
  r.write("f.txt", three);
  const DiffFile wide = head_diff(r, "f.txt");
  ASSERT_EQ(wide.hunks.size(), 1u);
  ASSERT_TRUE(stage_hunk_with_fallback(folder, wide, 0, false));
  EXPECT_EQ(r.run("git show :f.txt"), three);
}

TEST(HunkStaging, CutFilesAreStagedWhole) {
  Repo r;
  r.write("big.txt", lines(1, 3000));
  r.commit("base", 1'700'000'000);
  std::string changed = lines(1, 3000);
  // The two edits are far apart, so they land in separate hunks and the last hunk is not hunk 0.
  for (int i : {10, 2990})
    changed = replaced(changed, "line " + std::to_string(i) + "\n", "CHANGED\n");
  r.write("big.txt", changed);
  DiffFile file = head_diff(r, "big.txt");
  // Set by hand to mark the file as cut. The last hunk then gives no patch, and the fallback
  // answers with a message instead of staging.
  file.omitted = 1;
  const auto last = file.hunks.size() - 1;
  EXPECT_FALSE(hunk_patch(file, last));
  EXPECT_EQ(stage_hunk_with_fallback(r.root.string(), file, last, false).error(),
            "This hunk is too long to stage or unstage in parts. Stage the whole file instead.");
  file.binary = true;
  EXPECT_EQ(stage_hunk(r.root.string(), file, 0, false).error(),
            "This hunk cannot be staged on its own.");
  // Only the last argument differs in kind from the refused call. Although hunk 0 is named, both
  // edits get staged, as the empty diff shows.
  ASSERT_TRUE(stage_hunk_with_fallback(r.root.string(), file, 0, true));
  EXPECT_EQ(r.run("git diff"), "");
}

TEST(HunkStaging, StatesOfHunks) {
  const auto hunk = [](const char *header, std::vector<DiffLine> l) {
    return DiffHunk{header, std::move(l)};
  };
  DiffFile file;
  file.path = "f";
  // Lines 3 to 4 replaced, and a pure insertion after line 10.
  file.hunks = {hunk("@@ -3,2 +3,2 @@", {{3, {}, "a", LineKind::remove},
                                         {4, {}, "b", LineKind::remove},
                                         {{}, 3, "A", LineKind::add},
                                         {{}, 4, "B", LineKind::add}}),
                hunk("@@ -10,0 +11,1 @@", {{{}, 11, "new", LineKind::add}})};
  const std::vector<DiffHunk> unstaged_first = {
      hunk("@@ -4 +4 @@", {{4, {}, "b", LineKind::remove}, {{}, 4, "B", LineKind::add}})};
  const std::vector<DiffHunk> staged_first = {
      hunk("@@ -3 +3 @@", {{3, {}, "a", LineKind::remove}, {{}, 3, "A", LineKind::add}})};
  const std::vector<DiffHunk> unstaged_insert = {
      hunk("@@ -10,0 +11 @@", {{{}, 11, "new", LineKind::add}})};
  struct Case {
    const char *name;
    // Either list may be null. For the unstaged one, null and empty give the same result.
    const std::vector<DiffHunk> *unstaged, *staged;
    std::vector<HunkState> expected;
  };
  const std::vector<DiffHunk> none;
  const Case cases[] = {
      {"nothing unstaged", nullptr, &staged_first, {HunkState::staged, HunkState::staged}},
      {"empty unstaged list", &none, nullptr, {HunkState::staged, HunkState::staged}},
      {"one hunk in both", &unstaged_first, &staged_first, {HunkState::partly, HunkState::staged}},
      {"only in the work tree", &unstaged_first, nullptr, {HunkState::unstaged, HunkState::staged}},
      {"an insertion by the point rule",
       &unstaged_insert,
       &staged_first,
       {HunkState::staged, HunkState::unstaged}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(file_hunk_states(file, c.unstaged, c.staged), c.expected) << c.name;
}

TEST(HunkStaging, StatesOfManyFilesTakeTwoRuns) {
  Repo r;
  for (int i = 0; i < 150; ++i)
    r.write("f" + std::to_string(i) + ".txt", lines(1, 5));
  r.commit("base", 1'700'000'000);
  for (int i = 0; i < 150; ++i)
    r.write("f" + std::to_string(i) + ".txt", lines(1, 4) + "changed\n");
  r.run("git add f0.txt");
  r.write("new.txt", "n\n");
  const std::string folder = r.root.string();
  const auto entries = status_of(r);
  // Status and diff are loaded before the recorder is set, so their git runs are not counted.
  const auto files = load_worktree_diff(folder, entries, DiffScope::head);
  ASSERT_TRUE(files) << files.error();
  std::mutex mutex;
  std::vector<std::vector<std::string>> runs;
  // The callback holds references to the local mutex and runs, and the lock guards the list if
  // records come from several threads.
  set_git_run_recorder([&](const GitRunRecord &rec) {
    std::lock_guard lock(mutex);
    runs.push_back(rec.argv);
  });
  const auto states = hunk_stage_states(folder, *files, entries);
  // Cleared before the assertions, because a failing ASSERT leaves the test and would destroy the
  // locals the callback refers to.
  set_git_run_recorder({});
  ASSERT_TRUE(states) << states.error();
  ASSERT_EQ(runs.size(), 2u);
  // Without "--" no path list follows, so the command line does not grow with the number of files.
  for (const auto &run : runs)
    EXPECT_EQ(std::ranges::find(run, "--"), run.end());
  // 150 edited files and the untracked new.txt, with one hunk each.
  ASSERT_EQ(states->size(), 151u);
  for (std::size_t i = 0; i < files->size(); ++i) {
    // Keys hold the file's place in the diff, not its name, so the expected state is chosen by
    // path.
    const auto expected = (*files)[i].path == "f0.txt" ? HunkState::staged : HunkState::unstaged;
    EXPECT_EQ(states->at({i, 0}), expected) << (*files)[i].path;
  }
}

} // namespace
