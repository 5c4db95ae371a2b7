// The git modals and the import dialogs in the real main window, over recording git and
// import services: what each shows of their state, and which operation each press and key
// reaches.
#include "features/git/app_git_repository.h"
#include "features/git/git_modals.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/git_sync_services.h"
#include "support/idle_services.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <fmt/format.h>

#include <chrono>

namespace selvor::ui {
namespace {

using selvor::testing::SidebarWindow;

// Answers the window from view and picker, which the tests change between steps, and records each
// operation with its text in call order. Most overrides leave the app's state alone, so a modal
// that closes after one of them was closed by the interface and not by the service.
struct RecordingGit : AppGitRepository {
  GitModalsView view;
  bool picker = false;
  std::vector<std::string> calls;
  GitModalsView git_modals_view(const SelvorApp &) override { return view; }
  bool picker_open(const SelvorApp &) override { return picker; }
  void open_git_picker(SelvorApp &, std::size_t tab, bool as_modal) override {
    calls.push_back(fmt::format("open picker {} {}", tab, as_modal));
  }
  void close_git_picker(SelvorApp &) override { calls.push_back("close picker"); }
  // The message is read from the field at the moment of the call, so the record shows what a real
  // commit would have found there.
  void start_commit(SelvorApp &app) override {
    calls.push_back("commit " + app.shell.field_texts[FieldKind::GitCommitMessage]);
  }
  // Recorded, then the service's own close: Escape reaches the modal only through it.
  void close_commit_modal(SelvorApp &app) override {
    calls.push_back("close commit");
    AppGitRepository::close_commit_modal(app);
  }
  void run_stash_action(SelvorApp &app) override {
    calls.push_back("stash " + app.shell.field_texts[FieldKind::GitStashMessage]);
  }
  void close_stash_modal(SelvorApp &) override { calls.push_back("close stash"); }
  void submit_git_secret(SelvorApp &app) override {
    calls.push_back("secret " + app.shell.field_texts[FieldKind::GitSecret]);
  }
  void cancel_credential_prompt(SelvorApp &) override {
    calls.push_back("cancel prompt");
    // The credential modal is shown for as long as the view holds a question, with no overlay flag
    // of its own in these tests. Clearing the prompt is what takes it off the screen.
    view.prompt = {};
  }
  void dismiss_git_confirmation(SelvorApp &) override { calls.push_back("cancel confirmation"); }
  void run_git_confirmation(SelvorApp &) override { calls.push_back("run confirmation"); }
};

// Serves the quit prompt and its overlay from close. Its operations are recorded without any sync
// being run, so the overlay stays up until the test acts.
struct RecordingSync : sync::AppGitSync {
  std::vector<std::string> calls;
  CloseSyncView close;
  void cancel_sync_operation(SelvorApp &) override { calls.push_back("cancel sync"); }
  CloseSyncView close_sync_view(const SelvorApp &) override { return close; }
  bool confirm_close_sync(SelvorApp &) override {
    calls.push_back("push");
    // True reports that the push was started, and the interface answers by replacing the prompt
    // with the running overlay.
    return true;
  }
  void cancel_waiting_quit(SelvorApp &) override { calls.push_back("cancel quit"); }
};

// Supplies the workspaces to choose from and the finished report, and keeps one job list per
// import, so a test can tell a second import from the first.
struct RecordingYaak : IdleOnboarding {
  YaakImportChoice choice;
  std::optional<ImportReport> report;
  std::vector<std::vector<YaakImportJob>> imports;
  YaakImportChoice yaak_import_choice(const SelvorApp &) override { return choice; }
  std::optional<ImportReport> import_report(const SelvorApp &) override { return report; }
  void import_yaak_workspaces(SelvorApp &, std::vector<YaakImportJob> jobs) override {
    imports.push_back(std::move(jobs));
  }
};

// Hosts the main window with the three recording services in place. Tests set overlay flags and
// service answers directly, then use the helpers, which redraw before looking up an element so
// that they never read a frame older than the state.
class GitModals : public ::testing::Test {
protected:
  void SetUp() override {
    app().settings.onboarding_done = true;
    // The app shares ownership of the same objects the fixture holds, so what the window calls can
    // be read back through git, sync and yaak.
    app().services.git = git;
    app().services.git_sync = sync;
    app().services.onboarding = yaak;
    w.settle();
  }
  SelvorApp &app() { return w.app(); }
  auto &o() { return app().shell.overlays; }
  // The state is set straight on the app, as its owners would: the window draws it anew.
  void redraw() {
    w.window().window().refresh();
    w.window().draw();
  }
  bool shown(const std::string &id) {
    redraw();
    return w.window().find(id).has_value();
  }
  std::string text(const std::string &id) {
    redraw();
    auto t = w.window().text_of(id);
    // A missing element gives a text that names it, so a comparison fails with a readable message
    // instead of reading an empty optional.
    return t ? *t : "<" + id + " missing>";
  }
  // A press on the dimmed space beside every card.
  void press_beside() {
    redraw();
    w.window().mouse_down({12, 700});
    w.window().mouse_up({12, 700});
    w.settle();
  }
  void click(const std::string &id) {
    redraw();
    // An absent element fails the test but does not end it, so later expectations still report.
    EXPECT_TRUE(w.window().click(id)) << id;
    w.settle();
  }
  void keys(const char *k) {
    EXPECT_TRUE(w.window().keystrokes(k)) << k;
    w.settle();
  }
  // The click gives the field the focus, which the typed text needs to reach it.
  void type_into(const std::string &id, const std::string &typed) {
    click(id);
    w.window().type_text(typed);
    w.settle();
  }

