#include "features/git/changes_list.h"
#include "features/git/diff/project_diff.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_draft.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/panel/git_pieces.h"
#include "features/git/panel/history_rows.h"
#include "features/git/panel/remote_button.h"
#include "features/git/panel_actions.h"
#include "features/git/panel_keys.h"
#include "gui/keymap/action.h"
#include "gui/keymap/key_binding.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "support/process.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
namespace gv = ui::git;

// Conflicts, tracked and untracked files, a rename and a file in a folder, on a real repository.
constexpr const char *mixed_repository =
    "mkdir -p dir && echo c > dir/c.yml && echo b > b.yml && echo o > old.yml && git add -A && "
    "git commit -qm base && git checkout -q -b side && echo s > a.yml && git commit -qam side && "
    "git checkout -q main && echo m > a.yml && git commit -qam main && "
    "(git merge side >/dev/null 2>&1 || true) && echo b2 > b.yml && echo c2 > dir/c.yml && "
    "git mv old.yml new.yml && echo s > s.yml && git add s.yml && echo n > n.yml";

std::string text_of(GitPanelWindow &w, const std::string &id) {
  (void)w.window.shown(id); // draws what the test changed
  return w.window.window().text_of(id).value_or("<missing>");
}

bool shown(GitPanelWindow &w, const std::string &id) { return w.window.shown(id); }

// The file names of the entry rows, in order.
std::vector<std::string> entry_names(GitPanelWindow &w) {
  std::vector<std::string> out;
  for (std::size_t n = 0;; ++n) {
    const std::string id = "git-entry-name-" + std::to_string(n);
    if (!shown(w, id))
      return out;
    out.push_back(text_of(w, id));
  }
}

TEST(GitPanelView, TheBodySaysWhyThereIsNoListInTheRightOrder) {
  struct Case {
    const char *name;
    gv::PanelNoticeInputs in;
    std::optional<gv::PanelNotice> notice;
  };
  const Case cases[] = {
      {"no target",
       {false, true, false, false, 0, false, {}, {}},
       gv::PanelNotice{"Open a collection from a folder to use Git", false, false}},
      {"git missing and no repository",
       {true, false, true, false, 0, false, {}, {}},
       gv::PanelNotice{"git was not found on PATH", false, true}},
      {"no repository",
       {true, true, true, false, 0, false, {}, {}},
       gv::PanelNotice{"No Git Repositories", false, true}},
      {"no repository while an operation runs",
       {true, true, true, false, 0, true, {}, {}},
       gv::PanelNotice{"No Git Repositories", false, false}},
      {"reading",
       {true, true, false, false, 0, false, {}, {}},
       gv::PanelNotice{"Reading repository\u2026", false, false}},
      {"clean on a feature branch",
       {true, true, false, true, 0, false, "topic", "main"},
       gv::PanelNotice{"No changes to commit", true, false}},
      {"clean on the default branch",
       {true, true, false, true, 0, false, "main", "main"},
       gv::PanelNotice{"No changes to commit", false, false}},
      {"clean, comparison not made",
       {true, true, false, true, 0, false, "topic", std::nullopt},
       gv::PanelNotice{"No changes to commit", false, false}},
      {"changes", {true, true, false, true, 3, false, "main", "main"}, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(gv::panel_notice(c.in), c.notice) << c.name;
}

TEST(GitPanelView, TheStatesShowOnTheRealPanel) {
  {
    GitPanelWindow w;
    const auto folder = w.repo.root.parent_path() / "nothing-here";
    std::filesystem::create_directories(folder);
    w.link(folder);
    EXPECT_EQ(text_of(w, "git-panel-message"), "No Git Repositories");
    EXPECT_TRUE(shown(w, "git-init"));
    w.window.click("git-init");
    w.finish();
    w.refresh();
    EXPECT_FALSE(cg::panel(w.app()).not_a_repository);
    EXPECT_TRUE(std::filesystem::exists(folder / ".git"));
  }
  {
    GitPanelWindow w;
    w.link_after("true");
    EXPECT_EQ(text_of(w, "git-panel-message"), "No changes to commit");
    EXPECT_FALSE(shown(w, "git-view-branch-diff"));
    EXPECT_EQ(text_of(w, "git-tab-changes"), "Changes");
    w.window.click("git-tab-history");
    w.refresh();
    const std::string row = text_of(w, "git-commit-0");
    EXPECT_EQ(row.rfind("one", 0), 0u) << row;
    EXPECT_NE(row.find(w.repo.run("git rev-parse --short=7 HEAD").substr(0, 7)), std::string::npos)
        << row;
  }
}

// A clean branch off main offers its comparison with main; the press opens it, and without a
// default branch the same action says so and opens nothing.
TEST(GitPanelView, ViewBranchDiffComparesWithTheDefaultBranch) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.run("git branch -M main && git checkout -qb topic");
  w.repo.write("t.yml", "t\n");
  w.repo.commit("two", 1700000100);
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  for (int i = 0; i < 200 && !git.default_branch_base; ++i) {
    w.window.test().run_until_parked();
    w.window.settle();
  }
  ASSERT_TRUE(shown(w, "git-view-branch-diff"));
  w.window.click("git-view-branch-diff");
  w.window.settle();
  ASSERT_TRUE(git.project_diff);
  EXPECT_EQ(cg::project_diff_title(*git.project_diff), "Branch Diff against main");
  EXPECT_FALSE(git.notice);

  cg::close_project_diff_page(w.app());
  git.default_branch_base.reset();
  cg::compare_with_default_branch(w.app());
  EXPECT_EQ(git.notice, "No default branch to compare with.");
  EXPECT_TRUE(git.notice_is_error);
  EXPECT_FALSE(git.project_diff);
  EXPECT_FALSE(git.requested_diff_target);
}

// The History tab's body while it has no rows: before the first read, on a repository without
// commits, and when git log fails while git status works (an unknown log.date).
TEST(GitPanelView, TheHistoryTabSaysWhyItHasNoRows) {
  struct Case {
    const char *name;
    const char *setup;
    const char *id;
    const char *text;
  };
  const Case cases[] = {
      {"no commits", "true", "git-history", "No commits yet"},
      {"git log fails", "git commit -q --allow-empty -m one && git config log.date bogus",
       "git-history-error", "git log failed: fatal: unknown date format bogus"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.repo.run(c.setup);
    w.link(w.repo.root);
    w.window.click("git-tab-history");
    w.refresh();
    EXPECT_EQ(text_of(w, c.id), c.text) << text_of(w, "collection-git-panel");
    if (std::string_view(c.id) == "git-history-error") {
      EXPECT_NE(text_of(w, "collection-git-panel").find("Failed to load commit history"),
                std::string::npos);
    }
  }
  GitPanelWindow w;
  w.link_after("true");
  EXPECT_FALSE(cg::panel(w.app()).history_loaded) << "the Changes tab reads no history";
  cg::select_panel_tab(w.app(), true);
  EXPECT_EQ(text_of(w, "git-history"), "Loading Commit History\u2026");
  w.refresh();
  EXPECT_EQ(text_of(w, "git-commit-0").rfind("one", 0), 0u);
  // Choosing History by its key leaves the settings page; Changes keeps it.
  cg::select_panel_tab(w.app(), false);
  shell::toggle_settings(w.app().shell);
  cg::select_panel_tab(w.app(), false);
  EXPECT_TRUE(w.app().shell.overlays.settings_open);
  cg::focus_changes_list(w.app());
  ASSERT_TRUE(w.window.window().keystrokes("2"));
  EXPECT_TRUE(cg::panel(w.app()).history_tab);
  EXPECT_FALSE(w.app().shell.overlays.settings_open);
}

// The header names the target and its branch; its menu lists the git-enabled collections and
// switches between them, from a press or from the keyboard.
TEST(GitPanelView, TheHeaderSwitchesTheCollectionAndOpensTheBranchPicker) {
  GitPanelWindow w;
  w.link_after("true");
  auto &other = w.another_repo();
  other.write("b.yml", "b\n");
  other.commit("b", 1700000000);
  EXPECT_EQ(text_of(w, "git-target"), w.repo.root.filename().string());
  EXPECT_EQ(text_of(w, "git-branch"), "main");
  // Both buttons are the same 16 px box.
  w.window.window().draw();
  for (const char *id : {"git-target", "git-branch"}) {
    EXPECT_FLOAT_EQ(w.window.window().find(id).value_or(gui::Bounds{}).size.height, 16) << id;
  }
  // One target: its entry alone, marked.
  w.window.click("git-target");
  EXPECT_TRUE(shown(w, "git-target-0"));
  EXPECT_FALSE(shown(w, "git-target-1"));
  w.window.click("git-target");
  EXPECT_FALSE(shown(w, "git-target-0"));

  w.add_linked(other.root, "c2");
  w.window.click("git-target");
  ASSERT_TRUE(shown(w, "git-target-1"));
  w.window.click("git-target-1");
  EXPECT_FALSE(shown(w, "git-target-0"));
  EXPECT_EQ(cg::panel(w.app()).selected_target_id, "c2");
  w.refresh();
  EXPECT_EQ(text_of(w, "git-target"), other.root.filename().string());
  // Back from the keyboard: Home, Enter.
  w.window.click("git-target");
  (void)w.window.window().keystrokes("home");
  w.window.window().draw();
  (void)w.window.window().keystrokes("enter");
  w.window.settle();
  EXPECT_EQ(cg::panel(w.app()).selected_target_id, "c1");
  EXPECT_FALSE(cg::panel(w.app()).view.target_menu_open);

  // The branch button opens the branch picker.
  w.refresh();
  w.window.click("git-branch");
  EXPECT_TRUE(cg::panel(w.app()).picker_open);
}

// The commit editor's own buttons and the title warning: the modal button opens the commit
// modal; a first line past the configured limit names the limit above the box.
TEST(GitPanelView, TheCommitEditorOpensTheModalAndWarnsOfALongTitle) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  ASSERT_TRUE(shown(w, "git-expand-commit-modal"));
  w.window.click("git-expand-commit-modal");
  EXPECT_TRUE(w.app().shell.overlays.commit_modal_open);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitCommitMessage));
  w.app().shell.overlays.commit_modal_open = false;
  auto &git = cg::panel(w.app());
  w.app().settings.git_panel.commit_title_max_length = 10;
  git.prefs.commit_title_max_length = 10;
  w.window.click("git-commit-message");
  w.window.type("0123456789");
  w.window.settle();
  EXPECT_FALSE(shown(w, "git-commit-title-warning")) << "exactly at the limit";
  w.window.type("x");
  w.window.settle();
  EXPECT_EQ(text_of(w, "git-commit-title-warning"),
            "Commit message title exceeds 10-character limit.");
}

