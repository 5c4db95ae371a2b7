/*
 * Tests the branch and stash picker below its view, calling its functions directly on a window
 * with a real repository. The query lives in the shell's field texts and the selection in the
 * panel state, and update_picker_query() brings the two together with the current rows. For that
 * reason a test that changes the query or refreshes the repository runs that update before it
 * looks at the selection. Confirming or deleting a row starts a git operation, whose result is
 * read from the notice and from the repository after finish().
 */
#include "features/git/panel/panel_view_actions.h"
#include "features/git/picker/git_picker.h"
#include "shell/focus.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

namespace cg = collection_git;

struct PickerWindow : GitPanelWindow {
  cg::GitPanelState &git() { return cg::panel(app()); }
  // Stands in for keystrokes: it replaces the whole query and runs the update that makes the rows
  // and the selection follow it.
  void type(const std::string &query) {
    app().shell.field_texts[FieldKind::GitPickerQuery] = query;
    cg::update_picker_query(app(), false);
  }
  void frame() { cg::update_picker_query(app(), false); }
  // Identifies the selected row by what it is, not by where it stands: "L:old" is the branch old
  // and "N:ol" the row that would create ol.
  std::optional<std::string> key() { return git().picker_key; }
  // Gives a branch one commit of its own at a chosen time. The commit is made on the current
  // branch, the named branch is moved onto it, and the current branch then steps back by one. The
  // hard reset throws away uncommitted changes, so the work tree must be clean.
  void branch_at(const std::string &name, std::int64_t when) {
    repo.run("git branch " + name);
    // Only the committer date is set here, and the newest-first order the tests expect rests on
    // it.
    repo.run("GIT_COMMITTER_DATE='" + std::to_string(when) +
             " +0000' git commit -q --allow-empty "
             "-m " +
             name + " && git branch -f " + name + " HEAD && git reset -q --hard HEAD~1");
  }
};

TEST(GitPicker, TheSelectionFollowsItsRowAcrossRefreshesAndTabs) {
  PickerWindow w;
  w.repo.write("a.txt", "a\n");
  w.repo.commit("base", 1'700'000'000);
  w.branch_at("older", 1'700'000'100);
  w.branch_at("old", 1'700'000'200);
  w.branch_at("new", 1'700'000'300);
  w.link(w.repo.root);
  cg::open_git_picker(w.app(), 0, false);
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitPickerQuery));
  w.refresh();
  w.frame();
  // main (current), new, old, older.
  cg::move_picker_selection(w.app(), 1);
  // Two steps down from main at row 0 pass new and land on old at row 2.
  cg::move_picker_selection(w.app(), 1);
  EXPECT_EQ(w.key(), "L:old");
  // A newer branch lands on top: the same branch stays selected, one place lower.
  w.branch_at("newest", 1'700'000'400);
  w.refresh();
  w.frame();
  EXPECT_EQ(w.key(), "L:old");
  // The newest branch takes row 1, right below the current branch, and pushes old from row 2 to
  // row 3.
  EXPECT_EQ(w.git().picker_selected, 3u);

  // A query keeps the place (clamped), not the row.
  w.type("ol");
  EXPECT_EQ(cg::matched_branch_rows(w.app())->size(), 3u) << "old, older and the creation row";
  // Row 3 no longer exists among three rows, so the selection is clamped to 2, which is the
  // creation row.
  EXPECT_EQ(w.git().picker_selected, 2u);
  EXPECT_EQ(w.key(), "N:ol");
  cg::move_picker_selection(w.app(), 1);
  EXPECT_EQ(w.git().picker_selected, 0u) << "down from the last row wraps";
  cg::move_picker_selection(w.app(), -1);
  EXPECT_EQ(w.git().picker_selected, 2u) << "up from the first wraps";

  // Stashes and back: the Branches query and selection come back exactly.
  w.repo.write("a.txt", "stashed\n");
  w.repo.run("git stash -q");
  w.refresh();
  // Each tab keeps its own query, so Stashes starts empty while "ol" is put aside for the way
  // back.
  cg::switch_picker_tab(w.app(), 1);
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitPickerQuery].empty());
  w.frame();
  EXPECT_EQ(cg::matched_stashes(w.app())->size(), 1u);
  cg::switch_picker_tab(w.app(), 0);
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitPickerQuery], "ol");
  EXPECT_EQ(w.git().picker_selected, 2u);

  cg::dismiss_git_picker(w.app());
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
}

