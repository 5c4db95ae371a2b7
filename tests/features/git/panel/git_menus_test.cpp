/*
 * Checks the git panel's menus from two sides: the functions that turn panel state into rows, and
 * the same menus opened in a test window over a real repository. A test sets the repository up
 * with shell commands through link_after, or writes it first and then calls link, so that the
 * panel starts from a known status. The window steps then press, hover or type, let the work
 * settle, and read the result from the drawn boxes, the clipboard, the panel's state or git
 * itself. Row lists are reduced to RowLook values, which makes a whole menu comparable with a
 * table in one check.
 */
#include "domain/records/library_tree.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/graph/git_graph.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/changes_tree.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel_actions.h"
#include "gui/testing/headless_platform.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
namespace gv = ui::git;

// The part of an OptionRow that the tables compare. Enabled defaults to true, so a table spells
// the flag out only where it matters, as in {"git-history-menu-copy-tag", "Copy Tag", false}.
// Inside a vector, the defaulted comparison also makes the order of the rows count.
struct RowLook {
  std::string id, label;
  bool enabled = true;
  bool operator==(const RowLook &) const = default;
};

// Lets gtest print a mismatching row as its id, its quoted label and a disabled mark instead of
// raw bytes. It is found by argument-dependent lookup, so it has to stay in the namespace of
// RowLook.
std::ostream &operator<<(std::ostream &os, const RowLook &r) {
  return os << r.id << " \"" << r.label << "\"" << (r.enabled ? "" : " (disabled)");
}

// The action rows as a user sees them: separators and section labels left out.
std::vector<RowLook> actions(const std::vector<gv::OptionRow> &rows) {
  std::vector<RowLook> out;
  // A row that opens a submenu counts as enabled, since only the disabled state clears the flag.
  // Check marks and the rows inside a submenu are dropped here, so tests read those from the
  // OptionRow itself.
  for (const auto &r : rows)
    if (r.state == gv::OptionRow::State::enabled || r.state == gv::OptionRow::State::disabled ||
        r.state == gv::OptionRow::State::submenu)
      out.push_back({r.id, r.label, r.state != gv::OptionRow::State::disabled});
  return out;
}

// Returns a pointer into the given vector, or null when no row has the id; tests use the null to
// show that a row is absent. The pointer lives no longer than the vector: with a temporary list,
// use it within the same expression. Submenu rows are not searched, while labels, separators and
// disabled rows are.
const gv::OptionRow *row(const std::vector<gv::OptionRow> &rows, const std::string &id) {
  for (const auto &r : rows)
    if (r.id == id)
      return &r;
  return nullptr;
}

std::string clipboard(GitPanelWindow &w) {
  const auto &item = w.window.test().platform().clipboard;
  // A missing item and an item without texts both read as "<empty>", so a copy that did nothing
  // fails as a plain string mismatch. Only the first text is looked at.
  return item && !item->texts.empty() ? item->texts.front() : std::string("<empty>");
}

void right_click(GitPanelWindow &w, const std::string &id) {
  // Refresh and draw come before the lookup, so that the box belongs to the current state and not
  // to an earlier frame. If the id is not found, the ASSERT leaves only this helper and the
  // calling test carries on, which is why callers check for the menu afterwards.
  w.window.window().window().refresh();
  w.window.window().draw();
  auto box = w.window.window().find(id);
  ASSERT_TRUE(box) << id;
  w.window.window().mouse_down(box->center(), gui::MouseButton::right, 1, {});
  w.window.window().mouse_up(box->center(), gui::MouseButton::right, 1, {});
  w.window.settle();
}

TEST(GitMenus, TheEntryMenuReadsTheFileFromItsLetters) {
  struct Case {
    char32_t x, y;
    const char *discard;
    bool new_file, staged;
  };
  // x is the index letter and y the worktree letter. Staged holds only where y is blank: "A " is
  // staged and "AM" is not, though both are new files. A conflict pair does not follow its
  // letters: "AA" is not a new file and "DD" is not a restore, both read "Discard Changes". In
  // "AD" the added side wins and gives "Trash File".
  const std::vector<Case> cases = {
      {U'?', U'?', "Trash File", true, false},       {U' ', U'D', "Restore File", false, false},
      {U'A', U' ', "Trash File", true, true},        {U'A', U'M', "Trash File", true, false},
      {U'M', U' ', "Discard Changes", false, true},  {U'M', U'M', "Discard Changes", false, false},
      {U'U', U'U', "Discard Changes", false, false}, {U'A', U'A', "Discard Changes", false, false},
      {U'D', U'D', "Discard Changes", false, false}, {U'A', U'D', "Trash File", true, false},
      {U'D', U' ', "Restore File", false, true},     {U'R', U' ', "Discard Changes", false, true},
      {U' ', U'M', "Discard Changes", false, false},
  };
  for (const auto &c : cases) {
    const auto facts = cg::entry_menu_facts(c.x, c.y);
    // The label is made a std::string so that the comparison with the table's char pointer goes by
    // content and not by address. The letters are cast to char because C++20 deletes the streaming
    // of char32_t to a narrow stream.
    EXPECT_EQ(std::string(facts.discard_label), c.discard) << char(c.x) << char(c.y);
    EXPECT_EQ(facts.new_file, c.new_file) << char(c.x) << char(c.y);
    EXPECT_EQ(facts.staged, c.staged) << char(c.x) << char(c.y);
  }
}

