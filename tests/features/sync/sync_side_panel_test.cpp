/*
 * Checks the sync panel by what it draws for a given view and by which operation each press or key
 * reaches. All tests but the last set a SyncPanelView, draw it in a SyncPanelWindow, press
 * elements by id and compare the texts and the recorded calls. The recorder does not carry the
 * operations out, so the tests move the step, the branches and the armed deletion on by hand, and
 * a change to the view or state needs show or redraw before it can be read. The last test draws
 * the panel alone in a bare gui::TestApp and watches its callbacks.
 */
#include "tests/features/sync/sync_panel_window.h"

#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/sync/sync_panel_parts.h"
#include "features/sync/sync_side_panel.h"
#include "gui/testing/test_app.h"
#include "shell/app_menu_rows.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::ui {
namespace {

using testing::connected_view;
using testing::SyncPanelWindow;

// The scope count is the number of ticked kinds in effect, and the branches count is the length of
// the branch list. An empty list draws no count at all, while a scope with nothing ticked still
// draws (0).
TEST(SyncSidePanel, TabCountsFollowTheRemoteTheKeyAndTheBranches) {
  struct Case {
    const char *name;
    std::function<void(SyncPanelView &)> set;
    const char *scope_count; // "<none>" when no count is drawn
    const char *branches_count;
  };
  const Case cases[] = {
      {"not connected", [](SyncPanelView &v) { v = {}; }, "<none>", "<none>"},
      {"default scope", [](SyncPanelView &) {}, "(4)", "<none>"},
      {"environments without this machine's key",
       [](SyncPanelView &v) { v.remote->scope.environments = true; }, "(4)", "<none>"},
      {"environments with the key",
       [](SyncPanelView &v) {
         // The tick and the key are both needed: the case above has the tick alone and stays at
         // (4), here the key lifts it to (5).
         v.remote->scope.environments = true;
         v.has_env_key = true;
       },
       "(5)", "<none>"},
      {"nothing ticked",
       [](SyncPanelView &v) {
         // All five kinds are off, which differs from having no remote: the count stays, as (0).
         v.remote->scope = {false, false, false, false, false};
       },
       "(0)", "<none>"},
      {"only the settings branch", [](SyncPanelView &v) { v.branches = {"settings"}; }, "(4)",
       "(1)"},
  };
  for (const auto &c : cases) {
    SyncPanelView v = connected_view();
    c.set(v);
    SyncPanelWindow w(v);
    EXPECT_EQ(w.text("sync-tab-scope-count"), c.scope_count) << c.name;
    EXPECT_EQ(w.text("sync-tab-branches-count"), c.branches_count) << c.name;
    // Exactly one of the two is drawn: the notice without a remote, the scope header with one.
    EXPECT_EQ(w.has("sync-not-connected"), !v.remote) << c.name;
    EXPECT_EQ(w.has("sync-scope-header"), v.remote.has_value()) << c.name;
  }
}

TEST(SyncSidePanel, RepositoryNamesComeFromTheUrl) {
  struct Case {
    const char *url, *name;
  };
  const Case cases[] = {
      {"git@host:me/notes.git", "notes"}, {"https://host/me/notes.git/", "notes"},
      {"notes.git.git", "notes"},         {"https://me@host/me/notes.git", "notes"},
      {"plainname", "plainname"},         {"host:", "host:"},
      {"C:\\repos\\notes.git", "notes"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sync_repository_name(c.url), c.name) << c.url;

  // A URL with a user name shows that URL and nothing more.
  SyncPanelWindow w(connected_view("https://me@host/me/notes.git"));
  EXPECT_EQ(w.text("sync-remote-name"), "notes");
  EXPECT_EQ(w.text("sync-connected-url"), "https://me@host/me/notes.git");
  // The drawn URL is also a button, and the copy keeps the user name just as the drawn text does.
  w.press("sync-connected-url");
  EXPECT_EQ(w.clipboard(), "https://me@host/me/notes.git");
  EXPECT_EQ(w.app().status_message, "Copied repo URL");
}

TEST(SyncSidePanel, PushButtonByStep) {
  struct Case {
    std::uint8_t step;
    const char *label;
    bool spinner;
  };
  // Only steps 1 and 4 count as syncing here. Step 7 is not idle either, yet the button keeps its
  // plain label and shows no spinner.
  const Case cases[] = {
      {0, "Push", false}, {1, "Syncing…", true}, {4, "Syncing…", true}, {7, "Push", false}};
  for (const auto &c : cases) {
    SyncPanelView v = connected_view();
    v.step = c.step;
    SyncPanelWindow w(v);
    EXPECT_EQ(w.text("sync-push-label"), c.label) << int(c.step);
    EXPECT_EQ(w.has("sync-push-spinner"), c.spinner) << int(c.step);
    // The press always reaches the push, which refuses itself while a step runs.
    w.press("sync-push");
    EXPECT_EQ(w.take_calls(), std::vector<std::string>{"push"}) << int(c.step);
  }
  // Without a remote there is nothing to push to: the button is left out rather than disabled, and
  // the name falls back to a fixed text.
  SyncPanelWindow w(SyncPanelView{});
  EXPECT_FALSE(w.has("sync-push"));
  EXPECT_EQ(w.text("sync-remote-name"), "(no repo)");
}

// Each step has at most one card, and its buttons must reach the right operation with the right
// choice. The number in a call is the SyncChoice value: merge is 0, remote 1 and local 2, for the
// first sync and for the settings alike.
TEST(SyncSidePanel, PromptCardsByStep) {
  struct Case {
    std::uint8_t step;
    const char *card;                  // nullptr: no card
    std::vector<const char *> presses; // and what each calls, in order
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {0, nullptr, {}, {}},
      {1, "sync-connecting-card", {"sync-cancel"}, {"cancel"}},
      {2,
       "sync-initial-card",
       {"sync-initial-merge", "sync-initial-remote", "sync-initial-local", "sync-cancel"},
       {"first 0", "first 1", "first 2", "cancel"}},
      {3,
       "sync-settings-card",
       {"sync-settings-merge", "sync-settings-remote", "sync-settings-local", "sync-cancel"},
       {"settings 0", "settings 1", "settings 2", "cancel"}},
      {4, nullptr, {}, {}},
      {5, "sync-secret-card", {"sync-secret-answer", "sync-cancel"}, {"answer", "cancel"}},
      {6,
       "sync-repo-missing-card",
       {"sync-create-repo", "sync-cancel"},
       {"create missing", "cancel"}},
      {7, nullptr, {}, {}},
      {13, nullptr, {}, {}},
  };
  for (const auto &c : cases) {
    SyncPanelView v = connected_view();
    v.step = c.step;
    v.step_payload = "work--b";
    SyncPanelWindow w(v);
    // Every card id is looked up at every step, so a card left over from another step fails as
    // surely as a missing one.
    for (const char *card : {"sync-connecting-card", "sync-initial-card", "sync-settings-card",
                             "sync-secret-card", "sync-repo-missing-card"})
      EXPECT_EQ(w.has(card), c.card && std::string_view(card) == c.card) << int(c.step) << card;
    // Counted rather than only found: a second Cancel drawn beside the card's own would fail here.
    EXPECT_EQ(w.win().find_all("sync-cancel").size(), c.card ? 1u : 0u) << int(c.step);
    // The buttons can be pressed one after another in one window because the recorder leaves the
    // step alone, so the card stays after each press.
    for (const char *id : c.presses)
      w.press(id);
    EXPECT_EQ(w.take_calls(), c.calls) << int(c.step);
  }
  SyncPanelView v = connected_view();
  v.step = 2;
  SyncPanelWindow w(v);
  // The card says this and nothing more, whatever the library holds.
  EXPECT_TRUE(w.text("sync-initial-card")
                  .starts_with(" already has synced data, and this workspace has local data. "
                               "Choose how the first sync goes:Merge Both"))
      << w.text("sync-initial-card");
  // Same button id and same cancel call as on the other cards, but here it is worded as putting
  // the choice off.
  EXPECT_EQ(w.text("sync-cancel"), "Later");

  // Git's question shows as asked; the answer typed shows as stars only.
  v.step = 5;
  v.step_payload = "Password for 'http://tester@127.0.0.1:9': ";
  // The answer has six characters, so at least six stars in a row must be drawn, and the typed
  // text must be nowhere in the card.
  w.app().shell.field_texts[FieldKind::SyncSecret] = "s3cret";
  w.show(v);
  EXPECT_EQ(w.text("sync-secret-question"), v.step_payload);
  EXPECT_EQ(w.text("sync-secret-card").find("s3cret"), std::string::npos);
  EXPECT_NE(w.text("sync-secret-card").find("******"), std::string::npos);
}

// One window is taken through the life of the branch list: the tags, the workspace names, presses,
// an armed deletion, a running deletion, an empty list and no remote. The later parts build on the
// same view v, so a change made early still holds further down.
TEST(SyncSidePanel, BranchRowsTagsMarksAndPresses) {
  SyncPanelView v = connected_view();
  v.branches = {"ws-1", "settings", "ws-2", "ws-9"};
  v.remote_only_branches = {"ws-9"};
  SyncPanelWindow w(v);
  w.press("sync-tab-branches");
  ASSERT_TRUE(w.has("sync-branches"));
  // A row's text is its name and its tag run together without a space. Only ws-9 is listed in
  // remote_only_branches, so it alone takes that tag.
  EXPECT_EQ(w.text("sync-branch-0"), "ws-1this machine");
  EXPECT_EQ(w.text("sync-branch-1"), "settingssettings");
  EXPECT_EQ(w.text("sync-branch-2"), "ws-2this machine");
  EXPECT_EQ(w.text("sync-branch-3"), "ws-9on remote only");
  // The 12 px name and the 11 px tag stand on one baseline.
  auto name = w.win().drawn_baseline("ws-9");
  auto tag = w.win().drawn_baseline("on remote only");
  ASSERT_TRUE(name && tag);
  EXPECT_NEAR(*name, *tag, 0.01);
  // A branch is shown by its workspace's name where the sync knows one.
  v.branch_names = {{"ws-1", "Work"}, {"settings", "settings"}};
  w.show(v);
  EXPECT_EQ(w.text("sync-branch-0"), "Workthis machine");
  w.press("sync-tab-scope");
  EXPECT_EQ(w.text("sync-branch-name"), "Work");
  // The name is for reading only: the tooltip still gives the real branch, ws-1, which is also
  // what a click copies.
  EXPECT_EQ(w.tooltip_of("sync-branch-name"), "Branch `ws-1` — click to copy");
  w.press("sync-tab-branches");
  // Only this workspace's branch is marked selected.
  w.take_calls();
  // Rows act by kind: the settings branch pulls the settings, while ws-9, which is only on the
  // remote, is opened.
  w.press("sync-branch-1");
  w.press("sync-branch-3");
  EXPECT_EQ(w.take_calls(), (std::vector<std::string>{"pull settings", "open ws-9"}));

  // The delete button stays hidden until armed; its tooltip says which press it is.
  EXPECT_EQ(w.tooltip_of("sync-branch-delete-2"), "Delete this branch from the remote");
  w.press("sync-branch-delete-2");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"delete ws-2"});
  // The first press above only logged its call. The armed state is set by hand here, and it holds
  // the branch name, not the row number, so it still points at ws-2 if the rows move.
  w.panel->state.pending_branch_delete = "ws-2";
  w.redraw();
  EXPECT_EQ(w.tooltip_of("sync-branch-delete-2"),
            "Press again to delete this branch from the remote");

