#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/picker/git_picker.h"
#include "features/git/picker/picker_frame.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
namespace gp = ui::git_picker;

// The program on a real repository: main (current), "feature" and "fix-typo" ahead of it, and
// a remote branch "origin/release".
struct PickerView : GitPanelWindow {
  PickerView() {
    repo.write("a.yml", "a\n");
    repo.commit("base", 1'700'000'000);
    repo.run("git branch fix-typo && git checkout -q -b feature && echo f > f.yml && "
             "git add f.yml && git commit -qm 'feature work' && git checkout -q main && "
             "git update-ref refs/remotes/origin/release HEAD");
  }
  cg::GitPanelState &git() { return cg::panel(app()); }
  std::string text(const std::string &id) {
    return window.window().text_of(id).value_or("<missing>");
  }
  bool shown(const std::string &id) { return window.shown(id); }
  // Typed into the focused query field, replacing what it held.
  void query(const std::string &q) {
    window.window().draw();
    EXPECT_TRUE(window.window().keystrokes("ctrl-a backspace"));
    if (!q.empty())
      window.type(q);
    window.settle();
  }
  gui::Bounds bounds(const std::string &id) {
    window.window().draw();
    auto b = window.window().find(id);
    EXPECT_TRUE(b.has_value()) << id;
    return b.value_or(gui::Bounds{});
  }
  // The ids of the elements whose id starts with `prefix` and has nothing after the number.
  std::vector<std::string> rows(const std::string &prefix) {
    std::vector<std::string> out;
    window.window().draw();
    for (const auto &r : window.window().find_all(prefix)) {
      const std::string rest = r.id.substr(prefix.size());
      if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos)
        out.push_back(r.id);
    }
    return out;
  }
  // A row's buttons show only while the pointer is over the row.
  void press(const std::string &id) {
    EXPECT_TRUE(window.window().hover(id)) << id;
    window.click(id);
  }
  void open_modal(std::size_t tab) {
    cg::open_git_picker(app(), tab, true);
    // A state change made from outside the window asks for its frame itself.
    cg::notify_git_panel(app());
    refresh();
  }
};

TEST(GitPickerView, MatchedCharactersAreMarkedWholeCharacters) {
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::size_t> positions;
    std::vector<std::pair<std::size_t, std::size_t>> marks;
  };
  const Case cases[] = {
      {"ascii", "feature", {0, 3}, {{0, 1}, {3, 4}}},
      {"a two-byte character", "caf\u00e9-x", {3, 6}, {{3, 5}, {6, 7}}},
      {"a position past the end is dropped", "ab", {1, 9}, {{1, 2}}},
      {"a position inside a character is dropped", "caf\u00e9-x", {4, 5}, {{5, 6}}},
  };
  for (const auto &c : cases) {
    std::vector<std::pair<std::size_t, std::size_t>> got;
    for (const auto &h : gp::match_highlights(c.text, c.positions, gui::Hsla{}))
      got.emplace_back(h.start, h.end);
    EXPECT_EQ(got, c.marks) << c.name;
  }
}

TEST(GitPickerView, TheQueryFiltersTheRowsAndOffersANewBranch) {
  PickerView w;
  w.link(w.repo.root);
  w.open_modal(0);
  struct Case {
    const char *query;
    std::vector<std::string> names;
    std::string create;
  };
  const Case cases[] = {
      {"", {"main", "feature", "fix-typo", "origin/release"}, ""},
      {"fix", {"fix-typo"}, "Create Branch: \"fix\"\u2026"},
      {"my branch", {}, "Create Branch: \"my-branch\"\u2026"},
      {"feature", {"feature"}, ""},
      {"rel", {"origin/release"}, "Create Branch: \"rel\"\u2026"},
  };
  for (const auto &c : cases) {
    w.query(c.query);
    const auto ids = w.rows("git-branch-");
    ASSERT_EQ(ids.size(), c.names.size()) << "query \"" << c.query << "\"";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::string info = w.text("git-branch-info-" + ids[i].substr(11));
      EXPECT_EQ(info.rfind(c.names[i], 0), 0u) << c.query << ": " << info;
    }
    if (c.create.empty())
      EXPECT_FALSE(w.shown("git-branch-create")) << c.query;
    else
      EXPECT_EQ(w.text("git-branch-create-title"), c.create) << c.query;
  }
}

