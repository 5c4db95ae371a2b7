// The root key handler and the focused field's keys: which stage and operation took a key in
// a given state.
#include "app/dispatch/app_window.h"
#include "app/dispatch/focused_field_keys.h"
#include "app/dispatch/root_key_handler.h"
#include "app/keymap_runtime.h"
#include "features/git/git_panel_state.h"
#include "gui/testing/headless_platform.h"
#include "shell/focus.h"

#include <fstream>
#include <thread>

namespace selvor {
namespace {

using collection_git::GitPanelState;
using testing::AppWindow;

// Presses keys in windows prepared with a given state and checks which stage and operation took
// them, or which action was dispatched, and what changed in the app. `tabs` supplies a profile
// with n request tabs, `focus` picks the field, and the larger tests run tables of cases with a
// new window for each row. Tests of the delete confirmations move a fake clock past the two-second
// arming. Tests that write keymap.json must also wait in real time, because the file watcher
// reports from its own thread.
ProfileTree tabs(int n) {
  ProfileTree t = testing::returning_home();
  for (int i = 1; i <= n; ++i) {
    SessionTab tab;
    tab.id = "request-tab-" + std::to_string(i);
    tab.collection_id = "c1";
    t.session.tabs.push_back(tab);
  }
  return t;
}

// Sets the focus in the shell's state without a click, so a test can focus a field that no earlier
// step has brought on screen.
void focus(AppWindow &w, FieldKind kind) { shell::focus_field(w.app().shell, field(kind)); }

TEST(RootKeys, StateAndKeyGiveTheStageAndOperationThatTookIt) {
  // `state` prepares a new window before `keys` are pressed. A row expects either a dispatched
  // action, in which case `stage` and `operation` are not compared, or no_app_action with the
  // stage that took the key. Stage 0 with an empty operation and no action means that nothing took
  // it.
  struct Case {
    std::string name;
    std::function<void(AppWindow &)> state;
    std::string keys;
    AppActionIndex action; // dispatched by the listener, or none
    int stage;
    std::string operation;
  };
  auto none = [](AppWindow &) {};
  const std::vector<Case> cases{
      // Stage 1: recording takes even a bound shortcut.
      {"recording", [](AppWindow &w) { w.app().recording_shortcut = 0; }, "ctrl-w", no_app_action,
       1, "set_shortcut_override"},
      {"recording a taken shortcut", [](AppWindow &w) { w.app().recording_shortcut = 26; },
       "ctrl-w", no_app_action, 1, "record_refused"},
      {"recording escape", [](AppWindow &w) { w.app().recording_shortcut = 26; }, "escape",
       no_app_action, 1, "stop_recording"},
      {"recording a lone modifier", [](AppWindow &w) { w.app().recording_shortcut = 26; }, "shift",
       no_app_action, 1, "record_ignored"},
      // Stage 6: while the git views own the keyboard, the root resolves bound shortcuts.
      {"commit message focused", [](AppWindow &w) { focus(w, FieldKind::GitCommitMessage); },
       "ctrl-s", no_app_action, 6, "selvor::Save"},
      {"git panel visible", [](AppWindow &w) { w.git->panel = true; }, "ctrl-b", no_app_action, 6,
       "selvor::CollapseSidebar"},
      {"git picker open", [](AppWindow &w) { w.git->picker = true; }, "ctrl-w", no_app_action, 6,
       "selvor::CloseTab"},
      {"branch name does not hold the gate",
       [](AppWindow &w) { focus(w, FieldKind::GitBranchName); }, "ctrl-s", 2, 0, ""},
      // Stage 7: fixed Ctrl shortcuts.
      {"ctrl-2 with one tab", none, "ctrl-2", no_app_action, 7, "activate_tab_at 1"},
      {"ctrl-] wraps", [](AppWindow &w) { w.app().shell.menus.request_panel = 7; }, "ctrl-]",
       no_app_action, 7, "select_request_panel 0"},
      {"ctrl-[ wraps", none, "ctrl-[", no_app_action, 7, "select_request_panel 7"},
      {"ctrl-c with no selection and the code panel closed", none, "ctrl-c", no_app_action, 7,
       "nothing_to_copy"},
      {"ctrl-c with the code panel open",
       [](AppWindow &w) { w.app().layout.code_panel_open = true; }, "ctrl-c", no_app_action, 7,
       "copy_generated_code"},
      {"ctrl-c with a field selection",
       [](AppWindow &w) {
         // Ctrl+C has three outcomes in this table: a selection in the focused field is copied,
         // otherwise the open code panel's text, and with neither the key is still taken, as
         // nothing_to_copy.
         focus(w, FieldKind::Url);
         w.text->selection = "https://x";
       },
       "ctrl-c", no_app_action, 7, "copy_selection"},
      {"ctrl-x with nothing selected", [](AppWindow &w) { focus(w, FieldKind::Url); }, "ctrl-x",
       no_app_action, 7, "nothing_to_cut"},
      {"ctrl-shift-f in the body", [](AppWindow &w) { focus(w, FieldKind::Body); }, "ctrl-shift-f",
       no_app_action, 7, "focus_body_search"},
      {"ctrl-z", [](AppWindow &w) { focus(w, FieldKind::Url); }, "ctrl-z", no_app_action, 7,
       "undo"},
      {"ctrl-y", [](AppWindow &w) { focus(w, FieldKind::Url); }, "ctrl-y", no_app_action, 7,
       "redo"},
      // Stage 8: the focused field.
      {"f5 while the URL field edits itself",
       [](AppWindow &w) {
         // F5 must be dispatched as action 17 even from a field that handles its own editing keys;
         // the "left" row further down shows what such a field does to a key with no shortcut.
         focus(w, FieldKind::Url);
         w.text->self_handled = true;
       },
       "f5", 17, 0, ""},
      {"enter on a header value", [](AppWindow &w) { focus(w, FieldKind::HeaderValue); }, "enter",
       no_app_action, 8, "send_request"},
      {"enter in the body", [](AppWindow &w) { focus(w, FieldKind::Body); }, "enter", no_app_action,
       8, "insert_text newline"},
      {"ctrl-enter in the body", [](AppWindow &w) { focus(w, FieldKind::Body); }, "ctrl-enter",
       no_app_action, 8, "send_request"},
      // Ctrl+Enter sends from any field of the request page; Enter there stays the field's.
      {"ctrl-enter in the OAuth 2.0 scope",
       [](AppWindow &w) { focus(w, FieldKind::AuthOAuthScope); }, "ctrl-enter", no_app_action, 8,
       "send_request"},
      {"enter in the OAuth 2.0 scope", [](AppWindow &w) { focus(w, FieldKind::AuthOAuthScope); },
       "enter", no_app_action, 8, "nothing"},
      {"ctrl-enter in an assertion's value", [](AppWindow &w) { focus(w, FieldKind::AssertValue); },
       "ctrl-enter", no_app_action, 8, "send_request"},
      {"ctrl-enter in the timeout", [](AppWindow &w) { focus(w, FieldKind::SettingsTimeout); },
       "ctrl-enter", no_app_action, 8, "send_request"},
      {"ctrl-enter in the code editor", [](AppWindow &w) { focus(w, FieldKind::CodeEditor); },
       "ctrl-enter", no_app_action, 8, "insert_text newline"},
      {"ctrl-enter in the commit message",
       [](AppWindow &w) { focus(w, FieldKind::GitCommitMessage); }, "ctrl-enter", no_app_action, 8,
       "start_commit"},
      {"ctrl-shift-enter in the commit message",
       [](AppWindow &w) { focus(w, FieldKind::GitCommitMessage); }, "ctrl-shift-enter",
       no_app_action, 8, "start_amend_commit"},
      {"enter in the theme selector",
       [](AppWindow &w) { w.app().shell.overlays.theme_selector_open = true; }, "enter",
       no_app_action, 8, "confirm_theme_selection"},
      {"down in the workspace switcher",
       [](AppWindow &w) { w.app().shell.overlays.workspace_switcher_open = true; }, "down",
       no_app_action, 8, "move_workspace_highlight"},
      {"down with the template popup open over the switcher",
       [](AppWindow &w) {
         // Both lists want Down. The popup lies on top and gets it; without the popup, the row
         // above gives move_workspace_highlight.
         w.app().shell.overlays.workspace_switcher_open = true;
         w.text->popups[0] = true;
       },
       "down", no_app_action, 8, "move_template_completion"},
      {"down in a plain field", [](AppWindow &w) { focus(w, FieldKind::Body); }, "down",
       no_app_action, 8, "move_vertically"},
      {"shift-left", [](AppWindow &w) { focus(w, FieldKind::Url); }, "shift-left", no_app_action, 8,
       "select_left"},
      {"ctrl-shift-right", [](AppWindow &w) { focus(w, FieldKind::Url); }, "ctrl-shift-right",
       no_app_action, 8, "select_word_right"},
      {"ctrl-backspace", [](AppWindow &w) { focus(w, FieldKind::Url); }, "ctrl-backspace",
       no_app_action, 8, "delete_word_back"},
      {"home", [](AppWindow &w) { focus(w, FieldKind::Url); }, "home", no_app_action, 8,
       "move_to_start"},
      {"typed letter", [](AppWindow &w) { focus(w, FieldKind::Url); }, "a", no_app_action, 8,
       "insert_text"},
      // Not lost unseen: the status bar says no field took it.
      {"typed letter with nothing focused", none, "a", no_app_action, 8, "typed_without_field"},
      {"editing key of a self-handled field",
       [](AppWindow &w) {
         // The same key with shift moves the selection at stage 8 when the field does not edit
         // itself. Here the root has to leave it alone, or the field would act on it a second
         // time.
         focus(w, FieldKind::Url);
         w.text->self_handled = true;
       },
       "left", no_app_action, 0, ""},
      {"f2 with nothing selected", none, "f2", no_app_action, 0, ""},
      // The Escape chain.
      {"escape closes the popup before the response search",
       [](AppWindow &w) {
         // Escape undoes one layer for each press, the topmost first. The popup goes before the
         // search field under it gets its turn.
         focus(w, FieldKind::ResponseSearch);
         w.text->popups[0] = true;
       },
       "escape", no_app_action, 8, "close_completion"},
      {"escape clears a response search query",
       [](AppWindow &w) {
         // The query has to hold text: there must be something to clear before Escape counts as
         // clear_response_search.
         focus(w, FieldKind::ResponseSearch);
         w.app().shell.field_texts[FieldKind::ResponseSearch] = "id";
       },
       "escape", no_app_action, 8, "clear_response_search"},
      {"escape in the body search", [](AppWindow &w) { focus(w, FieldKind::BodySearch); }, "escape",
       no_app_action, 8, "close_body_search"},
      {"escape while sending", [](AppWindow &w) { w.requests->sending = true; }, "escape",
       no_app_action, 8, "cancel_active_request"},
      {"escape closes the shared script editor before a send",
       [](AppWindow &w) {
         // Both could answer Escape. The editor closes first, so a press meant for it does not
         // also cancel the request; the row above shows the cancel when no editor is open.
         w.requests->sending = true;
         w.app().layout.shared_scripts_panel_open = true;
       },
       "escape", no_app_action, 8, "close_shared_script_editor"},
      {"escape with nothing open", [](AppWindow &w) { focus(w, FieldKind::Url); }, "escape",
       no_app_action, 8, "blur_focused_input"},
      {"escape with the app menu open",
       [](AppWindow &w) { w.app().shell.menus.app_menu_open = true; }, "escape", no_app_action, 8,
       "close_menu"},
      {"escape closes a row's delete question before the environment panel under it",
       [](AppWindow &w) {
         // Three things are set up here: the panel, a row's context menu over it, and that menu's
         // delete question. One Escape takes the menu and leaves the panel for the next press.
         w.app().layout.env_panel_open = true;
         w.app().shell.menus.request_context_menu = shell::RequestMenu{"r1", {}};
         w.app().sidebar.menu_confirms_delete = true;
       },
       "escape", no_app_action, 8, "close_menu"},
      {"escape closes the environment panel",
       [](AppWindow &w) {
         // A field inside the panel has the focus, yet Escape closes the panel rather than only
         // blurring the field as it does for the URL.
         w.app().layout.env_panel_open = true;
         focus(w, FieldKind::EnvVarKey);
       },
       "escape", no_app_action, 8, "close_environment_panel"},
      {"escape disarms a collection deletion",
       [](AppWindow &w) { w.app().shell.overlays.pending_delete_collection = "c1"; }, "escape",
       no_app_action, 8, "disarm_collection_confirmation"},
      {"escape in the workspace switcher",
       [](AppWindow &w) {
         // The switcher's own search field is focused, and closing the switcher again wins over
         // blur_focused_input.
         w.app().shell.overlays.workspace_switcher_open = true;
         focus(w, FieldKind::WorkspaceSearch);
       },
       "escape", no_app_action, 8, "close_workspace_switcher"},
  };
  for (const auto &c : cases) {
    // A new window for each row keeps menus, focus and recording from leaking into the next. The
    // single tab matters to the ctrl-2 row: index 1 has no tab, yet the key is still taken as
    // activate_tab_at 1.
    AppWindow w(tabs(1));
    c.state(w);
    auto got = w.press(c.keys);
    // Compared in every row, so a row that expects a stage also fails when the key was dispatched
    // as a shortcut.
    EXPECT_EQ(got.action, c.action) << c.name;
    if (c.action == no_app_action) {
      EXPECT_EQ(got.stage, c.stage) << c.name;
      EXPECT_EQ(got.stage_operation, c.operation) << c.name;
    }
  }
}

TEST(RootKeys, ThePickerTakesItsKeysBeforeTheApplicationShortcuts) {
  // The picker open as a modal on the Branches tab, its query field focused; `after` checks what
  // the keys left behind.
  struct Case {
    // May hold several strokes separated by spaces. The expected operation is that of the last
    // one: "up up enter" is checked against what Enter did.
    std::string keys;
    std::string operation;
    // Runs once the picker is open but before its query is focused and the keys are pressed, so it
    // can change the filter or open the filter menu.
    std::function<void(GitPanelState &)> before = {};
    std::function<void(AppWindow &, const GitPanelState &)> after = {};
  };
  const std::vector<Case> cases{
      {"tab", "move_picker_selection"},
      {"shift-tab", "move_picker_selection"},
      {"home", "select_picker_edge"},
      {"pageup", "select_picker_edge"},
      {"end", "select_picker_edge"},
      {"pagedown", "select_picker_edge"},
      {"ctrl-n", "move_picker_selection"},
      {"ctrl-p", "move_picker_selection"},
      {"ctrl-tab",
       "switch_picker_tab",
       {},
       [](AppWindow &, const GitPanelState &g) { EXPECT_EQ(g.picker_tab, 1u); }},
      {"ctrl-c",
       "close_git_picker",
       {},
       [](AppWindow &, const GitPanelState &g) { EXPECT_FALSE(g.picker_open); }},
      {"shift-enter",
       "nothing",
       {},
       [](AppWindow &, const GitPanelState &g) { EXPECT_TRUE(g.picker_open); }},
      {"ctrl-k", "open_picker_filter_menu", [](GitPanelState &g) { g.picker_branch_filter = 2; },
       [](AppWindow &, const GitPanelState &g) {
         // The menu opens with its highlight on the filter in force, 2 here, so that Enter
         // straight away would keep the current choice.
         EXPECT_TRUE(g.picker_flag);
         EXPECT_EQ(g.picker_filter_highlight, 2);
       }},
      {"ctrl-shift-i ctrl-shift-i",
       "cycle_picker_branch_filter",
       {},
       [](AppWindow &, const GitPanelState &g) { EXPECT_EQ(g.picker_branch_filter, 2); }},
      {"ctrl-shift-i ctrl-shift-i ctrl-shift-i",
       "cycle_picker_branch_filter",
       {},
       [](AppWindow &, const GitPanelState &g) { EXPECT_EQ(g.picker_branch_filter, 0); }},
      // The filter menu open: its keys first.
      {"up up enter", "set_picker_branch_filter", [](GitPanelState &g) { g.picker_flag = true; },
       [](AppWindow &, const GitPanelState &g) {
         // Up moves only the highlight, 0 to 2 to 1 over the three filters; Enter is what stores
         // it as the filter.
         EXPECT_EQ(g.picker_branch_filter, 1); // 0 - 2 wraps to 1
         EXPECT_FALSE(g.picker_flag);
       }},
      {"escape", "close_picker_filter_menu", [](GitPanelState &g) { g.picker_flag = true; },
       [](AppWindow &, const GitPanelState &g) {
         EXPECT_FALSE(g.picker_flag);
         // Escape closes the menu alone. A second press would be needed for the picker behind it.
         EXPECT_TRUE(g.picker_open);
       }},
      {"down ctrl-k", "close_picker_filter_menu",
       [](GitPanelState &g) {
         // Highlight and filter start equal at 1, so the check below can tell whether the move
         // made by Down was dropped.
         g.picker_flag = true;
         g.picker_branch_filter = 1;
         g.picker_filter_highlight = 1;
       },
       [](AppWindow &, const GitPanelState &g) {
         EXPECT_FALSE(g.picker_flag);
         // Closing with Ctrl+K is not a choice: the highlight goes back to the filter in force, 1,
         // instead of staying where Down left it.
         EXPECT_EQ(g.picker_filter_highlight, 1);
       }},
  };
  for (const auto &c : cases) {
    AppWindow w(tabs(2));
    // An open picker is recorded both in w.git and in the panel state, and this test sets both.
    // With w.git->picker alone, as in the "git picker open" row above, Ctrl+W goes to stage 6
    // instead.
    w.git->picker = true;
    // A reference to the app's live state, not a copy: `before` writes through it, and `after`
    // reads what the keys changed.
    auto &g = collection_git::panel(w.app());
    g.picker_open = true;
    g.picker_modal = true;
    if (c.before)
      c.before(g);
    focus(w, FieldKind::GitPickerQuery);
    auto got = w.press(c.keys);
    // Stage 2 comes before the shortcuts of stages 6 and 7, which is why Ctrl+C closes the picker
    // here instead of copying.
    EXPECT_EQ(got.stage, 2) << c.keys;
    EXPECT_EQ(got.stage_operation, c.operation) << c.keys;
    if (c.after)
      c.after(w, g);
  }
  // A held Ctrl+Shift+I changes the filter once.
  AppWindow w(tabs(1));
  w.git->picker = true;
  auto &g = collection_git::panel(w.app());
  g.picker_open = true;
  focus(w, FieldKind::GitPickerQuery);
  w.press("ctrl-shift-i");
  // The true marks the key as held. press takes only the key's text and cannot say so, hence the
  // event is built and dispatched by hand.
  w.window().window().dispatch(gui::KeyDownEvent{*gui::Keystroke::parse("ctrl-shift-i"), true});
  w.window().run_until_parked();
  // The first press took the filter from 0 to 1; a repeat that counted would have made it 2.
  EXPECT_EQ(g.picker_branch_filter, 1);
}

TEST(RootKeys, FocusGitPanelOpensThePanelOnItsChangesAndLeavesItAgain) {
  AppWindow w(tabs(1));
  // Collapsed beforehand, so that the check below shows the shortcut revealing the sidebar as well
  // as opening the panel.
  w.app().layout.sidebar_collapsed = true;
  auto &g = collection_git::panel(w.app());
  auto got = w.press("ctrl-shift-g");
  EXPECT_EQ(got.stage_operation, "focus_git_changes");
  EXPECT_TRUE(g.panel_open);
  EXPECT_FALSE(w.app().layout.sidebar_collapsed);
  EXPECT_FALSE(g.history_tab);
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitChanges));
  // Pressed in the changes list, it gives the focus up.
  EXPECT_EQ(w.press("ctrl-shift-g").stage_operation, "leave_git_changes");
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  // Leaving gives up the focus only; the panel stays open, so the shortcut is not a plain open and
  // close toggle.
  EXPECT_TRUE(g.panel_open);
  // Not for the panel while the settings page is in front.
  AppWindow s(tabs(1));
  s.app().shell.overlays.settings_open = true;
  // Rules out the one operation without fixing which other result the key gives; the closed panel
  // below confirms that nothing opened.
  EXPECT_NE(s.press("ctrl-shift-g").stage_operation, "focus_git_changes");
  EXPECT_FALSE(collection_git::panel(s.app()).panel_open);
}