  SidebarWindow w;
  std::shared_ptr<RecordingGit> git = std::make_shared<RecordingGit>();
  std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
  std::shared_ptr<RecordingYaak> yaak = std::make_shared<RecordingYaak>();
};

TEST_F(GitModals, CommitModalTypesTheMessageAndClosesOnCommitOrAPressBeside) {
  o().commit_modal_open = true;
  ASSERT_TRUE(shown("git-commit-modal-card"));
  // With no status from git, the branch name and the message field fall back to fixed texts.
  EXPECT_EQ(text("git-modal-branch-name"), "<no branch>");
  EXPECT_EQ(text("git-commit-modal-message"), "Enter commit message");

  type_into("git-commit-modal-message", "Fix the parser");
  EXPECT_EQ(app().shell.field_texts[FieldKind::GitCommitMessage], "Fix the parser");
  EXPECT_TRUE(o().commit_modal_open) << "a press inside the card keeps the modal";

  click("git-modal-branch");
  // The recording does not open a picker by itself, so the flag is set by hand to let the same
  // button act as a close.
  git->picker = true;
  click("git-modal-branch");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"open picker 0 false", "close picker"}));
  git->picker = false;

  git->calls.clear();
  git->view.commit_tooltip = "Commit \u00b7 git commit";
  git->view.commit_enabled = true;
  click("git-modal-commit");
  // The list holds the commit alone: pressing the button hides the modal without going through the
  // service's close operation.
  EXPECT_EQ(git->calls, (std::vector<std::string>{"commit Fix the parser"}));
  EXPECT_FALSE(shown("git-commit-modal"));

  // The status names the branch and suggests the message; a press beside closes and blurs.
  git->view.status = GitModalsView::Status{"main", "Update parser.cpp"};
  // The suggestion is a placeholder, so the message typed earlier has to be cleared for it to be
  // drawn.
  app().shell.field_texts[FieldKind::GitCommitMessage].clear();
  o().commit_modal_open = true;
  EXPECT_EQ(text("git-modal-branch-name"), "main");
  EXPECT_EQ(text("git-commit-modal-message"), "Update parser.cpp");
  click("git-commit-modal-message");
  EXPECT_EQ(app().shell.focus.focused_field.kind, FieldKind::GitCommitMessage);
  press_beside();
  EXPECT_FALSE(o().commit_modal_open);
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());

  // Escape while typing the message closes the modal the same way.
  o().commit_modal_open = true;
  click("git-commit-modal-message");
  keys("escape");
  EXPECT_FALSE(shown("git-commit-modal"));
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
}

