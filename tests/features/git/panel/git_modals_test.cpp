// The git modals over a real repository: the panel and git's own state raise them, and the keys
// and presses of the window reach them.
#include "features/git/git_operations.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace selvor::testing {
namespace {

namespace cg = collection_git;

// Drives the git modals of a panel window linked to a real repository and checks both what is
// drawn and what git holds afterwards. The stash modal is opened through the stage menu, the
// remote log by setting panel and overlay state, and the confirmation by asking to drop a stash.
// Each test then leaves or answers its modal by press or key. Where git has to act, finish() comes
// before the stash list is read.
void open_stash_modal(GitPanelWindow &w) {
  w.window.click("git-stage-all-menu");
  w.window.click("git-menu-stash");
}

TEST(GitModalWindow, EveryWayOutOfTheStashModalButStashDropsTheTypedMessage) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  auto win = [&] { return w.window.window(); };
  const std::vector<std::pair<const char *, std::function<void()>>> ways = {
      {"the dimmed space",
       [&] {
         auto root = win().find("git-stash-modal");
         ASSERT_TRUE(root);
         // Eight pixels in from the layer's corner is meant to miss the card, since a press on the
         // card keeps the modal open.
         win().mouse_down({root->origin.x + 8, root->origin.y + 8});
         win().mouse_up({root->origin.x + 8, root->origin.y + 8});
       }},
      {"Escape", [&] { EXPECT_TRUE(win().keystrokes("escape")); }},
      {"Cancel", [&] { w.window.click("git-stash-modal-cancel"); }},
  };
  // Each round reopens the modal in the same window, so text or focus left behind by one way out
  // would carry into the next.
  for (const auto &[name, leave] : ways) {
    SCOPED_TRACE(name);
    open_stash_modal(w);
    ASSERT_TRUE(w.window.shown("git-stash-modal"));
    EXPECT_EQ(w.app().shell.focus.focused_field.kind, FieldKind::GitStashMessage);
    win().type_text("wip");
    w.window.settle();
    // A press on the card itself keeps the modal.
    w.window.click("git-stash-modal-title");
    EXPECT_TRUE(w.window.shown("git-stash-modal"));
    leave();
    w.window.settle();
    EXPECT_FALSE(w.window.shown("git-stash-modal"));
    EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitStashMessage], "");
    EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  }
  open_stash_modal(w);
  win().type_text("kept for later");
  w.window.settle();
  w.window.click("git-stash-modal-confirm");
  w.finish();
  EXPECT_FALSE(w.window.shown("git-stash-modal"));
  // Git puts "On main: " before the message itself. An exact match also shows that no "wip" from
  // the earlier rounds was left in the field.
  EXPECT_EQ(w.repo.run("git stash list --format=%s"), "On main: kept for later\n");
}

TEST(GitModalWindow, TheOutputCardKeepsToItsShareOfANarrowWindow) {
  GitPanelWindow w;
  w.link_after("true");
  auto &git = cg::panel(w.app());
  // The output is put in by hand, so the card can be measured without running a push.
  git.remote_output = "To http://127.0.0.1/shared.git\n";
  git.remote_output_flags = {true};
  w.app().shell.overlays.remote_log_open = true;
  // 560 px where there is room, else 92 % of the dimmed layer.
  for (const float width : {1200.f, 500.f}) {
    SCOPED_TRACE(width);
    w.window.window().platform_window().resize({width, 700});
    w.window.settle();
    ASSERT_TRUE(w.window.shown("git-remote-log-card"));
    // The expected width follows the measured layer: a 1200 px layer gives min(560, 1104) = 560, a
    // 500 px one min(560, 460) = 460.
    const float layer = w.window.window().find("git-remote-log")->size.width;
    EXPECT_FLOAT_EQ(w.window.window().find("git-remote-log-card")->size.width,
                    std::min(560.f, layer * 0.92f));
  }
  w.window.click("git-remote-log-close");
  EXPECT_FALSE(w.window.shown("git-remote-log"));
}

TEST(GitModalWindow, AWaitingConfirmationIsShownAndTheKeysAnswerIt) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml && git stash -q");
  auto win = [&] { return w.window.window(); };
  cg::ask_drop_stash(w.app(), 0);
  ASSERT_TRUE(w.window.shown("git-confirm-modal"));
  EXPECT_TRUE(win().keystrokes("escape"));
  w.window.settle();
  EXPECT_FALSE(w.window.shown("git-confirm-modal"));
  EXPECT_FALSE(cg::panel(w.app()).confirmation);
  // Escape must drop the question without running it, so the only stash is still listed.
  EXPECT_EQ(w.repo.run("git stash list --format=%gd"), "stash@{0}\n");

  // Escape cleared the first confirmation, so Enter needs a new one to answer.
  cg::ask_drop_stash(w.app(), 0);
  ASSERT_TRUE(w.window.shown("git-confirm-modal"));
  EXPECT_TRUE(win().keystrokes("enter"));
  w.finish();
  EXPECT_FALSE(w.window.shown("git-confirm-modal"));
  EXPECT_EQ(w.repo.run("git stash list"), "");
}

} // namespace
} // namespace selvor::testing