TEST(RootKeys, RecordingStoresTheShortcutAndClosesNoTab) {
  AppWindow w(tabs(2));
  // 26 is the index of the action being recorded for, the one reported as toggle_code_panel at the
  // end. The same index reads its label.
  w.app().recording_shortcut = 26;
  w.press("ctrl-alt-k");
  // Recording must end with the accepted key. Otherwise the second Ctrl+Alt+K below would be
  // recorded again instead of running the action.
  EXPECT_EQ(w.app().recording_shortcut, no_app_action);
  EXPECT_EQ(w.app().shell.tabs.request_tabs.size(), 2u);
  EXPECT_EQ(w.app().keymap->shortcut_labels[26], "Ctrl+Alt+K");
  // The new binding is live.
  EXPECT_EQ(w.press("ctrl-alt-k").operation, "toggle_code_panel");
}

TEST(RootKeys, EscapeCancelsASendThenClearsTheFocus) {
  AppWindow w(tabs(1));
  focus(w, FieldKind::Url);
  w.requests->sending = true;
  EXPECT_EQ(w.press("escape").stage_operation, "cancel_active_request");
  EXPECT_EQ(w.requests->cancels, 1);
  // The first Escape was used up by the cancel and left the URL field focused. With the send over,
  // the second gets as far as the blur.
  EXPECT_EQ(w.press("escape").stage_operation, "blur_focused_input");
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
}