// The co-author button's 16 px icon says whether the message names a co-author, each icon in
// its own colour; the editor's buttons take the pressed fill while held.
TEST(GitPanelView, TheCommitEditorsIconsAndPressedFill) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  auto win = w.window.window();
  auto icon_in = [&](const char *id) -> std::optional<gui::SvgPrimitive> {
    win.draw();
    const auto box = win.find(id);
    if (!box)
      return std::nullopt;
    for (const auto *s : win.window().scene().all<gui::SvgPrimitive>())
      if (box->contains(s->bounds.center()))
        return *s;
    return std::nullopt;
  };
  const auto add = icon_in("git-coauthor");
  ASSERT_TRUE(add);
  EXPECT_EQ(add->bounds.size, (gui::Size{16, 16}));
  EXPECT_NE(add->path.find("user_check.svg"), std::string::npos) << add->path;
  cg::set_commit_message(w.app(), "Fix\n\nCo-authored-by: Ada <ada@x.test>");
  w.window.settle();
  const auto remove = icon_in("git-coauthor");
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->bounds.size, (gui::Size{16, 16}));
  EXPECT_NE(remove->path.find("person.svg"), std::string::npos) << remove->path;
  EXPECT_NE(remove->color, add->color);

  // The size button's press lays the panel out anew at once (a fresh button under the
  // pointer), so the held fill is seen on the modal's button.
  win.draw();
  const auto at = win.find("git-expand-commit-modal");
  ASSERT_TRUE(at);
  ASSERT_TRUE(win.hover("git-expand-commit-modal"));
  win.mouse_down(at->center());
  win.draw();
  const gui::Hsla pressed = gv::git_colors(w.app()).element_active;
  bool filled = false;
  for (const auto *q : win.window().scene().all<gui::QuadPrimitive>())
    filled |= q->bounds == *at && q->background.color == pressed;
  EXPECT_TRUE(filled);
  win.mouse_up(at->center());
  w.window.settle();
}

// A commit message is prose: its digits and quotes take the text's colour, not a code colour,
// and its first line is drawn clear of the editor's buttons.
TEST(GitPanelView, TheCommitMessageIsDrawnAsPlainText) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  w.window.click("git-commit-message");
  const std::string message = "Fix 42 \"bugs\" in the long first line of this commit message";
  w.window.type(message);
  w.window.settle();
  const gui::TextPrimitive *drawn = nullptr;
  gui::TestWindow tw = w.window.window();
  for (const gui::TextPrimitive *t : tw.window().scene().all<gui::TextPrimitive>())
    if (t->layout && t->layout->text() == message)
      drawn = t;
  ASSERT_TRUE(drawn);
  for (const gui::TextRun &run : drawn->layout->runs())
    EXPECT_EQ(run.color, drawn->layout->runs().front().color);
  auto field = tw.find("git-commit-message");
  auto buttons = tw.find("commit-editor-buttons");
  ASSERT_TRUE(field && buttons);
  EXPECT_LE(field->bottom(), buttons->top());
}

// The new-branch row: its button shows it with the focus in its field, Enter creates the typed
// branch and closes it, and its cancel button empties and closes it.
TEST(GitPanelView, TheNewBranchRowCreatesTheTypedBranch) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  auto &git = cg::panel(w.app());
  EXPECT_FALSE(shown(w, "git-new-branch-row"));
  w.window.click("git-new-branch");
  ASSERT_TRUE(shown(w, "git-new-branch-row"));
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitBranchName));
  EXPECT_EQ(text_of(w, "git-new-branch-row"), "New branch name");
  w.window.type("topic");
  w.window.settle();
  EXPECT_EQ(text_of(w, "git-new-branch-row"), "topic");
  ASSERT_TRUE(w.window.window().keystrokes("enter"));
  w.finish();
  EXPECT_EQ(git.notice, "Created topic");
  EXPECT_EQ(w.repo.run("git symbolic-ref --short HEAD"), "topic\n");
  EXPECT_FALSE(shown(w, "git-new-branch-row"));
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());

  w.window.click("git-new-branch");
  w.window.type("other");
  w.window.settle();
  w.window.click("git-new-branch-cancel");
  EXPECT_FALSE(shown(w, "git-new-branch-row"));
  EXPECT_FALSE(git.branch_input_open);
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitBranchName].empty());
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  w.window.click("git-new-branch");
  EXPECT_EQ(text_of(w, "git-new-branch-row"), "New branch name") << "the old text is gone";
}

// The header's edges: no collection to work on, and a repository whose HEAD names no branch.
TEST(GitPanelView, TheHeaderWithoutATargetOrABranch) {
  {
    GitPanelWindow w;
    cg::panel(w.app()).panel_open = true;
    w.refresh();
    ASSERT_TRUE(shown(w, "git-target"));
    EXPECT_EQ(text_of(w, "git-target"), "Select Collection");
    EXPECT_FALSE(shown(w, "git-branch"));
    w.window.click("git-target");
    EXPECT_NE(text_of(w, "git-target-menu").find("Open a collection from a folder"),
              std::string::npos);
    EXPECT_FALSE(shown(w, "git-target-0"));
  }
  GitPanelWindow w;
  w.link_after("git checkout -q --detach");
  EXPECT_EQ(text_of(w, "git-branch-name"), "(no branch)");
  EXPECT_EQ(text_of(w, "git-target"), w.repo.root.filename().string());
}

TEST(GitPanelView, HistoryRowsShowTagsAheadMarksAndLoadMore) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("First", 1700000000);
  w.repo.run("git tag v1 && git tag v2 && git tag v3 && git tag v4 && git tag v5");
  w.repo.write("a.yml", "b\n");
  w.repo.commit("Second", 1700000100);
  w.repo.write("a.yml", "c\n");
  w.repo.commit("Third", 1700000200);
  w.link(w.repo.root);
  cg::panel(w.app()).view.history_limit = 2;
  w.window.click("git-tab-history");
  w.refresh();
  ASSERT_TRUE(shown(w, "git-commit-0"));
  EXPECT_EQ(text_of(w, "git-commit-0").rfind("Third", 0), 0u);
  EXPECT_TRUE(shown(w, "git-commit-1"));
  EXPECT_EQ(text_of(w, "git-history-load-more"), "Load more commits");
  w.window.click("git-history-load-more");
  EXPECT_EQ(cg::panel(w.app()).view.history_limit, 502u);
  w.refresh();
  EXPECT_FALSE(shown(w, "git-history-load-more"));
  // Three tags shown and "+2" for the rest; the row without tags has no tag element.
  EXPECT_EQ(text_of(w, "git-commit-2-tag-0").rfind('v', 0), 0u);
  EXPECT_TRUE(shown(w, "git-commit-2-tag-2"));
  EXPECT_FALSE(shown(w, "git-commit-2-tag-3"));
  EXPECT_NE(text_of(w, "git-commit-2").find("+2"), std::string::npos);
  EXPECT_FALSE(shown(w, "git-commit-0-tag-0"));
  EXPECT_NE(text_of(w, "git-commit-2-sha"), "<missing>");
  EXPECT_EQ(text_of(w, "git-commit-2-sha").size(), 7u);
  // A press on a row selects it and opens that commit's changes.
  w.window.click("git-commit-1");
  EXPECT_EQ(cg::panel(w.app()).view.history_selection, 1u);
  ASSERT_TRUE(cg::panel(w.app()).project_diff);
  EXPECT_EQ(cg::panel(w.app()).project_diff->commit_subject, "Second");
  // A press on a tag shows its commit's changes and leaves the selection where it was.
  ASSERT_TRUE(w.window.window().click("git-commit-2-tag-1"));
  w.window.settle();
  ASSERT_TRUE(cg::panel(w.app()).project_diff);
  EXPECT_EQ(cg::panel(w.app()).project_diff->commit_subject, "First");
  EXPECT_EQ(cg::panel(w.app()).view.history_selection, 1u);
  // A right press on a tag opens the commit menu for that tag and leaves the selection; one on
  // the row selects the row.
  cg::close_project_diff_page(w.app());
  const std::string tag = text_of(w, "git-commit-2-tag-1");
  ASSERT_TRUE(w.window.window().click("git-commit-2-tag-1", gui::MouseButton::right));
  w.window.settle();
  auto &git = cg::panel(w.app());
  ASSERT_TRUE(git.commit_menu);
  EXPECT_EQ(git.commit_menu->ref_name, std::optional<std::string>(tag));
  EXPECT_EQ(git.commit_menu->tags.size(), 5u);
  EXPECT_EQ(git.view.history_selection, 1u);
  const auto row = w.window.window().find("git-commit-2");
  ASSERT_TRUE(row);
  const gui::Point beside_the_tags{row->left() + 4, row->bottom() - 4};
  w.window.window().mouse_down(beside_the_tags, gui::MouseButton::right);
  w.window.window().mouse_up(beside_the_tags, gui::MouseButton::right);
  w.window.settle();
  EXPECT_EQ(git.view.history_selection, 2u);
  EXPECT_FALSE(git.commit_menu->ref_name);
}