// Resting on the branch button names what a press does, as on the panel's own branch button.
TEST_F(GitModals, TheCommitModalsBranchButtonHasItsTooltip) {
  o().commit_modal_open = true;
  redraw();
  // The pointer first rests away from the button and the clock runs on, so the hover starts from a
  // state with no tooltip pending. The second 600 ms then lets the tooltip's delay pass.
  w.window().mouse_move({1, 700});
  w.test().advance_clock(std::chrono::milliseconds(600));
  redraw();
  ASSERT_TRUE(w.window().hover("git-modal-branch"));
  w.test().advance_clock(std::chrono::milliseconds(600));
  EXPECT_EQ(text("git-tooltip-title"), "Switch Branch");
}

// The view's mode and the overlay flag together decide whether the modal is drawn; the mode also
// chooses its title.
TEST_F(GitModals, StashModalStashesWithTheTypedMessageAndItsBackdropClosesTheLogToo) {
  git->view.stash_mode = StashMode::tracked;
  o().stash_modal_open = true;
  EXPECT_EQ(text("git-stash-modal-title"), "Stash tracked changes");
  type_into("git-stash-modal-field", "wip");
  keys("enter");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"stash wip"}));

  git->calls.clear();
  // The modal is still up after Enter, so the same message can be sent again through the button,
  // and this press closes it.
  click("git-stash-modal-confirm");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"stash wip"}));
  EXPECT_FALSE(o().stash_modal_open);

  git->calls.clear();
  o().stash_modal_open = true;
  click("git-stash-modal-cancel");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"close stash"}));
  EXPECT_FALSE(o().stash_modal_open);

  // Without a mode there is nothing to ask, whatever the flag says.
  git->view.stash_mode.reset();
  o().stash_modal_open = true;
  EXPECT_FALSE(shown("git-stash-modal"));
  // The flag is still set from the step before, so giving a mode back is enough to bring the modal
  // up again for the press beside it.
  git->view.stash_mode = StashMode::all;

  git->calls.clear();
  o().remote_log_open = true;
  press_beside();
  // One press takes down both overlays, yet only the stash is reported to the service; the log is
  // just a flag.
  EXPECT_EQ(git->calls, (std::vector<std::string>{"close stash"}));
  EXPECT_FALSE(o().stash_modal_open);
  EXPECT_FALSE(o().remote_log_open);
}

TEST_F(GitModals, RemoteLogShowsEachOutputLineAndCloses) {
  // Covers three cases of splitting: "\r\n" counts as one line end, an empty line is drawn as a
  // single space, and the final "\n" adds no fourth line. The leading space of the rejected line
  // is kept.
  git->view.remote_log_text = "To origin\r\n\r\n ! [rejected] main -> main\n";
  o().remote_log_open = true;
  EXPECT_EQ(text("git-remote-log-line-0"), "To origin");
  EXPECT_EQ(text("git-remote-log-line-1"), " ");
  EXPECT_EQ(text("git-remote-log-line-2"), " ! [rejected] main -> main");
  EXPECT_FALSE(shown("git-remote-log-line-3"));
  click("git-remote-log-close");
  EXPECT_FALSE(shown("git-remote-log"));

  o().remote_log_open = true;
  keys("escape");
  EXPECT_FALSE(o().remote_log_open);
}