TEST(RootKeys, CollectionDeletionNeedsASecondEnterWithinTwoSeconds) {
  // `gap` is the fake time between the two presses. At 1500 ms the second Enter falls inside the
  // two seconds and deletes; at 2500 ms it counts as a first press and arms again. Ctrl+Enter
  // needs no waiting or arming.
  struct Case {
    std::chrono::milliseconds gap;
    bool ctrl_second;
    bool deleted;
  } cases[] = {
      {std::chrono::milliseconds(1500), false, true},
      {std::chrono::milliseconds(2500), false, false},
      {std::chrono::milliseconds(0), true, true},
  };
  for (const auto &c : cases) {
    AppWindow w(tabs(1));
    w.app().shell.overlays.pending_delete_collection = "c1";
    EXPECT_EQ(w.press("enter").stage_operation, "arm_collection_delete");
    w.advance(c.gap);
    auto second = w.press(c.ctrl_second ? "ctrl-enter" : "enter");
    EXPECT_EQ(second.stage_operation, c.deleted ? "delete_collection" : "arm_collection_delete")
        << c.gap.count();
    // Checks the sidebar's record of deletions as well as the operation's name, so merely arming
    // must leave it empty.
    EXPECT_EQ(w.sidebar->deleted.size(), c.deleted ? 1u : 0u) << c.gap.count();
  }
  // Ctrl+Enter deletes on the first press, beside the welcome page too: the sidebar is shown.
  for (bool onboarded : {true, false}) {
    ProfileTree home = tabs(1);
    // False brings up the welcome page, where the confirmation has to work the same way.
    home.settings.onboarding_done = onboarded;
    AppWindow w(home);
    w.app().shell.overlays.pending_delete_collection = "c1";
    EXPECT_EQ(w.press("ctrl-enter").stage_operation, "delete_collection") << onboarded;
  }
}