TEST(GitMenus, TheEntryMenuOfAnUntrackedAndOfATrackedFile) {
  GitPanelWindow w;
  w.link_after("echo n > n.yml && echo b > a.yml && git add a.yml");
  const auto untracked = gv::entry_menu_rows(cg::panel(w.app()), "n.yml");
  ASSERT_TRUE(untracked);
  const auto tracked = gv::entry_menu_rows(cg::panel(w.app()), "a.yml");
  ASSERT_TRUE(tracked);
  EXPECT_EQ(actions(*untracked).front(), (RowLook{"git-entry-menu-stage", "Stage File"}));
  EXPECT_EQ(actions(*untracked)[1], (RowLook{"git-entry-menu-revert", "Trash File"}));
  EXPECT_TRUE(row(*untracked, "git-entry-menu-gitignore")->state == gv::OptionRow::State::enabled);
  // A new file has no history: no row and no separator before it.
  EXPECT_FALSE(row(*untracked, "git-entry-menu-history"));
  EXPECT_EQ(untracked->back().id, "git-entry-menu-view-file");
  EXPECT_EQ(actions(*tracked).front(), (RowLook{"git-entry-menu-stage", "Unstage File"}));
  EXPECT_TRUE(row(*tracked, "git-entry-menu-gitignore")->state == gv::OptionRow::State::disabled);
  EXPECT_EQ(tracked->back().id, "git-entry-menu-history");
  // A path that is not in the status yields no rows at all, rather than an empty menu. The last
  // window step below relies on the same rule.
  EXPECT_FALSE(gv::entry_menu_rows(cg::panel(w.app()), "gone.yml"));

  // From the window: a right press opens the menu at the row; the copy rows copy.
  right_click(w, "git-entry-1");
  ASSERT_TRUE(w.window.shown("git-entry-menu"));
  w.window.click("git-entry-menu-copy-relative");
  EXPECT_EQ(clipboard(w), "n.yml");
  // A chosen row closes the menu, so each further choice has to begin with another right press.
  EXPECT_FALSE(w.window.shown("git-entry-menu"));
  right_click(w, "git-entry-1");
  w.window.click("git-entry-menu-copy-path");
  EXPECT_EQ(clipboard(w), (w.repo.root / "n.yml").string());
  // Its ignore row writes the rule.
  right_click(w, "git-entry-1");
  w.window.click("git-entry-menu-gitignore");
  w.finish();
  // The leading slash ties the rule to the folder that holds .gitignore: a file called n.yml in a
  // subfolder would still show up.
  EXPECT_EQ(w.repo.run("cat .gitignore"), "/n.yml\n");
  // A file that left the status draws no menu while its target stays.
  cg::panel(w.app()).view.entry_menu_path = "gone.yml";
  // The target path is set by hand to a file the status does not have, which stands for a file
  // that went away while its menu was open.
  w.window.settle();
  EXPECT_FALSE(w.window.shown("git-entry-menu"));
}

