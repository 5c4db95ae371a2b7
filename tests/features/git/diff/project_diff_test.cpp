/*
 * Checks how a project diff page turns files into rows, moves its hunk selection, folds files and
 * loads itself from git. The row tests fill a ProjectDiffPage through install_diff_files and read
 * its rows without running a load. The load tests link a temporary repository to a GitPanelWindow,
 * open a target, let the window settle and then read git.project_diff. Hunks, the selection and
 * the staged states are keyed by file index and hunk index, so a key means something else once the
 * file list changes.
 */
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/diff/project_diff_ops.h"
#include "shell/app_menu_rows.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
using Kind = cg::ProjectDiffRow::Kind;
using git::LineKind;

// Only the kind is set. The row tests compare kinds and line indices, so text and line numbers can
// keep their defaults.
git::DiffLine line(LineKind kind) {
  git::DiffLine l;
  l.kind = kind;
  return l;
}

// One inner list makes one hunk: {{A}, {A}} gives two hunks of one line each, and {} gives a file
// with no hunks, on which the caller then sets binary, not_loaded or conflicts. The hunk header is
// the same fixed text whatever the lines are, so nothing here may depend on the ranges in it.
git::DiffFile file_of(const std::string &path, const std::vector<std::vector<LineKind>> &hunks) {
  git::DiffFile f;
  f.path = path;
  for (const auto &kinds : hunks) {
    git::DiffHunk h{"@@ -1 +1 @@", {}};
    for (auto k : kinds)
      h.lines.push_back(line(k));
    f.hunks.push_back(std::move(h));
  }
  return f;
}

// Flattens the rows to their kinds so that one comparison covers the whole sequence: a missing,
// extra or misplaced row fails it.
std::vector<Kind> kinds(const cg::ProjectDiffPage &page) {
  std::vector<Kind> out;
  for (const auto &r : page.rows)
    out.push_back(r.kind);
  return out;
}

// Short names let a hunk read line by line: {C, R, R, R, A} is one context line, three removals
// and an addition.
constexpr auto R = LineKind::remove;
constexpr auto A = LineKind::add;
constexpr auto C = LineKind::context;

// One file for each way a file can be shown, in one page, so the row numbers used further down
// count across all of them. A file added or moved in the list shifts every number after it.
TEST(ProjectDiffRows, RowsOfEachKindOfFile) {
  cg::ProjectDiffPage page;
  // Set before the install, since the rows are built there. A later change needs
  // rebuild_project_diff_rows, as in the second half of this test.
  page.split = true;
  auto binary = file_of("i.png", {});
  binary.binary = true;
  // Has a hunk and omitted lines as well: its own rows come first and the omission row closes the
  // file.
  auto cut = file_of("cut.txt", {{A}});
  cut.omitted = 5;
  auto later = file_of("later.txt", {});
  later.not_loaded = true;
  auto conflict = file_of("c.txt", {});
  // Two lines on our side and one on theirs: one conflict_header, then three conflict_line rows,
  // at 23 and 24 for ours and 25 for theirs.
  conflict.conflicts.push_back({"HEAD", "x", {"a", "b"}, {"c"}});
  page.omitted_files = 10;
  cg::install_diff_files(page, {file_of("f.txt", {{C, R, R, R, A}, {A, A}, {R}}), binary,
                                file_of("moved.txt", {}), cut, later, conflict});
  EXPECT_EQ(
      kinds(page),
      (std::vector<Kind>{
          Kind::file_header,   Kind::hunk_header,   Kind::split_line,          Kind::split_line,
          Kind::split_line,    Kind::split_line,    Kind::hunk_header,         Kind::split_line,
          Kind::split_line,    Kind::hunk_header,   Kind::split_line,          Kind::file_header,
          Kind::binary_notice, Kind::file_header,   Kind::empty_change_notice, Kind::file_header,
          Kind::hunk_header,   Kind::split_line,    Kind::file_omission,       Kind::file_header,
          Kind::file_omission, Kind::file_header,   Kind::conflict_header,     Kind::conflict_line,
          Kind::conflict_line, Kind::conflict_line, Kind::more_files}));
  // Three removed lines and one added: (r1, a1), (r2, -), (r3, -); additions alone have no
  // left side, a removal alone no right side.
  const auto pair = [&](std::size_t row) {
    // Left and right are indices into the hunk's lines, not line numbers of the file. A side with
    // nothing to show is nullopt.
    return std::pair(page.rows[row].left, page.rows[row].right);
  };
  using P = std::pair<std::optional<std::size_t>, std::optional<std::size_t>>;
  // A context line stands on both sides with the same index.
  EXPECT_EQ(pair(2), (P{0, 0}));
  // The hunk is C0 R1 R2 R3 A4, so the first removal (1) sits beside the only addition (4), and
  // removals 2 and 3 get rows with an empty right side.
  EXPECT_EQ(pair(3), (P{1, 4}));
  EXPECT_EQ(pair(4), (P{2, std::nullopt}));
  EXPECT_EQ(pair(5), (P{3, std::nullopt}));
  // Row 7 opens the second hunk, where the indices start again at 0.
  EXPECT_EQ(pair(7), (P{std::nullopt, 0}));
  EXPECT_EQ(pair(10), (P{0, std::nullopt}));
  EXPECT_TRUE(page.rows[23].ours);
  EXPECT_FALSE(page.rows[25].ours);
  // The closing row carries the number of files left out, the 10 set on the page, not the 5 lines
  // left out of cut.txt.
  EXPECT_EQ(page.rows.back().count, 10u);

  page.split = false;
  page.folded_files = {"f.txt"};
  cg::rebuild_project_diff_rows(page);
  // With f.txt folded, its header at row 0 is followed at once by the header of i.png at row 1.
  EXPECT_EQ(page.rows[0].kind, Kind::file_header);
  EXPECT_EQ(page.rows[1].kind, Kind::file_header) << "a folded file shows only its header";
  // The three hunks of f.txt are folded away and the other files have none, apart from cut.txt. It
  // keeps file index 3: folding hides rows but does not renumber files.
  EXPECT_EQ(cg::visible_hunks(page), (std::vector<git::LineKey>{{3, 0}}));
}