TEST(RootKeys, TheArmingIsClearedTwoSecondsLaterWhileTheConfirmationStaysOpen) {
  AppWindow w(tabs(1));
  w.app().shell.overlays.pending_delete_collection = "c1";
  w.press("enter");
  EXPECT_TRUE(w.app().pending_collection_delete_armed_at.has_value());
  // One millisecond past the limit, so the timeout is due.
  w.advance(std::chrono::milliseconds(2001));
  // Moving the clock makes the timeout due; running the window until it is idle lets its callback
  // do the clearing.
  w.window().run_until_parked();
  EXPECT_FALSE(w.app().pending_collection_delete_armed_at.has_value());
  // Only the arming lapses. The question still names c1, and the next Enter would arm it anew.
  EXPECT_EQ(w.app().shell.overlays.pending_delete_collection, "c1");
}

// A confirmation asked anew while armed is not armed; the first arming's timeout, finding
// another question, leaves the new arming alone, so its own second Enter still deletes.
TEST(RootKeys, AnOlderTimeoutLeavesANewerConfirmationsArmingAlone) {
  using shell::PendingDelete;
  AppWindow w(tabs(1));
  // A reference into the app's overlays, so each assignment below replaces the question the window
  // is asking.
  auto &pending = w.app().shell.overlays.pending_delete;
  pending = PendingDelete{PendingDelete::Kind::workspace, "w2", "Staging"};
  EXPECT_EQ(w.press("enter").stage_operation, "arm_pending_delete");
  // Times count from the first Enter at 0 ms. The second question comes at 1000 ms, so its arming
  // lasts until 3000 ms, while the first timeout is due at 2000 ms.
  w.advance(std::chrono::milliseconds(1000));
  pending = PendingDelete{PendingDelete::Kind::workspace, "w3", "Prod"};
  // The question is swapped by assignment, so its arming has to be dropped by hand. Left in place,
  // the next Enter would confirm w3 on the strength of the Enter given to w2.
  w.app().pending_delete_armed_at.reset();
  EXPECT_EQ(w.press("enter").stage_operation, "arm_pending_delete");
  // Now at 2100 ms: the first timeout has come due, and the second arming is only 1100 ms old. A
  // timeout that cleared whatever arming it found would fail the next two checks.
  w.advance(std::chrono::milliseconds(1100));
  w.window().run_until_parked();
  EXPECT_TRUE(w.app().pending_delete_armed_at.has_value());
  EXPECT_EQ(w.press("enter").stage_operation, "confirm_pending_delete");
  // Left alone, the newer arming lapses after its own two seconds; the question stays.
  pending = PendingDelete{PendingDelete::Kind::environment, "e1", "Dev"};
  EXPECT_EQ(w.press("enter").stage_operation, "arm_pending_delete");
  w.advance(std::chrono::milliseconds(2001));
  w.window().run_until_parked();
  EXPECT_FALSE(w.app().pending_delete_armed_at.has_value());
  EXPECT_TRUE(pending.has_value());
}