TEST(GitMenus, TheChangesMenuFollowsTheStatusAndTheFolder) {
  struct Case {
    const char *name;
    std::string setup;
    std::vector<RowLook> rows;
  };
  // Builds the full expected menu from seven flags. Restore drives two rows, "Restore All Changes"
  // and "Discard Tracked Changes", which go on and off together; "View Stash" is enabled in all
  // the cases.
  auto rows = [](bool stage, bool unstage, bool restore, bool stash, bool tracked, bool pop,
                 bool trash) {
    return std::vector<RowLook>{
        {"git-menu-stage-all", "Stage All", stage},
        {"git-menu-unstage-all", "Unstage All", unstage},
        {"git-menu-restore-all", "Restore All Changes", restore},
        {"git-menu-stash", "Stash All", stash},
        {"git-menu-stash-tracked", "Stash Tracked", tracked},
        {"git-menu-stash-pop", "Stash Pop", pop},
        {"git-menu-stashes", "View Stash", true},
        {"git-menu-discard-tracked", "Discard Tracked Changes", restore},
        {"git-menu-trash-untracked", "Trash Untracked Files", trash},
    };
  };
  // In the last case git stash puts the edit of a.yml away, so only n.yml is left: "Stash Tracked"
  // is off as in the untracked case, and the waiting stash is what turns "Stash Pop" on.
  const std::vector<Case> cases = {
      // An index-side change is what restore and discard take.
      {"unstaged only", "echo b > a.yml", rows(true, false, false, true, true, false, false)},
      {"staged", "echo b > a.yml && git add a.yml",
       rows(false, true, true, true, true, false, false)},
      {"untracked only", "echo n > n.yml", rows(true, false, false, true, false, false, true)},
      {"a stash", "echo b > a.yml && git stash -q && echo n > n.yml",
       rows(true, false, false, true, false, true, true)},
  };
  for (const auto &c : cases) {
    // A new window for each case, so that no staged file or stash of an earlier setup reaches the
    // next one.
    GitPanelWindow w;
    w.link_after(c.setup);
    EXPECT_EQ(actions(gv::changes_menu_entries(cg::changes_menu_state(w.app(), std::nullopt))),
              c.rows)
        << c.name;
  }

  // "MM" and "M " both go to restore; a folder scope limits them, not the new files.
  GitPanelWindow w;
  // dir/d.yml is committed first so that its later edit is a tracked change. a.yml is staged with
  // "b" and then edited to "c", giving "MM"; dir/d.yml is only staged, giving "M "; n.yml stays
  // untracked.
  w.link_after("mkdir -p dir && echo d > dir/d.yml && git add -A && git commit -qm d && "
               "echo b > a.yml && git add a.yml && echo c > a.yml && echo e > dir/d.yml && "
               "git add dir/d.yml && echo n > n.yml");
  auto all = cg::changes_menu_state(w.app(), std::nullopt);
  EXPECT_EQ(all.tracked_paths, (std::vector<std::string>{"a.yml", "dir/d.yml"}));
  // The folder scope drops a.yml from the tracked paths and keeps dir/d.yml. n.yml remains in
  // new_paths although it lies outside dir.
  auto folder = cg::changes_menu_state(w.app(), cg::ChangesScope{"Tracked", "dir"});
  EXPECT_EQ(folder.tracked_paths, (std::vector<std::string>{"dir/d.yml"}));
  EXPECT_EQ(folder.new_paths, (std::vector<std::string>{"n.yml"}));
  EXPECT_EQ(folder.folder_absolute_path, (w.repo.root / "dir").string());
  const auto entries = gv::changes_menu_entries(folder);
  // The two copy rows belong to a folder: they appear with a scope, and the menu without one has
  // no path to copy.
  EXPECT_EQ(row(entries, "git-menu-copy-relative-path")->label, "Copy Relative Path");
  EXPECT_FALSE(row(gv::changes_menu_entries(cg::changes_menu_state(w.app(), std::nullopt)),
                   "git-menu-copy-path"));
  // The grouping decides the stash row.
  auto &prefs = cg::panel(w.app()).prefs;
  prefs.group_by = GitGroupBy::staging;
  EXPECT_TRUE(row(gv::changes_menu_entries(cg::changes_menu_state(w.app(), std::nullopt)),
                  "git-menu-stash-staged"));
  prefs.group_by = GitGroupBy::none;
  const auto none = gv::changes_menu_entries(cg::changes_menu_state(w.app(), std::nullopt));
  EXPECT_FALSE(row(none, "git-menu-stash-staged") || row(none, "git-menu-stash-tracked"));
  // Puts the grouping back after the two trials, because the window steps below draw their list
  // from these same preferences.
  prefs.group_by = GitGroupBy::status;

  // From the window: a folder's right press opens the panel menu on that folder.
  prefs.tree_view = true;
  w.refresh();
  right_click(w, "git-dir-1");
  ASSERT_TRUE(w.window.shown("git-panel-menu"));
  w.window.click("git-menu-copy-relative-path");
  EXPECT_EQ(clipboard(w), "dir");
  // "Stash All" opens the stash dialog with its field focused.
  right_click(w, "git-dir-1");
  w.window.click("git-menu-stash");
  EXPECT_EQ(cg::panel(w.app()).stash_dialog, 0);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitStashMessage));
}

TEST(GitMenus, TheStageMenuCardHoldsItsWidestRow) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml && git add a.yml");
  w.window.click("git-stage-all-menu");
  w.window.window().draw();
  const auto card = w.window.window().find("git-stage-menu");
  ASSERT_TRUE(card);
  // The card has to keep at least 8 px from the window's left edge, even though its width follows
  // its widest row.
  EXPECT_GE(card->origin.x, 8) << "inside the window";
  for (const char *id : {"git-menu-restore-all", "git-menu-discard-tracked",
                         "git-menu-trash-untracked", "git-menu-unstage-all"}) {
    const auto r = w.window.window().find(id);
    ASSERT_TRUE(r) << id;
    EXPECT_LE(r->origin.x + r->size.width, card->origin.x + card->size.width) << id;
    EXPECT_GE(r->origin.x, card->origin.x) << id;
    // One line at 1.618 times the 14 px text, on whole pixels: its hints unwrapped.
    EXPECT_EQ(r->size.height, 23) << id << ": one line, its hints unwrapped";
  }
}

// A row acts on a completed click: a press dragged off it and released elsewhere chooses
// nothing and leaves the menu open.
TEST(GitMenus, ARowRunsOnAClickNotOnThePress) {
  GitPanelWindow w;
  w.link_after("echo b > a.yml");
  w.window.click("git-stage-all-menu");
  auto win = w.window.window();
  win.draw();
  // Both boxes are read before the press, since the release point is worked out from the card and
  // has to lie outside every row.
  const auto box = win.find("git-menu-stash");
  const auto card = win.find("git-stage-menu");
  ASSERT_TRUE(box && card);
  win.mouse_down(box->center(), gui::MouseButton::left, 1, {});
  // Settling between press and release gives an action wrongly bound to the press the chance to
  // run and be seen. Without it the next check could pass too early.
  w.window.settle();
  EXPECT_EQ(cg::panel(w.app()).stash_dialog, cg::stash_dialog_closed) << "the press alone";
  EXPECT_TRUE(w.window.shown("git-stage-menu"));
  // Halfway across the card and 2 px above its top edge: with a card at y 300 the release lands at
  // 298, close by but on no row.
  const gui::Point outside{card->origin.x + card->size.width / 2, card->origin.y - 2};
  win.mouse_move(outside, gui::MouseButton::left);
  win.mouse_up(outside, gui::MouseButton::left, 1, {});
  w.window.settle();
  EXPECT_EQ(cg::panel(w.app()).stash_dialog, cg::stash_dialog_closed) << "released off the row";
  EXPECT_TRUE(w.window.shown("git-stage-menu"));
  w.window.click("git-menu-stash");
  // An open dialog holds 0 here, while stash_dialog_closed is the value for none; the check is
  // therefore for the number and not for true or false.
  EXPECT_EQ(cg::panel(w.app()).stash_dialog, 0);
  EXPECT_FALSE(w.window.shown("git-stage-menu"));
}