TEST_F(GitModals, CredentialModalMasksSecretsSubmitsOnEnterAndCancels) {
  git->view.prompt.askpass_question = "Password for 'https://me@github.com':";
  git->view.prompt.operation_status = "Pushing";
  EXPECT_EQ(text("credential-modal-title"), "git push");
  EXPECT_EQ(text("credential-modal-question"), "Password for 'https://me@github.com':");
  ASSERT_TRUE(shown("credential-github-hint"));
  // The hint leads with the hosting site's mark, 14 px.
  std::vector<std::string> hint_icons;
  const auto hint = w.window().find("credential-github-hint");
  // Searches the drawn scene for icons by position and size: the centre has to lie inside the hint
  // and the size has to be 14 by 14, which leaves out other icons in the window.
  for (const auto *s : w.window().window().scene().all<gui::SvgPrimitive>())
    if (hint->contains(s->bounds.center()) && s->bounds.size == gui::Size{14, 14})
      hint_icons.push_back(s->path);
  EXPECT_EQ(hint_icons, (std::vector<std::string>{"icons/stock/github.svg"}));
  click("credential-learn-more");
  // The count is asserted first, because the next line reads element 0.
  ASSERT_EQ(w.test().platform().opened_urls.size(), 1u);
  EXPECT_EQ(w.test().platform().opened_urls[0], shell::github_git_auth_docs_url);

  type_into("credential-modal-answer", "hunter2");
  EXPECT_EQ(app().shell.field_texts[FieldKind::GitSecret], "hunter2");
  // Masking affects the drawing alone: the seven characters of "hunter2" appear as seven
  // asterisks, while the field's stored text stays as typed and is what Enter submits.
  EXPECT_EQ(text("credential-modal-answer"), "*******");
  keys("enter");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"secret hunter2"}));

  // A name is asked in clear, with no hint for another host; a press beside cancels.
  git->calls.clear();
  git->view.prompt.askpass_question = "Username for 'https://example.com':";
  app().shell.field_texts[FieldKind::GitSecret] = "me";
  EXPECT_EQ(text("credential-modal-answer"), "me");
  EXPECT_FALSE(shown("credential-github-hint"));
  press_beside();
  EXPECT_EQ(git->calls, (std::vector<std::string>{"cancel prompt"}));

  // The sync's question is cancelled by the sync.
  git->calls.clear();
  git->view.prompt = {};
  git->view.prompt.sync_prompt = "Password:";
  EXPECT_EQ(text("credential-modal-title"), "git sync");
  press_beside();
  // The question came from the sync, so the cancel goes to the sync service and the git service
  // hears nothing.
  EXPECT_EQ(sync->calls, (std::vector<std::string>{"cancel sync"}));
  EXPECT_TRUE(git->calls.empty());
}

// The steps share one window, and the recorded calls are cleared between them because each
// comparison covers the whole list.
TEST_F(GitModals, ConfirmModalRunsOnlyByItsButtonOrEnterAndWaitsBehindOtherGitModals) {
  git->view.confirmation =
      GitConfirmationView{"Force push?", "The remote branch is overwritten.", "Force Push"};
  o().git_confirmation = true;
  EXPECT_EQ(text("git-confirm-modal-title"), "Force push?");
  EXPECT_EQ(text("git-confirm-modal-confirm"), "Force Push");
  press_beside();
  EXPECT_TRUE(shown("git-confirm-modal")) << "a press beside changes nothing";
  EXPECT_TRUE(git->calls.empty());

  click("git-confirm-modal-cancel");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"cancel confirmation"}));
  EXPECT_FALSE(o().git_confirmation);

  git->calls.clear();
  o().git_confirmation = true;
  click("git-confirm-modal-confirm");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"run confirmation"}));

  // With the output log in front, Enter does not run it; Escape closes the log, then Enter.
  git->calls.clear();
  o().git_confirmation = true;
  o().remote_log_open = true;
  // The log is in front, so this Enter must not reach the confirmation behind it. Escape then
  // removes the log but not the confirmation, which leaves the next Enter to run it.
  keys("enter");
  EXPECT_TRUE(git->calls.empty());
  keys("escape");
  keys("enter");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"run confirmation"}));
  EXPECT_FALSE(o().git_confirmation);

  // With the commit modal open the first Escape closes it, the second cancels.
  git->calls.clear();
  o().git_confirmation = true;
  o().commit_modal_open = true;
  keys("escape");
  keys("escape");
  // The order shows the layering: the commit modal takes the first Escape. The recording's close
  // also runs the real one, which is what lets the second Escape get through to the confirmation.
  EXPECT_EQ(git->calls, (std::vector<std::string>{"close commit", "cancel confirmation"}));
}

