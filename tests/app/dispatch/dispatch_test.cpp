// Application actions from their default keys, through the root listener's gate.
#include "app/dispatch/app_action_dispatch.h"
#include "app/dispatch/app_window.h"
#include "app/services/empty_script_packages.h"
#include "features/sync/app_git_sync.h"
#include "keymap/key_shortcut.h"
#include "keymap/shortcut_table.h"
#include "shell/focus.h"
#include "shell/tabs.h"

namespace selvor {
namespace {

using testing::AppWindow;

// Both tabs belong to a collection, which saving needs, and the second is active, so moving,
// cycling and closing have something to work on.
ProfileTree two_tabs() {
  ProfileTree t = testing::returning_home();
  SessionTab a, b;
  a.id = "request-tab-1";
  a.collection_id = "c1";
  b.id = "request-tab-2";
  b.collection_id = "c1";
  t.session.tabs = {a, b};
  t.session.active_request_tab_id = "request-tab-2";
  return t;
}

TEST(Dispatch, EveryActionFromItsDefaultKeyReachesItsCase) {
  // What each default shortcut ran: by the listener (an operation), or, for the six actions the
  // dispatcher leaves alone, by the root key handler (a stage and its operation).
  struct Case {
    AppActionIndex index;
    std::string operation; // empty: not dispatched
    int stage = 0;
    std::string stage_operation = {};
  };
  const std::vector<Case> cases{
      {0, "close_tab"},
      {1, "close_all_tabs"},
      {2, "save_request_to_collection"},
      {3, "save_all_tabs"},
      {4, "reopen_last_closed_tab"},
      {5, "", 7, "activate_tab_at 0"},
      {6, "switch_to_last_tab"},
      {7, "cycle_tab -1"},
      {8, "cycle_tab +1"},
      {9, "move_active_tab -1"},
      {10, "move_active_tab +1"},
      {11, "focus_sidebar_search"},
      {12, "", 7, "nothing_to_copy"},
      {13, "", 7, "paste_clipboard"},
      {14, "clone_active_tab"},
      {15, "", 0, ""},
      {16, "collapse_sidebar"},
      {17, "send_request"},
      {18, "change_layout"},
      {19, "focus_url"},
      {20, "select_request_panel 7"},
      {21, "open_collection_folder"},
      {22, "start_import"},
      {23, "toggle_environment_panel"},
      {24, "new_request_tab"},
      {25, "open_workspace_switcher"},
      {26, "toggle_code_panel"},
      {27, "open_theme_selector"},
      {28, "open_terminal"},
      {29, "", 2, "focus_git_changes"},
      {30, "", 0, ""},
      {31, "", 0, ""},
      {32, "toggle_settings"},
      {33, "quit"},
  };
  // An action added without a row of its own makes the count differ and stops the test here.
  ASSERT_EQ(cases.size(), app_action_count);
  for (const auto &c : cases) {
    // A new window for each row, because many of these actions close tabs, move the focus or quit,
    // which would change what the next key does.
    AppWindow w(two_tabs());
    // The keys are taken from the shortcut table, so a changed default is followed without
    // touching the rows.
    std::string keys =
        keystroke_to_text(preset_default_shortcut(c.index, KeymapPreset::Selvor, false));
    auto got = w.press(keys);
    std::string label = std::string(app_action_full_name(c.index)) + " " + keys;
    if (c.operation.empty()) {
      // The listener must have left no action behind; the stage then tells which step of the root
      // key handler took the key, with 0 for none.
      EXPECT_EQ(got.action, no_app_action) << label;
      EXPECT_EQ(got.stage, c.stage) << label;
      EXPECT_EQ(got.stage_operation, c.stage_operation) << label;
    } else {
      EXPECT_EQ(got.action, c.index) << label;
      EXPECT_EQ(got.operation, c.operation) << label;
    }
  }
}

// Each row brings about one state in which the root key handler owns the keyboard. The same ctrl-b
// must then run no action through the listener.
TEST(Dispatch, TheGateLeavesActionsToTheRootKeyHandler) {
  struct Case {
    std::string name;
    std::function<void(AppWindow &)> state;
  };
  const std::vector<Case> cases{
      {"recording", [](AppWindow &w) { w.app().recording_shortcut = 3; }},
      {"picker", [](AppWindow &w) { w.git->picker = true; }},
      {"git changes",
       [](AppWindow &w) { shell::focus_field(w.app().shell, field(FieldKind::GitChanges)); }},
      {"project diff", [](AppWindow &w) { w.app().shell.tabs.project_diff_page_shown = true; }},
      {"panel", [](AppWindow &w) { w.git->panel = true; }},
      {"graph", [](AppWindow &w) { w.app().shell.tabs.git_graph_page_shown = true; }},
  };
  for (const auto &c : cases) {
    AppWindow w(two_tabs());
    c.state(w);
    EXPECT_TRUE(root_key_handler_owns_keyboard(w.app())) << c.name;
    EXPECT_EQ(w.press("ctrl-b").action, no_app_action) << c.name;
  }
  // The counterpart: the stash message is a Git field too, but focusing it does not hold the gate
  // as the list of changes does.
  AppWindow w(two_tabs());
  shell::focus_field(w.app().shell, field(FieldKind::GitStashMessage));
  EXPECT_FALSE(root_key_handler_owns_keyboard(w.app()));
}

TEST(Dispatch, CloseTabClosesTheShownViewFirstAndCountsAsHandledWithNothingOpen) {
  AppWindow w(two_tabs());
  w.app().shell.tabs.project_diff_page_shown = true;
  // The diff view holds the gate: the root key handler dispatches the shortcut.
  EXPECT_EQ(w.press("ctrl-w").stage_operation, "selvor::CloseTab");
  EXPECT_EQ(w.git->diff_closes, 1);
  // The first press was spent on the diff view, so both request tabs are still there.
  EXPECT_EQ(w.app().shell.tabs.request_tabs.size(), 2u);
  w.press("ctrl-shift-w");
  EXPECT_TRUE(w.app().shell.tabs.request_tabs.empty());
  auto r = w.press("ctrl-w");
  // With nothing left to close, the action is still reported as run, which keeps the key from
  // being passed on as unhandled.
  EXPECT_EQ(r.action, 0);
  EXPECT_EQ(r.operation, "nothing");
}

TEST(Dispatch, CloseAllTabsAlsoClosesAGitGraphTabThatIsNotShown) {
  AppWindow w(two_tabs());
  auto &t = w.app().shell.tabs;
  t.git_graph_tab_open = true; // open behind the active request tab
  ASSERT_FALSE(t.git_graph_page_shown);
  EXPECT_EQ(w.press("ctrl-shift-w").operation, "close_all_tabs");
  EXPECT_TRUE(t.request_tabs.empty());
  EXPECT_FALSE(t.git_graph_tab_open);
  // The strip is checked as a whole too, since it holds the graph's tab besides the request tabs.
  EXPECT_TRUE(shell::tab_strip_order(w.app().shell).empty());
}

TEST(Dispatch, SaveAllTabsSavesEveryModifiedTabOfACollection) {
  ProfileTree t = two_tabs();
  // This tab has no collection to be saved to. It is marked as modified below like the others, yet
  // the expected result is two saves and a count of 2.
  SessionTab loose;
  loose.id = "request-tab-3";
  t.session.tabs.push_back(loose);
  AppWindow w(t);
  w.shell->modified = {"request-tab-1", "request-tab-2", "request-tab-3"};
  w.press("ctrl-shift-s");
  EXPECT_EQ(w.shell->saved, (std::vector<std::string>{"request-tab-1", "request-tab-2"}));
  EXPECT_EQ(w.app().status_message, "Saved 2 tabs");
  // The fake does not unmark what it saved, so this is done by hand before the second press.
  w.shell->modified.clear();
  w.press("ctrl-shift-s");
  EXPECT_EQ(w.app().status_message, "No modified tabs to save");
}

TEST(Dispatch, GlobalSearchOpensThenClosesTheSwitcherWithAnEmptyQuery) {
  AppWindow w(two_tabs());
  auto &o = w.app().shell.overlays;
  // Index 25 is the action that opens the workspace switcher in the table above.
  auto keys = keystroke_to_text(preset_default_shortcut(25, KeymapPreset::Selvor, false));
  w.press(keys);
  EXPECT_TRUE(o.workspace_switcher_open);
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::WorkspaceSearch));
  // Stands in for typed text, so that the close has something to clear.
  w.app().shell.field_texts[FieldKind::WorkspaceSearch] = "wor";
  w.press(keys);
  EXPECT_FALSE(o.workspace_switcher_open);
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::WorkspaceSearch].empty());
  // Opened again, it starts on its first row, wherever the highlight was left.
  w.press(keys);
  // The switcher is open at this point with its second row highlighted. The next press closes it
  // and the one after opens it again, which must put the highlight back to 0.
  w.app().shell.workspace_switcher_selected = 1;
  w.press(keys);
  w.press(keys);
  EXPECT_TRUE(o.workspace_switcher_open);
  EXPECT_EQ(w.app().shell.workspace_switcher_selected, 0u);
}