// A press dragged off the button and released elsewhere does nothing; a completed click acts.
void press_and_drag_off(GitPanelWindow &w, const std::string &id) {
  auto win = w.window.window();
  win.draw();
  const auto box = win.find(id);
  ASSERT_TRUE(box) << id;
  win.mouse_down(box->center(), gui::MouseButton::left, 1, {});
  // Lets anything the press alone would start run before the pointer moves away, so the caller's
  // check that nothing happened has something to catch.
  w.window.settle();
  // The release lands 40 px above the button's top edge, at the middle of its width.
  const gui::Point away{box->origin.x + box->size.width / 2, box->origin.y - 40};
  win.mouse_move(away, gui::MouseButton::left);
  win.mouse_up(away, gui::MouseButton::left, 1, {});
  w.window.settle();
}

TEST(GitMenus, TheSplitButtonsActOnAClickNotOnThePress) {
  GitPanelWindow w;
  // The remote is a bare repository beside the working one, so a push can really succeed. Nothing
  // has been pushed yet, and the staged a.yml gives the commit case something to commit.
  w.link_after("git init -q --bare ../remote.git && git remote add origin ../remote.git && "
               "echo b > a.yml && git add a.yml");
  w.window.click("git-commit-message");
  w.window.type("Tidy");
  // Read once, before the loop. It stays a valid reference for the commit case because none of the
  // cases before it makes a commit. The trailing newline does no harm, as both sides come from the
  // same command.
  const std::string head = w.repo.run("git rev-parse HEAD");
  struct Case {
    const char *id;
    // Asked twice in each case, after the dragged press and after the real click, so it has to
    // read the state at the time of the call and not a value captured earlier.
    std::function<bool()> acted;
  } cases[] = {
      {"git-commit-menu", [&] { return cg::panel(w.app()).view.commit_menu_open; }},
      {"git-remote-menu", [&] { return cg::panel(w.app()).view.remote_menu_open; }},
      // The branch has no upstream yet: the button publishes it.
      {"git-remote",
       [&] {
         auto runs = w.take_runs();
         return std::ranges::any_of(runs,
                                    [](const std::string &r) { return r.find("push") != r.npos; });
       }},
      {"git-commit", [&] { return w.repo.run("git rev-parse HEAD") != head; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    w.window.settle();
    press_and_drag_off(w, c.id);
    w.finish();
    EXPECT_FALSE(c.acted()) << "released off the button";
    w.window.click(c.id);
    w.finish();
    EXPECT_TRUE(c.acted());
    // The menu cases leave their menu open, and it has to go before the next case presses its own
    // button.
    shell::dismiss_overlays(w.app().shell);
  }
}

TEST(GitMenus, TheHistoryMenuOfACommitAndOfATag) {
  struct Case {
    const char *name;
    std::vector<std::string> tags;
    std::optional<std::string> ref;
    bool on_graph;
    std::vector<RowLook> rows;
  };
  const std::string sha = "0123456789abcdef0123456789abcdef01234567";
  const std::vector<Case> cases = {
      {"no tag",
       {},
       std::nullopt,
       false,
       {{"git-history-menu-view", "View Diff"},
        {"git-history-menu-copy", "Copy SHA"},
        {"git-history-menu-copy-tag", "Copy Tag", false},
        {"git-history-menu-graph", "Show in Git Graph"}}},
      {"one tag",
       {"v1"},
       std::nullopt,
       true,
       {{"git-history-menu-view", "View Diff"},
        {"git-history-menu-copy", "Copy SHA"},
        {"git-history-menu-copy-tag", "Copy Tag: v1"}}},
      {"a tag chip",
       {"v1", "v2"},
       "v2",
       false,
       {{"git-history-menu-view", "View Diff"},
        {"git-history-menu-copy", "Copy SHA"},
        {"git-history-menu-copy-ref", "Copy Ref Name"},
        {"git-history-menu-graph", "Show in Git Graph"}}},
  };
  for (const auto &c : cases) {
    cg::CommitMenu menu;
    menu.sha = sha;
    menu.tags = c.tags;
    menu.ref_name = c.ref;
    menu.on_graph_page = c.on_graph;
    const auto rows = gv::history_menu_rows(menu);
    // The heading names the ref when the menu was opened on a tag chip, otherwise the commit with
    // its sha cut to seven characters: "0123456789abcdef..." becomes "Commit 0123456". A shorter
    // sha, like the "abc" below, is shown whole.
    EXPECT_EQ(rows.front().label, c.ref ? "Ref " + *c.ref : std::string("Commit 0123456"))
        << c.name;
    EXPECT_EQ(actions(rows), c.rows) << c.name;
  }
  // Three tags: a submenu with one row each.
  cg::CommitMenu menu;
  menu.sha = "abc";
  menu.tags = {"a", "b", "c"};
  const auto rows = gv::history_menu_rows(menu);
  EXPECT_EQ(rows.front().label, "Commit abc");
  const auto *sub = row(rows, "git-history-menu-copy-tag");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->state, gv::OptionRow::State::submenu);
  EXPECT_EQ(actions(sub->submenu), (std::vector<RowLook>{{"git-history-menu-copy-tag-0", "a"},
                                                         {"git-history-menu-copy-tag-1", "b"},
                                                         {"git-history-menu-copy-tag-2", "c"}}));

  // From the window: a right press on a tag chip, then its rows.
  GitPanelWindow w;
  // The commit and its tags are made before link, so the history the panel reads already has all
  // three tags on its first row.
  w.repo.write("a.yml", "a\n");
  w.repo.commit("First", 1700000000);
  w.repo.run("git tag v1 && git tag v2 && git tag v3");
  w.link(w.repo.root);
  w.window.click("git-tab-history");
  w.refresh();
  right_click(w, "git-commit-0-tag-1");
  ASSERT_TRUE(w.window.shown("git-history-menu"));
  w.window.click("git-history-menu-copy-ref");
  // The expected text comes from the panel's own history and not from a literal "v2". The check is
  // that chip 1 copies tag 1, whatever order the tags are listed in.
  EXPECT_EQ(clipboard(w), cg::panel(w.app()).history.at(0).tags.at(1));
  right_click(w, "git-commit-0");
  w.window.click("git-history-menu-copy-tag");
  ASSERT_TRUE(w.window.shown("git-history-menu-copy-tag-2"));
  w.window.click("git-history-menu-copy-tag-2");
  EXPECT_EQ(clipboard(w), cg::panel(w.app()).history.at(0).tags.at(2));
  // A choice inside the submenu closes the whole menu and not just the submenu.
  EXPECT_FALSE(cg::panel(w.app()).commit_menu);
  // The submenu opens under the pointer and closes when the pointer goes to another row.
  right_click(w, "git-commit-0");
  auto win = w.window.window();
  win.draw();
  ASSERT_TRUE(win.hover("git-history-menu-copy-tag"));
  w.window.settle();
  EXPECT_TRUE(w.window.shown("git-history-menu-copy-tag-0"));
  ASSERT_TRUE(win.hover("git-history-menu-view"));
  w.window.settle();
  EXPECT_FALSE(w.window.shown("git-history-menu-copy-tag-0"));
  w.window.click("git-history-menu-copy");
  // rev-parse prints the 40 digits and a newline; substr cuts the newline off, as the copied sha
  // has none.
  EXPECT_EQ(clipboard(w), w.repo.run("git rev-parse HEAD").substr(0, 40));

  // With the Git Graph in front, a history row's menu is still the panel's and offers the
  // graph; a tag's menu is left as it opened.
  cg::open_git_graph_page(w.app());
  w.window.settle();
  // Without the graph page really in front, the next check of on_graph_page would pass and prove
  // nothing.
  ASSERT_TRUE(w.app().shell.tabs.git_graph_page_shown);
  right_click(w, "git-commit-0");
  ASSERT_TRUE(cg::panel(w.app()).commit_menu);
  EXPECT_FALSE(cg::panel(w.app()).commit_menu->on_graph_page);
  EXPECT_TRUE(w.window.shown("git-history-menu-graph"));
  right_click(w, "git-commit-0-tag-0");
  ASSERT_TRUE(cg::panel(w.app()).commit_menu);
  EXPECT_TRUE(cg::panel(w.app()).commit_menu->on_graph_page);
}

// The one keyboard of the git menus on the file, commit and remote menus: Home and End light the
// first and the last row that can act, Enter runs the lit row and closes the menu.
TEST(GitMenus, TheFileCommitAndRemoteMenusAnswerTheKeys) {
  GitPanelWindow w;
  // The remote only has to exist for its menu to offer its rows. Its address is never contacted,
  // because the keys below only light rows and Escape closes the menu.
  w.link_after("git remote add origin /nowhere && echo b > a.yml");
  struct Case {
    const char *name;
    std::function<void()> open;
    const char *card, *first, *last;
  };
  const Case cases[] = {
      {"file", [&] { right_click(w, "git-entry-0"); }, "git-entry-menu", "git-entry-menu-stage",
       "git-entry-menu-history"},
      {"commit",
       [&] {
         w.window.click("git-tab-history");
         w.refresh();
         right_click(w, "git-commit-0");
       },
       "git-history-menu", "git-history-menu-view", "git-history-menu-graph"},
      {"remote",
       [&] {
         // The case before left the history tab in front. Going back to the changes tab also
         // serves the Enter step after the loop, which needs the file rows again.
         w.window.click("git-tab-changes");
         w.refresh();
         w.window.click("git-remote-menu");
       },
       "git-remote-menu-card", "git-menu-fetch", "git-menu-force-push"},
  };
  auto key = [&](const char *k) {
    ASSERT_TRUE(w.window.window().keystrokes(k)) << k;
    w.window.settle();
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_TRUE(w.window.shown(c.card));
    // The walk touches both ends and both wraps: End to the last row, Home to the first, Up round
    // to the last, Down round to the first.
    key("end");
    EXPECT_TRUE(cg::is_menu_nav_highlighted(c.last));
    key("home");
    EXPECT_TRUE(cg::is_menu_nav_highlighted(c.first));
    key("up");
    EXPECT_TRUE(cg::is_menu_nav_highlighted(c.last)) << "Up from the first row wraps";
    key("down");
    EXPECT_TRUE(cg::is_menu_nav_highlighted(c.first));
    key("escape");
    EXPECT_FALSE(w.window.shown(c.card));
  }
  // Enter runs the lit row: the file menu's first stages the file.
  right_click(w, "git-entry-0");
  // In a menu just opened no row is lit yet, so the first Down lights the first row, "Stage File",
  // and not the second.
  key("down");
  key("enter");
  w.finish();
  EXPECT_FALSE(w.window.shown("git-entry-menu"));
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "a.yml\n");
}