TEST_F(GitModals, YaakKeyPromptKeepsEachWorkspacesKeyAndImports) {
  yaak->choice.workspaces = {
      {"Plain", false, "wk_plain"}, {"Vault", true, "wk_vault"}, {"Shop", true, "wk_shop"}};
  // The choice holds indexes into the workspaces. Of 2 and 0 only Shop is encrypted, so the title
  // is singular and Plain gets no row. Element names use the workspace's index, not its place in
  // the choice.
  yaak->choice.chosen = {2, 0};
  o().yaak_key_prompt_open = true;
  EXPECT_EQ(text("yaak-key-title"), "Encrypted Yaak workspace");
  EXPECT_EQ(text("yaak-key-name-2"), "Shop");
  EXPECT_FALSE(shown("yaak-key-name-0"));

  yaak->choice.chosen = {0, 1, 2};
  EXPECT_EQ(text("yaak-key-title"), "Encrypted Yaak workspaces");
  type_into("yaak-key-box-1", "YKvault");
  // The spaces around the key are typed on purpose: the job built from it below carries "YKshop"
  // without them.
  type_into("yaak-key-box-2", "  YKshop ");
  press_beside();
  EXPECT_TRUE(shown("yaak-key-prompt")) << "a press beside changes nothing";
  click("yaak-key-cancel");
  EXPECT_FALSE(o().yaak_key_prompt_open);
  EXPECT_TRUE(yaak->imports.empty());

  // Opened again, the keys typed before are there.
  o().yaak_key_prompt_open = true;
  EXPECT_EQ(text("yaak-key-box-1"), "YKvault");
  click("yaak-key-import");
  ASSERT_EQ(yaak->imports.size(), 1u);
  // A workspace that is not encrypted is still imported, with no key. The jobs follow the order of
  // the choice.
  const std::vector<YaakImportJob> jobs = {{"wk_plain", "Plain", std::nullopt},
                                           {"wk_vault", "Vault", "YKvault"},
                                           {"wk_shop", "Shop", "YKshop"}};
  EXPECT_EQ(yaak->imports[0], jobs);
  EXPECT_FALSE(o().yaak_key_prompt_open);

  // Enter in a key box imports the same way.
  o().yaak_key_prompt_open = true;
  click("yaak-key-box-1");
  keys("enter");
  ASSERT_EQ(yaak->imports.size(), 2u);
  // The same jobs come out without retyping, so the keys outlive an import as well as a cancel.
  EXPECT_EQ(yaak->imports[1], jobs);
  EXPECT_FALSE(o().yaak_key_prompt_open);
}

