/*
 * Exercises the settings page section by section, above all Sync and its encryption sub-forms,
 * with a recording object standing in for the sync service. RecordingSync hands out a view that
 * the test edits and logs each operation the page asks for, so a press is judged by its requests
 * and no sync runs. SettingsPageApp installs it and opens the page; EncryptionPage goes on to the
 * encryption sub-page. What is drawn there depends on two numbers together, the step in the view's
 * state and the sub-form stored in the shell, so tests set both and redraw before looking.
 */
#include "app/services/empty_script_packages.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_subforms.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/git_sync_services.h"
#include "gui/scene/scene.h"
#include "gui/text/text_layout.h"
#include "shell/app_menu_rows.h"
#include "shell/onboarding.h"
#include "support/process.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace selvor::ui {
namespace {

using testing::ShellApp;

// The sync state a test sets, and the operations the Sync section asked for.
struct RecordingSync : sync::AppGitSync {
  // Tests edit this in place. No operation below changes it, so a step stays under way after a
  // cancel until the test sets another state.
  SyncSettingsView view;
  // Requests in the order they came. Tests compare the whole list, so an extra request or a
  // swapped order fails as surely as a missing one.
  std::vector<std::string> calls;
  SyncSettingsView sync_settings_view(const SelvorApp &) override { return view; }
  // The flag is kept in the logged text so that a test can tell a press of Sync Now from a pull
  // asked for in another way.
  void pull_synced_settings(SelvorApp &, bool sync_now) override {
    calls.push_back(sync_now ? "settings from sync now" : "settings");
  }
  void pull_sync_workspace(SelvorApp &, bool sync_now) override {
    calls.push_back(sync_now ? "workspace from sync now" : "workspace");
  }
  void toggle_sync_scope(SelvorApp &, SyncScopeKind kind) override {
    // The kind is logged as its number: a press on the Collections scope gives "scope 2".
    calls.push_back("scope " + std::to_string(static_cast<int>(kind)));
  }
  void open_sync_connect_form(SelvorApp &) override { calls.push_back("connect form"); }
  void cancel_sync_operation(SelvorApp &) override { calls.push_back("cancel"); }
  void dismiss_recovery_key(SelvorApp &) override { calls.push_back("dismiss recovery key"); }
  void clear_sync_message(SelvorApp &) override { calls.push_back("clear message"); }
  void check_branch_env_key(SelvorApp &) override { calls.push_back("check branch"); }
  void open_change_env_password(SelvorApp &) override { calls.push_back("change password"); }
  void open_reset_encryption_dialog(SelvorApp &) override { calls.push_back("reset"); }
  void open_turn_off_encryption_dialog(SelvorApp &) override { calls.push_back("turn off"); }
  void show_env_recovery_key(SelvorApp &) override { calls.push_back("show key"); }
  void confirm_sync_dialog(SelvorApp &) override { calls.push_back("confirm"); }
};

struct SettingsPageApp : ShellApp {
  // Shared with the app's services, so the test keeps its own handle to edit the view and read the
  // calls.
  std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
  SettingsPageApp() {
    app().services.git_sync = sync;
    app().settings.onboarding_done = true;
    shell::toggle_settings(app().shell);
    redraw();
  }
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  void section(std::size_t i) {
    // Goes through the real section change instead of writing the index, because leaving a section
    // also ends what was under way there, and some tests check that.
    shell::select_settings_section(app(), i);
    redraw();
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
  // A missing element reads as empty text, so use has() where absent and empty must be told apart.
  std::string text(const std::string &id) { return window.text_of(id).value_or(""); }
  void click(const std::string &id) {
    // A failed ASSERT returns from this helper alone: the redraw is skipped, but the calling test
    // runs on with the failure recorded.
    ASSERT_TRUE(window.click(id)) << id;
    redraw();
  }
};

TEST(SettingsPage, DataFolderShowsItsPathAndOpensItMadeFirst) {
  SettingsPageApp f;
  support::TempDir dir;
  // Neither of the two levels exists yet, and the space in the first one has to reach the opened
  // address as %20.
  f.app().data_folder = dir.path() / "my data" / "selvor";
  f.section(10);
  EXPECT_NE(f.text("settings-data-folder")
                .find("Your workspaces, settings, history and saved responses live here."),
            std::string::npos);
  EXPECT_EQ(f.text("settings-data-folder-path"), f.app().data_folder.string());
  f.click("settings-data-open-folder");
  // The folder was missing before the press, so finding it now shows that the button creates it,
  // parents included.
  EXPECT_TRUE(std::filesystem::is_directory(f.app().data_folder));
  // Stops the test here if nothing was opened, since the next check indexes the first entry.
  ASSERT_EQ(f.test.platform().opened_urls.size(), 1u);
  EXPECT_EQ(f.test.platform().opened_urls[0],
            "file://" + dir.path().string() + "/my%20data/selvor");
  // Open again: the folder is there, it opens without a word.
  f.click("settings-data-open-folder");
  EXPECT_EQ(f.test.platform().opened_urls.size(), 2u);
  // Nothing but the idle text the status bar shows anyway.
  EXPECT_TRUE(f.app().status_message.empty() || f.app().status_message.starts_with("Selvor v"))
      << f.app().status_message;
}

// The block says what a pill does to the scripts there are: a Postman script of an open tab
// becomes Bruno, a Scrivel one stays.
TEST(SettingsPage, ScriptSyntaxPillsSetTheDefault) {
  SettingsPageApp f;
  // Starting from Postman makes the press on Bruno a switch between the two syntaxes that convert
  // into each other.
  f.app().settings.script_syntax = ScriptSyntax::postman;
  shell::active_request_tab_mut(f.app().shell)->request.runtime.scripts = {
      {ScriptKind::before_request, "pm.environment.get('a');", ScriptSyntax::postman},
      {ScriptKind::tests, "let a = 1;", ScriptSyntax::scrivel}};
  f.section(3);
  const std::string said = f.text("settings-script-syntax");
  EXPECT_NE(said.find("Script Syntax"), std::string::npos);
  EXPECT_NE(said.find("Switching between Postman and Bruno converts existing scripts of the "
                      "other syntax where it can; the rest keep the syntax they have."),
            std::string::npos)
      << said;
  EXPECT_EQ(f.text("settings-script-syntax-0"), "Selvor (Scrivel)");
  // Pills are numbered from 0, which is Scrivel; number 2 is Bruno.
  f.click("settings-script-syntax-2");
  EXPECT_EQ(f.app().settings.script_syntax, ScriptSyntax::bruno);
  // Of the tab's two scripts just the Postman one is counted; the Scrivel one is neither converted
  // nor reported as kept.
  EXPECT_EQ(f.app().status_message, "Scripts: Bruno, converted 1");
  const auto &scripts = shell::active_request_tab(f.app().shell).request.runtime.scripts;
  EXPECT_EQ(scripts[0].syntax, ScriptSyntax::bruno);
  EXPECT_EQ(scripts[1].syntax, ScriptSyntax::scrivel);
}

TEST(SettingsPage, TheSwitchOfARowTakesThePressAndNoMatchSaysSo) {
  SettingsPageApp f;
  f.section(1);
  EXPECT_NE(f.text("settings-url-params-toggle").find("Show Full Params in URL"),
            std::string::npos);
  // A press on the row's text switches nothing; the switch is the row's id numbered 1.
  f.click("settings-kv-notes-toggle");
  EXPECT_TRUE(f.app().settings.show_kv_notes);
  f.click("settings-kv-notes-toggle-1");
  EXPECT_FALSE(f.app().settings.show_kv_notes);
  EXPECT_EQ(f.app().status_message, "Param and header notes off");
  f.click("settings-kv-notes-toggle-1");
  EXPECT_TRUE(f.app().settings.show_kv_notes);

  // The spaces around the query test trimming: the message below quotes "zzz" without them.
  f.app().shell.field_texts[FieldKind::SettingsSearch] = "  zzz ";
  f.redraw();
  EXPECT_EQ(f.text("settings-page"), "No settings found for \"zzz\"");
  f.click("settings-close");
  EXPECT_FALSE(f.app().shell.overlays.settings_open);
}

TEST(SettingsPage, SyncSectionWithoutARepo) {
  SettingsPageApp f;
  f.section(shell::sync_settings_section);
  EXPECT_NE(f.text("settings-git-sync-status").find("No repo connected yet."), std::string::npos);
  EXPECT_FALSE(f.has("settings-sync-now"));
  EXPECT_EQ(f.text("settings-sync-change-url"), "Connect\u2026");
  // With no key yet the disabled Environments row says why, connected or not.
  EXPECT_NE(f.text("settings-sync-scope-environments-row")
                .find("Set up Environment Encryption below first."),
            std::string::npos);
  // Every scope row shows the defaults and does nothing; Configure does nothing either.
  f.click("settings-sync-scope-history-row");
  f.click("settings-sync-scope-environments-row");
  f.click("settings-sync-encryption-configure");
  // Three presses, two on scope rows and one on Configure, and not one request.
  EXPECT_TRUE(f.sync->calls.empty());
  EXPECT_EQ(f.app().shell.settings_subform, std::nullopt);
  f.click("settings-sync-change-url");
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"connect form"}));
  // The recording object only logs the request for the form, so the focus on the URL field must be
  // set by the page's own handling of the press.
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::SyncRemoteUrl));
  // The schedule works without a repo: choosing an interval turns it on.
  f.window.scroll(f.window.find("settings-page")->center(), {0, -800});
  // The chips are looked up and pressed at their drawn position, so the scroll has to be drawn
  // first.
  f.redraw();
  ASSERT_TRUE(f.has("settings-git-sync-interval-1"));
  EXPECT_EQ(f.window.find("settings-git-sync-interval-1")->size.height, 24) << "the chip's height";
  // The number in the id is the chip's place in the row, not its minutes: chip 1 stands for 5
  // minutes.
  f.click("settings-git-sync-interval-1");
  EXPECT_EQ(f.app().git_sync_interval_minutes, 5u);
  EXPECT_EQ(f.app().status_message, "Sync every 5 minutes when something changed");
}