// The menu card's own edges: a long list stops at three quarters of the window and scrolls,
// and a row's description shows in a card beside the menu, not in the row (the panel is docked
// on the left: on the menu's right).
TEST(GitMenus, ALongMenuScrollsAndADetailShowsBesideTheMenu) {
  GitPanelWindow w;
  // "true" is a command that does nothing and succeeds. It starts the chain so that each of the 60
  // additions can begin with " && ".
  std::string remotes = "true";
  for (int i = 0; i < 60; ++i)
    remotes += " && git remote add r" + std::to_string(i) + " /nowhere/" + std::to_string(i);
  w.link_after(remotes + " && echo b > a.yml");
  w.window.click("git-remote-menu");
  w.window.click("git-menu-fetch-from");
  ASSERT_TRUE(w.window.shown("git-remote-pick-59"));
  const auto card = w.window.window().find("git-remote-menu-card");
  const auto last = w.window.window().find("git-remote-pick-59");
  ASSERT_TRUE(card && last);
  const float window_height = w.window.window().window().viewport_size().height;
  // The half pixel allows for rounding: in a window 801 px high the limit is 600.75, and a card
  // rounded up to 601 still passes.
  EXPECT_LE(card->size.height, 0.75f * window_height + 0.5f);
  EXPECT_GE(card->origin.y, 0);
  // The last row is laid out, and so can be found, but its top lies below the card's bottom edge:
  // the list overflows and the card does not grow.
  EXPECT_GT(last->origin.y, card->origin.y + card->size.height) << "the rest waits below";
  // Closes the remote menu first, so that the commit menu is opened and measured alone.
  ASSERT_TRUE(w.window.window().keystrokes("escape"));
  w.window.settle();

  w.window.click("git-commit-menu");
  ASSERT_TRUE(w.window.shown("git-commit-no-verify-detail"));
  const auto menu = w.window.window().find("git-commit-menu-card");
  // This local hides the row() helper for the rest of the test.
  const auto row = w.window.window().find("git-commit-no-verify");
  const auto detail = w.window.window().find("git-commit-no-verify-detail-card");
  ASSERT_TRUE(menu && row && detail);
  EXPECT_GE(detail->origin.x, menu->origin.x + menu->size.width);
  EXPECT_EQ(detail->origin.y, row->origin.y) << "tops aligned";
  EXPECT_EQ(w.window.window().text_of("git-commit-no-verify-detail").value_or("<missing>"),
            "git commit --no-verify");
  EXPECT_LT(row->size.height, 30) << "one line: the description is not under the label";
}