// The History tab has one selection: the row pressed is where the keys start, the keys move the
// row drawn as selected and scroll the list to it, and Enter opens that row's commit.
TEST(GitPanelView, HistoryKeysMoveTheSelectionThatIsDrawnAndOpened) {
  GitPanelWindow w;
  for (int i = 0; i < 40; ++i) {
    w.repo.write("a.yml", std::to_string(i) + "\n");
    w.repo.commit("c" + std::to_string(i), 1700000000 + 60 * i);
  }
  w.link(w.repo.root);
  w.window.click("git-tab-history");
  w.refresh();
  auto &git = cg::panel(w.app());
  ASSERT_EQ(git.history.size(), 40u);
  w.window.click("git-commit-1");
  cg::close_project_diff_page(w.app());
  w.window.settle();
  auto win = w.window.window();
  ASSERT_TRUE(win.keystrokes("down"));
  w.window.settle();
  EXPECT_EQ(git.view.history_selection, 2u) << "the keys start at the pressed row";
  EXPECT_TRUE(git.view.history_keyboard_selection);
  ASSERT_TRUE(win.keystrokes("end"));
  w.window.settle();
  EXPECT_EQ(git.view.history_selection, 39u);
  EXPECT_TRUE(w.window.shown("git-commit-39")) << "the list follows the selection";
  ASSERT_TRUE(win.keystrokes("enter"));
  w.window.settle();
  ASSERT_TRUE(git.project_diff);
  EXPECT_EQ(git.project_diff->commit_subject, git.history[39].subject);
}

// The text of `what` once the pointer, moved away first, has rested on `id` past the tooltip
// delay.
std::string shown_after_resting_on(GitPanelWindow &w, const std::string &id,
                                   const std::string &what) {
  auto win = w.window.window();
  win.draw();
  win.mouse_move({1, 700});
  w.window.test().advance_clock(std::chrono::milliseconds(600));
  win.draw();
  if (!win.hover(id))
    return "<no element " + id + ">";
  w.window.test().advance_clock(std::chrono::milliseconds(600));
  win.draw();
  return win.text_of(what).value_or("<no " + what + ">");
}

std::string card_on(GitPanelWindow &w, const std::string &id) {
  return shown_after_resting_on(w, id, "git-commit-card");
}

std::size_t detail_reads(GitPanelWindow &w) {
  std::size_t n = 0;
  for (const auto &r : w.take_runs())
    n += r.find(" show -s ") != std::string::npos;
  return n;
}

// Hovering a commit never waits for git: the card shows what the row knows and fills in the
// whole message once the background read lands; a commit's card reads git once, the last
// commit's card again after the next full refresh.
TEST(GitPanelView, TheCommitCardFillsInTheWholeMessageWhenItsReadLands) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("Subject line\n\nThe body.", 1700000000);
  w.repo.run("git tag v1");
  w.repo.write("a.yml", "b\n");
  w.repo.commit("Second", 1700000100);
  w.link(w.repo.root);
  w.window.click("git-tab-history");
  w.refresh();
  w.take_runs();

  // Building the card runs no git; its read waits for the background.
  auto &git = cg::panel(w.app());
  const auto row = git.history.at(1);
  const gv::CommitCard card{row.hash, row.subject, row.author_name,        row.author_email,
                            row.time, row.tags,    gv::avatar_source(git), git.commit_details};
  (void)gv::commit_card_tooltip(gv::git_colors(w.app()), card)(w.window.window().window());
  EXPECT_EQ(detail_reads(w), 0u);
  EXPECT_FALSE(git.commit_details->find(row.hash));
  w.window.test().run_until_parked();
  EXPECT_EQ(detail_reads(w), 1u);
  ASSERT_TRUE(git.commit_details->find(row.hash));
  EXPECT_EQ(git.commit_details->find(row.hash)->message, "Subject line\n\nThe body.");

  const std::string whole = card_on(w, "git-commit-1");
  const std::string parts[] = {"Subject line", "The body.", "2023-11-14 22:13 UTC", "v1",
                               w.repo.run("git rev-parse --short=7 HEAD~1").substr(0, 7)};
  for (const auto &part : parts)
    EXPECT_NE(whole.find(part), std::string::npos) << part << " in " << whole;
  EXPECT_EQ(detail_reads(w), 0u) << "the first read is kept";
  {
    // The card stays while the pointer moves onto it; Copy SHA writes the whole sha.
    auto win = w.window.window();
    // No picture here: the card's placeholder is the plain 14 px circle, not a row's 16 px one.
    const auto avatar = win.find("git-commit-card-avatar");
    ASSERT_TRUE(avatar) << avatar.error().message;
    EXPECT_EQ(avatar->size, (gui::Size{14, 14}));
    auto copy = win.find("git-commit-card-copy");
    ASSERT_TRUE(copy) << copy.error().message;
    EXPECT_EQ(win.text_of("git-commit-card-copy").value_or(""), "Copy SHA");
    win.mouse_move(copy->center());
    win.mouse_down(copy->center());
    win.mouse_up(copy->center());
    const auto &item = w.window.test().platform().clipboard;
    ASSERT_TRUE(item && !item->texts.empty());
    EXPECT_EQ(item->texts.front(), row.hash);
    EXPECT_EQ(row.hash.size(), 40u);
    EXPECT_TRUE(win.find("git-commit-card")) << "the card does not close";
  }
  card_on(w, "git-commit-0");
  w.window.settle();
  EXPECT_NE(card_on(w, "git-commit-1").find("The body."), std::string::npos);
  w.window.settle();
  EXPECT_EQ(detail_reads(w), 1u) << "the other commit's card only";

  w.window.click("git-tab-changes");
  card_on(w, "git-previous-commit");
  w.window.settle();
  EXPECT_NE(card_on(w, "git-previous-commit").find("Second"), std::string::npos);
  w.repo.write("a.yml", "c\n");
  w.repo.commit("Third\n\nAnother body.", 1700000200);
  w.refresh();
  card_on(w, "git-previous-commit");
  w.window.settle();
  const std::string last = card_on(w, "git-previous-commit");
  EXPECT_NE(last.find("Another body."), std::string::npos) << last;
}

TEST(GitPanelView, TheChangesTreeShowsSectionsFilesAndCounts) {
  GitPanelWindow w;
  w.link_after(mixed_repository);
  EXPECT_EQ(text_of(w, "git-tab-changes"), "Changes(6)");
  for (const char *section : {"Conflicts", "Tracked", "Untracked"})
    EXPECT_TRUE(shown(w, std::string("git-section-") + section)) << section;
  EXPECT_EQ(entry_names(w), (std::vector<std::string>{"a.yml ", "b.yml ", "c.yml ", "new.yml ",
                                                      "n.yml ", "s.yml "}));
  EXPECT_EQ(text_of(w, "git-stage-all"), "Stage All");
  // The commit editor proposes from the status, and a conflict blocks the commit.
  EXPECT_EQ(gv::commit_button_look(w.app()).tooltip,
            "You must resolve conflicts before committing");

  // The tree view nests dir/c.yml under its folder; folding hides it.
  cg::panel(w.app()).prefs.tree_view = true;
  EXPECT_EQ(entry_names(w),
            (std::vector<std::string>{"a.yml", "c.yml", "b.yml", "new.yml", "n.yml", "s.yml"}));
  ASSERT_TRUE(shown(w, "git-dir-3"));
  EXPECT_EQ(text_of(w, "git-dir-3"), "dir");
  w.window.click("git-dir-3");
  EXPECT_EQ(entry_names(w),
            (std::vector<std::string>{"a.yml", "b.yml", "new.yml", "n.yml", "s.yml"}));
  // Collapsing a section keeps its header and its checkbox.
  w.window.click("git-section-Untracked");
  EXPECT_EQ(entry_names(w), (std::vector<std::string>{"a.yml", "b.yml", "new.yml"}));
  EXPECT_TRUE(shown(w, "git-section-Untracked-checkbox"));
}

std::string cached_names(git::testing::GitRepo &repo) {
  std::string out = repo.run("git diff --cached --name-only");
  return out;
}

