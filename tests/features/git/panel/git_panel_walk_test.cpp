// The git panel as a user walks it on a real repository: each scenario presses what a person
// presses and checks what the panel then says and what git holds.
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/panel/panel_view_actions.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace selvor::testing