// A folder of this machine is a remote's address, never a branch: the picker offers to add
// the remote. Its name step says an empty name is wrong only once a name was typed and taken
// away, or Enter pressed on nothing; a name typed adds the remote.
TEST(GitPickerView, ALocalFolderIsARemoteAndAnEmptyNameIsSaidWhenTried) {
  PickerView w;
  w.repo.run("git init -q --bare ../shared.git");
  w.link(w.repo.root);
  w.open_modal(0);
  for (const std::string path : {"../shared.git", "/srv/git/api.git", "~/repos/api.git"}) {
    w.query(path);
    EXPECT_FALSE(w.shown("git-branch-create")) << path;
    EXPECT_TRUE(w.shown("git-remote-create-url")) << path;
  }
  w.query("../shared.git");
  ASSERT_TRUE(w.window.window().keystrokes("enter"));
  w.window.settle();
  ASSERT_EQ(w.git().pending_remote_url, std::optional<std::string>("../shared.git"));
  EXPECT_FALSE(w.shown("git-picker-empty")) << "nothing typed yet";
  w.query("up");
  EXPECT_TRUE(w.shown("git-remote-create"));
  w.query("");
  EXPECT_EQ(w.text("git-picker-empty"), "Remote name can't be empty");
  w.query("upstream");
  ASSERT_TRUE(w.window.window().keystrokes("enter"));
  w.finish();
  EXPECT_EQ(w.repo.run("git remote get-url upstream"), "../shared.git\n");

  // Enter on the empty name, nothing typed: said at once.
  w.open_modal(0);
  w.query("../shared.git");
  ASSERT_TRUE(w.window.window().keystrokes("enter"));
  w.window.settle();
  EXPECT_FALSE(w.shown("git-picker-empty"));
  ASSERT_TRUE(w.window.window().keystrokes("enter"));
  w.window.settle();
  EXPECT_EQ(w.text("git-picker-empty"), "Remote name can't be empty");
}

TEST(GitPickerView, TheFooterFollowsTheSelectedRow) {
  PickerView w;
  w.link(w.repo.root);
  w.open_modal(0);
  struct Case {
    const char *name;
    std::string query;
    // The row the pointer rests on, which selects it; none: the first row.
    std::string hover;
    std::string footer;
  };
  const Case cases[] = {
      {"the current branch cannot be deleted", "", "", "SwitchEnter"},
      {"another branch", "", "git-branch-1", "DeleteCtrl-Shift-BackspaceSwitchEnter"},
      {"only a new name", "my branch", "", "Create New From: mainCtrl-EnterCreateEnter"},
      {"a new name beside a match, selected", "fix", "git-branch-create",
       "Create New From: mainCtrl-EnterCreateEnter"},
      {"a new name beside a match, not selected", "fix", "git-branch-0",
       "DeleteCtrl-Shift-BackspaceSwitchEnter"},
  };
  for (const auto &c : cases) {
    w.query(c.query);
    if (!c.hover.empty()) {
      EXPECT_TRUE(w.window.window().hover(c.hover)) << c.name;
      w.window.settle();
    }
    EXPECT_EQ(w.text("git-picker-footer"), c.footer) << c.name;
  }
  // An address becomes a remote's name step: only Confirm; nothing is wrong before a name is
  // tried.
  w.query("git@example.com:team/api.git");
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitPickerQuery], "git@example.com:team/api.git");
  EXPECT_EQ(w.text("git-remote-create-url-title"), "Create Remote Repository");
  EXPECT_FALSE(w.shown("git-picker-footer"));
  w.window.click("git-remote-create-url");
  EXPECT_TRUE(w.git().pending_remote_url);
  EXPECT_EQ(w.text("git-picker-footer"), "ConfirmEnter");
  EXPECT_FALSE(w.shown("git-picker-empty"));
  w.query("upstream");
  EXPECT_EQ(w.text("git-remote-create-title"), "Create Remote: \"upstream\"");
  w.window.click("git-picker-confirm-remote");
  w.finish();
  EXPECT_EQ(w.repo.run("git remote get-url upstream"), "git@example.com:team/api.git\n");
}