TEST(GitPanelView, CheckboxesStageFilesFoldersSectionsAndRanges) {
  GitPanelWindow w;
  w.link_after("mkdir -p dir && echo x > dir/x.yml && echo y > dir/y.yml && echo b > b.yml && "
               "echo c > c.yml && git add -A && git commit -qm two && echo x2 > dir/x.yml && "
               "echo y2 > dir/y.yml && echo b2 > b.yml && echo c2 > c.yml && echo n > n.yml");
  // Tracked: b.yml, c.yml, dir/x.yml, dir/y.yml; Untracked: n.yml.
  ASSERT_EQ(entry_names(w),
            (std::vector<std::string>{"b.yml ", "c.yml ", "x.yml ", "y.yml ", "n.yml "}));
  // A cell made inert (its conflict marked resolved) keeps the default cursor over the row's.
  cg::panel(w.app()).resolved_conflicts = {"b.yml"};
  w.window.window().draw();
  {
    auto inert = w.window.window().find("git-entry-checkbox-0");
    auto live = w.window.window().find("git-entry-checkbox-1");
    ASSERT_TRUE(inert && live);
    EXPECT_EQ(w.window.window().cursor_at(inert->center()), gui::CursorStyle::arrow);
    EXPECT_EQ(w.window.window().cursor_at(live->center()), gui::CursorStyle::pointing_hand);
  }
  cg::panel(w.app()).resolved_conflicts.clear();
  w.window.window().draw();
  w.window.click("git-entry-checkbox-1");
  // The letters change before git has answered.
  EXPECT_EQ(cg::panel(w.app()).status->entries.size(), 5u);
  for (const auto &e : cg::panel(w.app()).status->entries) {
    if (e.path == "c.yml") {
      EXPECT_EQ(e.x, U'M');
    }
  }
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "c.yml\n");

  // A Shift-click stages the files between the last checkbox pressed and this one.
  w.window.window().draw();
  auto box = w.window.window().find("git-entry-checkbox-3");
  ASSERT_TRUE(box);
  w.window.window().mouse_down(box->center(), gui::MouseButton::left, 1, {.shift = true});
  w.window.window().mouse_up(box->center(), gui::MouseButton::left, 1, {.shift = true});
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "c.yml\ndir/x.yml\ndir/y.yml\n");

  // A section's checkbox stages all of its files; pressed again, it unstages them.
  w.window.click("git-section-Untracked-checkbox");
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "c.yml\ndir/x.yml\ndir/y.yml\nn.yml\n");
  w.window.click("git-section-Tracked-checkbox");
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "b.yml\nc.yml\ndir/x.yml\ndir/y.yml\nn.yml\n");
  w.window.click("git-section-Tracked-checkbox");
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "n.yml\n");

  // A folder's checkbox takes the folder's files.
  cg::panel(w.app()).prefs.tree_view = true;
  w.refresh();
  ASSERT_EQ(text_of(w, "git-dir-1"), "dir");
  w.window.click("git-dir-1-checkbox");
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "dir/x.yml\ndir/y.yml\nn.yml\n");
  // The folder's box decides from its files as they are at the press: one is unstaged after
  // the frame that drew the box fully checked, so the press stages rather than unstages.
  w.window.window().draw();
  auto dir_box = w.window.window().find("git-dir-1-checkbox");
  ASSERT_TRUE(dir_box);
  cg::press_entry_checkbox(w.app(), "dir/x.yml", false);
  w.window.window().mouse_down(dir_box->center(), gui::MouseButton::left);
  w.window.window().mouse_up(dir_box->center(), gui::MouseButton::left);
  w.finish();
  EXPECT_EQ(cached_names(w.repo), "dir/x.yml\ndir/y.yml\nn.yml\n");
}

TEST(GitPanelView, ACommitFromThePanelReachesGitAndTheFooter) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml && git add a.yml");
  EXPECT_EQ(text_of(w, "git-commit"), "Commit");
  EXPECT_EQ(gv::commit_button_look(w.app()).tooltip, "No commit message");
  w.window.click("git-commit-message");
  w.window.type("Tidy the folder");
  EXPECT_EQ(gv::commit_button_look(w.app()).tooltip, "Commit \u00b7 git commit");
  // Signoff and Skip Hooks from the menu reach git's argv.
  w.window.click("git-commit-menu");
  ASSERT_TRUE(shown(w, "git-commit-signoff"));
  EXPECT_TRUE(shown(w, "git-commit-amend"));
  w.window.click("git-commit-signoff");
  EXPECT_FALSE(shown(w, "git-commit-signoff"));
  w.window.click("git-commit-menu");
  w.window.click("git-commit-no-verify");
  EXPECT_EQ(gv::commit_button_look(w.app()).tooltip,
            "Commit \u00b7 git commit --signoff --no-verify");
  w.window.click("git-commit-message");
  w.take_runs();
  w.window.click("git-commit");
  w.finish();
  EXPECT_EQ(w.repo.run("git log -1 --format=%s"), "Tidy the folder\n");
  // The message field, still focused, is emptied with the message: what is typed next starts
  // a new one.
  ASSERT_EQ(w.app().shell.focus.focused_field.kind, FieldKind::GitCommitMessage);
  w.window.type("X");
  EXPECT_EQ(cg::commit_message(w.app()), "X");
  cg::set_commit_message(w.app(), "");
  bool saw = false;
  for (const auto &r : w.take_runs())
    saw = saw || r.find("commit -m Tidy the folder --signoff --no-verify") != std::string::npos;
  EXPECT_TRUE(saw);
  const std::string short_sha = w.repo.run("git rev-parse --short=7 HEAD").substr(0, 7);
  const std::string notice = text_of(w, "git-notice");
  EXPECT_EQ(notice.rfind("Committed ", 0), 0u) << notice;
  EXPECT_NE(notice.find(short_sha), std::string::npos) << notice;
  // The notice goes after 6 s.
  w.window.test().advance_clock(std::chrono::seconds(7));
  cg::poll_git_status(w.app());
  w.window.settle();
  EXPECT_FALSE(shown(w, "git-notice"));
  w.refresh();
  EXPECT_EQ(text_of(w, "git-previous-commit"), "Tidy the folder");
}

TEST(GitPanelView, AmendFillsTheMessageWithoutWaitingOnGit) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.run("git add -A && git commit -qm 'Subject line' -m 'The body.'");
  w.link(w.repo.root);
  // The subject read with the status goes in at once; the whole message follows.
  cg::set_commit_amend(w.app(), true);
  EXPECT_EQ(cg::commit_message(w.app()), "Subject line");
  w.window.settle();
  EXPECT_EQ(cg::commit_message(w.app()), "Subject line\n\nThe body.");
  EXPECT_TRUE(shown(w, "git-amend-notice"));
  EXPECT_FALSE(shown(w, "git-last-commit"));
  // What the user typed before the body arrived stays.
  cg::set_commit_amend(w.app(), false);
  cg::set_commit_message(w.app(), "");
  cg::set_commit_amend(w.app(), true);
  cg::set_commit_message(w.app(), "Mine");
  w.window.settle();
  EXPECT_EQ(cg::commit_message(w.app()), "Mine");
  w.window.click("git-amend-cancel");
  EXPECT_FALSE(cg::panel(w.app()).commit_amend);
  // From the commit menu.
  cg::set_commit_message(w.app(), "");
  w.window.click("git-commit-menu");
  w.window.click("git-commit-amend");
  EXPECT_TRUE(cg::panel(w.app()).commit_amend);
  EXPECT_EQ(cg::commit_message(w.app()), "Subject line\n\nThe body.");
}

std::string tooltip_of(GitPanelWindow &w, const std::string &id) {
  return shown_after_resting_on(w, id, "git-tooltip");
}

TEST(GitPanelView, TheSimpleTooltipSetsItsKeyHintApart) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.link(w.repo.root);
  ASSERT_EQ(tooltip_of(w, "git-tab-changes"), "Toggle Changes Tab1");
  auto win = w.window.window();
  const auto card = win.find("git-tooltip");
  const auto title = win.find("git-tooltip-title");
  const auto hint = win.find("git-tooltip-hint");
  ASSERT_TRUE(card && title && hint);
  EXPECT_FLOAT_EQ(hint->origin.x - (title->origin.x + title->size.width), 16);
  EXPECT_FLOAT_EQ(title->origin.x - card->origin.x, 9) << "8 px padding inside a 1 px border";
}

TEST(GitPanelView, EveryButtonNamesItsGitCommandOrWhyItCannotAct) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.write("b.yml", "b\n");
  w.repo.commit("two", 1700000100);
  w.repo.run("echo a2 > a.yml && git add a.yml && echo b2 > b.yml");
  w.link(w.repo.root);
  cg::set_commit_message(w.app(), "Message");
  struct Case {
    const char *id;
    const char *tooltip;
  };
  const std::vector<Case> idle = {
      {"git-tab-changes", "Toggle Changes Tab1"},
      {"git-tab-history", "Toggle History Tab2"},
      {"git-view-diff", "View DiffCtrl+G D"},
      {"git-stage-all", "git add --all"},
      {"git-commit", "Commit \u00b7 git commit"},
      {"git-remote", "No remote configured for repository \u00b7 add one and publish the branch"},
      {"git-uncommit", "Uncommit"},
      {"git-history-button", "Open Git Graph"},
      {"git-entry-checkbox-0", "Unstage"},
      {"git-entry-checkbox-1", "Stage"},
      {"git-section-Tracked-checkbox", "Stage All"},
  };
  for (const auto &c : idle)
    EXPECT_EQ(tooltip_of(w, c.id), c.tooltip) << c.id;
  // While an operation runs the buttons say why and do nothing.
  cg::panel(w.app()).operation = "Fetching";
  EXPECT_EQ(tooltip_of(w, "git-commit"), "Commit in progress");
  const auto before = w.repo.run("git diff --cached --name-only");
  for (const char *id : {"git-stage-all", "git-commit", "git-remote"}) {
    auto box = w.window.window().find(id);
    ASSERT_TRUE(box) << id;
    EXPECT_EQ(w.window.window().cursor_at(box->center()), gui::CursorStyle::not_allowed) << id;
    w.window.click(id);
  }
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), before);
  EXPECT_EQ(cg::panel(w.app()).operation, "Fetching");
}