TEST(SettingsPage, SyncSectionConnected) {
  SettingsPageApp f;
  // A reference into the recording object, so edits to v further down change what the page is
  // given at its next draw.
  auto &v = f.sync->view;
  v.remote_url = "git@example.test:me/sync.git";
  v.workspace_name = "Default";
  v.scope.settings = true;
  v.scope.environments = true;
  v.message = "Pushed 2 changes";
  f.section(shell::sync_settings_section);
  // The text of an element is that of its children joined without a separator: the header "Sync"
  // runs straight into "Syncing to".
  EXPECT_TRUE(f.text("settings-page").starts_with("SyncSyncing to")) << f.text("settings-page");
  EXPECT_EQ(f.text("settings-git-sync-status"),
            "Syncing to git@example.test:me/sync.gitSync NowChange URL");
  EXPECT_EQ(f.text("settings-sync-message"), "Pushed 2 changes");
  EXPECT_NE(f.text("settings-sync-scope").find("What the sync carries for the Default workspace."),
            std::string::npos);
  // Without this machine's key the Environments row asks for encryption first.
  EXPECT_NE(f.text("settings-sync-scope-environments-row")
                .find("Set up Environment Encryption below first."),
            std::string::npos);
  // This press must leave no trace: the list checked below starts with the Collections scope.
  f.click("settings-sync-scope-environments-row");
  f.click("settings-sync-scope-collections-row");
  // A press on the box itself, Shift held or not, toggles once: the box stops it before the
  // row hears it.
  gui::Modifiers shift;
  shift.shift = true;
  // The box lies inside the row, so if the press also reached the row, "scope 2" would be logged
  // twice for it and the list below would have five entries.
  const gui::Point box = f.window.find("settings-sync-scope-collections")->center();
  f.window.mouse_down(box, gui::MouseButton::left, 1, shift);
  f.window.mouse_up(box, gui::MouseButton::left, 1, shift);
  f.redraw();
  f.click("settings-sync-now");
  // With settings in the scope, Sync Now asks for the settings pull; with settings out of it, the
  // same button asks for the workspace. Each press makes one request.
  v.scope.settings = false;
  f.click("settings-sync-now");
  // In order: nothing for Environments, one toggle from the Collections row, one from its box,
  // then the two presses of Sync Now.
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"scope 2", "scope 2", "settings from sync now",
                                                     "workspace from sync now"}));
  // The button sits below the scope rows: scrolled into view first.
  f.window.scroll(f.window.find("settings-page")->center(), {0, -800});
  f.redraw();
  f.click("settings-sync-encryption-configure");
  // Sub-form 0 is the encryption page itself; 1 to 3 are the forms reached from it.
  EXPECT_EQ(f.app().shell.settings_subform, 0);
  f.click("settings-sync-encryption-back");
  EXPECT_FALSE(f.app().shell.settings_subform);
  f.window.scroll(f.window.find("settings-page")->center(), {0, 800});
  // Scrolled back up and drawn again, because the buttons and rows pressed next are at the top of
  // the page.
  f.redraw();

  // While a sync runs the buttons wait.
  v.state = 4;
  f.redraw();
  EXPECT_NE(f.text("settings-sync-now").find("Syncing\u2026"), std::string::npos);
  // Four presses, on two buttons, a row and its box, that must add nothing to the four requests
  // already logged.
  f.click("settings-sync-now");
  f.click("settings-sync-change-url");
  f.click("settings-sync-scope-history-row");
  f.click("settings-sync-scope-history");
  EXPECT_EQ(f.sync->calls.size(), 4u) << "a disabled row and box toggle nothing";
}

