// The git panel as a user walks it on a real repository: each scenario presses what a person
// presses and checks what the panel then says and what git holds.
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/panel/panel_view_actions.h"
#include "shell/tabs.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;

std::string walk_text(GitPanelWindow &w, const std::string &id) {
  (void)w.window.shown(id);
  return w.window.window().text_of(id).value_or("<missing>");
}

// A Stash Pop that conflicts keeps the entry, as git does, and says so; once the conflict is
// resolved and staged the diff shows the change, not "No textual changes".
TEST(GitPanelWalk, AConflictingStashPopSaysTheEntryIsKeptAndItsResolutionIsADiff) {
  GitPanelWindow w;
  w.link_after("echo stashed > a.yml && git stash -q && echo other > a.yml && "
               "git commit -qam two");
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  cg::restore_latest_stash(w.app());
  w.finish();
  w.refresh();
  const std::string notice = walk_text(w, "git-notice-text");
  EXPECT_NE(notice.find("CONFLICT (content): Merge conflict in a.yml"), std::string::npos)
      << notice;
  EXPECT_NE(notice.find("The stash entry is kept in case you need it again."), std::string::npos)
      << notice;
  EXPECT_EQ(w.repo.run("git rev-list --walk-reflogs --count refs/stash"), "1\n");

  w.repo.write("a.yml", "resolved\n");
  w.refresh();
  w.window.settle();
  cg::queue_staging(w.app(), {"a.yml"}, true);
  w.finish();
  w.refresh();
  w.window.settle();
  ASSERT_EQ(w.repo.run("git status --porcelain"), "M  a.yml\n");
  auto &page = *cg::panel(w.app()).project_diff;
  ASSERT_TRUE(page.files);
  ASSERT_EQ(page.files->size(), 1u);
  EXPECT_EQ(page.files->front().hunks.size(), 1u) << "the resolution is read as a change";
  EXPECT_FALSE(w.window.shown("git-diff-empty-0"));
}

// The remote status button stands in the panel and on the empty diff page: a press on either
// chevron opens one menu, at that button, and "Push To" one remote picker.
TEST(GitPanelWalk, OnePressOnTheRemoteChevronOpensOneMenu) {
  GitPanelWindow w;
  w.link_after("git init -q --bare ../remote.git && git remote add origin ../remote.git && "
               "git push -q -u origin main 2>/dev/null");
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  auto count = [&](const std::string &id) {
    (void)w.window.shown(id);
    return std::ranges::count(w.window.window().find_all(id), id, &gui::ElementRecord::id);
  };
  ASSERT_EQ(count("git-remote-menu"), 2) << "the panel's button and the diff page's";
  auto press = [&](std::size_t which) {
    const auto chevrons = w.window.window().find_all("git-remote-menu");
    std::vector<gui::ElementRecord> exact;
    for (const auto &r : chevrons)
      if (r.id == "git-remote-menu")
        exact.push_back(r);
    ASSERT_GT(exact.size(), which);
    const gui::Point at = exact[which].bounds.center();
    w.window.window().mouse_down(at);
    w.window.window().mouse_up(at);
    w.window.settle();
  };
  for (const std::size_t which : {std::size_t{0}, std::size_t{1}}) {
    press(which);
    EXPECT_EQ(count("git-remote-menu-card"), 1) << which;
    w.window.click("git-menu-push-to");
    EXPECT_EQ(count("git-remote-pick-0"), 1) << which;
    EXPECT_EQ(walk_text(w, "git-remote-pick-0"), "origin");
    ASSERT_TRUE(w.window.window().keystrokes("escape"));
    w.window.settle();
    EXPECT_EQ(count("git-remote-menu-card"), 0);
  }
  // A press on the other button moves the open menu there.
  press(0);
  press(1);
  EXPECT_EQ(count("git-remote-menu-card"), 1);
}

// Amend chosen in the Commit menu stays chosen while the user clicks into the message to edit
// it: the button keeps saying "Amend", and the commit amends.
TEST(GitPanelWalk, AmendChosenInTheMenuSurvivesAClickIntoTheMessage) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml && git add a.yml");
  w.window.click("git-commit-menu");
  w.window.click("git-commit-amend");
  ASSERT_TRUE(cg::panel(w.app()).commit_amend);
  EXPECT_EQ(walk_text(w, "git-commit"), "Amend");
  w.window.click("git-commit-message");
  w.window.settle();
  EXPECT_TRUE(cg::panel(w.app()).commit_amend);
  EXPECT_EQ(walk_text(w, "git-commit"), "Amend");
  // The same in the commit modal, its own menu.
  w.window.click("git-amend-cancel");
  ASSERT_FALSE(cg::panel(w.app()).commit_amend);
  w.window.click("git-expand-commit-modal");
  w.window.click("git-modal-commit-menu");
  w.window.click("git-commit-amend");
  ASSERT_TRUE(cg::panel(w.app()).commit_amend);
  w.window.click("git-commit-modal-message");
  w.window.settle();
  EXPECT_TRUE(cg::panel(w.app()).commit_amend);
  EXPECT_EQ(walk_text(w, "git-modal-commit"), "Amend");
  w.window.type(" again");
  w.window.click("git-modal-commit");
  w.finish();
  EXPECT_EQ(w.repo.run("git rev-list --count HEAD"), "1\n") << "the one commit was amended";
  EXPECT_EQ(w.repo.run("git log -1 --format=%s"), "one again\n");
}

// Before the user chooses a target, the panel shows the repository of the collection the
// active tab belongs to; a tab of a collection outside any repository leaves it where it was.
TEST(GitPanelWalk, ATabOfACollectionWithoutGitLeavesTheTargetWhereItWas) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  auto &plain = w.another_folder();
  std::filesystem::create_directories(plain.path() / "plain");
  w.add_linked(plain.path() / "plain", "c-plain");
  w.add_linked(w.repo.root, "c-git");
  auto open_tab_of = [&](const std::string &collection) {
    shell::new_request_tab(w.app().shell);
    shell::active_request_tab_mut(w.app().shell)->collection_id = collection;
    w.refresh();
    w.finish();
    w.window.settle();
  };
  cg::panel(w.app()).panel_open = true;
  open_tab_of("c-git");
  ASSERT_EQ(cg::current_git_target(w.app())->collection_id, "c-git");
  ASSERT_TRUE(cg::panel(w.app()).status);
  EXPECT_EQ(walk_text(w, "git-target"), "repo");
  open_tab_of("c-plain");
  EXPECT_EQ(cg::current_git_target(w.app())->collection_id, "c-git");
  EXPECT_EQ(walk_text(w, "git-target"), "repo");
  EXPECT_TRUE(cg::panel(w.app()).status) << "the repository stays shown";
  // Chosen by the user, the collection without git is the target.
  cg::choose_git_target(w.app(), "c-plain");
  w.refresh();
  w.window.settle();
  EXPECT_EQ(cg::current_git_target(w.app())->collection_id, "c-plain");
}

} // namespace
} // namespace selvor::testing
