// The git panel as a user walks it on a real repository: each scenario presses what a person
// presses and checks what the panel then says and what git holds.
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/panel/panel_view_actions.h"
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

} // namespace
} // namespace selvor::testing