TEST(GitPicker, ConfirmingSwitchesCreatesAndAddsARemote) {
  PickerWindow w;
  w.repo.write("a.txt", "a\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.run("git branch other");
  w.link(w.repo.root);
  cg::open_git_picker(w.app(), 0, false);
  w.refresh();
  // Row 0, the current branch, is selected in a freshly opened picker.
  w.frame();
  // The current branch: the picker only closes.
  cg::confirm_picker_selection(w.app(), false);
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_FALSE(w.git().operation);

  cg::open_git_picker(w.app(), 0, false);
  w.type("other");
  cg::confirm_picker_selection(w.app(), false);
  EXPECT_EQ(w.git().operation, "Switching branch");
  w.finish();
  EXPECT_EQ(w.git().notice, "Switched to other");
  EXPECT_EQ(w.repo.run("git branch --show-current"), "other\n");

  // A broken name never reaches git.
  (void)w.take_runs();
  cg::open_git_picker(w.app(), 0, false);
  w.type("bad..name");
  cg::confirm_picker_selection(w.app(), false);
  EXPECT_EQ(w.git().notice, "Failed to create branch: A branch name can't contain \"..\"");
  EXPECT_TRUE(w.git().notice_is_error);
  // The name is refused before any checkout is attempted; other commands, such as those of a
  // refresh, may still be in the record.
  for (const auto &run : w.take_runs())
    EXPECT_EQ(run.find("checkout"), std::string::npos) << run;

  // From the default branch: the new branch starts at main, not at the current branch.
  w.repo.run("git commit -q --allow-empty -m on-other");
  cg::open_git_picker(w.app(), 0, false);
  w.refresh();
  w.type("my feature");
  cg::confirm_picker_selection(w.app(), true);
  w.finish();
  EXPECT_EQ(w.git().notice, "Created my-feature from main");
  EXPECT_EQ(w.repo.run("git rev-parse my-feature"), w.repo.run("git rev-parse main"));
  // Only the remote's copy is left: the text names the start point git was given.
  w.repo.run("git update-ref refs/remotes/origin/main main && git branch -q -D main");
  cg::open_git_picker(w.app(), 0, false);
  w.refresh();
  w.type("from remote");
  cg::confirm_picker_selection(w.app(), true);
  w.finish();
  EXPECT_EQ(w.git().notice, "Created from-remote from origin/main");

  // An address first, then the remote's name.
  cg::open_git_picker(w.app(), 0, false);
  w.type("git@example.org:team/repo.git");
  cg::confirm_picker_selection(w.app(), false);
  // The first confirmation only stores the address and turns the query into a name field. No row
  // is offered until a name is typed, and the second confirmation adds the remote, with "my fork"
  // turned into my-fork.
  EXPECT_EQ(w.git().pending_remote_url, "git@example.org:team/repo.git");
  EXPECT_TRUE(cg::matched_branch_rows(w.app())->empty());
  w.type("my fork");
  ASSERT_EQ(cg::matched_branch_rows(w.app())->size(), 1u);
  cg::confirm_picker_selection(w.app(), false);
  EXPECT_EQ(w.git().operation, "Creating remote");
  w.finish();
  EXPECT_EQ(w.repo.run("git remote get-url my-fork"), "git@example.org:team/repo.git\n");
}

TEST(GitPicker, DeletingAsksBeforeForcingAndDropRenumbers) {
  PickerWindow w;
  w.repo.write("a.txt", "a\n");
  w.repo.commit("base", 1'700'000'000);
  // The extra commit is reachable from no other branch, which is what makes git refuse a plain
  // delete.
  w.repo.run("git switch -q -c unmerged && git commit -q --allow-empty -m extra && "
             "git switch -q main");
  for (int i = 0; i < 4; ++i) {
    w.repo.write("a.txt", "stash " + std::to_string(i) + "\n");
    w.repo.run("git stash -q -m s" + std::to_string(i));
  }
  w.link(w.repo.root);
  cg::open_git_picker(w.app(), 0, false);
  w.refresh();
  w.frame();
  cg::delete_picker_branch(w.app(), 0, false);
  EXPECT_FALSE(w.git().operation) << "the current branch is never deleted";
  w.type("unmerged");
  cg::delete_picker_branch(w.app(), 1, false);
  EXPECT_FALSE(w.git().operation) << "nor the creation row";
  // The plain delete runs first, and git's refusal becomes a question instead of an error notice.
  // Only the confirmation deletes by force.
  cg::delete_picker_branch(w.app(), 0, false);
  w.finish();
  ASSERT_TRUE(w.git().confirmation);
  EXPECT_EQ(w.git().confirmation->title,
            "Branch \"unmerged\" is not fully merged. Force delete it?");
  EXPECT_EQ(w.git().confirmation->confirm_label, "Force Delete");
  EXPECT_FALSE(w.git().notice_is_error && w.git().notice);
  cg::run_git_confirmation(w.app());
  w.finish();
  EXPECT_EQ(w.repo.run("git branch --list unmerged"), "");

  // Stash 1 of 0..3: the list is renumbered at once and the text names the dropped commit.
  const std::string id = w.repo.run("git rev-parse stash@{1}").substr(0, 40);
  cg::open_git_picker(w.app(), 1, true);
  w.refresh();
  ASSERT_EQ(w.git().stashes.size(), 4u);
  cg::drop_picker_stash(w.app(), 1);
  w.window.test().run_until_parked();
  // Waits only for the operation to end and asks for no refresh of its own. Dropping 1 leaves 0, 2
  // and 3, which must already read 0, 1 and 2.
  while (w.git().operation)
    w.window.test().run_until_parked();
  std::vector<std::size_t> indices;
  for (const auto &s : w.git().stashes)
    indices.push_back(s.index);
  EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(w.git().notice,
            "Dropped stash #1 (" + id + "); git stash apply " + id + " brings it back");
}

TEST(GitPicker, DismissingTheOverlaysClosesTheBranchPicker) {
  PickerWindow w;
  w.repo.write("a.txt", "a\n");
  w.repo.commit("base", 1'700'000'000);
  w.link(w.repo.root);
  // Gives the picker a focus to remember, so that handing it back can be told from simply clearing
  // it.
  w.app().shell.focus.focused_field = field(FieldKind::Url);
  // The collection button while the branch popover is open: the popover gives way to the menu.
  cg::toggle_panel_branch_picker(w.app());
  ASSERT_TRUE(w.git().picker_open);
  w.app().shell.field_texts[FieldKind::GitPickerQuery] = "ma";
  cg::toggle_target_menu(w.app());
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_TRUE(w.git().view.target_menu_open);
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitPickerQuery].empty());
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::Url)) << "the focus goes back";

  // A press elsewhere in the window closes it as it closes every other popover.
  cg::open_git_picker(w.app(), 0, false);
  ASSERT_TRUE(w.git().picker_open);
  EXPECT_FALSE(w.git().view.target_menu_open);
  // Returns true when it closed something; the second call finds nothing open and returns false.
  EXPECT_TRUE(shell::dismiss_overlays(w.app().shell));
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_FALSE(shell::dismiss_overlays(w.app().shell));

  // Opening it again from an open picker keeps it open, with a fresh query.
  cg::open_git_picker(w.app(), 0, false);
  w.app().shell.field_texts[FieldKind::GitPickerQuery] = "x";
  // Reopening switches to the stash tab and drops the "x" typed before, while the query field
  // keeps the focus.
  cg::open_git_picker(w.app(), 1, true);
  EXPECT_TRUE(w.git().picker_open);
  EXPECT_EQ(w.git().picker_tab, 1u);
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitPickerQuery));
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitPickerQuery].empty());
}

TEST(GitPicker, KeyHints) {
  EXPECT_EQ(cg::picker_key_hint_text(true, false, false, false, "enter"), "Ctrl-Enter");
  EXPECT_EQ(cg::picker_key_hint_text(false, true, false, false, "backspace"), "Alt-Backspace");
  // The modifiers are printed in a fixed order that differs from the parameters: Alt is the second
  // argument but comes after Super in the text. A single letter is shown as a capital.
  EXPECT_EQ(cg::picker_key_hint_text(true, true, true, true, "d"), "Ctrl-Super-Alt-Shift-D");
}

} // namespace
} // namespace selvor::testing