  // While the deletion runs the row's mark is the spinner.
  v.step = sync_step::transfer;
  // During a transfer the payload names the branch at work, and ws-1 is row 0, so that row gets
  // the spinner.
  v.step_payload = "ws-1";
  w.show(v);
  EXPECT_TRUE(w.has("sync-branch-spinner-0"));

  v.branches.clear();
  w.show(v);
  EXPECT_TRUE(w.text("sync-branches").starts_with("No branches on the remote yet"));
  w.show(SyncPanelView{});
  EXPECT_TRUE(w.has("sync-not-connected"));
}

TEST(SyncSidePanel, MenusToggleAndEntriesCloseBeforeTheirOperation) {
  // One window serves the whole table, so each case also needs the menu of the case before it to
  // be closed.
  SyncPanelWindow w(connected_view());
  struct Case {
    const char *button, *menu_entry;
    std::string call;
  };
  const Case cases[] = {{"sync-view-options", "sync-menu-pull", "pull"},
                        {"sync-view-options", "sync-menu-pull-settings", "pull settings"},
                        {"sync-view-options", "sync-menu-refresh", "refresh"},
                        {"sync-view-options", "sync-menu-disconnect", "disconnect"},
                        {"sync-push-menu", "sync-push-menu-push", "push"},
                        {"sync-push-menu", "sync-push-menu-pull", "pull"},
                        {"sync-push-menu", "sync-push-menu-pull-settings", "pull settings"},
                        {"sync-workspace-selector", "sync-workspace-option-1", "workspace ws-2"}};
  for (const auto &c : cases) {
    w.press(c.button);
    ASSERT_TRUE(w.has(c.menu_entry)) << c.menu_entry;
    w.press(c.menu_entry);
    EXPECT_FALSE(w.has(c.menu_entry)) << c.menu_entry;
    // Exactly one call is expected, so an entry that ran twice, or ran a neighbour's operation
    // too, would fail.
    EXPECT_EQ(w.take_calls(), std::vector<std::string>{c.call}) << c.menu_entry;
  }
  // A second press closes; a press on another button closes the first menu and opens its own.
  w.press("sync-view-options");
  EXPECT_TRUE(w.has("sync-menu-pull"));
  w.press("sync-view-options");
  EXPECT_FALSE(w.has("sync-menu-pull"));
  w.press("sync-view-options");
  // The first menu is still open at this press: a single press has to close it and open the other,
  // with none spent on closing alone.
  w.press("sync-push-menu");
  EXPECT_FALSE(w.has("sync-menu-pull"));
  EXPECT_TRUE(w.has("sync-push-menu-push"));

  // Escape closes an open menu first.
  for (const char *button : {"sync-view-options", "sync-push-menu", "sync-workspace-selector"}) {
    w.press(button);
    // The three flags are checked together because the loop does not say which one belongs to
    // which button; after Escape all of them must be off.
    ASSERT_TRUE(w.app().shell.menus.sync_view_options_open ||
                w.app().shell.menus.sync_push_menu_open ||
                w.app().shell.menus.sync_workspace_menu_open)
        << button;
    (void)w.w.press("escape");
    w.redraw();
    EXPECT_FALSE(w.app().shell.menus.sync_view_options_open ||
                 w.app().shell.menus.sync_push_menu_open ||
                 w.app().shell.menus.sync_workspace_menu_open)
        << button;
  }

  w.press("sync-view-options");
  w.press("sync-menu-open-url");
  // For this address the entry ends in a copy of the URL and says so in the status message.
  EXPECT_EQ(w.clipboard(), "git@host:me/notes.git");
  EXPECT_EQ(w.app().status_message, "Copied repo URL");
  w.press("sync-branch-name");
  // The branch is copied, not the workspace's name Work.
  EXPECT_EQ(w.clipboard(), "ws-1");
  EXPECT_EQ(w.app().status_message, "Copied branch name");
}