TEST(ProjectDiffRows, HunkSelectionMovesAndSurvivesReloads) {
  cg::ProjectDiffPage page;
  // Three hunks in two files: (0, 0), (0, 1) and (1, 0).
  cg::install_diff_files(page, {file_of("a", {{A}, {A}}), file_of("b", {{R}})});
  struct Step {
    bool forward;
    bool moved;
    std::optional<git::LineKey> selected;
  };
  // Starts with nothing selected, so the first step forward lands on the first hunk. The walk
  // crosses from one file to the next and does not wrap: at either end the call returns false and
  // the selection stays where it was.
  const Step steps[] = {
      {true, true, git::LineKey{0, 0}},   {true, true, git::LineKey{0, 1}},
      {true, true, git::LineKey{1, 0}},   {true, false, git::LineKey{1, 0}},
      {false, true, git::LineKey{0, 1}},  {false, true, git::LineKey{0, 0}},
      {false, false, git::LineKey{0, 0}},
  };
  for (const auto &s : steps) {
    EXPECT_EQ(cg::select_adjacent_hunk(page, s.forward), s.moved);
    EXPECT_EQ(page.selected_hunk, s.selected);
  }
  // The rows are the header of "a" at 0 and its first hunk header at 1, so the scroll goes to the
  // hunk's header and not to the file's.
  EXPECT_EQ(page.scroll_to_row, 1u);
  page.selected_hunk.reset();
  // Going back with nothing selected starts from the end and takes the last hunk.
  EXPECT_TRUE(cg::select_adjacent_hunk(page, false));
  EXPECT_EQ(page.selected_hunk, (git::LineKey{1, 0}));

  // A hunk that went away: the next one at or after its place, else the last one.
  page.selected_hunk = git::LineKey{0, 1};
  // Asks the next install to scroll to the hunk it selects. The rows are then header, hunk and
  // line for "a", header for "b" and its hunk header at row 4.
  page.scroll_to_selection = true;
  cg::install_diff_files(page, {file_of("a", {{A}}), file_of("b", {{R}})});
  EXPECT_EQ(page.selected_hunk, (git::LineKey{1, 0}));
  EXPECT_EQ(page.scroll_to_row, 4u);
  // Nothing is left at or after (1, 0), so the selection falls back to the last hunk there is.
  cg::install_diff_files(page, {file_of("a", {{A}})});
  EXPECT_EQ(page.selected_hunk, (git::LineKey{0, 0}));
  // With no hunks at all the selection has to go, or its key would point outside the page.
  cg::install_diff_files(page, {});
  EXPECT_FALSE(page.selected_hunk);
}