TEST(GitPickerView, RowsSwitchAndDeleteBranchesThroughGit) {
  PickerView w;
  w.link(w.repo.root);
  w.open_modal(0);
  // A click on a row checks its branch out.
  w.window.click("git-branch-2");
  w.finish();
  EXPECT_EQ(w.repo.run("git rev-parse --abbrev-ref HEAD"), "fix-typo\n");
  EXPECT_FALSE(w.git().picker_open);

  // "feature" has a commit no other branch holds: deleting it asks to force.
  w.open_modal(0);
  w.query("feature");
  ASSERT_TRUE(w.shown("git-branch-delete-0"));
  w.press("git-branch-delete-0");
  w.finish();
  ASSERT_TRUE(w.git().confirmation);
  EXPECT_EQ(w.git().confirmation->confirm_label, "Force Delete");
  EXPECT_EQ(w.git().confirmation->title,
            "Branch \"feature\" is not fully merged. Force delete it?");
  EXPECT_NE(w.repo.run("git branch --list feature"), "");
  // The question is on screen; cancelling it keeps the branch.
  EXPECT_EQ(w.text("git-confirm-modal-confirm"), "Force Delete");
  w.window.click("git-confirm-modal-cancel");
  EXPECT_FALSE(w.git().confirmation);
  EXPECT_FALSE(w.shown("git-confirm-modal"));

  // With Alt held the button deletes by force, and says so before.
  w.open_modal(0);
  w.query("feature");
  const gui::Point at = w.bounds("git-branch-delete-0").center();
  auto tip_with = [&](bool alt) {
    gui::Modifiers m;
    m.alt = alt;
    w.window.window().mouse_move(at, std::nullopt, m);
    w.window.window().mouse_move(at, std::nullopt, m);
    w.window.test().advance_clock(std::chrono::seconds(1));
    return w.text("git-meta-tooltip");
  };
  // The tooltip with a muted second line and the key hint beside the title.
  EXPECT_EQ(tip_with(false), "Delete BranchCtrl-Shift-BackspaceHold alt to force delete");
  // Holding Alt over the card: the pointer's moves tell it.
  EXPECT_EQ(tip_with(true), "Force Delete BranchCtrl-Alt-Shift-Backspace");
  EXPECT_TRUE(w.git().picker_force_held);
  gui::Modifiers alt;
  alt.alt = true;
  w.window.window().mouse_down(at, gui::MouseButton::left, 1, alt);
  w.window.window().mouse_up(at, gui::MouseButton::left, 1, alt);
  w.finish();
  EXPECT_EQ(w.repo.run("git branch --list feature"), "");
}

TEST(GitPickerView, TheStashListStaysWithinItsHeight) {
  PickerView w;
  for (int i = 0; i < 9; ++i) {
    w.repo.write("a.yml", std::to_string(i) + "\n");
    w.repo.run("git stash push -q -m 'stash " + std::to_string(i) + "'");
  }
  w.link(w.repo.root);
  w.open_modal(1);
  ASSERT_TRUE(w.shown("git-stash-rows"));
  // Nine 50 px rows would be 450 px: the box with its padding stops at 384.
  EXPECT_EQ(w.bounds("git-stash-rows").size.height, 384);
}