// The remote button's word, icon, counts, tooltip and operation by how the branch stands; the
// upstream being gone is tested first.
TEST(GitPanelView, TheRemoteButtonSaysHowTheBranchStands) {
  using A = gv::RemoteButtonState::Action;
  struct Case {
    const char *name;
    bool upstream, gone, remotes;
    std::uint64_t ahead, behind;
    gv::RemoteButtonState want;
  };
  const std::vector<Case> cases = {
      {"gone while ahead",
       true,
       true,
       true,
       3,
       0,
       {"Republish", "expand_up.svg", false,
        "Upstream branch is gone \u00b7 re-publish branch to remote \u00b7 git push "
        "--set-upstream",
        A::push}},
      {"behind and ahead",
       true,
       false,
       true,
       1,
       2,
       {"Pull", std::nullopt, true, "Ahead and behind remote \u00b7 Pull \u00b7 git pull",
        A::pull}},
      {"behind",
       true,
       false,
       true,
       0,
       2,
       {"Pull", std::nullopt, true, "Behind remote \u00b7 Pull \u00b7 git pull", A::pull}},
      {"ahead",
       true,
       false,
       true,
       1,
       0,
       {"Push", std::nullopt, true, "Ahead of remote \u00b7 push committed changes \u00b7 git push",
        A::push}},
      {"even",
       true,
       false,
       true,
       0,
       0,
       {"Fetch", "arrow_circle.svg", false,
        "Not Ahead or Behind \u00b7 fetch updates from remote \u00b7 git fetch", A::fetch}},
      {"new branch",
       false,
       false,
       true,
       0,
       0,
       {"Publish", "expand_up.svg", false,
        "No Remote Upstream \u00b7 publish branch to remote \u00b7 git push --set-upstream",
        A::push}},
      {"no remote",
       false,
       false,
       false,
       0,
       0,
       {"Publish", "expand_up.svg", false,
        "No remote configured for repository \u00b7 add one and publish the branch", A::push}},
  };
  for (const auto &c : cases) {
    git::BranchHeader h;
    if (c.upstream)
      h.upstream = "origin/main";
    h.upstream_gone = c.gone;
    h.ahead = c.ahead;
    h.behind = c.behind;
    EXPECT_EQ(gv::remote_button_state(h, c.remotes), c.want) << c.name;
  }
  EXPECT_EQ(gv::remote_button_state(std::nullopt, true).label, "Publish") << "not loaded yet";

  // On the panel: the behind count, then the ahead count, the word last; the split button
  // casts its light shadow.
  GitPanelWindow w;
  w.link_after("git remote add origin https://example.invalid/r.git");
  auto &header = cg::panel(w.app()).status->header;
  header.upstream = "origin/main";
  header.behind = 2;
  header.ahead = 1;
  EXPECT_EQ(text_of(w, "git-remote"), "21Pull");
  auto win = w.window.window();
  const auto button = win.find("git-remote");
  ASSERT_TRUE(button);
  bool shadowed = false;
  for (const auto *sh : win.window().scene().all<gui::ShadowPrimitive>())
    shadowed =
        shadowed ||
        (sh->bounds.origin.x <= button->origin.x && sh->bounds.origin.y <= button->origin.y &&
         sh->bounds.right() >= button->right() && sh->bounds.bottom() >= button->bottom() &&
         sh->bounds.size.height < button->size.height + 8);
  EXPECT_TRUE(shadowed);
}

// The summary bar spreads its three items: View Diff at the left end, Stage All at the right
// end, the view options between them with room on both sides.
TEST(GitPanelView, TheSummaryBarSpreadsItsThreeItems) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  cg::panel(w.app()).prefs.diff_stats = false;
  ASSERT_TRUE(shown(w, "git-changes-summary"));
  auto win = w.window.window();
  const auto bar = win.find("git-changes-summary");
  const auto diff = win.find("git-view-diff");
  const auto options = win.find("git-view-options");
  const auto stage = win.find("git-stage-all-menu");
  ASSERT_TRUE(bar && diff && options && stage);
  EXPECT_GT(options->origin.x - diff->right(), 20);
  EXPECT_GT(win.find("git-stage-all")->origin.x - options->right(), 20);
  EXPECT_NEAR(options->origin.x - diff->right(),
              win.find("git-stage-all")->origin.x - 1 - options->right(), 2);
  EXPECT_NEAR(stage->right() + 1, bar->right() - 8, 1);
}

TEST(GitPanelView, TheDockHandleResizesThePanelOnEitherSide) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "docked right" : "docked left");
    cg::panel(w.app()).prefs.dock = right ? GitPanelDock::right : GitPanelDock::left;
    cg::notify_git_panel(w.app());
    w.window.settle();
    auto win = w.window.window();
    win.draw();
    const float before = w.app().layout.sidebar_width_px;
    auto handle = win.find("git-dock-resize");
    ASSERT_TRUE(handle);
    const gui::Point at = handle->center();
    const gui::Point to{at.x + (right ? -40.f : 40.f), at.y};
    win.mouse_down(at);
    win.mouse_move(to, gui::MouseButton::left);
    win.mouse_up(to);
    w.window.settle();
    EXPECT_EQ(w.app().layout.sidebar_width_px, before + 40.f);
  }
}

TEST(GitPanelView, TheCommitButtonSaysWhatACommitDoes) {
  struct Case {
    const char *setup;
    const char *message;
    bool amend;
    const char *label;
    const char *tooltip;
  };
  const Case cases[] = {
      {"echo b > a.yml && git add a.yml", "m", false, "Commit", "Commit \u00b7 git commit"},
      {"echo b > a.yml && git add a.yml", "m", true, "Amend", "Commit \u00b7 git commit --amend"},
      {"echo b > a.yml", "m", false, "Commit Tracked", "Commit \u00b7 git commit"},
      {"echo b > a.yml", "m", true, "Amend Tracked", "Commit \u00b7 git commit --amend"},
      {"echo n > n.yml", "m", false, "Commit Tracked", "No changes to commit"},
      {"echo n > n.yml", "m", true, "Amend Tracked", "Commit \u00b7 git commit --amend"},
      {"echo b > a.yml && git add a.yml", "  ", false, "Commit", "No commit message"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setup);
    GitPanelWindow w;
    w.link_after(c.setup);
    cg::set_commit_message(w.app(), c.message);
    cg::panel(w.app()).commit_amend = c.amend;
    const auto look = gv::commit_button_look(w.app());
    EXPECT_EQ(look.label, c.label);
    EXPECT_EQ(look.tooltip, c.tooltip);
    EXPECT_EQ(text_of(w, "git-commit"), c.label);
  }
}

// The commit modal places the panel's commit button: its label says what a commit does, a
// blocked one names why and does nothing, and its own chevron opens the options menu.
TEST(GitPanelView, TheCommitModalHasThePanelsCommitButton) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  w.window.click("git-expand-commit-modal");
  ASSERT_TRUE(w.app().shell.overlays.commit_modal_open);
  EXPECT_EQ(text_of(w, "git-modal-commit"), "Commit Tracked");
  EXPECT_EQ(tooltip_of(w, "git-modal-commit"), "No commit message");
  w.window.click("git-modal-commit");
  EXPECT_TRUE(w.app().shell.overlays.commit_modal_open) << "a blocked commit leaves the modal";
  EXPECT_FALSE(cg::panel(w.app()).notice_is_error && cg::panel(w.app()).notice);

  w.window.click("git-modal-commit-menu");
  ASSERT_TRUE(shown(w, "git-commit-signoff"));
  const auto rows = w.window.window().find_all("git-commit-signoff");
  EXPECT_EQ(std::ranges::count(rows, std::string("git-commit-signoff"), &gui::ElementRecord::id), 1)
      << "the panel's button lends its menu to the modal";
  w.window.click("git-commit-signoff");
  EXPECT_TRUE(cg::panel(w.app()).commit_signoff);
  EXPECT_TRUE(w.app().shell.overlays.commit_modal_open);

  w.window.click("git-commit-modal-message");
  w.window.type("Edit a");
  w.window.settle();
  EXPECT_EQ(tooltip_of(w, "git-modal-commit"), "Commit \u00b7 git commit --signoff");
  w.window.click("git-modal-commit");
  w.finish();
  EXPECT_FALSE(w.app().shell.overlays.commit_modal_open);
  EXPECT_EQ(w.repo.run("git log -1 --format=%s"), "Edit a\n");
}

// Ctrl+Enter in the modal's message is a commit attempt like the button's: it ends the modal,
// a refused one too (the refusal shows in the panel, the typed text stays).
TEST(GitPanelView, CtrlEnterInTheCommitModalCommitsAndClosesIt) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  w.window.click("git-expand-commit-modal");
  ASSERT_TRUE(w.app().shell.overlays.commit_modal_open);
  ASSERT_TRUE(w.window.window().keystrokes("ctrl-enter"));
  w.window.settle();
  EXPECT_FALSE(w.app().shell.overlays.commit_modal_open);
  EXPECT_EQ(cg::panel(w.app()).notice, "No commit message");

  w.window.click("git-expand-commit-modal");
  w.window.type("Edit a");
  ASSERT_TRUE(w.window.window().keystrokes("ctrl-enter"));
  w.finish();
  EXPECT_FALSE(w.app().shell.overlays.commit_modal_open);
  EXPECT_EQ(w.repo.run("git log -1 --format=%s"), "Edit a\n");
  EXPECT_EQ(cg::commit_message(w.app()), "");
}

// A process environment variable set for one test, put back after it.
class ScopedVariable {
public:
  ScopedVariable(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name))
      old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  const char *name_;
  std::optional<std::string> old_;
};

TEST(GitPanelFooter, APushThatOffersAPullRequestOpensThePageAndKeepsTheLog) {
  GitPanelWindow w;
  // A bare remote whose hook answers as hosting sites do; the remote's address is the hosting
  // site's, and pushes are sent to the bare repository instead.
  support::TempDir remote;
  const auto bare = remote.path() / "r.git";
  w.repo.run("git init -q --bare '" + bare.string() + "'");
  const auto hook = bare / "hooks" / "post-receive";
  support::write_text_file(hook, "#!/bin/sh\n"
                                 "echo >&2\n"
                                 "echo \"Create a pull request for 'topic' on the site by "
                                 "visiting:\" >&2\n"
                                 "echo \"     https://github.com/me/r/pull/new/topic\" >&2\n");
  std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
  w.link_after("git checkout -q -b topic && git remote add origin https://github.com/me/r.git && "
               "git config url.'" +
               bare.string() + "'.pushInsteadOf https://github.com/me/r.git");
  EXPECT_FALSE(shown(w, "git-notice-actions"));
  cg::start_push(w.app(), std::nullopt);
  w.finish();
  EXPECT_EQ(w.repo.run("git --git-dir='" + bare.string() + "' rev-parse topic"),
            w.repo.run("git rev-parse HEAD"));
  EXPECT_EQ(text_of(w, "git-notice"), "Pushed");
  // View Log first, then Create Pull Request.
  const auto log = w.window.window().find("git-notice-view-log");
  const auto pr = w.window.window().find("git-notice-create-pr");
  ASSERT_TRUE(log && pr);
  EXPECT_LT(log->origin.x, pr->origin.x);
  EXPECT_EQ(text_of(w, "git-notice-create-pr"), "Create Pull Request");
  EXPECT_NE(cg::panel(w.app()).remote_output.value_or("").find(
                "remote: Create a pull request for 'topic' on the site by visiting:"),
            std::string::npos);

  auto &opened = w.window.test().platform().opened_urls;
  opened.clear();
  w.window.click("git-notice-create-pr");
  w.window.settle();
  EXPECT_EQ(opened, std::vector<std::string>{"https://github.com/me/r/pull/new/topic"});
  EXPECT_FALSE(w.app().shell.overlays.remote_log_open);
  w.window.click("git-notice-view-log");
  w.window.settle();
  EXPECT_TRUE(w.app().shell.overlays.remote_log_open);
  w.window.click("git-remote-log-close");
  w.window.settle();
  EXPECT_FALSE(w.app().shell.overlays.remote_log_open);
  // A press on the notice clears it, and its actions with it.
  w.window.click("git-notice");
  w.window.settle();
  EXPECT_FALSE(shown(w, "git-notice"));
  EXPECT_FALSE(shown(w, "git-notice-actions"));
}