TEST(SettingsSubforms, EachOwnsItsStepsOfTheEnvironmentKey) {
  // Entry n lists the steps that sub-form n shows itself. Steps may be shared: 9 belongs to forms
  // 1, 2 and 3, and 10 to forms 0, 1 and 3.
  const std::vector<std::vector<std::uint8_t>> owned = {
      {10, 13}, {7, 8, 9, 10}, {9, 11}, {9, 10, 12}};
  // Both loops run past the table on purpose: form 4 does not exist and must own nothing, and step
  // 14 belongs to no form.
  for (std::uint8_t form = 0; form < 5; ++form)
    for (std::uint8_t step = 0; step < 15; ++step) {
      // The range check has to come first, since owned has four entries and form 4 would index
      // past its end.
      bool expected = form < 4 && std::ranges::find(owned[form], step) != owned[form].end();
      EXPECT_EQ(shell::subform_owns_step(form, step), expected)
          << "form " << int(form) << " step " << int(step);
    }
}

TEST(SettingsPage, EncryptionSubformsStepBackOnEscapeAndEndTheirSteps) {
  SettingsPageApp f;
  f.sync->view.remote_url = "git@example.test:me/sync.git";
  f.sync->view.has_env_key = true;
  f.section(shell::sync_settings_section);
  f.click("settings-sync-encryption-configure");
  EXPECT_EQ(f.text("settings-sync-encryption-breadcrumb"), "Sync/Environment Encryption");
  // The sub-page replaces the section's content, so the scope rows are gone while it is open.
  EXPECT_FALSE(f.has("settings-sync-scope"));

  // Changing the password runs step 11 inside its sub-form: no dialog over the window.
  f.sync->view.state = 11;
  // Form 2 owns step 11. With a form that does not own the step, the same state would bring up the
  // dialog, as happens after the first Escape below.
  shell::open_settings_subform(f.app(), 2);
  f.redraw();
  EXPECT_EQ(f.text("settings-sync-encryption-breadcrumb"),
            "Sync/Environment Encryption/Change Password");
  EXPECT_FALSE(shell::env_encryption_dialog_shown(f.app()));

  auto escape = [&] {
    ASSERT_TRUE(f.window.keystrokes("escape"));
    f.redraw();
  };
  // The first Escape goes up one level, from the password form to the encryption page, and leaves
  // the overlay open.
  escape();
  EXPECT_EQ(f.app().shell.settings_subform, std::optional<std::uint8_t>(0));
  // The step is cancelled before the message is cleared, so a message left by the cancel would go
  // as well.
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"cancel", "clear message"}));
  EXPECT_EQ(f.text("settings-sync-encryption-breadcrumb"), "Sync/Environment Encryption");
  // Still running, the step is not the encryption page's: it shows as the dialog.
  EXPECT_TRUE(shell::env_encryption_dialog_shown(f.app()));

  // Emptied so that the next check on the list covers just the second Escape, which has no running
  // step to cancel.
  f.sync->calls.clear();
  f.sync->view.state = 0;
  escape();
  EXPECT_FALSE(f.app().shell.settings_subform);
  EXPECT_TRUE(f.has("settings-sync-scope"));
  EXPECT_TRUE(f.sync->calls.empty());
  // The third Escape, now with no sub-form open, closes the overlay: password form, encryption
  // page, Sync section, closed.
  escape();
  EXPECT_FALSE(f.app().shell.overlays.settings_open);

  // Leaving the section while the recovery key shows erases it.
  shell::toggle_settings(f.app().shell);
  // Opening the page again starts at section 0, so Sync has to be chosen anew.
  f.section(shell::sync_settings_section);
  f.sync->view.state = 10;
  shell::open_settings_subform(f.app(), 1);
  f.redraw();
  f.section(0);
  EXPECT_FALSE(f.app().shell.settings_subform);
  // The list was last empty before the overlay was closed and opened again, so this also shows
  // that closing with no step under way asks for nothing.
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"dismiss recovery key", "clear message"}));

  // A set-up form whose step is over gives way to the encryption page.
  f.section(shell::sync_settings_section);
  f.sync->view.state = 0;
  shell::open_settings_subform(f.app(), 1);
  f.redraw();
  // Form 1 does not own state 0, and the draw moved the stored form to 0 instead of showing an
  // empty set-up form.
  EXPECT_EQ(f.app().shell.settings_subform, std::optional<std::uint8_t>(0));

  // Opening an import source leaves the sub-form the same way: the recovery key goes.
  f.sync->view.state = 10;
  shell::open_settings_subform(f.app(), 1);
  f.redraw();
  // Cleared after the form is open, so the list below holds just what opening the import source
  // asks for.
  f.sync->calls.clear();
  shell::open_import_source(f.app(), shell::ImportSource::bruno);
  EXPECT_FALSE(f.app().shell.settings_subform);
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"dismiss recovery key", "clear message"}));
}

