/*
 * Holds the tables of settings switches and the functions that change the settings behind them. A
 * table row pairs its texts with a getter and a setter; a press runs the setter first, then the
 * getter, and animates the knob to what the getter says. The setters write to app.settings, and
 * changes end in save(), which hands the app to the storage service. A few do more: the full
 * params switch rewrites the URLs of open tabs, the sync schedule keeps a live copy of its
 * interval, and a new script syntax converts existing scripts.
 */
#include "features/settings/settings_toggles.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/text_input_services.h"
#include "domain/url/request_url.h"
#include "features/git/git.h"
#include "features/request/request.h"
#include "script/script_host.h"
#include "shell/animations.h"
#include "shell/panel_toggles.h"

#include <algorithm>
#include <string>

namespace selvor::shell {

namespace {

using S = SelvorApp;

// Without a storage service the change still holds in memory and is simply not written.
void save(SelvorApp &app) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// Inverts one yes/no setting, chosen by member pointer, and reports its new state. value is a
// reference into the settings, so the message is picked after the change: from off, the press
// shows the `on` text.
void flip(SelvorApp &app, bool SettingsDocument::*field, std::string_view on,
          std::string_view off) {
  bool &value = app.settings.*field;
  value = !value;
  set_status(app, std::string(value ? on : off));
  save(app);
}

// A git display row changed: the git panel follows it, then the settings are saved.
void git_refresh(SelvorApp &app) {
  // The panel is told before saving; without a git service only the saving is left.
  if (app.services.git)
    app.services.git->follow_git_panel_settings(app);
  save(app);
}

// Two overloads, so that the getters, which see a const app, and the setters reach the same
// preferences.
GitPanelPrefs &git(SelvorApp &app) { return app.settings.git_panel; }
const GitPanelPrefs &git(const SelvorApp &app) { return app.settings.git_panel; }

// The four bytes "main" exactly: another case or a trailing blank reads as off.
bool starts_on_main(const SelvorApp &a) { return git(a).fallback_branch_name == "main"; }

// Row order here is the order on the page, and search results name rows by their position in the
// table. Titles and descriptions are also what the settings search looks through, so rewording one
// changes which queries find it.
constexpr SettingsToggle appearance[] = {
    {"settings-animations-toggle", "Animations",
     "Animate transitions across the app. When off, everything applies instantly.",
     [](const S &a) { return a.settings.animations; }, toggle_animations},
    {"settings-compact-sidebar-toggle", "Compact Sidebar",
     "Use half-height rows in History and Collections.",
     [](const S &a) { return a.settings.compact_sidebar; }, toggle_compact_sidebar},
    {"settings-label-by-endpoint-toggle", "Label Requests by URL Endpoint",
     "Show each request's URL endpoint in the sidebar and tabs instead of its name. Off keeps "
     "named requests labelled by name.",
     [](const S &a) { return a.settings.label_requests_by_endpoint; }, toggle_label_by_endpoint},
    {"settings-sidebar-age-toggle", "Show Request Age",
     "Show how long ago each request in History and Collections was last used.",
     [](const S &a) { return a.settings.show_sidebar_age; }, toggle_sidebar_age},
};

// The first row's setter does more than change its flag: it also rewrites the URL text of each
// open request tab. The other three only flip their setting.
constexpr SettingsToggle params_headers[] = {
    {"settings-url-params-toggle", "Show Full Params in URL",
     "Show query params inline in the URL field instead of only in the Params tab.",
     [](const S &a) { return a.settings.show_full_url_params; }, toggle_full_url_params},
    {"settings-kv-grid-toggle", "Grid Layout",
     "Pack short key\u2013value pairs side by side. Turn off for one pair per line.",
     [](const S &a) { return a.settings.kv_grid_layout; }, toggle_kv_grid_layout},
    {"settings-full-kv-values-toggle", "Always Show Full Values",
     "Wrap long values over multiple lines at all times, not just while editing.",
     [](const S &a) { return a.settings.always_show_full_kv; }, toggle_full_kv_values},
    {"settings-kv-notes-toggle", "Show Notes",
     "Show the note pill on param, header, and form rows. Turn off for tighter rows.",
     [](const S &a) { return a.settings.show_kv_notes; }, toggle_kv_notes},
};

// The cookie switch is the one row here whose setter lives with the panels, so a change to that
// switch is made there.
constexpr SettingsToggle requests[] = {
    {"settings-autosave-toggle", "Autosave Requests",
     "Write edits to a collection's files as you type, so the Git panel and other tools see "
     "them right away. Turn off to save only with Ctrl+S.",
     [](const S &a) { return a.settings.autosave_requests; }, toggle_autosave_requests},
    {"settings-cookies-toggle", "Send and Store Cookies",
     "Store cookies from responses and send them back to the same host. A Cookie header you "
     "set yourself always wins.",
     [](const S &a) { return a.settings.cookies_enabled; }, panels::toggle_cookies_enabled},
    {"settings-auto-date-parsing-toggle", "Auto Date Parsing",
     "Rewrite literal dates in pasted curl commands into relative tokens like {{yesterday}}, so "
     "requests stay current.",
     [](const S &a) { return a.settings.auto_date_parsing; }, toggle_auto_date_parsing},
};

constexpr SettingsToggle responses[] = {
    {"settings-stream-toggle", "Stream Responses",
     "Render responses progressively as they arrive instead of after the transfer completes.",
     [](const S &a) { return a.settings.stream_responses; }, toggle_stream_responses},
};

// Several of these rows stand for an enum, a number or a name rather than a yes/no value: the
// getter decides which values count as on, and the setter picks the value to go to. The two
// grouping rows share group_by, so at most one of them is on at a time.
constexpr SettingsToggle git_rows[] = {
    {"settings-git-group-toggle", "Group Changes by Status",
     "List changes under Tracked and Untracked headings in the Git panel. Turn off for one flat "
     "list.",
     [](const S &a) { return git(a).group_by == GitGroupBy::status; },
     [](S &a) {
       auto &g = git(a).group_by;
       // Under staging this row reads as off, so a press goes straight to status headings and
       // thereby turns the staging row off.
       g = g == GitGroupBy::status ? GitGroupBy::none : GitGroupBy::status;
       // The settings' own word for it says the same, so that turning staging off again
       // comes back to this choice.
       a.settings.git_group_by_status = g == GitGroupBy::status;
       save(a);
     }},
    {"settings-git-group-staging-toggle", "Group Changes by Staging",
     "List changes under Staged and Unstaged headings instead of Tracked and Untracked.",
     [](const S &a) { return git(a).group_by == GitGroupBy::staging; },
     [](S &a) {
       auto &g = git(a).group_by;
       // Off, the changes go back to the grouping they had before: switching staging on and
       // off is no way to lose the status headings.
       if (g != GitGroupBy::staging) {
         // The earlier choice has to be noted before group_by is overwritten. From status, true is
         // stored and switching staging off returns to status; from none, false is stored and it
         // returns to none.
         a.settings.git_group_by_status = g == GitGroupBy::status;
         g = GitGroupBy::staging;
       } else {
         g = a.settings.git_group_by_status ? GitGroupBy::status : GitGroupBy::none;
       }
       save(a);
     }},
    {"settings-git-tree-view-toggle", "Tree View",
     "Show changed files nested under collapsible folders instead of a flat list.",
     [](const S &a) { return git(a).tree_view; },
     [](S &a) {
       git(a).tree_view = !git(a).tree_view;
       git_refresh(a);
     }},
    {"settings-git-sort-name-toggle", "Sort by File Name",
     "Order changes by file name, wherever the file lives. Off orders them by full path.",
     [](const S &a) { return git(a).sort_by == GitSortBy::name; },
     [](S &a) {
       auto &v = git(a).sort_by;
       v = v == GitSortBy::name ? GitSortBy::path : GitSortBy::name;
       git_refresh(a);
     }},
    {"settings-git-status-label-toggle", "Show Status as Colored Label",
     "Color each file name by its status instead of showing a status icon before it.",
     [](const S &a) { return git(a).status_style == GitStatusStyle::label_color; },
     [](S &a) {
       auto &v = git(a).status_style;
       v = v == GitStatusStyle::label_color ? GitStatusStyle::icon : GitStatusStyle::label_color;
       git_refresh(a);
     }},
    {"settings-git-file-icons-toggle", "File Icons",
     "Show a file icon before each changed file's name.",
     [](const S &a) { return git(a).file_icons; },
     [](S &a) {
       git(a).file_icons = !git(a).file_icons;
       git_refresh(a);
     }},
    {"settings-git-folder-icons-toggle", "Folder Icons",
     "Show a folder icon on the folder rows of the tree view.",
     [](const S &a) { return git(a).folder_icons; },
     [](S &a) {
       git(a).folder_icons = !git(a).folder_icons;
       git_refresh(a);
     }},
    {"settings-git-diff-stats-toggle", "Diff Stats",
     "Show how many lines each changed file adds and removes next to its name.",
     [](const S &a) { return git(a).diff_stats; },
     [](S &a) {
       git(a).diff_stats = !git(a).diff_stats;
       git_refresh(a);
     }},
    {"settings-git-avatars-toggle", "Show Avatars",
     "Show commit authors' pictures in History, the Git Graph and commit views. Looking one up "
     "sends the author's email address to GitHub, GitLab, Gravatar or the repository's own "
     "host; turn this off to send nothing.",
     [](const S &a) { return git(a).show_avatars; },
     [](S &a) {
       git(a).show_avatars = !git(a).show_avatars;
       git_refresh(a);
     }},
    {"settings-git-title-limit-toggle", "Warn About Long Commit Titles",
     "Show a warning when the first line of a commit message is longer than 72 characters. "
     "Another limit can be set with commit_title_max_length in the settings file; 0 turns it "
     "off.",
     [](const S &a) { return git(a).commit_title_max_length != 0; },
     [](S &a) {
       auto &v = git(a).commit_title_max_length;
       // Any limit other than 0 counts as on, and a press clears it. The old number is not kept: a
       // limit of 50 goes to 0, and the next press sets 72.
       v = v == 0 ? 72 : 0;
       git_refresh(a);
     }},
    {"settings-git-count-badge-toggle", "Count Badge on the Git Button",
     "Show how many files changed on the status bar's Git button.",
     [](const S &a) { return git(a).show_count_badge; },
     [](S &a) {
       git(a).show_count_badge = !git(a).show_count_badge;
       git_refresh(a);
     }},
    {"settings-git-starts-open-toggle", "Open the Git Panel on Startup",
     "Show the Git panel when the app starts instead of the collections sidebar.",
     [](const S &a) { return git(a).starts_open; },
     [](S &a) {
       git(a).starts_open = !git(a).starts_open;
       git_refresh(a);
     }},
    {"settings-git-dock-right-toggle", "Dock the Git Panel on the Right",
     "Put the Git panel on the right side of the window instead of the left.",
     [](const S &a) { return git(a).dock == GitPanelDock::right; },
     [](S &a) {
       auto &v = git(a).dock;
       v = v == GitPanelDock::right ? GitPanelDock::left : GitPanelDock::right;
       git_refresh(a);
     }},
    {"settings-git-path-first-toggle", "Show Folder Before File Name",
     "Write each changed file's folder before its name instead of after it.",
     [](const S &a) { return git(a).path_style == GitPathStyle::file_path_first; },
     [](S &a) {
       auto &v = git(a).path_style;
       v = v == GitPathStyle::file_path_first ? GitPathStyle::file_name_first
                                              : GitPathStyle::file_path_first;
       git_refresh(a);
     }},
    {"settings-git-status-bar-button-toggle", "Git Button in the Status Bar",
     "Show the button that opens the Git panel in the status bar.",
     [](const S &a) { return git(a).status_bar_button; },
     [](S &a) {
       git(a).status_bar_button = !git(a).status_bar_button;
       git_refresh(a);
     }},
    {"settings-git-initial-branch-toggle", "Start New Repositories on \"main\"",
     "The first branch of a repository the panel initializes. Off uses \"master\"; any other "
     "name can be set with fallback_branch_name in the settings file.",
     starts_on_main,
     [](S &a) {
       // Any name but "main" reads as off, so with "trunk" set in the settings file the first
       // press writes "main" and the second "master".
       git(a).fallback_branch_name = starts_on_main(a) ? "master" : "main";
       git_refresh(a);
     }},
    {"settings-git-diff-split-toggle", "Split Diffs by Default",
     "Open diffs side by side instead of one column. The Split button in a diff changes this "
     "too.",
     [](const S &a) { return git(a).diff_split; },
     [](S &a) {
       git(a).diff_split = !git(a).diff_split;
       git_refresh(a);
     }},
    {"settings-git-word-diff-toggle", "Highlight Changed Words in Diffs",
     "Paint the words that changed inside a modified line. The Words button in a diff changes "
     "this too.",
     [](const S &a) { return git(a).word_diff; },
     [](S &a) {
       git(a).word_diff = !git(a).word_diff;
       git_refresh(a);
     }},
    {"settings-git-entry-click-toggle", "Click Opens File Diff or File",
     "A click on a changed file opens the project diff. Each press of this switch picks the "
     "next action: File Diff (only that file), View File, then back to the project diff. "
     "Ctrl-click does the project diff or file diff, the other way round.",
     [](const S &a) { return git(a).entry_click != GitEntryClick::project_diff; },
     [](S &a) {
       // Three values behind a two-way switch: project_diff shows as off, file_diff and view_file
       // both as on. From off, the first press turns the knob on, the second leaves it on, and the
       // third turns it off.
       auto &v = git(a).entry_click;
       v = v == GitEntryClick::project_diff ? GitEntryClick::file_diff
           : v == GitEntryClick::file_diff  ? GitEntryClick::view_file
                                            : GitEntryClick::project_diff;
       git_refresh(a);
     }},
    {"settings-git-confirm-discard-toggle", "Confirm Before Reverting",
     "Ask before reverting changes or deleting new files from the Git panel. Reverting cannot "
     "be undone.",
     [](const S &a) { return a.settings.git_confirm_discard; },
     [](S &a) {
       // This flag sits in the settings document itself, not in the git panel's preferences, and
       // is saved without telling the panel to follow.
       a.settings.git_confirm_discard = !a.settings.git_confirm_discard;
       save(a);
     }},
    {"settings-git-collapse-untracked-toggle", "Collapse Untracked Files in Diff",
     "Open new files folded in Uncommitted Changes, so a first commit of a big collection stays "
     "short.",
     [](const S &a) { return a.settings.git_collapse_untracked; },
     [](S &a) {
       a.settings.git_collapse_untracked = !a.settings.git_collapse_untracked;
       save(a);
     }},
};

// The description names the stacks too: the uploaded minidump carries them, and a user who
// turns this on should know what leaves the machine.
constexpr SettingsToggle privacy[] = {
    {"settings-telemetry-diagnostics-toggle", "Telemetry Diagnostics",
     "Send debug information like crash reports. A crash is sent on the next launch with "
     "secrets, URLs and email addresses masked out of its message, together with the "
     "program's stacks at the moment of the crash. Turn off to keep crash reports on this "
     "machine.",
     [](const S &a) { return a.settings.telemetry_diagnostics; }, toggle_telemetry_diagnostics},
};

// The schedule row reads the live interval on the app, where 0 means no schedule; the other two
// rows read the settings document.
constexpr SettingsToggle sync_rows[] = {
    {"settings-git-sync-schedule-toggle", "Sync on a Schedule",
     "Push the current workspace to the connected repo every few minutes, but only when "
     "something has changed since the last push.",
     [](const S &a) { return a.git_sync_interval_minutes != 0; }, toggle_sync_schedule},
    {"settings-git-sync-close-toggle", "Ask to Sync When Closing",
     "When Selvor closes with changes that were never pushed, ask whether to sync them first. "
     "If a sync fails Selvor stays open; close again to quit without syncing.",
     [](const S &a) { return a.settings.git_sync_on_close; }, toggle_sync_on_close},
    {"settings-sync-advanced-panel-toggle", "Show Advanced Sync Panel",
     "Add a Sync button to the status bar that opens the full panel: every pending change, the "
     "repo's branches, and separate push and pull.",
     [](const S &a) { return a.settings.show_advanced_sync_panel; }, toggle_advanced_sync_panel},
};

std::string sync_every(std::uint32_t minutes) {
  // One wording for every interval, 1 included.
  return "Sync every " + std::to_string(minutes) + " minutes when something changed";
}

// The interval is held twice, on the app, where the switch reads it, and in the settings document.
// Both are written here together; setting one alone would leave the switch and the settings
// disagreeing.
void set_interval(SelvorApp &app, std::uint32_t minutes) {
  app.git_sync_interval_minutes = minutes;
  app.settings.git_sync_interval_minutes = minutes;
}

// Back to the start of the UTF-8 character that `at` falls in.
std::size_t char_start(const std::string &text, std::size_t at) {
  // A position past the end is first pulled back to the end, which is a valid place and is left
  // alone. Otherwise the loop steps back over continuation bytes (10xxxxxx): in "aé", bytes 61 C3
  // A9, position 2 becomes 1, while 3 stays 3.
  at = std::min(at, text.size());
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    --at;
  return at;
}

// Converts the scripts of the other foreign syntax; counts (converted, kept).
void convert_scripts(std::vector<RuntimeScript> &scripts, ScriptSyntax to,
                     std::pair<std::uint64_t, std::uint64_t> &counts) {
  for (auto &script : scripts) {
    // Scripts already in the target syntax, Scrivel scripts and blank ones are passed over and
    // enter neither count. Empty code counts as blank, since all_of holds for an empty range. The
    // unsigned char parameter matters: isspace is undefined for negative values other than EOF,
    // which bytes above 127 may become as plain char.
    if (script.syntax == to || script.syntax == ScriptSyntax::scrivel ||
        std::all_of(script.code.begin(), script.code.end(),
                    [](unsigned char c) { return std::isspace(c); }))
      continue;
    // The script is handed over by reference to be rewritten in place; a false result is counted
    // as kept.
    if (postman_script::rewrite_postman_script(script, to))
      ++counts.first;
    else
      ++counts.second;
  }
}

} // namespace

// These accessors hand out views of the constexpr tables above. The tables last as long as the
// program, so settings_sections() can hold on to the spans in its static list.
std::span<const SettingsToggle> appearance_toggles() { return appearance; }
std::span<const SettingsToggle> params_headers_toggles() { return params_headers; }
std::span<const SettingsToggle> requests_toggles() { return requests; }
std::span<const SettingsToggle> responses_toggles() { return responses; }
std::span<const SettingsToggle> git_toggles() { return git_rows; }
std::span<const SettingsToggle> privacy_toggles() { return privacy; }
std::span<const SettingsToggle> sync_toggles() { return sync_rows; }

// Switches that need only a changed flag, a status message and a save go through flip(). Those
// with more to do, such as the schedule, the advanced sync panel and the full params, are written
// out further down.
void toggle_stream_responses(SelvorApp &app) {
  flip(app, &SettingsDocument::stream_responses, "Streaming responses on",
       "Streaming responses off");
}
void toggle_animations(SelvorApp &app) {
  flip(app, &SettingsDocument::animations, "Animations on", "Animations off");
}
void toggle_compact_sidebar(SelvorApp &app) {
  flip(app, &SettingsDocument::compact_sidebar, "Compact sidebar on", "Compact sidebar off");
}
void toggle_label_by_endpoint(SelvorApp &app) {
  flip(app, &SettingsDocument::label_requests_by_endpoint, "Requests labelled by URL endpoint",
       "Requests labelled by name");
}
void toggle_sidebar_age(SelvorApp &app) {
  flip(app, &SettingsDocument::show_sidebar_age, "Sidebar request age on",
       "Sidebar request age off");
}
void toggle_kv_grid_layout(SelvorApp &app) {
  flip(app, &SettingsDocument::kv_grid_layout, "Params and headers grid on",
       "Params and headers grid off");
}
void toggle_full_kv_values(SelvorApp &app) {
  flip(app, &SettingsDocument::always_show_full_kv, "Always showing full param values",
       "Full param values shown while editing");
}
void toggle_kv_notes(SelvorApp &app) {
  flip(app, &SettingsDocument::show_kv_notes, "Param and header notes on",
       "Param and header notes off");
}
void toggle_autosave_requests(SelvorApp &app) {
  flip(app, &SettingsDocument::autosave_requests, "Autosave on", "Autosave off");
}
void toggle_auto_date_parsing(SelvorApp &app) {
  flip(app, &SettingsDocument::auto_date_parsing, "Auto date parsing on", "Auto date parsing off");
}
void toggle_telemetry_diagnostics(SelvorApp &app) {
  flip(app, &SettingsDocument::telemetry_diagnostics, "Crash reports on", "Crash reports off");
}
void toggle_sync_on_close(SelvorApp &app) {
  flip(app, &SettingsDocument::git_sync_on_close, "Sync on close on", "Sync on close off");
}

// Switching off sets the interval to 0 but leaves sync_interval_choice_minutes alone, so switching
// on again restores it: with a choice of 15, presses give 0, then 15, then 0.
void toggle_sync_schedule(SelvorApp &app) {
  if (app.git_sync_interval_minutes != 0) {
    set_interval(app, 0);
    set_status(app, "Scheduled sync off");
  } else {
    // A choice of 0 is raised to 1, since an interval of 0 would mean the schedule is still off.
    const std::uint32_t minutes = std::max<std::uint32_t>(app.sync_interval_choice_minutes, 1);
    set_interval(app, minutes);
    set_status(app, sync_every(minutes));
  }
  save(app);
}

void toggle_advanced_sync_panel(SelvorApp &app) {
  bool &shown = app.settings.show_advanced_sync_panel;
  shown = !shown;
  // Hiding the feature also closes its panel. The close is a toggle, so the check that the panel
  // is open is needed: without it, a closed panel would be opened here.
  if (!shown && app.layout.sync_panel_open)
    layout::toggle_sync_panel(app);
  set_status(app, shown ? "Sync panel shown in the status bar" : "Sync panel hidden");
  save(app);
}

// The row's id makes the key, so each row animates on its own: the first appearance row gives
// "settings/settings-animations-toggle". Two rows with one id would share a knob.
std::string settings_switch_key(const SettingsToggle &row) {
  return "settings/" + std::string(row.id);
}

void press_settings_toggle(SelvorApp &app, const SettingsToggle &row, gui::Instant now) {
  // The setter must come before the getter is read, because the knob moves to the state after the
  // press. Asking the getter, rather than assuming the opposite of before, also suits the entry
  // click row, which can stay on after a press.
  row.set(app);
  animate_switch(app.shell, settings_switch_key(row), row.get(app), now);
}

// The same press for switches outside the tables, which bring their own key, setter and getter.
// Here too the getter is read only after the toggle has run.
void press_switch_setting(SelvorApp &app, const std::string &key,
                          const std::function<void(SelvorApp &)> &toggle,
                          const std::function<bool(const SelvorApp &)> &getter, gui::Instant now) {
  toggle(app);
  animate_switch(app.shell, key, getter(app), now);
}

// Changes the flag and then brings the URL text of all open request tabs in line with it. Switched
// on, enabled query rows are written into the URL; switched off, a query is cut from the URL only
// when the rows already carry it.
void toggle_full_url_params(SelvorApp &app) {
  bool &full = app.settings.show_full_url_params;
  full = !full;
  for (auto &tab : app.shell.tabs.request_tabs) {
    RequestState &r = tab.request;
    // The text before the query stays as typed (the parsed form would percent-encode it).
    std::string bare = r.url.substr(0, r.url.find('?'));
    if (full) {
      // Only the part from "?" on is taken from the built address and put behind the typed text:
      // "host/items" with an enabled row page=2 becomes "host/items?page=2".
      const std::string sent = request_url_with_query(r);
      const auto query = sent.find('?');
      // Without an enabled row the URL is left exactly as typed, including any query already in
      // it.
      if (!enabled_query_params(r).empty() && query != std::string::npos)
        r.url = bare + sent.substr(query);
      continue;
    }
    // A query that no enabled row stands for is sent as it is written: it stays.
    RequestState without = r;
    without.url = bare;
    // The cut is tried on a copy and kept only if both forms build the same address. With a row
    // for page=2, "host/items?page=2" can lose its query; with no row for it, the query would
    // vanish from what is sent, so the URL stays.
    if (request_url_with_query(without) == request_url_with_query(r))
      r.url = std::move(bare);
  }
  auto &focus = app.shell.focus;
  // Runs after the URLs have changed. If the URL field has the focus, its cursor may now lie
  // beyond a shortened text or inside a character, so it is moved to a valid place in the active
  // tab's URL.
  if (focus.focused_field.kind == FieldKind::Url)
    for (const auto &tab : app.shell.tabs.request_tabs)
      if (tab.id == app.shell.tabs.active_request_tab_id)
        focus.focused_input_cursor = char_start(tab.request.url, focus.focused_input_cursor);
  save(app);
}

void choose_sync_interval(SelvorApp &app, std::uint32_t minutes) {
  // 0 stands for no schedule, so the smallest interval that can be chosen is 1.
  minutes = std::max<std::uint32_t>(minutes, 1);
  // Remembering the choice lets the schedule switch bring it back later. Choosing an interval also
  // starts the schedule if it was off, since the live interval is set as well.
  app.sync_interval_choice_minutes = minutes;
  set_interval(app, minutes);
  set_status(app, sync_every(minutes));
  save(app);
}

// The views point at string literals and so stay valid. Scrivel leaves the switch by break and
// shares the last return, which also gives every path a result.
std::string_view script_syntax_label(ScriptSyntax syntax) {
  switch (syntax) {
  case ScriptSyntax::postman:
    return "Postman";
  case ScriptSyntax::bruno:
    return "Bruno";
  case ScriptSyntax::scrivel:
    break;
  }
  return "Selvor (Scrivel)";
}

// Stores the new syntax, converts scripts in the collections and in the open tabs, then reports
// the totals and saves. Picking the syntax already set does nothing at all, so scripts kept as
// written earlier are not tried again.
void set_script_syntax(SelvorApp &app, ScriptSyntax syntax) {
  if (app.settings.script_syntax == syntax)
    return;
  app.settings.script_syntax = syntax;
  // The completion is closed before any script text is rewritten, so that it does not stay open
  // over changed code.
  if (app.services.text_input)
    app.services.text_input->close_completion(app, 1);
  std::pair<std::uint64_t, std::uint64_t> counts{0, 0};
  // Going to Scrivel converts nothing: both counts stay 0 and the message is only "Scripts: Selvor
  // (Scrivel)".
  if (syntax != ScriptSyntax::scrivel) {
    for (auto &c : collections_mut(app)) {
      convert_scripts(c.runtime.scripts, syntax, counts);
      // The collection's own scripts were counted just above; its items report a pair of their
      // own, which is added to the same totals.
      const auto [converted, kept] =
          postman_script::count_script_translation_results(c.items, syntax);
      counts.first += converted;
      counts.second += kept;
    }
    // Open tabs hold their own request state apart from the collections' items, so their scripts
    // are converted as well and add to the totals.
    for (auto &tab : app.shell.tabs.request_tabs)
      convert_scripts(tab.request.runtime.scripts, syntax, counts);
  }
  const std::string label(script_syntax_label(syntax));
  std::string message = "Scripts: " + label;
  // Parts with a count of 0 are left out. For Bruno with 3 converted and 1 kept the text is
  // "Scripts: Bruno, converted 3, 1 kept as written (no Bruno equivalent)".
  if (counts.first > 0)
    message += ", converted " + std::to_string(counts.first);
  if (counts.second > 0)
    message +=
        ", " + std::to_string(counts.second) + " kept as written (no " + label + " equivalent)";
  set_status(app, std::move(message));
  save(app);
}

} // namespace selvor::shell