TEST(GitPickerView, StashRowsViewPopAndDropTheirOwnStash) {
  PickerView w;
  for (const char *text : {"one", "two", "three"}) {
    w.repo.write("a.yml", std::string(text) + "\n");
    w.repo.run(std::string("git stash push -q -m 'stash ") + text + "'");
  }
  w.link(w.repo.root);
  w.open_modal(1);
  EXPECT_EQ(w.rows("git-stash-"),
            (std::vector<std::string>{"git-stash-0", "git-stash-1", "git-stash-2"}));
  EXPECT_EQ(w.text("git-stash-info-0").rfind("#0: stash three", 0), 0u)
      << w.text("git-stash-info-0");
  EXPECT_EQ(w.text("git-picker-footer"),
            "DropCtrl-Shift-BackspaceViewCtrl-Shift-VPopCtrl-EnterApplyEnter");
  // Filtered, the rows keep their stash's own index.
  w.query("one");
  EXPECT_EQ(w.rows("git-stash-"), (std::vector<std::string>{"git-stash-2"}));
  for (const char *button : {"git-stash-view-2", "git-stash-pop-2", "git-stash-drop-2"})
    EXPECT_TRUE(w.shown(button)) << button;

  // Drop asks first: the stash leaves the list. The question takes the picker's place.
  // Cancel keeps the stash; confirmed with Enter, only that stash goes.
  const std::string all = w.repo.run("git stash list --format=%s");
  w.press("git-stash-drop-2");
  w.finish();
  ASSERT_TRUE(w.shown("git-confirm-modal-card"));
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_EQ(w.text("git-confirm-modal-confirm"), "Drop Stash");
  w.window.click("git-confirm-modal-cancel");
  w.finish();
  EXPECT_FALSE(w.git().confirmation);
  EXPECT_EQ(w.repo.run("git stash list --format=%s"), all);
  w.open_modal(1);
  w.query("one");
  for (const char *keys : {"ctrl-shift-backspace", "enter"}) {
    w.window.window().draw();
    EXPECT_TRUE(w.window.window().keystrokes(keys)) << keys;
    w.finish();
    if (std::string_view(keys) != "enter") {
      EXPECT_TRUE(w.git().confirmation) << "the key asks as the button does";
      EXPECT_EQ(w.repo.run("git stash list --format=%s"), all);
    }
  }
  EXPECT_FALSE(w.git().confirmation);
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_EQ(w.repo.run("git stash list --format=%s"), "On main: stash three\nOn main: stash two\n");
  w.open_modal(1);
  EXPECT_EQ(w.rows("git-stash-"), (std::vector<std::string>{"git-stash-0", "git-stash-1"}));

  // View closes the picker and shows the stash on the project diff page.
  w.press("git-stash-view-1");
  EXPECT_FALSE(w.git().picker_open);
  ASSERT_TRUE(w.git().project_diff);
  EXPECT_EQ(w.git().project_diff->stash, 1u);

  // Pop from the row closes the picker, then restores the stash into the work tree.
  w.open_modal(1);
  w.press("git-stash-pop-0");
  EXPECT_FALSE(w.git().picker_open);
  w.finish();
  EXPECT_EQ(support::read_text_file(w.repo.root / "a.yml"), "three\n");
  EXPECT_EQ(w.repo.run("git stash list --format=%s"), "On main: stash two\n");
}

// The footer acts on the selected row's stash by the stash's own number, not its place in the
// filtered list; its Drop asks first, as the row's does.
TEST(GitPickerView, TheStashFooterActsOnTheSelectedStashByItsOwnIndex) {
  PickerView w;
  for (const char *text : {"keep one", "gone two", "keep three", "gone four", "keep five"}) {
    w.repo.write("a.yml", std::string(text) + "\n");
    w.repo.run(std::string("git stash push -q -m '") + text + "'");
  }
  w.link(w.repo.root);
  w.open_modal(1);
  w.query("gone");
  const auto rows = w.rows("git-stash-");
  // Stash 3 is "gone two" and stash 1 "gone four"; the second row is selected by the pointer.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
            (std::set<std::string>{"git-stash-1", "git-stash-3"}));
  const std::string &second = rows[1];
  const std::size_t index = std::stoul(second.substr(std::string("git-stash-").size()));
  const std::string message = index == 3 ? "gone two" : "gone four";
  EXPECT_TRUE(w.window.window().hover(second));
  w.window.settle();
  ASSERT_EQ(w.git().picker_selected, 1u);

  w.window.click("git-picker-drop-stash");
  w.finish();
  ASSERT_TRUE(w.git().confirmation);
  EXPECT_EQ(w.git().confirmation->stash_index, index);
  EXPECT_EQ(w.git().confirmation->message,
            "\"" + message +
                "\" is deleted from the stash list; only the commit id the drop reports brings "
                "its changes back.");
  EXPECT_NE(w.repo.run("git stash list --format=%s").find(message), std::string::npos)
      << "nothing is dropped before the answer";
  w.window.click("git-confirm-modal-confirm");
  w.finish();
  EXPECT_FALSE(w.git().picker_open) << "the question took the picker's place";
  const std::string left = w.repo.run("git stash list --format=%s");
  EXPECT_EQ(left.find(message), std::string::npos) << left;
  EXPECT_EQ(std::ranges::count(left, '\n'), 4);

  // View shows the one match left, by its own number.
  w.open_modal(1);
  w.query("gone");
  const auto remaining = w.rows("git-stash-");
  ASSERT_EQ(remaining.size(), 1u);
  const std::size_t kept = std::stoul(remaining[0].substr(std::string("git-stash-").size()));
  w.window.click("git-picker-view-stash");
  EXPECT_FALSE(w.git().picker_open);
  ASSERT_TRUE(w.git().project_diff);
  EXPECT_EQ(w.git().project_diff->stash, kept);
}