TEST_F(GitModals, ImportReportFiltersCopiesAndClosesOnlyByDone) {
  ImportReport r;
  r.source_label = "Postman collection shop.json";
  r.issues = {{"Export", "Unsupported body mode", true}, {"Login", "Auth imported as none", false}};
  r.scripts = {{"Login", 1, 3}};
  yaak->report = r;
  o().import_report_open = true;
  // The title counts the two issues and leaves the script entry out.
  EXPECT_EQ(text("import-report-title"), "Import finished with 2 issues");
  EXPECT_EQ(text("import-report-source"), "Postman collection shop.json");
  EXPECT_TRUE(shown("import-report-row-0"));
  EXPECT_TRUE(shown("import-report-row-1"));

  click("import-report-tab-2");
  EXPECT_FALSE(shown("import-report-row-0"));
  // Filtering hides rows but does not renumber them: the second issue, whose flag is false, is
  // still row 1 on this tab.
  EXPECT_TRUE(shown("import-report-row-1"));
  click("import-report-tab-3");
  EXPECT_FALSE(shown("import-report-row-1"));
  // The text of the row's parts is read back joined without separators, so the marker, the name
  // and the summary run together.
  EXPECT_EQ(text("import-report-script-0"), "\u25CBLogin1 script, 3 line(s) need attention");

  r.issues.clear();
  r.scripts.clear();
  // The service holds its own copy of the report, so emptying r changes nothing on screen until it
  // is assigned again. The scripts tab is still chosen, hence its empty text first.
  yaak->report = r;
  EXPECT_EQ(text("import-report-empty"), "No scripts in this import");
  click("import-report-tab-1");
  EXPECT_EQ(text("import-report-empty"), "Nothing was skipped");
  yaak->report->issues = {{"Export", "Unsupported body mode", true}};

  click("import-report-copy");
  ASSERT_TRUE(w.test().platform().clipboard);
  // An issue is copied as its name, a dash and its message, ended by a line break.
  EXPECT_EQ(w.test().platform().clipboard->text(), "Export \u2014 Unsupported body mode\n");
  EXPECT_EQ(app().status_message, "Copied import report");
  press_beside();
  EXPECT_TRUE(o().import_report_open);
  click("import-report-done");
  EXPECT_FALSE(o().import_report_open);
  // The tab chosen stays for the next report.
  EXPECT_EQ(app().shell.import_report_filter, 1);
}

TEST_F(GitModals, CloseSyncPromptListsTheChangesAndConfirmPushesWhileTheOverlayWaits) {
  // With neither changes nor a failure in the view, the check counts as still running: leaving is
  // offered, but confirming is not yet.
  o().close_sync_prompt = true;
  EXPECT_EQ(text("close-sync-state"), "Checking what changed\u2026");
  EXPECT_EQ(text("close-sync-message"), "These haven't been pushed yet.");
  EXPECT_TRUE(shown("close-sync-exit"));
  EXPECT_FALSE(shown("close-sync-confirm"));

  // The prompt shows a general sentence and not the failure's own text. Confirm becomes available
  // even though the changes are unknown.
  sync->close.failure = "git status failed";
  EXPECT_EQ(text("close-sync-state"), "Couldn't work out what changed.");
  EXPECT_EQ(text("close-sync-confirm"), "Confirm");
  EXPECT_EQ(text("close-sync-exit"), "Exit");

  sync->close.repository_label = "me/sync";
  sync->close.pushing_workspace = "Shop";
  sync->close.changes = std::vector<SyncChangeSummary>{{"Orders", 2, 1, 0}, {"Old", 0, 0, 3}};
  EXPECT_EQ(text("close-sync-message"), "These haven't been pushed to me/sync yet.");
  EXPECT_EQ(text("close-sync-change-0"), "Orders+2~1");
  EXPECT_EQ(text("close-sync-change-1"), "Old\u22123");
  press_beside();
  EXPECT_TRUE(o().close_sync_prompt) << "a press beside changes nothing";

  click("close-sync-confirm");
  EXPECT_EQ(sync->calls, (std::vector<std::string>{"push"}));
  EXPECT_FALSE(o().close_sync_prompt);
  ASSERT_TRUE(o().close_sync_running);
  // Searches the whole overlay's text for the workspace named in the view, since the sentence
  // stands among other texts.
  EXPECT_NE(text("close-sync-window").find("Pushing Shop"), std::string::npos);
  click("close-sync-cancel");
  EXPECT_EQ(sync->calls, (std::vector<std::string>{"push", "cancel quit"}));
  // The recording leaves the flag alone, so it is the button that takes the overlay down besides
  // asking the service to cancel the quit.
  EXPECT_FALSE(o().close_sync_running);
}

} // namespace
} // namespace selvor::ui