// A submenu hangs outside the card that limits its menu: its own list stops at three quarters
// of the window and scrolls.
TEST(GitMenus, ALongSubmenuScrollsInsideTheWindow) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("First", 1700000000);
  std::string tags = "true";
  for (int i = 0; i < 60; ++i)
    tags += " && git tag t" + std::to_string(i);
  // All 60 tags sit on the one commit, and they are made before link so that the panel's first
  // read of the history has them.
  w.repo.run(tags);
  w.link(w.repo.root);
  w.window.click("git-tab-history");
  w.refresh();
  right_click(w, "git-commit-0");
  w.window.click("git-history-menu-copy-tag");
  ASSERT_TRUE(w.window.shown("git-history-menu-copy-tag-59"));
  const auto card = w.window.window().find("git-history-menu-copy-tag-submenu-list");
  const auto last = w.window.window().find("git-history-menu-copy-tag-59");
  ASSERT_TRUE(card && last);
  const float window_height = w.window.window().window().viewport_size().height;
  EXPECT_LE(card->size.height, 0.75f * window_height + 0.5f);
  EXPECT_GT(last->origin.y, card->origin.y + card->size.height) << "the rest waits below";
}

TEST(GitMenus, TheRemoteMenuPicksARemote) {
  // Index 1 is "Fetch From", as the full list below shows. The argument decides whether it can be
  // used: disabled with false, enabled with true.
  EXPECT_FALSE(actions(gv::remote_menu_rows(false))[1].enabled);
  EXPECT_EQ(actions(gv::remote_menu_rows(true)),
            (std::vector<RowLook>{{"git-menu-fetch", "Fetch"},
                                  {"git-menu-fetch-from", "Fetch From"},
                                  {"git-menu-pull", "Pull"},
                                  {"git-menu-pull-rebase", "Pull (Rebase)"},
                                  {"git-menu-push", "Push"},
                                  {"git-menu-push-to", "Push To"},
                                  {"git-menu-force-push", "Force Push"}}));
  EXPECT_EQ(actions(gv::remote_pick_rows("fetch", {"origin"})),
            (std::vector<RowLook>{{"git-remote-pick-0", "origin"}}));
  // The "All" row comes with a fetch from two or more remotes. A single remote gets no such row,
  // and a push never ends in one here: with the same two remotes its last row is "backup".
  EXPECT_EQ(actions(gv::remote_pick_rows("fetch", {"origin", "backup"})).back(),
            (RowLook{"git-remote-pick-all", "All"}));
  EXPECT_EQ(actions(gv::remote_pick_rows("push", {"origin", "backup"})).back(),
            (RowLook{"git-remote-pick-1", "backup"}));
  // With no remotes the list still starts with its heading, so front() is valid.
  EXPECT_EQ(gv::remote_pick_rows("push", {}).front().label, "Pick which remote to push to");

  // From the window: "Push To" keeps the menu open and asks; the remote's row pushes there.
  GitPanelWindow w;
  auto &elsewhere = w.another_repo();
  elsewhere.run("git init -q --bare backup.git");
  const auto backup = elsewhere.root / "backup.git";
  w.link_after("git remote add backup " + backup.string());
  w.window.click("git-remote-menu");
  ASSERT_TRUE(w.window.shown("git-remote-menu-card"));
  w.window.click("git-menu-push-to");
  ASSERT_TRUE(w.window.shown("git-remote-pick-0"));
  w.window.click("git-remote-pick-0");
  w.finish();
  // rfind with position 0 tests for a prefix: it gives 0 only if the notice starts with the text,
  // and whatever follows is left open.
  EXPECT_EQ(cg::panel(w.app()).notice.value_or("").rfind("Pushed to backup", 0), 0u)
      << cg::panel(w.app()).notice.value_or("");
  EXPECT_FALSE(elsewhere.run("git -C backup.git branch --list main").empty());
}