TEST(ProjectDiffRows, ARebuildForgetsTheHoverAndFoldAllWaitsForTheFiles) {
  GitPanelWindow w;
  auto &git = cg::panel(w.app());
  // The page is put into the panel's state, since toggle_fold_all_files takes the app and finds
  // the page there.
  auto &page = git.project_diff.emplace();
  cg::install_diff_files(page, {file_of("a", {{A}}), file_of("b", {{R}})});
  // Folding "a" turns hunk (1, 0) into other rows: no controls stay on it.
  page.hovered_hunk = git::LineKey{1, 0};
  // Row 1 is the first hunk header of "a" before the fold and the file header of "b" after it.
  page.hovered_header = 1;
  page.folded_files = {"a"};
  cg::rebuild_project_diff_rows(page);
  EXPECT_FALSE(page.hovered_hunk);
  EXPECT_FALSE(page.hovered_header);

  struct Case {
    bool loaded;
    std::vector<std::string> folded, after;
  };
  // One folded file is enough for the toggle to unfold everything. Only with none folded does it
  // fold them all.
  const Case cases[] = {
      {true, {"a"}, {}},
      {true, {}, {"a", "b"}},
      {false, {"a"}, {"a"}}, // reading again: the folds stay
  };
  for (const auto &k : cases) {
    if (k.loaded)
      cg::install_diff_files(page, {file_of("a", {{A}}), file_of("b", {{R}})});
    else
      page.files.reset();
    // Set after the install, so each case starts from exactly these folds and not from those the
    // case before left.
    page.folded_files = k.folded;
    cg::toggle_fold_all_files(w.app());
    EXPECT_EQ(page.folded_files, k.after) << k.loaded;
  }
}

TEST(ProjectDiffRows, TitlesAndScopes) {
  cg::ProjectDiffPage page;
  // The title goes by rank: a base wins over a path, and a path over the scope. The target keeps
  // its earlier fields as this test goes on, so each new title has to beat the ones before it.
  EXPECT_EQ(cg::project_diff_title(page), "Uncommitted Changes");
  page.target.scope = git::DiffScope::staged;
  EXPECT_EQ(cg::project_diff_title(page), "Staged Changes");
  page.target.path = "a/b.yml";
  EXPECT_EQ(cg::project_diff_title(page), "a/b.yml");
  // The title takes the second name, "main", and not the remote one.
  page.target.base = cg::DefaultBranchBase{"origin/main", "main", "abc"};
  EXPECT_EQ(cg::project_diff_title(page), "Branch Diff against main");

  // The two letters are git's status columns: x for the index, y for the work tree.
  const auto e = [](char32_t x, char32_t y, const std::string &p) {
    return git::StatusEntry{p, std::nullopt, x, y};
  };
  // UU, AA and DD are unmerged paths, although A and D alone would mean an added and a deleted
  // file. "both" has a change in each column.
  const std::vector<git::StatusEntry> entries = {e(U'U', U'U', "uu"),     e(U'A', U'A', "aa"),
                                                 e(U'D', U'D', "dd"),     e(U'?', U'?', "new"),
                                                 e(U'M', U' ', "staged"), e(U' ', U'M', "unstaged"),
                                                 e(U'M', U'M', "both")};
  const auto paths = [&](git::DiffScope scope, const std::optional<std::string> &path = {}) {
    std::vector<std::string> out;
    for (const auto &x : cg::entries_for_scope(entries, scope, path))
      out.push_back(x.path);
    return out;
  };
  // Unmerged and untracked files do not count as staged, although their first column is not blank.
  // "both" is listed here and under unstaged.
  EXPECT_EQ(paths(git::DiffScope::staged), (std::vector<std::string>{"staged", "both"}));
  EXPECT_EQ(paths(git::DiffScope::unstaged),
            (std::vector<std::string>{"uu", "aa", "dd", "new", "unstaged", "both"}));
  // The head scope takes every entry; a path then narrows it to that file.
  EXPECT_EQ(paths(git::DiffScope::head).size(), entries.size());
  EXPECT_EQ(paths(git::DiffScope::head, "both"), std::vector<std::string>{"both"});
}