TEST(RootKeys, TypedTextIntoTheUrlLosesItsLineContinuations) {
  AppWindow w(tabs(1));
  focus(w, FieldKind::Url);
  // Built by hand because the text holds line breaks, which a key name for press cannot carry.
  gui::KeyDownEvent typed;
  typed.keystroke.key = "v";
  // The text has a backslash, CR and LF between its two parts. All three go, and the spaces around
  // them stay: one before and two after make the three in the expected edit.
  typed.keystroke.key_char = "curl https://x \\\r\n  -H 'A: b'";
  // Calls the field stage directly, so the root's earlier stages have no say in the outcome.
  auto out = handle_focused_field_key(RootKey{w.app(), typed, nullptr, w.test().app(), {}});
  EXPECT_EQ(out, (KeyOutcome{8, "insert_text"}));
  EXPECT_EQ(w.text->edits.back(), "insert_text curl https://x   -H 'A: b'");
  // A key name outside 32 to 126 without text inserts nothing.
  gui::KeyDownEvent accented;
  // In UTF-8 this name is made of bytes above 126, and key_char is left empty, so there is no text
  // to insert and the key must come back as not handled.
  accented.keystroke.key = "é";
  EXPECT_FALSE(
      handle_focused_field_key(RootKey{w.app(), accented, nullptr, w.test().app(), {}}).handled());
}