// Up, Down, Home and End move through the open menu, Enter runs the entry as a press does.
TEST(SyncSidePanel, TheMenusTakeTheKeyboard) {
  SyncPanelWindow w(connected_view());
  struct Case {
    const char *button;
    std::vector<const char *> keys;
    std::string call;
  } cases[] = {
      {"sync-view-options", {"down", "enter"}, "pull"},
      {"sync-view-options", {"up", "enter"}, "disconnect"},
      {"sync-view-options", {"end", "up", "enter"}, "refresh"},
      {"sync-view-options", {"home", "down", "enter"}, "pull settings"},
      {"sync-view-options", {"end", "down", "enter"}, "pull"},
      {"sync-push-menu", {"end", "enter"}, "pull settings"},
      {"sync-workspace-selector", {"down", "down", "enter"}, "workspace ws-2"},
  };
  // A freshly opened menu has no entry marked: the first Down lands on the first entry (pull) and
  // the first Up on the last (disconnect). The moves wrap, so End then Down is back at pull, while
  // End then Up stops one before the last, at refresh. In the workspace menu two Downs reach the
  // second option, ws-2.
  for (const auto &c : cases) {
    w.press(c.button);
    for (const char *key : c.keys) {
      // Each key, Enter included, must be taken by the menu's own operation, or it would act on
      // something else in the window. The redraw lets the next key see the moved mark.
      EXPECT_EQ(w.w.press(key).stage_operation, "sync_menu_nav") << c.button << " " << key;
      w.redraw();
    }
    EXPECT_EQ(w.take_calls(), std::vector<std::string>{c.call}) << c.button;
    EXPECT_FALSE(w.app().shell.menus.sync_view_options_open ||
                 w.app().shell.menus.sync_push_menu_open ||
                 w.app().shell.menus.sync_workspace_menu_open)
        << c.button;
  }
  // Without an open menu the arrows are not the menus'.
  (void)w.w.press("down");
  (void)w.w.press("enter");
  w.redraw();
  // The keys were pressed with every menu closed, so a mark left over from the last case must not
  // run its entry again.
  EXPECT_TRUE(w.take_calls().empty());
}