TEST(ProjectDiffLoad, LoadsFollowTheWorkingTree) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.write("b.yml", "b\n");
  w.repo.commit("one", 1'700'000'000);
  w.repo.write("a.yml", "a2\n");
  w.repo.write("new.yml", "n\n");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  // Makes the load fold untracked files, which is why new.yml is in folded_files below.
  git.collapse_untracked = true;
  // The page comes in front of everything: the panel's menus close, the settings page is left.
  git.view.view_options_open = true;
  git.commit_menu = cg::CommitMenu{};
  shell::toggle_settings(w.app().shell);
  w.app().shell.settings_section = 3;
  ASSERT_TRUE(w.app().shell.overlays.settings_open);
  // An empty target means the whole work tree against HEAD, with no path and no base.
  cg::open_diff_target(w.app(), {});
  EXPECT_FALSE(w.app().shell.overlays.settings_open);
  EXPECT_EQ(w.app().shell.settings_section, 0u);
  EXPECT_FALSE(git.view.view_options_open);
  EXPECT_FALSE(git.commit_menu);
  w.window.settle();
  ASSERT_TRUE(git.project_diff);
  ASSERT_TRUE(git.project_diff->files);
  // a.yml is changed and new.yml untracked; b.yml is as committed and does not appear.
  EXPECT_EQ(git.project_diff->files->size(), 2u);
  EXPECT_EQ(git.project_diff->folded_files, std::vector<std::string>{"new.yml"});
  EXPECT_EQ(git.project_diff->hunk_staged.at({0, 0}), git::HunkState::unstaged);
  EXPECT_TRUE(w.app().services.git->project_diff_is_set(w.app()));
  EXPECT_TRUE(w.app().shell.tabs.project_diff_page_shown);
  EXPECT_EQ(git.project_diff->loads_started, 1u);

  // One staged-state read at a time.
  cg::load_hunk_staged_state(w.app());
  ASSERT_TRUE(git.project_diff->staged_read_running);
  // A second read would raise this counter, so an equal value shows that the second call returned
  // early.
  const auto generation = git.project_diff->staged_generation;
  cg::load_hunk_staged_state(w.app());
  EXPECT_EQ(git.project_diff->staged_generation, generation) << "no second read while one runs";
  w.window.settle();
  EXPECT_FALSE(git.project_diff->staged_read_running);

  // The same target again reads nothing; another scope is a new page.
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  EXPECT_EQ(git.project_diff->loads_started, 1u);
  cg::open_diff_target(w.app(), {std::nullopt, std::nullopt, git::DiffScope::staged});
  w.window.settle();
  // One again and not two: the counter belongs to the page, and the new scope made a new page.
  EXPECT_EQ(git.project_diff->loads_started, 1u);
  // Nothing was added to the index, so the page loads and is empty. That differs from files being
  // unset, which means not loaded.
  EXPECT_TRUE(git.project_diff->files->empty());

  // A file edited while the load runs: its answer is installed, then a second load follows.
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  w.repo.write("b.yml", "b2 longer\n");
  // Starts load 2 with the fingerprint the panel had before b.yml was written. The lines below
  // then put a fresh status and fingerprint in place by hand, so load 2 answers to a work tree
  // that has moved and load 3 must follow.
  cg::load_working_tree_diff(w.app(), std::nullopt);
  auto status = git::read_status(w.repo.root.string(), true);
  ASSERT_TRUE(status);
  git.status = *status;
  git.worktree_fingerprint = git::status_fingerprints(*status).worktree;
  w.window.settle();
  EXPECT_EQ(git.project_diff->loads_started, 3u);
  EXPECT_EQ(git.project_diff->files->size(), 3u);
  EXPECT_FALSE(git.project_diff->diff_loading);

  // A staged-state read that answers after the work tree moved loads the diff again instead.
  const auto loads = git.project_diff->loads_started;
  // The same race for the smaller read: it starts, a.yml changes, and the answer finds another
  // fingerprint.
  cg::load_hunk_staged_state(w.app());
  ASSERT_TRUE(git.project_diff->staged_read_running);
  w.repo.write("a.yml", "a3\nmore\n");
  status = git::read_status(w.repo.root.string(), true);
  ASSERT_TRUE(status);
  git.status = *status;
  git.worktree_fingerprint = git::status_fingerprints(*status).worktree;
  w.window.settle();
  EXPECT_EQ(git.project_diff->loads_started, loads + 1);
  // The page ends on the state it was loaded from, so nothing is left to trigger another load.
  EXPECT_EQ(git.project_diff->diff_fingerprint, git.worktree_fingerprint);

  cg::close_project_diff_page(w.app());
  EXPECT_FALSE(w.app().services.git->project_diff_is_set(w.app()));
}