// The encryption sub-page over a sync whose state the test sets.
struct EncryptionPage : SettingsPageApp {
  // The remote URL must be set before the click, because Configure does nothing while no repo is
  // connected.
  EncryptionPage() {
    sync->view.remote_url = "git@example.test:me/sync.git";
    section(shell::sync_settings_section);
    click("settings-sync-encryption-configure");
  }
  // Puts the page at a given sub-form and step, with an empty request log. The state is set before
  // the draw: form 1 drawn over state 0, for example, would fall back to form 0. The log is
  // cleared last, so requests made while opening are not mistaken for those of the press under
  // test.
  void at(std::uint8_t form, std::uint8_t state) {
    sync->view.state = state;
    shell::open_settings_subform(app(), form);
    redraw();
    sync->calls.clear();
  }
};

TEST(SettingsEncryptionPage, ASearchThatHidesSyncHandsTheRunningStepToTheDialog) {
  EncryptionPage f;
  f.at(2, 11);
  // This asks which form the page is showing now, which can differ from the stored
  // settings_subform, as the search below brings out.
  EXPECT_EQ(shell::current_settings_subform(f.app()), std::optional<std::uint8_t>(2));
  EXPECT_FALSE(shell::env_encryption_dialog_shown(f.app()));
  // The page now shows Appearance: the step is the dialog's, and the stored form stays.
  f.app().shell.field_texts[FieldKind::SettingsSearch] = "appearance";
  f.redraw();
  EXPECT_EQ(shell::current_settings_subform(f.app()), std::nullopt);
  EXPECT_TRUE(shell::env_encryption_dialog_shown(f.app()));
  EXPECT_EQ(f.app().shell.settings_subform, std::optional<std::uint8_t>(2));
  // A search that keeps the Sync section keeps the form the page's.
  f.app().shell.field_texts[FieldKind::SettingsSearch] = "password";
  // "password" finds something in the Sync section, so the page stays there and form 2 shows again
  // without being reopened; the stored value was enough.
  f.redraw();
  EXPECT_EQ(shell::current_settings_subform(f.app()), std::optional<std::uint8_t>(2));
  EXPECT_FALSE(shell::env_encryption_dialog_shown(f.app()));
}