TEST(Dispatch, SidebarSearchFollowsTheFocus) {
  struct Case {
    // Empty means that no field is focused; the response's text selection then decides between the
    // two searches.
    std::optional<FieldKind> focused;
    bool response_selection;
    std::string operation;
  } cases[] = {
      {FieldKind::ResponseSearch, false, "focus_response_search"},
      {FieldKind::Url, false, "focus_sidebar_search"},
      {FieldKind::Body, false, "focus_body_search"},
      {std::nullopt, true, "focus_response_search"},
      {std::nullopt, false, "focus_sidebar_search"},
  };
  for (const auto &c : cases) {
    AppWindow w(two_tabs());
    // Collapsed beforehand, so that the sidebar search has to open the sidebar to show its field.
    w.app().layout.sidebar_collapsed = true;
    if (c.focused)
      shell::focus_field(w.app().shell, field(*c.focused));
    w.requests->selection = c.response_selection;
    EXPECT_EQ(w.press("ctrl-f").operation, c.operation) << c.operation;
    // The other searches lie outside the sidebar, so nothing is expected of it for them.
    if (c.operation == "focus_sidebar_search") {
      EXPECT_FALSE(w.app().layout.sidebar_collapsed);
    }
  }
}

// A sync that holds back every quit it is asked about and reports itself as pending from then on.
// The count shows how often it was asked.
struct HoldingSync : sync::AppGitSync {
  bool waiting = false;
  int holds = 0;
  bool quit_pending(const SelvorApp &) override { return waiting; }
  bool hold_quit_for_sync(SelvorApp &) override {
    ++holds;
    waiting = true;
    return true;
  }
};

TEST(Dispatch, QuitWaitsForTheSyncBeforeClosingAndASecondPressDoesNothing) {
  AppWindow w(two_tabs());
  auto sync = std::make_shared<HoldingSync>();
  w.app().services.git_sync = sync;
  // The first request is held by the sync and the second finds it pending. Both answer false, but
  // the sync has been asked to hold just once.
  EXPECT_FALSE(request_app_quit(w.app(), w.test().app()));
  EXPECT_FALSE(request_app_quit(w.app(), w.test().app()));
  EXPECT_EQ(sync->holds, 1);
  EXPECT_FALSE(w.test().app().quitting());
  sync->waiting = false;
  // A plain sync holds nothing back, so the third request goes through and the app starts
  // quitting.
  w.app().services.git_sync = std::make_shared<sync::AppGitSync>();
  EXPECT_TRUE(request_app_quit(w.app(), w.test().app()));
  EXPECT_TRUE(w.test().app().quitting());
  // The quit hooks run (they save and flush) before the app goes away.
  w.test().run_until_parked();
}

} // namespace
} // namespace selvor