// A remote that is a folder on this machine has no pull request page: the push offers none.
TEST(GitPanelFooter, APushToALocalPathOffersNoPullRequest) {
  GitPanelWindow w;
  support::TempDir remote;
  const auto bare = remote.path() / "r.git";
  w.repo.run("git init -q --bare '" + bare.string() + "'");
  w.link_after("git remote add origin '" + bare.string() + "'");
  cg::start_push(w.app(), std::nullopt);
  w.finish();
  EXPECT_EQ(w.repo.run("git --git-dir='" + bare.string() + "' rev-parse main"),
            w.repo.run("git rev-parse HEAD"));
  EXPECT_EQ(text_of(w, "git-notice"), "Pushed");
  EXPECT_FALSE(shown(w, "git-notice-create-pr"));
}

TEST(GitPanelFooter, TheLastCommitRowOpensThatCommitsDiff) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.write("a.yml", "b\n");
  w.repo.commit("Change a", 1700000100);
  w.link(w.repo.root);
  ASSERT_EQ(text_of(w, "git-previous-commit"), "Change a");
  w.window.click("git-previous-commit");
  w.finish();
  w.window.settle();
  const auto &page = cg::panel(w.app()).project_diff;
  ASSERT_TRUE(page);
  EXPECT_TRUE(w.app().shell.tabs.project_diff_page_shown);
  ASSERT_TRUE(page->files);
  ASSERT_EQ(page->files->size(), 1u);
  EXPECT_EQ(page->files->front().path, "a.yml");
  EXPECT_NE(text_of(w, "git-commit-header-message").find("Change a"), std::string::npos);
}

TEST(GitPanelFooter, ACommitWithoutAnIdentitySaysWhatToDoAndKeepsGitsWholeMessage) {
  // No identity anywhere git looks: no global or system file, none in the repository.
  support::TempDir home;
  support::write_text_file(home.path() / "gitconfig", "");
  ScopedVariable global("GIT_CONFIG_GLOBAL", (home.path() / "gitconfig").string());
  ScopedVariable system("GIT_CONFIG_NOSYSTEM", "1");
  GitPanelWindow w;
  w.link_after("git config --unset user.name && git config --unset user.email && "
               "git config user.useConfigOnly true && echo b > a.yml && git add a.yml");
  w.window.click("git-commit-message");
  w.window.type("Fix");
  w.window.click("git-commit");
  w.finish();
  const auto &git = cg::panel(w.app());
  EXPECT_TRUE(git.notice_is_error);
  const std::string notice = text_of(w, "git-notice");
  EXPECT_EQ(notice, "Git does not know your name and e-mail yet. Set them in a terminal with git "
                    "config --global user.name \"Your Name\" and git config --global user.email "
                    "\"you@example.com\", then commit again.");
  // The whole notice shows, over several lines.
  const auto box = w.window.window().find("git-notice-text");
  ASSERT_TRUE(box);
  EXPECT_GT(box->size.height, 40);
  // Git's own words wait behind View Log.
  EXPECT_FALSE(shown(w, "git-notice-create-pr"));
  w.window.click("git-notice-view-log");
  w.window.settle();
  EXPECT_TRUE(w.app().shell.overlays.remote_log_open);
  const std::string log = git.remote_output.value_or("");
  EXPECT_EQ(log.rfind("Author identity unknown", 0), 0u) << log;
  EXPECT_NE(log.find("*** Please tell me who you are."), std::string::npos) << log;
  EXPECT_NE(log.find("git config --global user.email"), std::string::npos) << log;
  EXPECT_EQ(cg::commit_message(w.app()), "Fix") << "the message comes back";
  w.window.click("git-remote-log-close");
  w.window.settle();
  // Once git knows the user, the same press commits.
  w.repo.run("git config user.name 'Ada Tester' && git config user.email ada@example.com");
  w.window.click("git-commit");
  w.finish();
  EXPECT_EQ(w.repo.run("git log -1 --format=%s"), "Fix\n");
  EXPECT_FALSE(cg::panel(w.app()).notice_is_error);
}

// The status line and a notice of one line are caption rows: 11 px text on a 15 px line with
// 4 px above and below, 10 px in from the left and 8 px from the right.
TEST(GitPanelFooter, TheStatusLineAndAShortNoticeAreCaptionRows) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.write("a.yml", "b\n");
  w.link(w.repo.root);
  w.window.click("git-commit-message");
  w.window.type("Fix");
  w.window.click("git-commit");
  w.finish();
  ASSERT_FALSE(cg::panel(w.app()).notice_is_error);
  const auto notice = w.window.window().find("git-notice-text");
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->size.height, 23);
  cg::panel(w.app()).operation = "Committing";
  cg::notify_git_panel(w.app());
  w.window.settle();
  const auto line = w.window.window().find("git-status-line");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->size.height, 23);
  EXPECT_EQ(text_of(w, "git-status-line"), "Committing\u2026");
  cg::panel(w.app()).operation.reset();
}

TEST(GitPanelFooter, TheCoAuthorListStaysInsideTheWindow) {
  GitPanelWindow w;
  w.link_after("git -c user.name=Bo -c user.email=bo@example.com commit -q --allow-empty -m b && "
               "echo b > a.yml && git add a.yml");
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "docked right" : "docked left");
    cg::panel(w.app()).prefs.dock = right ? GitPanelDock::right : GitPanelDock::left;
    w.app().layout.sidebar_width_px = 240;
    w.window.settle();
    w.window.click("git-coauthor");
    w.window.test().run_until_parked();
    w.window.settle();
    ASSERT_TRUE(cg::panel(w.app()).co_author_candidates);
    const auto card = w.window.window().find("git-coauthor-picker");
    const auto button = w.window.window().find("git-coauthor");
    ASSERT_TRUE(card && button);
    const auto view = w.window.window().window().viewport_size();
    EXPECT_GE(card->origin.x, 0);
    EXPECT_LE(card->origin.x + card->size.width, view.width);
    EXPECT_GE(card->origin.y, 0);
    EXPECT_LE(card->origin.y + card->size.height, button->origin.y) << "it opens above";
    EXPECT_EQ(text_of(w, "git-coauthor-0"), "Bo <bo@example.com>");
    w.window.click("git-coauthor-0");
    w.window.settle();
    EXPECT_NE(cg::commit_message(w.app()).find("Co-authored-by: Bo <bo@example.com>"),
              std::string::npos);
    cg::set_commit_message(w.app(), "");
  }
}