// The rows say how long ago in calendar terms, the history list's compact count aside: ten days
// are "1 week ago" there, not "10 days ago", and a stash made now is "Just now".
// The question before a drop and the notice after it tell the same story: the stash leaves the
// list, and the command the notice names brings its changes back into the work tree.
TEST(GitPickerView, TheDropQuestionAgreesWithTheNoticeThatBringsTheStashBack) {
  PickerView w;
  w.repo.write("a.yml", "kept work\n");
  w.repo.run("git stash push -q -m 'kept work'");
  w.link(w.repo.root);
  w.open_modal(1);
  w.press("git-stash-drop-0");
  w.finish();
  ASSERT_TRUE(w.git().confirmation);
  const std::string question = w.git().confirmation->message;
  EXPECT_EQ(question, "\"kept work\" is deleted from the stash list; only the commit id the drop "
                      "reports brings its changes back.");
  w.window.click("git-confirm-modal-confirm");
  w.finish();
  EXPECT_EQ(w.repo.run("git stash list"), "");
  ASSERT_TRUE(w.git().notice);
  const std::string notice = *w.git().notice;
  const std::string command = "git stash apply ";
  const auto at = notice.find(command);
  ASSERT_NE(at, std::string::npos) << notice;
  const std::string id = notice.substr(at + command.size(), 40);
  ASSERT_EQ(notice, "Dropped stash #0 (" + id + "); " + command + id + " brings it back");
  ASSERT_EQ(support::read_text_file(w.repo.root / "a.yml"), "a\n");
  w.repo.run(command + "-q " + id);
  EXPECT_EQ(support::read_text_file(w.repo.root / "a.yml"), "kept work\n");
}