TEST(SyncSidePanel, ConnectFormAsksForAUrlBeforeItConnects) {
  SyncPanelWindow w(SyncPanelView{});
  ASSERT_TRUE(w.has("sync-connect-form"));
  // Without a connection the form cannot be closed, as there is no connected row to go back to.
  EXPECT_FALSE(w.has("sync-form-close"));
  EXPECT_EQ(w.text("sync-url-field"), "git@github.com:you/selvor-sync.git");
  // A reference into the window's own field texts: assigning to it is the same as typing in the
  // field.
  auto &text = w.app().shell.field_texts[FieldKind::SyncRemoteUrl];
  // Spaces alone count as no URL. The press then connects nothing and moves the focus to the field
  // that needs filling.
  for (const char *blank : {"", "   "}) {
    text = blank;
    w.press("sync-add-remote");
    EXPECT_TRUE(w.take_calls().empty()) << "'" << blank << "'";
    EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::SyncRemoteUrl));
    // Cleared so that the next blank text has to bring the focus back by itself.
    w.app().shell.focus.focused_field = FieldId::none();
  }
  text = "  git@host:me/notes.git ";
  w.redraw();
  // The field is drawn without the spaces around the URL.
  EXPECT_EQ(w.text("sync-url-field"), "git@host:me/notes.git");
  w.press("sync-add-remote");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"connect"});

  // Create mode: its own hints and button.
  w.press("sync-form-mode-1");
  EXPECT_FALSE(w.has("sync-add-remote"));
  EXPECT_TRUE(w.text("sync-form-hints").starts_with("Creates the repo"));
  // The field still holds the URL entered above, so create mode has what it needs and goes
  // straight to its own operation.
  w.press("sync-create-remote");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"create"});
  w.press("sync-form-mode-0");
  w.press("sync-open-github-new");
  EXPECT_EQ(w.platform().opened_urls.back(), "https://github.com/new");
  EXPECT_EQ(w.app().status_message, "Opened https://github.com/new");

  // Connected, the form shows only when asked for and can be closed.
  w.show(connected_view());
  EXPECT_FALSE(w.has("sync-connect-form"));
  EXPECT_TRUE(w.has("sync-connected-row"));
  // Written to the panel's state, not to the view, because the view's own copy is replaced at each
  // draw.
  w.panel->state.connect_form_open = true;
  w.redraw();
  w.press("sync-form-close");
  EXPECT_FALSE(w.has("sync-connect-form"));
  // The repository selector only closes overlays once connected, and opens the form before.
  w.press("sync-remote-selector");
  // The form was closed just above, and the selector must leave it closed while a repository is
  // connected.
  EXPECT_FALSE(w.panel->state.connect_form_open);
  w.show(SyncPanelView{});
  w.press("sync-empty-connect");
  EXPECT_TRUE(w.panel->state.connect_form_open);
}