TEST(GitChangesRows, GroupsSortsAndKeysTheRows) {
  using R = cg::ChangesRow::Kind;
  auto entry = [](std::string path, char x, char y) {
    ::selvor::git::StatusEntry e;
    e.path = std::move(path);
    e.x = static_cast<char32_t>(x);
    e.y = static_cast<char32_t>(y);
    return e;
  };
  const std::vector<::selvor::git::StatusEntry> entries = {
      entry("Zeta.yml", ' ', 'M'), entry("api/b.yml", 'M', ' '), entry("api/A.yml", ' ', 'M'),
      entry("new.yml", '?', '?'), entry("c.yml", 'U', 'U')};
  struct Case {
    const char *name;
    GitGroupBy group;
    GitSortBy sort;
    bool tree;
    std::vector<std::string> collapsed;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"by status",
       GitGroupBy::status,
       GitSortBy::path,
       false,
       {},
       {"h:Conflicts", "e:c.yml", "h:Tracked", "e:api/A.yml", "e:api/b.yml", "e:Zeta.yml",
        "h:Untracked", "e:new.yml"}},
      {"by file name",
       GitGroupBy::none,
       GitSortBy::name,
       false,
       {},
       {"e:api/A.yml", "e:api/b.yml", "e:c.yml", "e:new.yml", "e:Zeta.yml"}},
      {"tree",
       GitGroupBy::status,
       GitSortBy::path,
       true,
       {"Conflicts"},
       {"h:Conflicts", "h:Tracked", std::string("d:Tracked") + '\0' + "api", "e:api/A.yml",
        "e:api/b.yml", "e:Zeta.yml", "h:Untracked", "e:new.yml"}},
      {"by staging",
       GitGroupBy::staging,
       GitSortBy::path,
       false,
       {},
       {"h:Conflicts", "e:c.yml", "h:Staged", "e:api/b.yml", "h:Unstaged", "e:api/A.yml",
        "e:new.yml", "e:Zeta.yml"}},
  };
  for (const auto &c : cases) {
    cg::ChangesListInputs in;
    in.entries = &entries;
    in.group_by = c.group;
    in.sort_by = c.sort;
    in.tree_view = c.tree;
    in.collapsed_sections = &c.collapsed;
    std::vector<std::string> keys;
    std::size_t ordinal = 0;
    for (const auto &r : cg::changes_rows(in)) {
      keys.push_back(cg::changes_row_key(r));
      if (r.kind == R::entry) {
        EXPECT_EQ(r.ordinal, ordinal++) << c.name;
      }
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // Grouped by staging, an empty section keeps its header and a placeholder line.
  const std::vector<::selvor::git::StatusEntry> unstaged = {entry("a.yml", ' ', 'M')};
  cg::ChangesListInputs in;
  in.entries = &unstaged;
  in.group_by = GitGroupBy::staging;
  std::vector<std::string> keys;
  for (const auto &r : cg::changes_rows(in))
    keys.push_back(cg::changes_row_key(r));
  EXPECT_EQ(keys, (std::vector<std::string>{"h:Staged", "p:No staged changes yet", "h:Unstaged",
                                            "e:a.yml"}));
}

TEST(GitChangesRows, StagedStateOfASetOfFiles) {
  auto entry = [](char x, char y) {
    ::selvor::git::StatusEntry e;
    e.path = "f";
    e.x = static_cast<char32_t>(x);
    e.y = static_cast<char32_t>(y);
    return e;
  };
  struct Case {
    std::vector<::selvor::git::StatusEntry> entries;
    std::uint8_t state;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{entry('M', ' ')}, 2},
      {{entry('A', ' ')}, 2},
      {{entry('M', 'M')}, 1},
      {{entry(' ', 'M')}, 0},
      {{entry('?', '?')}, 0},
      {{entry('U', 'U')}, 0},
      {{entry('M', ' '), entry(' ', 'M')}, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cg::entries_staged_state(c.entries), c.state);
}

TEST(GitViewTexts, KeyHintsCountsAndAges) {
  const std::vector<std::pair<std::string, std::string>> hints = {
      {"escape", "Escape"},
      {"ctrl-shift-enter", "Ctrl-Shift-Enter"},
      {"shift-ctrl-a", "Ctrl-Shift-A"},
      {"cmd-super-k", "Super-K"},
      {"cmd-alt-p", "Super-Alt-P"},
      {"alt-pageup", "Alt-PageUp"},
      {"pageup", "PageUp"},
      {"pagedown", "PageDown"},
      {"f5", "F5"},
      {",", ","},
      {"ctrl--", "Ctrl--"},
      {"alt-shift--", "Alt-Shift--"},
      // A text ending in one "-" after a modifier is no keystroke: its last two parts are the key.
      {"ctrl-", "-"},
      {"alt-shift-", "Alt--"},
      {"-", "-"},
      {"", "-"},
      {"win-a", "A"},
      {"\xC3\x9F", "SS"},
      // Any first letter takes its upper case; the rest stays as written.
      {"alt-\xC3\xA9t\xC3\xA9", "Alt-\xC3\x89t\xC3\xA9"},
      {"\xD0\xB4", "\xD0\x94"},
  };
  for (const auto &[in, out] : hints)
    EXPECT_EQ(gv::key_hint_text(in), out) << in;
  EXPECT_EQ(gv::modifier_prefix_text({"Ctrl", "fn"}), "");
  EXPECT_EQ(gv::grouped_count(1234567), "1,234,567");
  EXPECT_EQ(gv::grouped_count(0), "0");
  EXPECT_EQ(gv::grouped_count(999), "999");
  const std::vector<std::pair<std::int64_t, std::string>> ages = {
      {-5, "just now"},         {59, "just now"},         {60, "1 minute ago"},
      {120, "2 minutes ago"},   {3600, "1 hour ago"},     {86400, "1 day ago"},
      {2592000, "1 month ago"}, {31536000, "1 year ago"}, {3 * 86400, "3 days ago"},
  };
  for (const auto &[age, text] : ages)
    EXPECT_EQ(gv::commit_age_text(1'000'000'000, 1'000'000'000 - age), text) << age;
}

// Sends one keystroke to the window and lets it settle.
void press(GitPanelWindow &w, const char *keys) {
  ASSERT_TRUE(w.window.window().keystrokes(keys)) << keys;
  w.window.settle();
}

std::string selected(GitPanelWindow &w) {
  return cg::panel(w.app()).view.selected_row_key.value_or("<none>");
}

TEST(GitPanelKeys, TheChangesListMovesFoldsStagesAndHandsOverTheFocus) {
  GitPanelWindow w;
  w.link_after("mkdir -p dir && echo x > dir/x.yml && echo b > b.yml && git add -A && "
               "git commit -qm two && echo x2 > dir/x.yml && echo b2 > b.yml && echo n > n.yml");
  cg::panel(w.app()).prefs.tree_view = true;
  cg::focus_changes_list(w.app());
  w.window.settle();
  // Rows: Tracked, dir, x.yml, b.yml, Untracked, n.yml.
  struct Step {
    const char *keys;
    std::string selected;
  };
  const std::string dir = std::string("d:Tracked") + '\0' + "dir";
  const std::vector<Step> steps = {
      {"down", dir},         {"down", "e:dir/x.yml"}, {"left", dir},      {"left", dir},
      {"down", "e:b.yml"},   {"left", "h:Tracked"},   {"down", dir},      {"down", "e:b.yml"},
      {"up", dir},           {"right", dir},          {"end", "e:n.yml"}, {"down", "e:n.yml"},
      {"home", "h:Tracked"}, {"up", "h:Tracked"},
  };
  for (const auto &s : steps) {
    press(w, s.keys);
    EXPECT_EQ(selected(w), s.selected) << s.keys;
  }
  // Space on the header stages the section; Space again unstages it.
  press(w, "space");
  w.finish();
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "b.yml\ndir/x.yml\n");
  press(w, "space");
  w.finish();
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "");
  // Shift+Down twice, then Shift+Space, stages the files of those rows.
  press(w, "down");
  press(w, "shift-down");
  press(w, "shift-down");
  press(w, "shift-space");
  w.finish();
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "b.yml\ndir/x.yml\n");
  // Tab goes to the message; Tab and Shift+Tab from there are the window's, so they leave the
  // panel's pair (which went round for ever); Alt+Up goes back to the list.
  press(w, "tab");
  EXPECT_EQ(w.app().shell.focus.focused_field.kind, FieldKind::GitCommitMessage);
  for (const char *key : {"tab", "shift-tab"}) {
    cg::focus_commit_message(w.app());
    press(w, key);
    EXPECT_NE(w.app().shell.focus.focused_field.kind, FieldKind::GitChanges) << key;
    EXPECT_NE(w.app().shell.focus.focused_field.kind, FieldKind::GitCommitMessage) << key;
  }
  cg::focus_commit_message(w.app());
  press(w, "alt-up");
  EXPECT_EQ(w.app().shell.focus.focused_field.kind, FieldKind::GitChanges);
  // Escape first closes an open menu of the panel (the commit menu here), then drops the focus.
  cg::panel(w.app()).commit_menu = cg::CommitMenu{};
  press(w, "escape");
  EXPECT_FALSE(cg::panel(w.app()).commit_menu);
  EXPECT_EQ(w.app().shell.focus.focused_field.kind, FieldKind::GitChanges);
  press(w, "escape");
  EXPECT_NE(w.app().shell.focus.focused_field.kind, FieldKind::GitChanges);
  // "2" and "1" switch the tabs from the changes list or the History tab; with nothing of the
  // panel focused on the Changes tab, and in the commit message, they are left to others.
  press(w, "2");
  EXPECT_FALSE(cg::panel(w.app()).history_tab);
  cg::focus_changes_list(w.app());
  press(w, "2");
  EXPECT_TRUE(cg::panel(w.app()).history_tab);
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none()) << "the History tab takes the focus";
  press(w, "1");
  EXPECT_FALSE(cg::panel(w.app()).history_tab);
  cg::focus_commit_message(w.app());
  press(w, "2");
  EXPECT_FALSE(cg::panel(w.app()).history_tab);
}

// The keys of a file row beside the arrows, one table in order: the keymap's stage and unstage
// bindings, Ctrl+Alt+Y's toggle, Ctrl+Alt+C's two paths, Delete asking before a discard, Enter
// opening what a press opens and Alt+Enter the file's own diff.
TEST(GitPanelKeys, TheRowKeysStageUnstageCopyDiscardAndOpen) {
  GitPanelWindow w;
  w.link_after("(echo b > a.yml)");
  cg::focus_changes_list(w.app());
  w.window.settle();
  press(w, "down");
  ASSERT_EQ(selected(w), "e:a.yml");
  auto &git = cg::panel(w.app());
  const std::string root = git.status->root;
  struct Step {
    const char *keys;
    std::string cached;
    std::string clipboard;
  };
  const std::vector<Step> steps = {
      {"alt-y", "a.yml\n", ""},
      {"alt-y", "a.yml\n", ""},
      {"alt-shift-y", "", ""},
      {"ctrl-alt-y", "a.yml\n", ""},
      {"ctrl-alt-y", "", ""},
      {"ctrl-alt-c", "", root + "/a.yml"},
      {"ctrl-alt-shift-c", "", "a.yml"},
  };
  for (const auto &s : steps) {
    press(w, s.keys);
    w.finish();
    w.refresh();
    EXPECT_EQ(w.repo.run("git diff --cached --name-only"), s.cached) << s.keys;
    const auto &clip = w.window.test().platform().clipboard;
    EXPECT_EQ(clip ? clip->text() : std::string(), s.clipboard) << s.keys;
    EXPECT_EQ(selected(w), "e:a.yml") << s.keys;
  }
  press(w, "enter");
  ASSERT_TRUE(git.project_diff) << "a press opens the project diff";
  EXPECT_FALSE(git.project_diff->target.path);
  cg::close_project_diff_page(w.app());
  cg::focus_changes_list(w.app());
  press(w, "alt-enter");
  ASSERT_TRUE(git.project_diff);
  EXPECT_EQ(git.project_diff->target.path, "a.yml");
  cg::close_project_diff_page(w.app());
  cg::focus_changes_list(w.app());
  w.window.settle();
  press(w, "delete");
  ASSERT_TRUE(git.confirmation) << "a discard asks first";
  EXPECT_EQ(support::read_text_file(w.repo.root / "a.yml"), "b\n");
  cg::run_git_confirmation(w.app());
  w.finish();
  EXPECT_EQ(support::read_text_file(w.repo.root / "a.yml"), "a\n");
}