TEST(SettingsEncryptionPage, TheCardFollowsTheKeyAndItsButtonsWaitForIdle) {
  EncryptionPage f;
  auto &v = f.sync->view;
  EXPECT_TRUE(f.text("settings-page").starts_with("Sync/Environment Encryption"))
      << f.text("settings-page");
  // No key here: only Set Up, which checks the branch and opens the set-up form.
  EXPECT_FALSE(f.has("settings-sync-encryption-card"));
  f.click("settings-sync-encryption-set-up");
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"clear message", "check branch"}));

  // The card needs both the key on this machine and Environments in the scope; at() then redraws
  // with them.
  v.has_env_key = v.scope.environments = true;
  f.at(0, 0);
  EXPECT_EQ(f.text("settings-sync-encryption-card"), "Environments EncryptedReset Key");
  EXPECT_FALSE(f.has("settings-sync-encryption-set-up"));
  // A button of the card and the exact requests it makes while nothing runs.
  struct Press {
    const char *id;
    std::vector<std::string> calls;
  } idle[] = {
      {"settings-sync-show-key", {"show key"}},
      {"settings-sync-change-password", {"clear message", "change password"}},
      {"settings-sync-disable-encryption", {"turn off"}},
      {"settings-sync-reset-encryption", {"clear message", "reset"}},
  };
  for (const auto &p : idle) {
    // Brought back to the card each time, since a button may leave another sub-form open, as Set
    // Up did above.
    f.at(0, 0);
    f.click(p.id);
    EXPECT_EQ(f.sync->calls, p.calls) << p.id;
  }
  // While a sync runs only Reset Key answers.
  for (const auto &p : idle) {
    f.at(0, 4);
    f.click(p.id);
    // The two sides are compared as booleans: the log must be empty for the other three buttons
    // and not empty for Reset Key. The std::string makes this a comparison of text; two bare char
    // pointers would compare addresses.
    EXPECT_EQ(f.sync->calls.empty(), p.id != std::string("settings-sync-reset-encryption")) << p.id;
  }

  // The recovery key shown on the card: Hide, the key and Copy.
  v.step_text = "ABCDEF-GHIJKL";
  // Form 0 owns step 10, so the key is shown on the card and not in the dialog.
  f.at(0, 10);
  EXPECT_EQ(f.text("sync-env-key-done"), "Hide");
  EXPECT_EQ(f.text("sync-env-recovery-key"), "ABCDEF-GHIJKL");
  f.click("sync-env-copy-key");
  // Checked before the next line dereferences it.
  ASSERT_TRUE(f.test.platform().clipboard);
  EXPECT_EQ(f.test.platform().clipboard->text(), "ABCDEF-GHIJKL");
  f.click("sync-env-key-done");
  // One request for two presses: Copy works on the clipboard and asks the sync for nothing.
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"dismiss recovery key"}));

  // Turning off asks on the row itself.
  f.at(0, 13);
  EXPECT_FALSE(f.has("settings-sync-disable-encryption"));
  f.click("sync-env-disable");
  f.click("settings-sync-encryption-cancel");
  // The recorded confirm does not move the state on from 13, so the question is still there for
  // the Cancel press that follows it.
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"confirm", "cancel", "clear message"}));
}

