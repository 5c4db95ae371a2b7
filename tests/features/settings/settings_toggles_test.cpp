/*
 * Calls the settings rows' own get and set on an app, without drawing the page, and checks what a
 * press brings with it: the new value, the status message, the save, and dependent state such as
 * an open diff, the sync schedule or the URL text of a tab. Toggles looks a row up by id and has a
 * git repository object that counts how often the panel is told to follow the settings; the open
 * diff test puts an AppGitRepository in its place. The last test covers the choice of script
 * syntax, which also rewrites stored scripts.
 */
#include "domain/url/request_url.h"
#include "features/git/app_git_repository.h"
#include "features/git/diff/project_diff.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_toggles.h"
#include "shell/tabs.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace selvor::shell {
namespace {

using testing::ShellApp;

// Counts the calls instead of acting on them, so a test can tell which rows make the git panel
// follow.
struct RecordingGit : AppGitRepository {
  int follows = 0;
  void follow_git_panel_settings(SelvorApp &) override { ++follows; }
};

struct Toggles : ShellApp {
  std::shared_ptr<RecordingGit> git = std::make_shared<RecordingGit>();
  Toggles() { app().services.git = git; }
  // Searches the rows of all the lists below, so a test needs just the id and not the section.
  const SettingsToggle &row(std::string_view id) {
    for (auto rows : {appearance_toggles(), params_headers_toggles(), requests_toggles(),
                      responses_toggles(), git_toggles(), privacy_toggles(), sync_toggles()})
      for (const auto &r : rows)
        if (r.id == id)
          return r;
    // An unknown id ends the test with its name in the error, where a fallback row would let a
    // mistyped id pass unnoticed.
    throw std::runtime_error("no row " + std::string(id));
  }
  // A row's set takes no value: it works out the next one from the current settings.
  void press(std::string_view id) { row(id).set(app()); }
};

TEST(SettingsToggles, EveryRowFlipsFromTheDefaultsAndSavesOnce) {
  Toggles f;
  std::size_t count = 0;
  for (const auto &section : settings_sections())
    for (const auto &r : section.rows) {
      ++count;
      // Read right before the press and not once for all rows, because the rows share one app and
      // some change each other: the two grouping rows, for example, write the same setting.
      const bool before = r.get(f.app());
      const int saves = f.storage->saves();
      r.set(f.app());
      EXPECT_NE(r.get(f.app()), before) << r.id;
      // Exactly one more: a row that forgets to save fails, and so does one that saves twice.
      EXPECT_EQ(f.storage->saves(), saves + 1) << r.id;
    }
  // The section rows of the page, the Sync section's three aside.
  EXPECT_EQ(count, 34u);
  // These are not among the rows of settings_sections(), so they are gone through here, and for
  // them just the flip is checked.
  for (const auto &r : sync_toggles()) {
    const bool before = r.get(f.app());
    r.set(f.app());
    EXPECT_NE(r.get(f.app()), before) << r.id;
  }
}

TEST(SettingsToggles, MessagesFollowTheNewValue) {
  // A row with the message it writes when it has just been turned on and when it has just been
  // turned off.
  struct Case {
    const char *id;
    const char *on;
    const char *off;
  } cases[] = {
      {"settings-stream-toggle", "Streaming responses on", "Streaming responses off"},
      {"settings-animations-toggle", "Animations on", "Animations off"},
      {"settings-kv-notes-toggle", "Param and header notes on", "Param and header notes off"},
      {"settings-kv-grid-toggle", "Params and headers grid on", "Params and headers grid off"},
      {"settings-full-kv-values-toggle", "Always showing full param values",
       "Full param values shown while editing"},
      {"settings-compact-sidebar-toggle", "Compact sidebar on", "Compact sidebar off"},
      {"settings-sidebar-age-toggle", "Sidebar request age on", "Sidebar request age off"},
      {"settings-label-by-endpoint-toggle", "Requests labelled by URL endpoint",
       "Requests labelled by name"},
      {"settings-auto-date-parsing-toggle", "Auto date parsing on", "Auto date parsing off"},
      {"settings-autosave-toggle", "Autosave on", "Autosave off"},
      {"settings-cookies-toggle", "Cookies enabled", "Cookies disabled"},
      {"settings-git-sync-close-toggle", "Sync on close on", "Sync on close off"},
      {"settings-telemetry-diagnostics-toggle", "Crash reports on", "Crash reports off"},
      {"settings-sync-advanced-panel-toggle", "Sync panel shown in the status bar",
       "Sync panel hidden"},
  };
  for (const auto &c : cases) {
    Toggles f;
    f.press(c.id);
    // Read after the press, so the table need not know which rows start on: a row that was on
    // gives false here and must show its off text.
    const bool now = f.row(c.id).get(f.app());
    EXPECT_EQ(f.app().status_message, now ? c.on : c.off) << c.id;
    // Raised by hand so that the second press has an error mark to take away along with writing
    // its message.
    f.app().status_is_error = true;
    f.press(c.id);
    EXPECT_EQ(f.app().status_message, now ? c.off : c.on) << c.id;
    EXPECT_FALSE(f.app().status_is_error) << c.id;
  }
  // The git rows and the URL row write no message.
  Toggles f;
  // A marker text: if one of these rows wrote a message, it would be replaced.
  f.app().status_message = "before";
  for (const auto &r : git_toggles())
    r.set(f.app());
  f.press("settings-url-params-toggle");
  EXPECT_EQ(f.app().status_message, "before");
}

TEST(SettingsToggles, GitRowsWithTheirOwnValuesAndTheRefresh) {
  Toggles f;
  auto &g = f.app().settings.git_panel;
  // A name of the user's own, which the row shows as off.
  g.fallback_branch_name = "develop";
  EXPECT_FALSE(f.row("settings-git-initial-branch-toggle").get(f.app()));
  // From "develop" the first press goes to "main", and from then on the row alternates with
  // "master"; "develop" does not come back.
  for (const char *next : {"main", "master", "main"}) {
    f.press("settings-git-initial-branch-toggle");
    EXPECT_EQ(g.fallback_branch_name, next);
  }
  g.commit_title_max_length = 50;
  EXPECT_TRUE(f.row("settings-git-title-limit-toggle").get(f.app()));
  f.press("settings-git-title-limit-toggle");
  // Zero stands for no limit, which is how the row is turned off. Turning it on again gives 72,
  // not the earlier 50.
  EXPECT_EQ(g.commit_title_max_length, 0u);
  f.press("settings-git-title-limit-toggle");
  EXPECT_EQ(g.commit_title_max_length, 72u);
  // Three values behind a switch with two positions: each press moves to the next one, and the
  // switch shows on for two of them. The third press is back at project_diff, shown as off.
  for (auto [next, on] :
       {std::pair{GitEntryClick::file_diff, true}, std::pair{GitEntryClick::view_file, true},
        std::pair{GitEntryClick::project_diff, false}}) {
    f.press("settings-git-entry-click-toggle");
    EXPECT_EQ(g.entry_click, next);
    EXPECT_EQ(f.row("settings-git-entry-click-toggle").get(f.app()), on);
  }
  // Taken here because rows pressed earlier may have raised the count already.
  const int follows = f.git->follows;
  g.group_by = GitGroupBy::staging;
  EXPECT_FALSE(f.row("settings-git-group-toggle").get(f.app()));
  EXPECT_TRUE(f.row("settings-git-group-staging-toggle").get(f.app()));
  // The two grouping rows share one setting, so turning on grouping by status takes staging's
  // place, and with none both show off.
  f.press("settings-git-group-toggle");
  EXPECT_EQ(g.group_by, GitGroupBy::status);
  EXPECT_FALSE(f.row("settings-git-group-staging-toggle").get(f.app()));
  g.group_by = GitGroupBy::none;
  EXPECT_FALSE(f.row("settings-git-group-toggle").get(f.app()));
  EXPECT_FALSE(f.row("settings-git-group-staging-toggle").get(f.app()));
  // Grouping and the two document rows save without asking the git panel to follow.
  f.press("settings-git-group-staging-toggle");
  f.press("settings-git-confirm-discard-toggle");
  f.press("settings-git-collapse-untracked-toggle");
  // Covers the four presses since the count was read: both grouping rows, confirm discard and
  // collapse untracked.
  EXPECT_EQ(f.git->follows, follows);
  f.press("settings-git-diff-split-toggle");
  EXPECT_EQ(f.git->follows, follows + 1);
}

// With the real git panel: an open project diff switches with the split and word rows at once,
// and a row that changes neither leaves its rows alone.
TEST(SettingsToggles, AnOpenProjectDiffFollowsTheSplitAndWordRows) {
  Toggles f;
  auto git = std::make_shared<AppGitRepository>();
  f.app().services.git = git;
  collection_git::ProjectDiffPage page;
  git::DiffFile file;
  file.path = "a.yml";
  git::DiffHunk hunk;
  hunk.header = "@@ -1 +1 @@";
  // One line removed and one added, the smallest change whose rows differ between the split and
  // the unified layout.
  hunk.lines = {git::DiffLine{1, std::nullopt, "old", git::LineKind::remove},
                git::DiffLine{std::nullopt, 1, "new", git::LineKind::add}};
  file.hunks = {hunk};
  page.files = std::vector{file};
  // The page starts out in step with the settings, so any difference after a press comes from that
  // press.
  page.split = f.app().settings.git_panel.diff_split;
  page.word_diff = f.app().settings.git_panel.word_diff;
  // Built once by hand so that rows_generation has a value from a real build to compare with.
  collection_git::rebuild_project_diff_rows(page);
  git->state.project_diff = std::move(page);
  // Refers to the page inside the repository; the local one has been moved from and must not be
  // read any more.
  const auto &open = *git->state.project_diff;

  const bool split = open.split;
  const auto built = open.rows_generation;
  f.press("settings-git-diff-split-toggle");
  EXPECT_EQ(open.split, !split);
  EXPECT_NE(open.rows_generation, built) << "the rows are built again for the new layout";

  const bool words = open.word_diff;
  f.press("settings-git-word-diff-toggle");
  EXPECT_EQ(open.word_diff, !words);
  EXPECT_EQ(open.word_diff, f.app().settings.git_panel.word_diff);

  // Taken again after the word diff press, so a rebuild made by that row does not count against
  // the tree row.
  const auto before_tree = open.rows_generation;
  f.press("settings-git-tree-view-toggle");
  EXPECT_EQ(open.rows_generation, before_tree) << "the split did not change";
  // Shows that the tree press did reach the panel, so the unchanged rows above are not just the
  // result of nothing happening.
  EXPECT_EQ(git->state.prefs.tree_view, f.app().settings.git_panel.tree_view);
}

TEST(SettingsToggles, ScheduleIntervalAndTheSyncPanel) {
  Toggles f;
  // With nothing remembered (0) and with 1 remembered, turning the schedule on gives 1 minute, so
  // it cannot be turned on with an interval of 0.
  for (std::uint32_t remembered : {0u, 1u}) {
    f.app().git_sync_interval_minutes = 0;
    f.app().sync_interval_choice_minutes = remembered;
    f.press("settings-git-sync-schedule-toggle");
    EXPECT_EQ(f.app().git_sync_interval_minutes, 1u);
    EXPECT_EQ(f.app().status_message, "Sync every 1 minutes when something changed");
  }
  // The loop left the schedule on, so this press turns it off.
  f.press("settings-git-sync-schedule-toggle");
  EXPECT_EQ(f.app().git_sync_interval_minutes, 0u);
  EXPECT_EQ(f.app().status_message, "Scheduled sync off");
  // Choosing an interval sets it at once and also remembers it for the next time the schedule is
  // turned on.
  choose_sync_interval(f.app(), 60);
  EXPECT_EQ(f.app().git_sync_interval_minutes, 60u);
  EXPECT_EQ(f.app().status_message, "Sync every 60 minutes when something changed");
  // Off and on again brings back the interval chosen last.
  f.press("settings-git-sync-schedule-toggle");
  f.press("settings-git-sync-schedule-toggle");
  EXPECT_EQ(f.app().git_sync_interval_minutes, 60u);

  f.app().settings.show_advanced_sync_panel = true;
  f.app().layout.sync_panel_open = true;
  f.press("settings-sync-advanced-panel-toggle");
  // Hiding the panel's entry also closes the panel, which would otherwise stay open with its
  // setting off.
  EXPECT_FALSE(f.app().layout.sync_panel_open);
  EXPECT_EQ(f.app().status_message, "Sync panel hidden");
}

// The URL shows its query or not; the rows, the ":name" segments and the request sent stay,
// so a linked tab that matched its file still does.
TEST(SettingsToggles, FullParamsInTheUrlRewritesTheTextOnly) {
  Toggles f;
  LibraryCollection c;
  c.id = "lnk";
  c.linked_path = "/tmp/linked";
  RequestItem item;
  item.id = "r1";
  item.request.url = "https://a.test/users/:id?x=1";
  // One enabled row and one disabled: the URL has just x=1, and y must not slip into it when the
  // query is written back.
  item.request.params = {{"x", "1", "", true}, {"y", "2", "", false}};
  item.request.path_params = {{"id", "7", "", true}};
  c.items.push_back(item);
  collections_mut(f.app()).push_back(c);
  auto *tab = active_request_tab_mut(f.app().shell);
  tab->request = item.request;
  tab->collection_id = "lnk";
  tab->saved_request_id = "r1";
  // Copies made before the press, so that the rows and the address sent can be compared with what
  // they were.
  const auto params = tab->request.params;
  const std::string sent = request_send_url(tab->request);

  f.press("settings-url-params-toggle");
  EXPECT_FALSE(f.app().settings.show_full_url_params);
  // The query goes from the text, but ":id" stays, since it is part of the path and has a row of
  // its own.
  EXPECT_EQ(tab->request.url, "https://a.test/users/:id");
  EXPECT_EQ(tab->request.params, params);
  EXPECT_EQ(request_send_url(tab->request), sent);
  EXPECT_TRUE(same_request_sent(item.request, tab->request)) << "no local edits";
  f.press("settings-url-params-toggle");
  // The query is built again from the rows: x=1 returns and the disabled y stays out.
  EXPECT_EQ(tab->request.url, "https://a.test/users/:id?x=1");
  EXPECT_TRUE(same_request_sent(item.request, tab->request)) << "no local edits";
  // A real edit still counts.
  tab->request.params[1].enabled = true;
  EXPECT_FALSE(same_request_sent(item.request, tab->request));

  // The focused URL's cursor stays inside the text and on a character's first byte.
  tab->request.url = "https://a.test/\xc3\xa9?q=1";
  tab->request.params = {{"q", "1", "", true}};
  f.app().shell.focus.focused_field = field(FieldKind::Url);
  f.app().shell.focus.focused_input_cursor = 22;
  f.press("settings-url-params-toggle");
  EXPECT_EQ(tab->request.url, "https://a.test/\xc3\xa9");
  // The text up to the last slash has 15 bytes and the accented letter takes two more, so the
  // shortened URL ends at 17 and a cursor at 22 is pulled back to there.
  EXPECT_EQ(f.app().shell.focus.focused_input_cursor, 17u);
  // Byte 16 is the second half of the accented letter, which starts at 15. Query shown and hidden
  // again, the cursor must have stepped back to 15 and not stayed inside the character.
  f.app().shell.focus.focused_input_cursor = 16;
  f.press("settings-url-params-toggle");
  f.press("settings-url-params-toggle");
  EXPECT_EQ(f.app().shell.focus.focused_input_cursor, 15u);

  // A query no row stands for is sent as written, so it stays in the URL.
  f.app().shell.focus.focused_field = {};
  tab->request.url = "https://a.test/q?raw=1";
  tab->request.params.clear();
  f.press("settings-url-params-toggle");
  f.press("settings-url-params-toggle");
  // The setting is off, so the query below is still there because no row carries it, not because
  // full URLs are shown.
  EXPECT_FALSE(f.app().settings.show_full_url_params);
  EXPECT_EQ(tab->request.url, "https://a.test/q?raw=1");
}

TEST(ScriptSyntax, ConvertsTheOtherForeignSyntaxAndReportsWhatItKept) {
  Toggles f;
  f.app().settings.script_syntax = ScriptSyntax::postman;
  LibraryCollection c;
  c.id = "c1";
  c.runtime.scripts = {
      {ScriptKind::before_request, "pm.environment.get('a');", ScriptSyntax::postman}};
  RequestItem r;
  r.id = "r1";
  // The first has no Bruno counterpart and will be kept, the second is blank, and the third is
  // Scrivel, which the switch leaves alone.
  r.request.runtime.scripts = {{ScriptKind::tests, "pm.visualizer.set(t);", ScriptSyntax::postman},
                               {ScriptKind::after_response, "  ", ScriptSyntax::postman},
                               {ScriptKind::tests, "let a = 1;", ScriptSyntax::scrivel}};
  c.items.push_back(r);
  collections_mut(f.app()).push_back(c);
  // The open tab has its own copy of a request, apart from the library, and its scripts must be
  // converted as well.
  active_request_tab_mut(f.app().shell)->request.runtime.scripts = {
      {ScriptKind::before_request, "pm.environment.set('a', 1);", ScriptSyntax::postman}};

  const int saves = f.storage->saves();
  f.app().status_message = "before";
  // Choosing the syntax already set does nothing: no message and no save.
  set_script_syntax(f.app(), ScriptSyntax::postman);
  EXPECT_EQ(f.app().status_message, "before");
  EXPECT_EQ(f.storage->saves(), saves);

  set_script_syntax(f.app(), ScriptSyntax::bruno);
  EXPECT_EQ(f.app().settings.script_syntax, ScriptSyntax::bruno);
  // The two converted are the collection's script and the open tab's; the one kept is the
  // visualizer call. The blank script appears in neither number.
  EXPECT_EQ(f.app().status_message,
            "Scripts: Bruno, converted 2, 1 kept as written (no Bruno equivalent)");
  // One save for the whole switch, however many scripts were rewritten.
  EXPECT_EQ(f.storage->saves(), saves + 1);
  EXPECT_EQ(f.app().collections()[0].runtime.scripts[0].code, "bru.getEnvVar('a');");
  EXPECT_EQ(active_request_tab_mut(f.app().shell)->request.runtime.scripts[0].syntax,
            ScriptSyntax::bruno);

  // Going to Scrivel changes just the default: the message has no counts, and the collection's
  // script stays Bruno.
  set_script_syntax(f.app(), ScriptSyntax::scrivel);
  EXPECT_EQ(f.app().status_message, "Scripts: Selvor (Scrivel)");
  EXPECT_EQ(f.app().collections()[0].runtime.scripts[0].syntax, ScriptSyntax::bruno);
}

} // namespace
} // namespace selvor::shell