// A changes list the sidebar hid takes no more keys: the first key clears its focus and goes on
// to the window, so nothing is selected or staged out of sight.
TEST(GitPanelKeys, AHiddenChangesListLetsTheKeysGo) {
  GitPanelWindow w;
  w.link_after("(echo b > a.yml)");
  cg::focus_changes_list(w.app());
  w.window.settle();
  press(w, "down");
  ASSERT_EQ(selected(w), "e:a.yml");
  w.app().layout.sidebar_collapsed = true;
  w.window.settle();
  for (const char *keys : {"ctrl-alt-y", "down"}) {
    press(w, keys);
    w.finish();
    w.refresh();
    EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "") << keys;
    EXPECT_TRUE(w.app().shell.focus.focused_field.is_none()) << keys;
  }
}

// Ctrl+G D and View Diff show every uncommitted change, even over a page of one file or of the
// staged changes alone.
TEST(GitPanelKeys, TheDiffKeyAndViewDiffShowEveryUncommittedChange) {
  GitPanelWindow w;
  w.link_after("(echo b > a.yml && echo c > b.yml && git add b.yml)");
  auto &git = cg::panel(w.app());
  const std::vector<std::pair<std::string, std::function<void()>>> roads = {
      {"ctrl-g d",
       [&] {
         press(w, "ctrl-g");
         press(w, "d");
       }},
      {"View Diff", [&] { w.window.click("git-view-diff"); }},
  };
  for (const auto &[road, go] : roads)
    for (auto scope : {::selvor::git::DiffScope::head, ::selvor::git::DiffScope::staged}) {
      cg::DiffTarget one;
      one.path = "a.yml";
      one.scope = scope;
      cg::open_diff_target(w.app(), one);
      w.finish();
      shell::drop_focus(w.app().shell);
      w.window.settle();
      go();
      w.finish();
      ASSERT_TRUE(git.project_diff) << road;
      EXPECT_EQ(git.project_diff->target, cg::DiffTarget{}) << road;
    }
}

TEST(GitPanelKeys, TheChordWaitsTwoSecondsForItsSecondKey) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  press(w, "ctrl-g");
  w.window.test().advance_clock(std::chrono::milliseconds(2100));
  press(w, "d");
  EXPECT_FALSE(cg::panel(w.app()).project_diff.has_value());
  // Typed into another field, Ctrl+G and its next key stay that field's.
  shell::focus_field(w.app().shell, FieldId::of(FieldKind::SidebarSearch));
  press(w, "ctrl-g");
  press(w, "d");
  EXPECT_FALSE(cg::panel(w.app()).project_diff.has_value());
  shell::drop_focus(w.app().shell);
  press(w, "ctrl-g");
  press(w, "d");
  EXPECT_TRUE(cg::panel(w.app()).project_diff.has_value());
}

// The panel's own Ctrl and Shift keys from the changes list and the message, in order on one
// repository: staging everything and back, answering a git question with Enter (the changes
// list's own Enter would open the row instead), the two ways to a bigger message box and the
// two commit keys.
TEST(GitPanelKeys, TheStageCommitAndMessageKeysOfTheChangesAndTheMessage) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  auto &app = w.app();
  auto &git = cg::panel(app);
  const auto staged = [&] { return w.repo.run("git diff --cached --name-only"); };
  const auto last_commit = [&] {
    return w.repo.run("git log -1 --format=%s") + w.repo.run("git rev-list --count HEAD");
  };
  struct Step {
    FieldKind focus;
    std::string before, message;
    const char *keys;
    std::function<std::string()> seen;
    std::string want;
  };
  const std::vector<Step> steps = {
      {FieldKind::GitChanges, "", "", "ctrl-space", staged, "a.yml\n"},
      {FieldKind::GitCommitMessage, "", "", "ctrl-shift-space", staged, ""},
      {FieldKind::GitChanges, "", "", "down delete", [&] { return git.confirmation ? "ask" : ""; },
       "ask"},
      {FieldKind::GitChanges, "", "", "enter",
       [&] {
         return support::read_text_file(w.repo.root / "a.yml") + (git.project_diff ? "diff" : "");
       },
       "a\n"},
      {FieldKind::GitChanges, "", "", "shift-escape",
       [&] { return app.shell.overlays.commit_modal_open ? "modal" : ""; }, "modal"},
      {FieldKind::GitChanges, "", "", "alt-shift-escape",
       [&] {
         return std::string(git.commit_editor_open ? "expanded" : "") +
                (app.shell.focus.focused_field.kind == FieldKind::GitCommitMessage ? " message"
                                                                                   : "");
       },
       "expanded message"},
      {FieldKind::GitChanges, "echo b > a.yml && git add a.yml", "two", "ctrl-enter", last_commit,
       "two\n2\n"},
      {FieldKind::GitChanges, "echo c > a.yml && git add a.yml", "three", "ctrl-shift-enter",
       last_commit, "three\n2\n"},
  };
  for (const auto &s : steps) {
    app.shell.overlays.commit_modal_open = false;
    git.commit_editor_open = false;
    if (!s.before.empty())
      w.repo.run(s.before);
    if (!s.message.empty())
      cg::set_commit_message(app, s.message);
    w.refresh();
    if (s.focus == FieldKind::GitChanges)
      cg::focus_changes_list(app);
    else
      cg::focus_commit_message(app);
    w.window.settle();
    press(w, s.keys);
    w.finish();
    EXPECT_EQ(s.seen(), s.want) << s.keys;
  }
}

// While the panel shows, the window hands the application's shortcuts on to the root handler,
// which must find them where the window found them: a binding made for the text fields fires
// from the URL field.
TEST(GitPanelKeys, AnApplicationShortcutOfTheTextFieldsFiresWhileThePanelShows) {
  GitPanelWindow w;
  w.link_after("true");
  ASSERT_TRUE(w.window.window().click("url-field"));
  w.window.settle();
  const auto *type = gui::action_registry().find("selvor::NewRequest");
  ASSERT_TRUE(type);
  auto &gui_app = w.window.test().app();
  std::vector<gui::KeyBinding> bindings(gui_app.keymap().bindings().begin(),
                                        gui_app.keymap().bindings().end());
  bindings.push_back(*gui::KeyBinding::create("ctrl-alt-j", gui::Action(*type),
                                              *gui::ContextPredicate::parse("TextInput")));
  gui_app.replace_keymap(std::move(bindings));
  const auto tabs = shell::tab_strip_order(w.app().shell).size();
  press(w, "ctrl-alt-j");
  EXPECT_EQ(shell::tab_strip_order(w.app().shell).size(), tabs + 1);
}

TEST(GitPanelKeys, EveryGitMenuAnswersTheArrowsHomeEndAndEnter) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml && git add a.yml");
  auto &git = cg::panel(w.app());
  struct Step {
    const char *keys;
    const char *highlighted;
  };
  // The commit menu: Amend, Signoff, Skip Hooks.
  git.view.commit_menu_open = true;
  w.window.window().window().refresh();
  w.window.settle();
  const std::vector<Step> steps = {
      {"down", "git-commit-amend"},           {"up", "git-commit-no-verify"},
      {"down", "git-commit-amend"},           {"end", "git-commit-no-verify"},
      {"home", "git-commit-amend"},           {"down", "git-commit-signoff"},
      {"shift-down", "git-commit-no-verify"},
  };
  for (const auto &s : steps) {
    press(w, s.keys);
    EXPECT_TRUE(cg::is_menu_nav_highlighted(s.highlighted)) << s.keys;
  }
  // Ctrl+Down is not the menu's.
  EXPECT_FALSE(cg::handle_menu_nav_key(w.app(), {"down", true, false, false}, true));
  press(w, "enter");
  EXPECT_TRUE(git.commit_no_verify);
  EXPECT_FALSE(git.view.commit_menu_open);
  // Enter on an entry of the co-author list closes that list too, like every git menu.
  git.co_author_candidates = std::vector<git::CoAuthor>{{"Bo", "bo@example.com"}};
  cg::begin_menu_nav_frame(true);
  bool chosen = false;
  cg::register_menu_nav_entry(
      "git-coauthor-0", [&](SelvorApp &) { chosen = true; }, false);
  ASSERT_TRUE(cg::move_menu_nav_highlight(1));
  EXPECT_TRUE(cg::handle_menu_nav_key(w.app(), {"enter", false, false, false}, true));
  EXPECT_TRUE(chosen);
  EXPECT_FALSE(git.co_author_candidates);
  // Opened again, the menu starts without a highlight; without a menu the keys go on.
  git.view.commit_menu_open = true;
  w.window.window().window().refresh();
  w.window.settle();
  EXPECT_FALSE(cg::is_menu_nav_highlighted("git-commit-no-verify"));
  EXPECT_FALSE(cg::handle_menu_nav_key(w.app(), {"enter", false, false, false}, true));
  git.view.commit_menu_open = false;
  w.window.window().window().refresh();
  w.window.settle();
  EXPECT_FALSE(cg::handle_menu_nav_key(w.app(), {"down", false, false, false}, false));
  // The stage menu, from the summary bar's chevron: with everything staged, "Stage All" is
  // disabled and the keys pass over it.
  w.window.click("git-stage-all-menu");
  press(w, "down");
  EXPECT_TRUE(cg::is_menu_nav_highlighted("git-menu-unstage-all"));
}

} // namespace
} // namespace selvor::testing
