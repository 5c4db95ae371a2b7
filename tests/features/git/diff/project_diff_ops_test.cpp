/*
 * Runs the project diff page's operations in a test window over real git repositories, then checks
 * the outcome in three places: the page's own state, the panel's notice, and what git or the work
 * tree holds. Each test commits a base, changes the work tree, links the repository and only then
 * opens the page. After that, an operation is started by file and hunk position and settled before
 * its results are read. Positions count into the page's current list, so they hold only until the
 * next reload.
 */
#include "features/git/diff/project_diff_load.h"
#include "features/git/diff/project_diff_ops.h"
#include "shell/tabs.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
using git::HunkState;

// Both ends are included, and a `from` above `to` gives an empty string.
std::string numbered_lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i)
    s += "line " + std::to_string(i) + "\n";
  return s;
}

// `page()` dereferences the panel's `project_diff`, so it may be called only while a page is open:
// after `open()`, and not once an action has closed it.
struct DiffWindow : GitPanelWindow {
  cg::GitPanelState &git() { return cg::panel(app()); }
  cg::ProjectDiffPage &page() { return *git().project_diff; }
  void open() {
    refresh();
    cg::open_diff_target(app(), {});
    window.settle();
  }
  // The operation's end, and the reloads it asks for.
  void settle() {
    window.settle();
    refresh();
  }
};

TEST(ProjectDiffOperations, StageUnstageAndRestoreHunks) {
  DiffWindow w;
  w.repo.write("f.txt", numbered_lines(1, 30));
  w.repo.write("new.txt", "n\n");
  w.repo.commit("base", 1'700'000'000);
  std::string changed = numbered_lines(1, 30);
  changed.replace(changed.find("line 3\n"), 7, "THREE\n");
  changed.replace(changed.find("line 25\n"), 8, "TWENTY-FIVE\n");
  w.repo.write("f.txt", changed);
  w.repo.write("fresh.txt", "f\n");
  w.link(w.repo.root);
  w.open();
  ASSERT_TRUE(w.page().files);
  // f.txt and fresh.txt; new.txt is committed and unchanged, so it is not listed.
  ASSERT_EQ(w.page().files->size(), 2u);
  ASSERT_EQ((*w.page().files)[0].hunks.size(), 2u);
  EXPECT_TRUE(cg::can_restore_hunks(cg::panel(w.app()), 0));
  EXPECT_FALSE(cg::can_restore_hunks(cg::panel(w.app()), 1))
      << "a new file has nothing to go back to";

  // Taken before the operation, so that the comparisons below cover the staging alone.
  const auto loads = w.page().loads_started;
  (void)w.take_runs();
  // File 0, hunk 1 is the TWENTY-FIVE edit. The last argument asks to move on: it is the last hunk
  // of f.txt, so the selection goes to {1, 0}, the first of fresh.txt.
  cg::start_stage_hunk(w.app(), 0, 1, true);
  EXPECT_EQ(w.git().operation, "Staging hunk");
  EXPECT_EQ(cg::hunk_staged_state(w.page(), 0, 1), HunkState::staged) << "shown at once";
  // Its end reads the status, then the staged states once, against the index it left; the
  // diff itself is not read again.
  w.window.settle();
  EXPECT_FALSE(w.git().operation);
  EXPECT_EQ(w.page().staged_fingerprint, w.git().index_fingerprint);
  EXPECT_FALSE(w.page().staged_read_stale);
  EXPECT_EQ(w.page().loads_started, loads);
  // Taken before `w.settle()`, whose refresh could add git runs of its own to the count.
  const auto runs = w.take_runs();
  EXPECT_EQ(std::ranges::count_if(runs,
                                  [](const std::string &r) {
                                    return r.find("diff --cached") != std::string::npos &&
                                           r.find("-U1") != std::string::npos;
                                  }),
            1)
      << "one read of the staged hunks";
  w.settle();
  EXPECT_EQ(w.git().notice, "Staged hunk");
  EXPECT_NE(w.repo.run("git diff --cached").find("+TWENTY-FIVE"), std::string::npos);
  EXPECT_EQ(w.repo.run("git diff --cached").find("THREE"), std::string::npos);
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{1, 0})) << "and next";

  // The index already holds the hunk: staging it again fails, and the states are read again.
  w.page().hunk_staged[{0, 0}] = HunkState::unstaged;
  // Staged behind the page's back, while its map was just set to say unstaged, so the request goes
  // out on an outdated state.
  w.repo.run("git add f.txt");
  cg::start_stage_hunk(w.app(), 0, 0, false);
  w.window.settle();
  EXPECT_TRUE(w.git().notice_is_error);
  EXPECT_EQ(w.page().hunk_staged.at({0, 0}), HunkState::staged);
  // Empties the index but keeps the work tree, so that the name list checked below can hold
  // fresh.txt alone.
  w.repo.run("git reset -q");

  // Untracked: the whole file is staged.
  w.settle();
  // Looked up by path, since the stage call needs the file's position in the list as it is after
  // the reload.
  const auto fresh = std::ranges::find(*w.page().files, "fresh.txt", &git::DiffFile::path);
  ASSERT_NE(fresh, w.page().files->end());
  cg::start_stage_hunk(w.app(), static_cast<std::size_t>(fresh - w.page().files->begin()), 0,
                       false);
  w.settle();
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "fresh.txt\n");
  w.repo.run("git reset -q");

  // Restore with the confirmation turned off runs at once.
  w.settle();
  w.app().settings.git_confirm_discard = false;
  cg::ask_restore_hunk(w.app(), 0, 0, false);
  w.settle();
  EXPECT_EQ(w.git().notice, "Restored hunk");
  EXPECT_EQ(support::read_text_file(w.repo.root / "f.txt").find("THREE"), std::string::npos);

  cg::toggle_fold_all_files(w.app());
  EXPECT_EQ(w.page().folded_files.size(), w.page().files->size());
  cg::toggle_fold_all_files(w.app());
  EXPECT_TRUE(w.page().folded_files.empty());

  cg::set_diff_scope(w.app(), git::DiffScope::unstaged);
  // Read before the new scope's load has settled, so the answer must not depend on that load.
  EXPECT_EQ(cg::hunk_staged_state(w.page(), 0, 0), HunkState::unstaged);
  w.settle();
  EXPECT_TRUE(w.page().files);
  // A position past the end of the list answers false.
  EXPECT_FALSE(cg::can_restore_hunks(cg::panel(w.app()), 99));
}