// The states are keyed by a file's place in the page: a read made for other files (a page that
// replaced the one it was made for) is read again, not installed.
TEST(ProjectDiffLoad, StagedStatesOfOtherFilesAreReadAgain) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.write("b.yml", "b\n");
  w.repo.commit("one", 1'700'000'000);
  w.repo.write("a.yml", "a2\n");
  w.repo.write("b.yml", "b2\n");
  // Only a.yml is staged, so the two files have different states and a mix-up of their indices
  // shows.
  w.repo.run("git add a.yml");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  ASSERT_TRUE(git.project_diff && git.project_diff->files);
  ASSERT_EQ(git.project_diff->files->size(), 2u);
  EXPECT_EQ(git.project_diff->hunk_staged.at({0, 0}), git::HunkState::staged);
  EXPECT_EQ(git.project_diff->hunk_staged.at({1, 0}), git::HunkState::unstaged);
  cg::load_hunk_staged_state(w.app());
  ASSERT_TRUE(git.project_diff->staged_read_running);
  // What a page for b.yml alone holds, under the same read counter.
  auto &page = *git.project_diff;
  // b.yml moves from index 1 to 0 while the read for both files runs. Installing that answer would
  // mark b.yml staged, the state of a.yml, and leave a key (1, 0) for a file that is gone.
  page.files->erase(page.files->begin());
  page.target.path = "b.yml";
  w.window.settle();
  EXPECT_EQ(git.project_diff->hunk_staged.at({0, 0}), git::HunkState::unstaged);
  EXPECT_FALSE(git.project_diff->hunk_staged.contains({1, 0}));
}

// A commit opened from the history while the Uncommitted Changes still load replaces that page:
// the working tree's answer, whenever it comes, is not the commit's.
TEST(ProjectDiffLoad, AReplacedPageTakesNoneOfTheOldLoadsAnswer) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1'700'000'000);
  // 401 new files: the working tree's load counts one beyond the 400 it reads.
  std::filesystem::create_directories(w.repo.root / "new");
  for (int i = 0; i <= 400; ++i)
    w.repo.write("new/" + std::to_string(i) + ".yml", "n\n");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  git.collapse_untracked = true;
  // The command's output ends in a newline; 40 characters keep just the SHA-1.
  const std::string sha = w.repo.run("git rev-parse HEAD").substr(0, 40);
  cg::open_diff_target(w.app(), {});
  // The point of the test: the first load must still be running when the commit replaces its page.
  ASSERT_TRUE(git.project_diff && git.project_diff->diff_loading);
  cg::open_project_diff(w.app(), sha, "one");
  w.window.settle();
  ASSERT_TRUE(git.project_diff);
  EXPECT_EQ(git.project_diff->commit, sha);
  ASSERT_TRUE(git.project_diff->files);
  ASSERT_EQ(git.project_diff->files->size(), 1u);
  EXPECT_EQ((*git.project_diff->files)[0].path, "a.yml");
  // The omitted count and the folds are checked too. The old load would bring an omitted file and,
  // with collapse_untracked on, folds for the new files.
  EXPECT_EQ(git.project_diff->omitted_files, 0u);
  EXPECT_TRUE(git.project_diff->folded_files.empty());
  ASSERT_FALSE(git.project_diff->rows.empty());
  EXPECT_NE(git.project_diff->rows.back().kind, Kind::more_files);
}

} // namespace
} // namespace selvor::testing