TEST(RootKeys, JoinContinuedLines) {
  // A backslash followed by LF or CRLF disappears together with the line break; the space in "a b"
  // is the one that stood before the backslash. A CRLF without a backslash becomes LF. A backslash
  // before another character, or at the very end, is kept.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"a \\\nb", "a b"}, {"a\r\nb", "a\nb"},   {"a\\b", "a\\b"},
      {"end\\", "end\\"}, {"x \\\r\ny", "x y"},
  };
  for (auto &c : cases)
    EXPECT_EQ(join_continued_lines(c.in), c.out) << c.in;
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

TEST(RootKeys, AKeymapFileWrittenAfterStartIsPickedUp) {
  testing::AppWindow w(testing::returning_home());
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the wait starts.
  std::ofstream(w.data_folder() / "keymap.json")
      << R"([{"context": "Workspace", "bindings": {"ctrl-alt-j": "selvor::NewRequest"}}])";
  // The folder notification comes from the watcher's thread in real time, late on a busy
  // machine; the settling that follows runs on the fake clock. Wait for the new keymap itself.
  bool replaced = false;
  // The callback writes to `replaced` by reference. That variable is declared first and so
  // outlives `watch`.
  auto watch = w.test().app().on_keymap_changed([&] { replaced = true; });
  // Real time, not the fake clock. The 20 seconds only bound a failing run, since the loop ends as
  // soon as the keymap arrives.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!replaced && std::chrono::steady_clock::now() < give_up) {
    // Each turn gives the watcher's thread 10 ms of real time, then moves the fake clock by 60 ms
    // and runs the work that has come due. Without the sleep the loop would spin; without the
    // advance the settling would not finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    w.advance(std::chrono::milliseconds(60));
    w.window().run_until_parked();
  }
  ASSERT_TRUE(replaced) << "keymap.json was written but no new keymap arrived";
  EXPECT_EQ(w.press("ctrl-alt-j").operation, "new_request_tab");
}