// Ctrl+K waits for the very next key only: a key taken by another handler in between ends it.
TEST(ProjectDiffOperations, TheRestoreChordEndsWithTheNextKeyWhoeverTakesIt) {
  DiffWindow w;
  w.repo.write("f.txt", numbered_lines(1, 5));
  w.repo.commit("base", 1'700'000'000);
  w.repo.write("f.txt", "ONE\n" + numbered_lines(2, 5));
  w.link(w.repo.root);
  w.open();
  ASSERT_TRUE(w.page().files);
  auto win = w.window.window();
  // Starting on the history tab gives the "1" key a visible effect: the tab changes only if the
  // panel handled it.
  w.git().history_tab = true;
  ASSERT_TRUE(win.keystrokes("ctrl-k 1 ctrl-r"));
  w.window.settle();
  EXPECT_FALSE(w.git().history_tab) << "the panel took the key between";
  EXPECT_FALSE(w.git().confirmation) << "no hunk restore was asked for";
  ASSERT_TRUE(win.keystrokes("ctrl-k ctrl-r"));
  w.window.settle();
  ASSERT_TRUE(w.git().confirmation);
  EXPECT_TRUE(w.git().confirmation->confirm_label.starts_with("Restore"));
}

// The ten numbered lines keep the two edits apart, so the merge leaves two conflict blocks instead
// of one.
TEST(ProjectDiffOperations, ResolvingConflictBlocks) {
  DiffWindow w;
  w.repo.write("c.txt", "a\nx\nb\n" + numbered_lines(1, 10) + "y\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.run("git switch -q -c side");
  w.repo.write("c.txt", "a\nX1\nb\n" + numbered_lines(1, 10) + "Y1\n");
  w.repo.commit("side", 1'700'000'100);
  w.repo.run("git switch -q main");
  w.repo.write("c.txt", "a\nX2\nb\n" + numbered_lines(1, 10) + "Y2\n");
  w.repo.commit("main", 1'700'000'200);
  // A merge that stops on conflicts exits with a failure; the "!" turns that into success for the
  // shell.
  w.repo.run("! git merge -q side");
  w.link(w.repo.root);
  w.open();
  ASSERT_EQ(w.page().files->size(), 1u);
  ASSERT_EQ((*w.page().files)[0].conflicts.size(), 2u);
  // The second block goes first. One is then left, and it is block 0 in the reloaded list, which
  // is why the next call passes 0.
  cg::resolve_conflict(w.app(), 0, 1, git::ConflictChoice::theirs);
  w.settle();
  EXPECT_EQ(w.git().notice, "Conflict resolved; 1 left in this file.");
  ASSERT_EQ((*w.page().files)[0].conflicts.size(), 1u);
  cg::resolve_conflict(w.app(), 0, 0, git::ConflictChoice::ours);
  w.settle();
  EXPECT_EQ(w.git().notice, "All conflicts in c.txt are resolved. Stage it to mark it resolved.");
  // Block 0 took ours, X2 from main, and block 1 took theirs, Y1 from side; the lines between are
  // untouched.
  EXPECT_EQ(support::read_text_file(w.repo.root / "c.txt"),
            "a\nX2\nb\n" + numbered_lines(1, 10) + "Y1\n");
}

// "Open File" opens the request a changed file holds, whatever a press in the changes list is
// set to open; a file without a request opens the diff of that file alone.
TEST(ProjectDiffOperations, OpenFileOpensTheRequestOfTheChangedFile) {
  DiffWindow w;
  w.repo.write("col/top.yml", "t\n");
  w.repo.write("notes.txt", "o\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.write("col/top.yml", "t2\n");
  w.repo.write("notes.txt", "o2\n");
  w.link(w.repo.root);
  LibraryCollection c;
  c.id = "col";
  c.name = "col";
  c.linked_path = (w.repo.root / "col").string();
  RequestItem top;
  // The id the button has to arrive at from the path col/top.yml.
  top.id = "oc-top.yml";
  c.items.push_back(top);
  collections_mut(w.app()).push_back(c);
  // A failed ASSERT in here leaves only the lambda; the checks after the call still run.
  const auto open_file = [&](const std::string &path) {
    w.open();
    ASSERT_TRUE(w.page().files);
    // This refers into the open page, and the click below can close that page, so it must not be
    // used after the click.
    const auto &files = *w.page().files;
    const auto at = std::ranges::find(files, path, &git::DiffFile::path);
    ASSERT_NE(at, files.end());
    const auto index = static_cast<std::size_t>(at - files.begin());
    // Only this file's header shows the button: the pointer may rest on another one.
    w.page().selected_hunk = git::LineKey{index, 0};
    w.page().hovered_header = index;
    w.window.settle();
    ASSERT_TRUE(w.window.shown("git-diff-open")) << path;
    w.window.click("git-diff-open");
    w.window.settle();
  };
  for (const auto click : {GitEntryClick::project_diff, GitEntryClick::file_diff}) {
    SCOPED_TRACE(static_cast<int>(click));
    w.git().prefs.entry_click = click;
    // Without this, the tab opened in the first round could satisfy the check in the second.
    w.app().shell.tabs.active_request_tab_id.clear();
    open_file("col/top.yml");
    const auto *tab = shell::active_request_tab_mut(w.app().shell);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->saved_request_id, "oc-top.yml");
    // Opening the request closes the diff page, so `page()` may not be called until `open_file`
    // opens it again.
    EXPECT_FALSE(w.git().project_diff);
    open_file("notes.txt");
    ASSERT_TRUE(w.git().project_diff);
    EXPECT_EQ(w.page().target.path, "notes.txt");
  }
}

} // namespace
} // namespace selvor::testing