TEST(GitMenus, ViewOptionsChangeTheListAndAreSaved) {
  // The tree view has no sort rows, so the list form is used for the check marks below.
  EXPECT_FALSE(row(gv::view_options_rows(true, false, GitGroupBy::status), "git-sort-path"));
  const auto list = gv::view_options_rows(false, true, GitGroupBy::none);
  EXPECT_TRUE(row(list, "git-sort-name")->checked);
  EXPECT_TRUE(row(list, "git-group-none")->checked);
  EXPECT_TRUE(row(list, "git-view-list")->checked);

  GitPanelWindow w;
  w.link_after("mkdir -p dir && echo d > dir/d.yml && echo b > a.yml");
  // The lambda returns a copy, so each call reads the settings as they are at that moment, and the
  // value kept in "before" does not change along with them.
  const auto settings = [&] { return w.app().settings.git_panel; };
  w.window.click("git-view-options");
  ASSERT_TRUE(w.window.shown("git-view-options-menu"));
  w.window.click("git-view-tree");
  EXPECT_TRUE(settings().tree_view);
  // The choice has to reach both places: the saved settings and the preferences the open panel
  // draws from.
  EXPECT_TRUE(cg::panel(w.app()).prefs.tree_view);
  w.refresh();
  EXPECT_TRUE(w.window.shown("git-dir-3"));
  // Choosing what is already set changes nothing.
  const auto before = settings();
  cg::choose_view_option(w.app(), cg::ViewOption::tree);
  EXPECT_EQ(settings(), before);
  w.window.click("git-view-options");
  w.window.click("git-group-staging");
  w.refresh();
  EXPECT_TRUE(w.window.shown("git-section-Unstaged"));
  EXPECT_EQ(settings().group_by, GitGroupBy::staging);
}