// Writes keymap.json from outside and waits until the watcher has applied it.
void write_and_wait(AppWindow &w, const std::string &text) {
  bool replaced = false;
  // Registered before the write, so a quick notification cannot slip by unnoticed.
  auto watch = w.test().app().on_keymap_changed([&] { replaced = true; });
  std::ofstream(w.data_folder() / "keymap.json") << text;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!replaced && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    w.advance(std::chrono::milliseconds(60));
    w.window().run_until_parked();
  }
  // A failed ASSERT returns from this helper only, and the calling test goes on to its next line.
  ASSERT_TRUE(replaced) << "keymap.json was written but no new keymap arrived";
  // Let the rest of the write's notifications settle, so that no re-read comes later.
  for (int i = 0; i < 20; ++i) {
    // Twenty turns add at least 200 ms of real time and 1200 ms on the fake clock. A late re-read
    // could otherwise change the status after the caller has set it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    w.advance(std::chrono::milliseconds(60));
    w.window().run_until_parked();
  }
}

// A function key sends from inside a field only while it is Send Request's key: recorded as F6,
// F6 sends from the URL field and F5 no longer does.
TEST(RootKeys, TheFieldsSendKeyIsTheKeymaps) {
  AppWindow w(tabs(1));
  focus(w, FieldKind::Url);
  // 17 is the action that F5 dispatched in the first table. Recording F6 for it takes the place of
  // F5.
  w.app().recording_shortcut = 17;
  ASSERT_EQ(w.press("f6").stage_operation, "set_shortcut_override");
  focus(w, FieldKind::Url);
  // The field now keeps its own editing keys, so F6 can send only by way of the keymap.
  w.text->self_handled = true;
  EXPECT_NE(w.press("f5").stage_operation, "send_request");
  const auto f6 = w.press("f6");
  // Sending may be reported in two ways, as the dispatched action or as the field stage's
  // operation, and either one counts.
  EXPECT_TRUE(f6.action == 17 || f6.stage_operation == "send_request")
      << f6.operation << " / " << f6.stage_operation;
}