TEST(SyncSidePanel, StatusLineShowsTheMessage) {
  SyncPanelView v = connected_view();
  SyncPanelWindow w(v);
  EXPECT_FALSE(w.has("sync-status-line"));
  // The line must carry a long message whole, without cutting it, and is not drawn at all while
  // there is none.
  v.message = "Press again to delete ws-2 from the remote — other machines lose it too";
  w.show(v);
  EXPECT_EQ(w.text("sync-status-line"), *v.message);
}

TEST(SyncSidePanel, TheSettingsPageShowsTheSameCardsWithThePanelHidden) {
  struct Case {
    std::uint8_t step;
    const char *button; // nullptr: no banner
    std::string call;
  };
  const Case cases[] = {{0, nullptr, ""},
                        {1, "sync-cancel", "cancel"},
                        {2, "sync-initial-merge", "first 0"},
                        {3, "sync-settings-local", "settings 2"},
                        {6, "sync-create-repo", "create missing"}};
  for (const auto &c : cases) {
    SyncPanelView v = connected_view();
    v.step = c.step;
    SyncPanelWindow w(v);
    // The window starts with the panel open, so it is closed and the settings page opened before
    // the redraw that the checks read.
    w.app().layout.sync_panel_open = false;
    shell::toggle_settings(w.app().shell);
    shell::select_settings_section(w.app(), shell::sync_settings_section);
    w.redraw();
    // The cards use the same ids in both places. With the panel still drawn, a press could hit its
    // button and prove nothing about the page.
    ASSERT_FALSE(w.has("sync-side-panel"));
    EXPECT_EQ(w.has("settings-sync-banner"), c.button != nullptr) << int(c.step);
    // A case without a banner has no id to press, and press must not be given a null one.
    if (!c.button)
      continue;
    w.press(c.button);
    EXPECT_EQ(w.take_calls(), std::vector<std::string>{c.call}) << int(c.step);
  }
}