TEST(GitMenus, TheCoAuthorPickerTogglesTrailers) {
  GitPanelWindow w;
  // Bo's name is given for this one empty commit only, so the log holds an author other than the
  // repository's own user for the picker to offer.
  w.link_after("git -c user.name=Bo -c user.email=bo@example.com commit -q --allow-empty -m bo && "
               "echo b > a.yml && git add a.yml");
  // A reference to the live panel, which the loop below polls. It can share its name with the git
  // namespace because a lookup in front of :: ignores variables.
  auto &git = cg::panel(w.app());
  w.window.click("git-coauthor");
  // The candidates arrive from a read that runs on its own, so the test waits in steps of 10 ms,
  // 500 at most, about 5 seconds. If they never come the loop just ends and the next ASSERT
  // reports it.
  for (int i = 0; i < 500 && !git.co_author_candidates; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    w.window.test().run_until_parked();
  }
  w.window.settle();
  ASSERT_TRUE(w.window.shown("git-coauthor-0"));
  w.window.click("git-coauthor-0");
  // The message was empty, so the two newlines are what the trailer brings along: git expects a
  // blank line between the text and its trailers.
  EXPECT_EQ(cg::commit_message(w.app()), "\n\nCo-authored-by: Bo <bo@example.com>");
  EXPECT_FALSE(git.co_author_candidates);
  EXPECT_TRUE(git::message_has_co_author(cg::commit_message(w.app())));
  // The trailer key is matched with its exact capitals, so the lower-case spelling does not count.
  // The line match below does accept a line that ends in CRLF.
  EXPECT_FALSE(git::message_has_co_author("Fix\n\nco-authored-by: Bo <bo@example.com>"));
  EXPECT_TRUE(git::message_has_line("Fix\r\nCo-authored-by: Bo <b>\r\n", "Co-authored-by: Bo <b>"));
  // Closed before its read lands, the list stays closed.
  cg::toggle_co_author_list(w.app());
  // The second call comes before the first one's read has been handed over. The settle then lets
  // the late result arrive, and it must not open the list again.
  cg::toggle_co_author_list(w.app());
  w.window.settle();
  EXPECT_FALSE(git.co_author_candidates);
  EXPECT_FALSE(w.window.shown("git-coauthor-0"));
}

TEST(GitMenus, AFilePressFollowsTheEntryClickSettingAndCtrlSwapsTheDiffs) {
  GitPanelWindow w;
  w.link_after("mkdir -p col && echo t > col/top.yml && echo o > other.yml");
  LibraryCollection c;
  c.id = "col";
  c.name = "col";
  // Linking the collection to the folder col is what makes col/top.yml a request that can be
  // opened. other.yml lies outside it, so viewing that file falls back to its diff.
  c.linked_path = (w.repo.root / "col").string();
  RequestItem top;
  top.id = "oc-top.yml";
  c.items.push_back(top);
  collections_mut(w.app()).push_back(c);
  enum class Opens { project_diff, file_diff, request };
  struct Case {
    GitEntryClick click;
    bool ctrl;
    const char *path;
    Opens opens;
  };
  // Ctrl turns the project diff into the file diff and the other way round. With view_file, a file
  // that is a request opens as a tab and any other file opens its own diff, while ctrl leads to
  // the project diff.
  const std::vector<Case> cases = {
      {GitEntryClick::project_diff, false, "other.yml", Opens::project_diff},
      {GitEntryClick::project_diff, true, "other.yml", Opens::file_diff},
      {GitEntryClick::file_diff, false, "other.yml", Opens::file_diff},
      {GitEntryClick::file_diff, true, "other.yml", Opens::project_diff},
      {GitEntryClick::view_file, false, "col/top.yml", Opens::request},
      {GitEntryClick::view_file, false, "other.yml", Opens::file_diff},
      {GitEntryClick::view_file, true, "col/top.yml", Opens::project_diff},
  };
  auto &git = cg::panel(w.app());
  for (const auto &k : cases) {
    SCOPED_TRACE(std::string(k.path) + (k.ctrl ? " with ctrl" : "") + " as " +
                 std::to_string(static_cast<int>(k.click)));
    // Clears what the case before opened. A leftover diff or active tab would otherwise satisfy
    // the checks of a press that did nothing.
    git.project_diff.reset();
    w.app().shell.tabs.active_request_tab_id.clear();
    git.prefs.entry_click = k.click;
    cg::open_entry_click_target(w.app(), k.path, k.ctrl);
    if (k.opens == Opens::request) {
      const auto *tab = shell::active_request_tab_mut(w.app().shell);
      ASSERT_TRUE(tab);
      EXPECT_EQ(tab->saved_request_id, "oc-top.yml");
      EXPECT_FALSE(git.project_diff);
      continue;
    }
    ASSERT_TRUE(git.project_diff);
    // The target's path tells the two diffs apart: set for one file, empty for the whole project.
    EXPECT_EQ(git.project_diff->target.path.has_value(), k.opens == Opens::file_diff);
  }
  // With the page on one file's diff, or on the staged changes, the press that opens the
  // project diff opens the whole uncommitted diff, not the page that was open.
  for (const auto scope : {git::DiffScope::head, git::DiffScope::staged}) {
    cg::DiffTarget open;
    open.scope = scope;
    if (scope == git::DiffScope::head)
      open.path = "other.yml";
    cg::open_diff_target(w.app(), open);
    ASSERT_TRUE(git.project_diff);
    // Makes sure the page really is on the narrower target first; otherwise the change to the full
    // diff below would not be tested.
    ASSERT_EQ(git.project_diff->target, open);
    git.prefs.entry_click = GitEntryClick::project_diff;
    cg::open_entry_click_target(w.app(), "col/top.yml", false);
    ASSERT_TRUE(git.project_diff);
    EXPECT_EQ(git.project_diff->target.path.value_or("(none)"), "(none)");
    // Comparing with a default target covers every field at once, so a scope left at staged fails
    // here even when the path is empty.
    EXPECT_TRUE(git.project_diff->target == cg::DiffTarget{}) << "scope or base kept";
  }
  w.window.settle();
}

} // namespace
} // namespace selvor::testing