// While the settings overlay is open, the window's shortcuts do not act behind it; its own
// toggle and the editing keys of its fields still do.
TEST(RootKeys, TheSettingsOverlayHoldsTheWindowsShortcuts) {
  // Two tabs give Ctrl+2 and Ctrl+Tab somewhere to go and Ctrl+W something to close, so a shortcut
  // that got through would show.
  AppWindow w(tabs(2));
  w.app().shell.overlays.settings_open = true;
  // Taken before the loop as copies. The presses pile up in one window, and each is compared with
  // this first state.
  const auto tabs_before = w.app().shell.tabs.request_tabs.size();
  const std::string active = w.app().shell.tabs.active_request_tab_id;
  const auto panel = w.app().shell.menus.request_panel;
  for (const char *keys : {"ctrl-n", "ctrl-enter", "ctrl-w", "ctrl-2", "ctrl-tab", "ctrl-]"}) {
    w.press(keys);
    EXPECT_EQ(w.app().shell.tabs.request_tabs.size(), tabs_before) << keys;
    EXPECT_EQ(w.app().shell.tabs.active_request_tab_id, active) << keys;
    EXPECT_EQ(w.app().shell.menus.request_panel, panel) << keys;
  }
  focus(w, FieldKind::SettingsSearch);
  EXPECT_EQ(w.press("ctrl-a").stage_operation, "select_all");
  // Read from `operation`, the dispatched action, whereas Ctrl+A above was taken by a stage and
  // shows in `stage_operation`.
  EXPECT_EQ(w.press("ctrl-,").operation, "toggle_settings");
}

TEST(RootKeys, AKeymapProblemShowsInTheStatusOnlyWhileItLasts) {
  AppWindow w;
  // The JSON breaks off after "bindings". A file that does not parse must still announce a keymap
  // change, or write_and_wait would run into its time limit.
  write_and_wait(w, R"([{"context": "Workspace", "bindings": )");
  // A recorded shortcut cannot be written into a file that does not parse: the status says so.
  set_status(w.app(), "Ready");
  // The status was reset to "Ready" just before, so the message checked below must come from the
  // recording and not from the earlier read of the file.
  w.app().recording_shortcut = 26;
  EXPECT_EQ(w.press("ctrl-alt-k").stage_operation, "set_shortcut_override");
  // Compares only the beginning, since the parser's own description follows it.
  EXPECT_TRUE(w.app().status_message.starts_with("Keymap: Failed to parse keymap JSON: "))
      << w.app().status_message;
  // The problem appears as an ordinary status message, without the error mark.
  EXPECT_FALSE(w.app().status_is_error);
  // Once the file is mended outside, its clean re-read brings no old problem back.
  set_status(w.app(), "Sent");
  // An empty list is valid JSON with no bindings, so this read has no problem to report and must
  // leave "Sent" in place.
  write_and_wait(w, "[]\n");
  EXPECT_EQ(w.app().status_message, "Sent");
}

} // namespace
} // namespace selvor