TEST(GitPickerView, RowAgesCountInCalendarTerms) {
  PickerView w;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  w.repo.run("git checkout -q -b recent");
  w.repo.write("r.yml", "r\n");
  w.repo.commit("recent work", now - 10 * 86'400);
  w.repo.run("git checkout -q main");
  w.repo.write("a.yml", "stashed\n");
  w.repo.run("git stash push -q -m later");
  w.link(w.repo.root);
  w.open_modal(0);
  w.query("recent");
  const std::string info = w.text("git-branch-info-0");
  EXPECT_NE(info.find("1 week ago"), std::string::npos) << info;
  cg::dismiss_git_picker(w.app());
  w.open_modal(1);
  const std::string stash = w.text("git-stash-info-0");
  EXPECT_NE(stash.find("Just now"), std::string::npos) << stash;
}

TEST(GitPickerView, TheEmptyStashListSaysSoWithoutAFooter) {
  PickerView w;
  w.link(w.repo.root);
  w.open_modal(1);
  EXPECT_EQ(w.text("git-stash-empty"), "No stashes found");
  EXPECT_FALSE(w.shown("git-picker-footer"));
  EXPECT_FALSE(w.shown("git-branch-filter"));
}

TEST(GitPickerView, TheFilterMenuLimitsTheBranches) {
  PickerView w;
  w.link(w.repo.root);
  w.open_modal(0);
  EXPECT_TRUE(w.shown("git-picker-section-local"));
  EXPECT_TRUE(w.shown("git-picker-section-remote"));
  EXPECT_FALSE(w.shown("git-branch-filter-dot"));
  w.window.click("git-branch-filter");
  ASSERT_TRUE(w.shown("git-branch-filter-menu"));
  EXPECT_EQ(w.text("git-branch-filter-menu"), "All BranchesLocal BranchesRemote Branches");
  // A press dragged off an item and released elsewhere chooses nothing.
  auto win = w.window.window();
  win.draw();
  const auto item = win.find("git-branch-filter-local");
  ASSERT_TRUE(item);
  win.mouse_down(item->center(), gui::MouseButton::left, 1, {});
  const gui::Point away{item->origin.x - 40, item->origin.y - 40};
  win.mouse_move(away, gui::MouseButton::left);
  win.mouse_up(away, gui::MouseButton::left, 1, {});
  w.window.settle();
  EXPECT_TRUE(w.shown("git-picker-section-remote"));
  w.window.click("git-branch-filter-remote");
  EXPECT_FALSE(w.shown("git-branch-filter-menu"));
  EXPECT_EQ(w.text("git-picker-header"), "Remote Branches");
  EXPECT_FALSE(w.shown("git-picker-section-remote"));
  EXPECT_TRUE(w.shown("git-branch-filter-dot"));
  EXPECT_EQ(w.rows("git-branch-"), (std::vector<std::string>{"git-branch-0"}));
  EXPECT_EQ(w.text("git-branch-info-0").rfind("origin/release", 0), 0u);
}

TEST(GitPickerView, ThePopoverOpensAboveTheBranchButtonAndTheModalNearTheTop) {
  PickerView w;
  w.link(w.repo.root);
  w.window.click("git-branch");
  ASSERT_TRUE(w.git().picker_open);
  EXPECT_FALSE(w.git().picker_modal);
  const auto button = w.bounds("git-branch");
  const auto card = w.bounds("git-picker");
  EXPECT_EQ(card.size.width, 320);
  EXPECT_FLOAT_EQ(card.origin.x, button.origin.x);
  EXPECT_FLOAT_EQ(card.origin.y + card.size.height, button.origin.y - 4);
  EXPECT_FALSE(w.shown("git-picker-tab-branches"));
  // The second press closes it.
  w.window.click("git-branch");
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_FALSE(w.shown("git-picker"));

  w.open_modal(1);
  const auto layer = w.bounds("git-picker-modal");
  const auto modal = w.bounds("git-picker");
  EXPECT_EQ(modal.size.width, 544);
  EXPECT_FLOAT_EQ(modal.origin.y, layer.origin.y + 80);
  EXPECT_FLOAT_EQ(modal.origin.x - layer.origin.x,
                  layer.size.width - modal.size.width - (modal.origin.x - layer.origin.x));
  EXPECT_EQ(w.text("git-picker-tab-stashes"), "Stashes");
  // A press on the card stays there; one beside it closes the picker.
  w.window.click("git-picker");
  EXPECT_TRUE(w.git().picker_open);
  w.window.window().mouse_down({layer.origin.x + 4, layer.origin.y + layer.size.height - 4});
  w.window.settle();
  EXPECT_FALSE(w.git().picker_open);
}

TEST(GitPickerView, TheKeysTheHintsNameAct) {
  PickerView w;
  for (const char *text : {"one", "two"}) {
    w.repo.write("a.yml", std::string(text) + "\n");
    w.repo.run(std::string("git stash push -q -m 'stash ") + text + "'");
  }
  w.link(w.repo.root);
  w.open_modal(0);
  const auto key = [&](const char *keys) {
    w.window.window().draw();
    EXPECT_TRUE(w.window.window().keystrokes(keys)) << keys;
    w.window.settle();
  };
  key("alt-2");
  EXPECT_EQ(w.git().picker_tab, 1u);
  key("ctrl-tab");
  EXPECT_EQ(w.git().picker_tab, 0u);
  key("ctrl-pagedown");
  EXPECT_EQ(w.git().picker_tab, 1u);
  key("alt-1");
  EXPECT_EQ(w.git().picker_tab, 0u);
  key("alt-2");
  // Ctrl-Shift-Backspace asks before dropping the selected stash; the question takes the
  // picker's place.
  key("down");
  key("ctrl-shift-backspace");
  w.finish();
  EXPECT_TRUE(w.git().confirmation);
  EXPECT_FALSE(w.git().picker_open);
  key("enter");
  w.finish();
  EXPECT_EQ(w.repo.run("git stash list --format=%s"), "On main: stash two\n");
  // Ctrl-Enter pops the selected one.
  w.open_modal(1);
  key("ctrl-enter");
  w.finish();
  EXPECT_FALSE(w.git().picker_open);
  EXPECT_EQ(w.repo.run("git stash list"), "");
  EXPECT_EQ(support::read_text_file(w.repo.root / "a.yml"), "two\n");
}

TEST(GitPickerView, TheListKeepsItsPlaceUntilWhatItShowsChanges) {
  PickerView w;
  std::string branches;
  for (int i = 0; i < 30; ++i)
    branches += "git branch topic-" + std::to_string(i) + " && ";
  w.repo.run(branches + "true");
  w.link(w.repo.root);
  w.open_modal(0);
  ASSERT_TRUE(w.shown("git-picker-list"));
  // At most 384 px of rows with the list's padding, the rest scrolled to.
  EXPECT_LE(w.bounds("git-picker-list").size.height, 384);
  EXPECT_LE(w.bounds("git-picker-rows").size.height, 384);
  w.window.window().scroll(w.bounds("git-picker-list").center(), {0, -400});
  w.window.settle();
  const auto scrolled = w.git().picker_list.scroll_top();
  ASSERT_GT(scrolled, 0);
  // Hovering only selects: the list stays where it is.
  const auto rows = w.rows("git-branch-");
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(w.window.window().hover(rows.back()));
  w.window.settle();
  EXPECT_EQ(w.git().picker_list.scroll_top(), scrolled);
  // A new query starts it at the top, and so does the other tab.
  w.query("topic");
  EXPECT_EQ(w.git().picker_list.scroll_top(), 0);
  w.window.window().scroll(w.bounds("git-picker-list").center(), {0, -400});
  w.window.settle();
  ASSERT_GT(w.git().picker_list.scroll_top(), 0);
  w.window.click("git-picker-tab-stashes");
  EXPECT_TRUE(w.shown("git-stash-empty"));
  w.window.click("git-picker-tab-branches");
  EXPECT_EQ(w.git().picker_list.scroll_top(), 0);
}

// The popover opened from the panel's branch name, and the modal: Enter and the arrows in the
// query field reach the picker in both.
TEST(GitPickerView, EnterOnTheCreateBranchRowCreatesIt) {
  struct Case {
    const char *name;
    bool modal;
    std::string query;
    // Keys that move to the Create Branch row before Enter.
    std::string moves;
    std::string branch;
  };
  const Case cases[] = {
      {"only a new name, modal", true, "my branch", "", "my-branch"},
      {"only a new name, popover", false, "newer", "", "newer"},
      {"beside a match, walked to", true, "fix", "down", "fix"},
      {"beside a match, popover", false, "rel", "down", "rel"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PickerView w;
    w.link(w.repo.root);
    if (c.modal) {
      w.open_modal(0);
    } else {
      w.window.click("git-branch-name");
      w.window.settle();
    }
    ASSERT_TRUE(w.git().picker_open);
    w.query(c.query);
    if (!c.moves.empty()) {
      EXPECT_TRUE(w.window.window().keystrokes(c.moves));
    }
    w.window.settle();
    EXPECT_TRUE(w.shown("git-branch-create"));
    EXPECT_TRUE(w.window.window().keystrokes("enter"));
    w.finish();
    EXPECT_FALSE(w.git().picker_open);
    EXPECT_EQ(w.repo.run("git branch --show-current"), c.branch + "\n");
  }
}

} // namespace
} // namespace selvor::testing