TEST(SettingsEncryptionPage, EachFormShowsItsStepWithItsButtons) {
  using K = FieldKind;
  // One step as a form shows it: the end of the breadcrumb, the fields that must be there, the
  // main button with the request it makes, and further ids to find. A null primary means that the
  // step has no main button.
  struct Case {
    std::uint8_t form, state;
    const char *crumb;
    std::vector<K> fields;
    const char *primary;
    std::vector<const char *> also;
    const char *primary_call;
  } cases[] = {
      {1,
       7,
       "/Encrypt Environments",
       {K::SyncEnvPassword, K::SyncEnvPasswordConfirm},
       "sync-env-encrypt",
       {"settings-sync-encryption-cancel"},
       "confirm"},
      {1,
       8,
       "/Unlock Environments",
       {K::SyncEnvUnlock},
       "sync-env-unlock",
       {"sync-env-unlock-reset", "settings-sync-encryption-cancel"},
       "confirm"},
      {1,
       9,
       "/Encrypt Environments",
       {},
       nullptr,
       {"sync-env-working", "settings-sync-encryption-cancel"},
       nullptr},
      {1,
       10,
       "/Encrypt Environments",
       {},
       "sync-env-key-done",
       {"sync-env-copy-key", "sync-env-recovery-key"},
       "dismiss recovery key"},
      {2,
       11,
       "/Change Password",
       {K::SyncEnvUnlock, K::SyncEnvPassword, K::SyncEnvPasswordConfirm},
       "sync-env-change-password",
       {"settings-sync-encryption-cancel"},
       "confirm"},
      {3,
       12,
       "/Reset Encryption",
       {K::SyncEnvPassword, K::SyncEnvPasswordConfirm},
       "sync-env-reset",
       {"settings-sync-encryption-cancel"},
       "confirm"},
  };
  // The fields looked for in each case. Those a case does not list must be absent, so a form
  // showing a field too many fails too.
  const K all[] = {K::SyncEnvPassword, K::SyncEnvPasswordConfirm, K::SyncEnvUnlock};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.state));
    // A new page for each case, so no form, field text or request carries over from the one
    // before.
    EncryptionPage f;
    // The view has one text for the step: the progress line in step 9, the recovery key in step
    // 10.
    f.sync->view.step_text = c.state == 9 ? "Encrypting\u2026" : "ABCDEF-GHIJKL";
    f.at(c.form, c.state);
    EXPECT_EQ(f.text("settings-sync-encryption-breadcrumb"),
              std::string("Sync/Environment Encryption") + c.crumb);
    // The sub-page takes the section header's place: its breadcrumb comes first.
    EXPECT_TRUE(f.text("settings-page").starts_with("Sync/Environment Encryption"))
        << f.text("settings-page");
    for (K k : all)
      EXPECT_EQ(
          f.has(gui::ElementId("settings-sync-encryption-field", std::uint64_t(k)).to_string()),
          std::ranges::find(c.fields, k) != c.fields.end())
          << int(k);
    for (const char *id : c.also)
      EXPECT_TRUE(f.has(id)) << id;
    // The recovery key step has no Cancel; Done puts the key away.
    EXPECT_EQ(f.has("settings-sync-encryption-cancel"), c.state != 10);
    // Skipped for step 9, which is at work and can only be cancelled.
    if (c.primary) {
      f.click(c.primary);
      EXPECT_EQ(f.sync->calls, (std::vector<std::string>{c.primary_call}));
    }
  }
}