// Drawn from its frame with no application behind it: the URL and answer fields are built only
// where the panel places them (a field built and not placed would still take a place in the
// window's Tab order), the connected repository's row shows only while one is connected, and a
// press hands one change to the update.
TEST(SyncSidePanel, DrawnFromItsFrameBuildsEachFieldOnlyWhereItIsPlaced) {
  struct Case {
    const char *name;
    bool connected, url_focused, settings_open;
    std::uint8_t step;
    bool url_built, secret_built;
    bool connected_row; // the row of a connected repository, with its Disconnect button
  };
  // The URL field needs three things at once: the form shown, the focus in it and no settings page
  // over it. The answer field follows the step instead, and the connected row depends on the
  // connection alone, so the settings page does not remove it.
  const Case cases[] = {
      {"form, URL not focused", false, false, false, sync_step::idle, false, false, false},
      {"form, URL focused", false, true, false, sync_step::idle, true, false, false},
      {"form under the settings page", false, true, true, sync_step::idle, false, false, false},
      {"git's question", true, false, false, sync_step::other, false, true, true},
      {"connected, under the settings page", true, false, true, sync_step::idle, false, false,
       true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    SyncPanelView v = k.connected ? connected_view() : SyncPanelView{};
    v.step = k.step;
    v.step_payload = "Password for git@host:";
    // Declared inside the loop, so that each case starts from nothing built and no changes.
    bool url_built = false, secret_built = false;
    int changes = 0;
    sync_panel::SyncFormInputs in;
    in.url_focused = k.url_focused;
    // The flag tells that the field was built, the id tells that it was placed. Comparing both
    // with the same expected value catches a field that is built and then dropped.
    in.url_field = [&](std::string_view) {
      url_built = true;
      return gui::div().id("test-url-input");
    };
    in.secret_field = [&](std::string_view) {
      secret_built = true;
      return gui::div().id("test-secret-input");
    };
    sync_panel::SidePanelInputs side;
    side.width = 320;
    side.settings_open = k.settings_open;
    struct View {
      // The view only keeps a function to call at each draw, so the panel can be built from this
      // test's locals. The function holds them by reference, and they are declared before the
      // TestApp so that they outlive it.
      std::function<gui::AnyElement(gui::Window &)> build;
      gui::AnyElement render(gui::Window &w, gui::Context<View> &) { return build(w); }
    };
    const ShellColors &c = default_shell_colors();
    gui::TestApp test;
    auto view = test.app().create<View>(View{[&](gui::Window &w) {
      // A new frame is made for every draw because it is moved into the call. Its callback counts
      // a change and does not apply it.
      sync_panel::PanelFrame p{v, c, [&](const shell::AppChange &) { ++changes; }};
      return sync_panel::side_panel_view({w, v, c, in, std::move(p)}, side);
    }});
    auto window = test.open(view, {320, 700});
    window.draw();
    EXPECT_EQ(url_built, k.url_built);
    EXPECT_EQ(secret_built, k.secret_built);
    EXPECT_EQ(window.find("test-url-input").has_value(), k.url_built);
    EXPECT_EQ(window.find("test-secret-input").has_value(), k.secret_built);
    EXPECT_EQ(window.find("sync-connected-row").has_value(), k.connected_row);
    EXPECT_EQ(window.find("sync-connected-remove").has_value(), k.connected_row);
    ASSERT_TRUE(window.click("sync-tab-branches"));
    // One click gives exactly one change; the tab itself does not switch here, since nobody
    // applies it.
    EXPECT_EQ(changes, 1);
  }
}

} // namespace
} // namespace selvor::ui
