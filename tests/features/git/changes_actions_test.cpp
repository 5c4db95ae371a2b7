// The changes list's operations: conflicts remembered through a merge, staging ranges from one
// anchor, and the commit message each repository keeps while the user is elsewhere.
#include "features/git/changes_list.h"
#include "features/git/git_draft.h"
#include "features/git/git_refresh.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

namespace selvor::collection_git {
namespace {

git::StatusEntry entry(const char *path, char32_t x, char32_t y) {
  git::StatusEntry e;
  e.path = path;
  e.x = x;
  e.y = y;
  return e;
}

TEST(ChangesActions, ConflictsAreRememberedUntilTheyLeaveTheStatus) {
  struct Step {
    const char *what;
    std::vector<git::StatusEntry> entries;
    std::vector<std::string> remembered, resolved;
  };
  const Step steps[] = {
      {"the merge stops",
       {entry("both", 'U', 'U'), entry("added", 'A', 'A'), entry("ours", 'A', 'U'),
        entry("gone", 'D', 'U'), entry("deleted", 'D', 'D'), entry("edited", 'M', 'M')},
       {"both", "added", "ours", "gone", "deleted"},
       {}},
      {"two are staged, one only edited after its resolution",
       {entry("both", 'M', ' '), entry("added", 'A', ' '), entry("ours", 'M', 'M'),
        entry("gone", 'D', 'U'), entry("deleted", 'D', 'D'), entry("edited", 'M', 'M')},
       {"both", "added", "ours", "gone", "deleted"},
       {"both", "added"}},
      {"the merge is committed; one file is edited again",
       {entry("both", ' ', 'M'), entry("edited", 'M', 'M')},
       {"both"},
       {}},
      {"nothing is left to remember", {entry("edited", 'M', 'M')}, {}, {}},
      {"a later edit of the file is no conflict", {entry("both", ' ', 'M')}, {}, {}},
  };
  std::vector<std::string> memory;
  for (const auto &s : steps) {
    EXPECT_EQ(update_conflict_memory(memory, s.entries), s.resolved) << s.what;
    EXPECT_EQ(memory, s.remembered) << s.what;
  }
}

std::string staged(testing::GitPanelWindow &w) {
  return w.repo.run("git diff --cached --name-only");
}

TEST(ChangesActions, ShiftClicksStageRangesFromTheFirstPlainClick) {
  testing::GitPanelWindow w;
  w.link_after("for f in a b c d e; do echo $f > $f.yml; done && git add -A && git commit -qm two "
               "&& for f in a b c d e; do echo ${f}2 > $f.yml; done");
  auto &app = w.app();
  press_entry_checkbox(app, "b.yml", false);
  w.finish();
  EXPECT_EQ(staged(w), "b.yml\n");
  press_entry_checkbox(app, "d.yml", true);
  w.finish();
  EXPECT_EQ(staged(w), "b.yml\nc.yml\nd.yml\n");
  // From the same anchor, the other way.
  press_entry_checkbox(app, "a.yml", true);
  w.finish();
  EXPECT_EQ(staged(w), "a.yml\nb.yml\nc.yml\nd.yml\n");
  EXPECT_EQ(panel(app).view.range_anchor, "b.yml");

  // A plain click unstages a file; a range ending on a staged file still stages.
  press_entry_checkbox(app, "a.yml", false);
  w.finish();
  EXPECT_EQ(staged(w), "b.yml\nc.yml\nd.yml\n");
  press_entry_checkbox(app, "c.yml", true);
  w.finish();
  EXPECT_EQ(staged(w), "a.yml\nb.yml\nc.yml\nd.yml\n");

  // An anchor no longer in the list: the click takes its own file alone.
  panel(app).view.range_anchor = "gone.yml";
  press_entry_checkbox(app, "e.yml", true);
  w.finish();
  EXPECT_EQ(staged(w), "a.yml\nb.yml\nc.yml\nd.yml\ne.yml\n");
  EXPECT_EQ(panel(app).view.range_anchor, "e.yml");

  // A resolved conflict's box takes no click.
  panel(app).resolved_conflicts = {"a.yml"};
  press_entry_checkbox(app, "a.yml", false);
  w.finish();
  EXPECT_EQ(staged(w), "a.yml\nb.yml\nc.yml\nd.yml\ne.yml\n");
}

TEST(ChangesActions, EachRepositoryKeepsItsCommitMessage) {
  testing::GitPanelWindow w;
  auto &other = w.another_repo();
  w.link(w.repo.root, "c1");
  w.add_linked(other.root, "c2");
  auto &app = w.app();
  struct Case {
    const char *left;
    std::string back;
  };
  const Case cases[] = {{"wip", "wip"}, {"   \n", ""}, {"", ""}};
  for (const auto &c : cases) {
    set_commit_message(app, c.left);
    switch_git_target(app, "c2");
    EXPECT_EQ(commit_message(app), "") << c.left;
    switch_git_target(app, "c1");
    EXPECT_EQ(commit_message(app), c.back) << c.left;
  }
  // The same folder both ways changes nothing.
  set_commit_message(app, "keep");
  swap_saved_commit_message(app, w.repo.root.string(), w.repo.root.string());
  EXPECT_EQ(commit_message(app), "keep");
  EXPECT_TRUE(panel(app).commit_message_drafts.empty());
}

} // namespace
} // namespace selvor::collection_git