TEST(SettingsEncryptionPage, PasswordsShowOnlyOneStarPerCharacterAndErrorsStayInTheForm) {
  EncryptionPage f;
  f.sync->view.message = "The passwords don't match";
  f.at(1, 7);
  // Eleven characters in thirteen bytes, as the two accented letters take two bytes each. Masking
  // by bytes would draw thirteen stars.
  f.app().shell.field_texts[FieldKind::SyncEnvPassword] = "h\u00e9llo w\u00f6rld";
  f.app().shell.field_texts[FieldKind::SyncEnvPasswordConfirm] = "hello";
  f.redraw();
  const std::string form = f.text("settings-sync-encryption-subpage");
  // Both passwords contain "llo", so this one search catches either of them drawn in the clear.
  EXPECT_EQ(form.find("llo"), std::string::npos) << form;
  EXPECT_NE(form.find("***********"), std::string::npos) << form;
  // Exactly eleven stars in a row: the check before asks for at least eleven, this one rules out
  // twelve.
  EXPECT_EQ(form.find("************"), std::string::npos) << form;
  // The page draws its fields at 14 px, larger than the dialog's.
  int masked_runs = 0;
  // Looks at the drawn text itself, as the font size cannot be read from the joined text. A
  // primitive may have no layout, hence the null check.
  for (const auto *t : f.window.window().scene().all<gui::TextPrimitive>())
    if (t->layout && t->layout->text() == "***********") {
      ++masked_runs;
      EXPECT_FLOAT_EQ(t->layout->font_size(), 14);
    }
  // One run of eleven: the other field holds "hello" and so is drawn with five.
  EXPECT_EQ(masked_runs, 1);
  EXPECT_EQ(f.text("settings-sync-encryption-message"), "The passwords don't match");
  // Cancel ends the step and drops the message; the form stays where it is.
  f.click("settings-sync-encryption-cancel");
  EXPECT_EQ(f.sync->calls, (std::vector<std::string>{"cancel", "clear message"}));
}

} // namespace
} // namespace selvor::ui
