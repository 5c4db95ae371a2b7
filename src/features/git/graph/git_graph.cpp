/*
 * Runs the commit graph page and the list keys it shares with the History tab: selection, search,
 * columns, the commit menu, and opening and closing the page. The state lives in the app's git
 * panel and shell. Selections are row indexes, checked against the rows before a row is read by
 * one, while late answers are matched by hash, query or repository. Git reads run in the
 * background on copied inputs; their tasks return through a weak handle and drop an answer the
 * state no longer asks for. New rows come in through install_graph_rows, which fits selection and
 * search matches to them.
 */
#include "features/git/graph/git_graph.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace selvor::collection_git {
namespace {

// A step larger than any list, for Home and End. It stays at half the range of the type, so adding
// it to a row index cannot overflow before the clamp. move_commit_selection also compares against
// it to tell a jump from a plain step.
constexpr std::int64_t to_the_end = (std::int64_t{1} << 62) - 1;

gui::Instant now_of(const GitPanelState &git) {
  return git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
}

// Text, kind and time change together, as a notice with the time of an earlier one would have the
// wrong age.
void post_notice(GitPanelState &git, std::string text, bool error) {
  git.notice = std::move(text);
  git.notice_is_error = error;
  git.notice_at = now_of(git);
}

bool search_field_focused(const SelvorApp &app) {
  return app.shell.focus.focused_field == field(FieldKind::GitGraphSearch);
}

// The history list has the keys only if it can be seen: no git page covers it, the panel is open
// on its History tab, and the panel is docked right or the sidebar that holds it is not collapsed.
bool history_list_shown(const SelvorApp &app) {
  const auto &git = panel(app);
  const auto &tabs = app.shell.tabs;
  const bool git_page_in_front = (tabs.project_diff_page_shown && git.project_diff) ||
                                 (tabs.git_graph_page_shown && tabs.git_graph_tab_open);
  const bool panel_seen =
      git.panel_open && (git.prefs.dock == GitPanelDock::right || !app.layout.sidebar_collapsed);
  return !git_page_in_front && panel_seen && git.history_tab;
}

// Does not check the row; move_commit_selection has already clamped it to the list.
void select_history_row(SelvorApp &app, std::size_t row) {
  auto &git = panel(app);
  git.view.history_selection = row;
  git.view.history_keyboard_selection = true;
  git.history_scroll_to_row = row;
}

// Rows of the selected graph commit for the background detail read.
struct DetailAnswer {
  // When this is empty the panel ends up with no detail, even if the files were read.
  std::optional<git::CommitDetail> header;
  std::vector<git::ChangedFileEntry> files;
  std::pair<std::uint64_t, std::uint64_t> totals;
  std::optional<git::HostingLink> link;
};

// Waits for the background read and installs its answer if it is still wanted. The root and hash
// are taken by value, since the coroutine outlives the call that started it.
gui::Task<void> detail_task(gui::WeakEntity<SelvorApp> weak, std::string root, std::string sha,
                            gui::Task<DetailAnswer> job) {
  auto answer = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    // Cleared only if it still names this commit. Press row A and then row B: A's answer finds B
    // there and must leave it, or B could be read a second time while its first read still runs.
    auto &git = panel(app);
    if (git.graph.detail_loading == sha)
      git.graph.detail_loading.reset();
    // The selection moved on, or the panel shows another repository by now.
    if (!git.status || git.status->root != root || !git.graph_selected ||
        *git.graph_selected >= git.graph_rows.size() ||
        git.graph_rows[*git.graph_selected].hash != sha)
      return;
    if (answer.header)
      git.graph.commit_detail = CommitDetail{std::move(*answer.header), std::move(answer.files),
                                             answer.totals.first, answer.totals.second};
    else
      git.graph.commit_detail.reset();
    // The root is stored beside the link, even when there is no link, so that read_hosting_link
    // can tell which repository the result belongs to.
    git.graph.hosting_link = std::move(answer.link);
    git.graph.hosting_link_root = root;
    cx.notify();
  });
}

// The link depends on the repository and not on a commit, so a changed selection does not void the
// answer; only a changed root does.
gui::Task<void> hosting_link_task(gui::WeakEntity<SelvorApp> weak, std::string root,
                                  gui::Task<std::optional<git::HostingLink>> job) {
  auto link = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &git = panel(app);
    if (!git.status || git.status->root != root)
      return;
    git.graph.hosting_link = std::move(link);
    git.graph.hosting_link_root = root;
    cx.notify();
  });
}

// Puts the paging back to 400 and marks the rows as not loaded, then asks for a full refresh;
// nothing is read here. The old rows are not removed, so until new ones are installed graph_loaded
// is what tells that they do not count. The selection goes because its index would mean another
// commit in the new rows.
void reload_graph_rows(GitPanelState &git) {
  ++git.graph_generation;
  git.graph.graph_limit = 400;
  git.graph.graph_error.reset();
  git.graph.commit_detail.reset();
  git.graph_selected.reset();
  git.graph_loaded = false;
  git.graph_rows_key.reset();
  git.refresh_full_requested = true;
}

// At once, so that the keys typed right after Tab or Ctrl+F land in the field.
void focus_graph_search(SelvorApp &app) {
  // The request is met here, so follow_graph_search_field does not take the focus a second time.
  panel(app).graph.focus_search = false;
  shell::focus_field(app.shell, field(FieldKind::GitGraphSearch));
}

void select_match(SelvorApp &app, std::size_t row) {
  select_graph_row(app, row);
  notify_git_panel(app);
}

} // namespace

// Closes what hangs off the panel and the graph but leaves the picker alone. The call to
// close_git_menus picks the overload for the view state; the one for the whole panel below calls
// back into this function.
void close_git_popovers(GitPanelState &git) {
  close_git_menus(git.view);
  git.commit_menu.reset();
  git.co_author_candidates.reset();
  git.co_author_request = 0;
  git.graph.view_menu_open = false;
}

// Covers the same popovers as close_git_popovers, so a new one belongs in both. The picker is not
// counted.
bool any_git_popover_open(const GitPanelState &git) {
  return any_git_menu_open(git.view) || git.commit_menu || git.co_author_candidates ||
         git.graph.view_menu_open;
}

void close_git_menus(GitPanelState &git) {
  git.picker_open = false;
  git.picker_flag = false;
  git.picker_modal = false;
  close_git_popovers(git);
}

// The diff page wins if both are marked as shown.
bool graph_page_in_front(const SelvorApp &app) {
  const auto &tabs = app.shell.tabs;
  return tabs.git_graph_tab_open && tabs.git_graph_page_shown && !tabs.project_diff_page_shown;
}

// Which list a selection belongs to, whatever has the focus. The graph comes first;
// history_list_shown is false under a git page anyway.
CommitList selection_commit_list(const SelvorApp &app) {
  if (graph_page_in_front(app))
    return CommitList::graph;
  if (history_list_shown(app))
    return CommitList::history;
  return CommitList::none;
}

// Stricter than selection_commit_list: a focused field, or a dialog, menu or picker, keeps the
// keys for itself, and then no list gets them.
CommitList keyboard_commit_list(const SelvorApp &app) {
  const auto &git = panel(app);
  if (!app.shell.focus.focused_field.is_none() || !git.status)
    return CommitList::none;
  if (git.picker_open || git.confirmation || git.credential_prompt || git.no_remote ||
      git.stash_dialog != stash_dialog_closed || git.commit_editor_open || git.commit_menu ||
      git.co_author_candidates || git.graph.view_menu_open || git.branch_input_open ||
      any_git_menu_open(git.view))
    return CommitList::none;
  return selection_commit_list(app);
}

// Returns whether the key was used, so that an unused one can go elsewhere. Letters work only on
// the graph; the History tab shares just Home, End and the Page keys.
bool graph_list_key(SelvorApp &app, std::string_view key, const gui::Modifiers &mods) {
  const CommitList list = keyboard_commit_list(app);
  if (list == CommitList::none || mods.alt)
    return false;
  auto &git = panel(app);
  const bool graph = list == CommitList::graph;
  if (key.size() == 1) {
    // Character keys count only with Ctrl.
    if (!graph || !mods.control || mods.platform)
      return false;
    // Plain Ctrl+C drops the selection and copies nothing; the hash is copied with Shift held.
    if (key == "c" && !mods.shift) {
      git.graph_selected.reset();
      git.graph.commit_detail.reset();
    } else if (key == "c") {
      copy_selected_commit_sha(app);
    } else if (key == "f" && !mods.shift) {
      git.graph.search_open = true;
      focus_graph_search(app);
    } else {
      return false;
    }
    notify_git_panel(app);
    return true;
  }
  if (mods.control || mods.platform)
    return false;
  // On the graph the Page keys go to the two ends like Home and End. In the history they fall
  // through to the branches below and move by ten rows.
  if (key == "home" || (graph && key == "pageup"))
    move_commit_selection(app, -to_the_end);
  else if (key == "end" || (graph && key == "pagedown"))
    move_commit_selection(app, to_the_end);
  else if (key == "pageup")
    move_commit_selection(app, -10);
  else if (key == "pagedown")
    move_commit_selection(app, 10);
  else if (!graph)
    return false;
  else if (key == "f3")
    select_search_match(app, !mods.shift);
  else if (key == "tab")
    focus_graph_search(app);
  else if (key == "enter")
    open_selected_commit_diff(app);
  else if (key == "escape") {
    // One Escape undoes one thing: first the selection, at the next press the search. With neither
    // left the key is reported as unused.
    if (git.graph_selected) {
      git.graph_selected.reset();
      git.graph.commit_detail.reset();
    } else if (git.graph.search_open || !git.graph.search_text.empty()) {
      close_graph_search(app);
    } else {
      return false;
    }
  } else {
    return false;
  }
  notify_git_panel(app);
  return true;
}

// The limit is a total and not a page: after the first 400 the next read covers 800 commits from
// the start.
void load_more_graph_commits(SelvorApp &app) {
  panel(app).graph.graph_limit += 400;
  read_graph_rows_now(app);
}

// Moves the selection and stops at the ends. In 50 rows, a step of -10 from row 3 gives row 0, and
// a step of 10 from row 45 gives row 49.
void move_commit_selection(SelvorApp &app, std::int64_t step) {
  auto &git = panel(app);
  // Not keyboard_commit_list, which would answer none while the search field has the focus: Up and
  // Down typed in that field must still move the rows.
  const CommitList list = selection_commit_list(app);
  const std::size_t count = list == CommitList::graph     ? git.graph_rows.size()
                            : list == CommitList::history ? git.history.size()
                                                          : 0;
  // An empty list has to leave here, or count - 1 below would wrap around.
  if (count == 0)
    return;
  const auto &selected =
      list == CommitList::graph ? git.graph_selected : git.view.history_selection;
  const auto last = static_cast<std::int64_t>(count - 1);
  std::int64_t index = 0;
  if (selected)
    index = std::clamp(static_cast<std::int64_t>(*selected) + step, std::int64_t{0}, last);
  else if (step == -to_the_end)
    index = 0; // Home without a selection: the first row, not the last
  else if (step == to_the_end)
    index = last;
  else
    index = step < 0 ? last : 0;
  const auto row = static_cast<std::size_t>(index);
  if (list == CommitList::graph)
    select_graph_row(app, row);
  else
    select_history_row(app, row);
  notify_git_panel(app);
}

// A row past the end is ignored and the old selection stays. The scroll request goes with the
// selection, so a row reached by key or search comes into sight.
void select_graph_row(SelvorApp &app, std::size_t row) {
  auto &git = panel(app);
  if (row >= git.graph_rows.size())
    return;
  git.graph_selected = row;
  git.graph_scroll_to_row = row;
  load_graph_commit_detail(app);
}

// The focus goes first, since a focused field would keep the arrow keys from the list just
// pressed.
void press_graph_row(SelvorApp &app, std::size_t row, bool open_diff, const std::string &sha,
                     const std::string &subject) {
  if (!app.shell.focus.focused_field.is_none())
    shell::drop_focus(app.shell);
  select_graph_row(app, row);
  if (open_diff)
    open_project_diff(app, sha, subject);
}

// Starts at most one read for the row: it returns when the detail is there or already on its way.
// The old detail stays meanwhile, and the pane hides it by comparing hashes.
void load_graph_commit_detail(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.graph_selected || *git.graph_selected >= git.graph_rows.size()) {
    git.graph.commit_detail.reset();
    return;
  }
  // A copy, because it goes on into the job and the task while the rows may be replaced.
  const std::string sha = git.graph_rows[*git.graph_selected].hash;
  if ((git.graph.commit_detail && git.graph.commit_detail->header.sha == sha) || !git.status ||
      !git.gui_app || git.graph.detail_loading == sha)
    return;
  // Read in the background, not on this thread: three git runs a row would stall the arrow
  // keys on a long list. The answer is dropped when the selection has moved on.
  git.graph.detail_loading = sha;
  auto job = git.gui_app->background().spawn([root = git.status->root, sha, remotes = git.remotes,
                                              upstream = git.status->header.upstream] {
    DetailAnswer a;
    a.header = git::load_commit_detail(root, sha);
    a.files = git::load_commit_files(root, sha);
    a.totals = git::load_commit_line_totals(root, sha);
    a.link = git::hosting_link_for_repo(root, remotes, upstream);
    return a;
  });
  detail_task(git.self, git.status->root, sha, std::move(job)).detach();
}

// A link of the same repository stays in use until the new answer comes. One of another repository
// is dropped at once, as it would open the commit on the wrong site.
void read_hosting_link(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.status || !git.gui_app)
    return;
  if (git.graph.hosting_link_root != git.status->root)
    git.graph.hosting_link.reset();
  // Off the main thread like every other git read of a click: the link joins when it is read.
  auto job = git.gui_app->background().spawn(
      [root = git.status->root, remotes = git.remotes, upstream = git.status->header.upstream] {
        return git::hosting_link_for_repo(root, remotes, upstream);
      });
  hosting_link_task(git.self, git.status->root, std::move(job)).detach();
}

// Gives rows only for a finished search that fits what the field says now. After a search for
// "fix", typing "fixe" yields none until Enter runs it, so F3 never steps through matches of an
// older text.
std::vector<std::size_t> graph_search_matches(const GitGraphState &graph) {
  if (!graph.search_query || graph.search_running ||
      trim_ascii(graph.search_text) != *graph.search_query ||
      graph.match_case != graph.search_match_case)
    return {};
  return graph.search_match_rows;
}

// Turns the found hashes into row numbers, needed again whenever the rows change. Walking the rows
// in order leaves the numbers ascending, which the binary searches in run_graph_search and
// select_search_match rely on. A match beyond the loaded rows is left out.
void refresh_search_matches(GitPanelState &git) {
  git.graph.search_match_rows.clear();
  for (std::size_t i = 0; i < git.graph_rows.size(); ++i)
    if (git.graph.search_match_set.contains(git.graph_rows[i].hash))
      git.graph.search_match_rows.push_back(i);
}

void follow_graph_search_field(SelvorApp &app) {
  auto &g = panel(app).graph;
  // The flag is cleared as it is read, so one request moves the focus once and does not pull it
  // back later.
  if (std::exchange(g.focus_search, false))
    shell::focus_field(app.shell, field(FieldKind::GitGraphSearch));
  // The field is edited while it has the focus; an empty one out of focus says nothing new.
  const std::string &text = app.shell.field_texts[FieldKind::GitGraphSearch];
  if (g.search_text != text && (search_field_focused(app) || !text.empty()))
    g.search_text = text;
}

// The first Enter searches; Enter again on the same text and case setting goes to the next match.
// An empty or blank text does nothing.
void run_graph_search(SelvorApp &app) {
  auto &git = panel(app);
  auto &g = git.graph;
  const std::string query(trim_ascii(g.search_text));
  if (query.empty())
    return;
  if (g.search_query == query && g.search_match_case == g.match_case) {
    if (g.search_running || g.search_match_rows.empty())
      return;
    // With matches in rows 2, 7 and 9, a selection at 7 leads to 9, and one at 9 finds nothing
    // after it and wraps to 2. Without a selection the first match is taken.
    const auto after =
        std::ranges::upper_bound(g.search_match_rows, git.graph_selected.value_or(SIZE_MAX));
    const bool none_after = !git.graph_selected || after == g.search_match_rows.end();
    select_match(app, none_after ? g.search_match_rows.front() : *after);
    return;
  }
  if (!git.status || !git.gui_app)
    return;
  // The query and case setting are stored before the read starts, because the answer is checked
  // against them. The old matches go now, so they cannot pass for those of the new query.
  g.search_query = query;
  g.search_match_case = g.match_case;
  g.search_match_set.clear();
  g.search_match_rows.clear();
  g.search_running = true;
  g.search_failed = false;
  auto job = git.gui_app->background().spawn(
      [root = git.status->root, query, match_case = g.match_case, path = g.path_filter] {
        return git::search_commit_shas(root, query, match_case, path);
      });
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while the lambda object itself is gone at the end of this statement and
  // captures would go with it.
  [](gui::WeakEntity<SelvorApp> weak, std::string query, bool match_case,
     gui::Task<std::expected<std::vector<std::string>, Error>> job) -> gui::Task<void> {
    auto answer = co_await job;
    (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
      auto &git = panel(app);
      auto &g = git.graph;
      // Another query, a changed case setting or a closed search makes this answer stale, and it
      // must not touch the matches.
      if (g.search_query != query || g.search_match_case != match_case || !g.search_running)
        return;
      g.search_running = false;
      if (answer)
        g.search_match_set = std::set<std::string>(answer->begin(), answer->end());
      else
        g.search_failed = true;
      // The rows must be worked out from the new set before the first match can be selected.
      refresh_search_matches(git);
      if (!g.search_match_rows.empty())
        select_graph_row(app, g.search_match_rows.front());
      cx.notify();
    });
  }(git.self, query, g.match_case, std::move(job))
                                                                           .detach();
}

void select_search_match(SelvorApp &app, bool forward) {
  auto &git = panel(app);
  const auto matches = graph_search_matches(git.graph);
  if (matches.empty())
    return;
  // The start value is the wrapped one, kept when there is no match on the wanted side. With
  // matches 2, 7 and 9, going back from 7 gives 2, and from 2 gives 9.
  std::size_t row = forward ? matches.front() : matches.back();
  if (git.graph_selected) {
    const std::size_t at = *git.graph_selected;
    if (forward) {
      if (const auto it = std::ranges::upper_bound(matches, at); it != matches.end())
        row = *it;
    } else if (const auto it = std::ranges::lower_bound(matches, at); it != matches.begin()) {
      row = *std::prev(it);
    }
  }
  select_match(app, row);
}

// The shell's field text has to be emptied along with the graph's copy, or
// follow_graph_search_field would bring the old text back. The case setting is kept, and so is the
// selected row.
void close_graph_search(SelvorApp &app) {
  auto &g = panel(app).graph;
  g.search_open = false;
  g.search_text.clear();
  g.search_query.reset();
  g.search_match_set.clear();
  g.search_match_rows.clear();
  g.focus_search = false;
  app.shell.field_texts[FieldKind::GitGraphSearch].clear();
  // Only its own focus is given up; another field keeps the one it has.
  if (search_field_focused(app))
    shell::drop_focus(app.shell);
}

// Starts no search. The old matches stop counting at once, as graph_search_matches compares the
// setting they were found with, and Enter searches anew.
void toggle_graph_match_case(SelvorApp &app) {
  auto &g = panel(app).graph;
  g.match_case = !g.match_case;
}

void open_graph_columns_menu(SelvorApp &app) {
  // Overlays first, as dismissing them closes the git menus and would take this one along if it
  // were opened before.
  shell::dismiss_overlays(app.shell);
  panel(app).graph.view_menu_open = true;
}

void choose_graph_column(SelvorApp &app, std::size_t column) {
  toggle_graph_column(panel(app).graph, column);
  shell::dismiss_overlays(app.shell);
  panel(app).graph.view_menu_open = false;
}

// Remembers the columns on both sides of the divider and where the pointer is; drag_graph_divider
// measures its first step from there.
void start_graph_column_drag(SelvorApp &app, std::size_t column, std::size_t next, float x) {
  auto &g = panel(app).graph;
  g.drag = {GraphDrag::Kind::column, column, next};
  g.drag_x = x;
}

// Refuses to hide the last visible column, so the list never ends up without any. Column 0 is not
// counted under a path filter, so it cannot stand as the one that remains.
void toggle_graph_column(GitGraphState &graph, std::size_t column) {
  if (column >= graph_column_count)
    return;
  std::size_t visible = 0;
  for (std::size_t i = 0; i < graph_column_count; ++i)
    if (graph.visible_columns[i] && !(i == 0 && graph.path_filter))
      ++visible;
  if (visible <= 1 && graph.visible_columns[column])
    return;
  graph.visible_columns[column] = !graph.visible_columns[column];
}

void drag_graph_divider(GitGraphState &graph, float x) {
  if (graph.drag.kind == GraphDrag::Kind::detail) {
    // The pane's handle is on its left edge, so moving left widens it: from 300, a move from x
    // 1000 to 950 gives 350. The result stays between 300 and 900.
    graph.detail_width = std::clamp(graph.detail_width + (graph.drag_x - x), 300.0F, 900.0F);
    graph.drag_x = x;
    return;
  }
  if (graph.drag.kind != GraphDrag::Kind::column)
    return;
  // Numbers past the four widths are refused, and so is a list that has not been measured, since
  // the step is divided by its width.
  const std::size_t l = graph.drag.left, r = graph.drag.right;
  const float width = graph.list_bounds ? graph.list_bounds->width : 0;
  if (l >= 4 || r >= 4 || width <= 0)
    return;
  float total = 0;
  for (const float w : graph.column_widths)
    total += w;
  // No column of the pair may drop below a fiftieth of the total.
  const float least = 0.02F * total;
  // Pointer units become width units: in a list 1000 wide with a total of 1, a move of 50 is a
  // step of 0.05. What one column gains the other loses, so the total stays the same. If the right
  // column has 0.06, the step is cut to 0.04, which leaves it 0.02.
  float step = (x - graph.drag_x) / width * total;
  step = std::clamp(step, least - graph.column_widths[l], graph.column_widths[r] - least);
  graph.column_widths[l] += step;
  graph.column_widths[r] -= step;
  graph.drag_x = x;
}

// erase returns how many it removed; zero means the folder was open, so it is folded now. The name
// is the joined path from visible_detail_rows.
void toggle_detail_folder(GitGraphState &graph, const std::string &folder) {
  if (!graph.folded_folders.erase(folder))
    graph.folded_folders.insert(folder);
}

void open_commit_on_host(SelvorApp &app, const std::string &sha) {
  auto &git = panel(app);
  // The menus close in either case, so the notice is not hidden behind the one that was used.
  close_git_menus(git);
  if (!git.graph.hosting_link) {
    post_notice(git, "This remote is not on a known hosting site.", true);
    return;
  }
  if (git.gui_app)
    git.gui_app->platform().open_url(git::commit_url(*git.graph.hosting_link, sha));
}

// Takes the hash from the row and not from the detail, so it works while the detail is still being
// read.
void copy_selected_commit_sha(SelvorApp &app) {
  const auto &git = panel(app);
  if (!git.graph_selected || *git.graph_selected >= git.graph_rows.size() || !git.gui_app)
    return;
  git.gui_app->platform().write_to_clipboard(git.graph_rows[*git.graph_selected].hash);
}

void copy_commit_detail_value(SelvorApp &app, const std::string &what, const std::string &text) {
  auto &git = panel(app);
  if (!git.gui_app)
    return;
  git.gui_app->platform().write_to_clipboard(text);
  mark_copied(app, what);
}

void mark_copied(SelvorApp &app, const std::string &what) {
  auto &git = panel(app);
  if (!git.gui_app)
    return;
  // There is one mark for all buttons, so copying the hash takes the check away from a just copied
  // email.
  const auto now = git.gui_app->foreground().now();
  git.graph.copied = std::pair(what, now);
  // The mark goes by itself: one frame when its time is up, none before.
  git.gui_app->foreground().post_at(now + copied_mark_duration, [weak = git.self] {
    (void)weak.update([](SelvorApp &, gui::Context<SelvorApp> &cx) { cx.notify(); });
  });
}

namespace {

// The Git Graph in front of the main area, asking for a refresh, with no field focused.
void bring_graph_page_forward(SelvorApp &app) {
  auto &tabs = app.shell.tabs;
  // The graph counts as in front only when the diff page is not shown, so the other pages must be
  // put back here.
  tabs.extensions_page_shown = tabs.project_diff_page_shown = false;
  tabs.active_runner_id.reset();
  tabs.git_graph_page_shown = true;
  auto &git = panel(app);
  // Set before the poll is posted below, so that the poll finds the request.
  git.refresh_full_requested = true;
  if (!app.shell.focus.focused_field.is_none())
    shell::drop_focus(app.shell);
  // The page's rows are read now, not at the next tick of the poll.
  if (git.gui_app)
    git.gui_app->foreground().post([weak = git.self] {
      (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &) { poll_git_status(a); });
    });
}

} // namespace

// A copy at second 10 still shows at 11.9 and no longer at 12. A mark later than `now` counts as
// recent, which covers a caller whose time was taken before the copy.
bool copied_recently(const GitGraphState &graph, std::string_view kind, gui::Instant now) {
  if (!graph.copied || graph.copied->first != kind)
    return false;
  const gui::Instant at = graph.copied->second;
  return at > now || now - at < std::chrono::seconds(2);
}

bool handle_graph_key(SelvorApp &app, const gui::Keystroke &key) {
  // The History tab's list takes its Home, End and Page keys here too.
  if (!graph_page_in_front(app))
    return keyboard_commit_list(app) == CommitList::history &&
           graph_list_key(app, key.key, key.modifiers);
  const auto &m = key.modifiers;
  if (search_field_focused(app)) {
    // Inside the field only plain keys are taken, so shortcuts such as Ctrl+C stay with the text.
    if (m.control || m.alt || m.platform)
      return false;
    if (key.key == "enter") {
      // Brings the text over from the field first; without it Enter could search for what was
      // there before the last key.
      follow_graph_search_field(app);
      run_graph_search(app);
    } else if (key.key == "up" || key.key == "down")
      move_commit_selection(app, key.key == "up" ? -1 : 1);
    else if (key.key == "escape")
      close_graph_search(app);
    else if (key.key == "tab")
      shell::drop_focus(app.shell);
    else if (key.key == "f3")
      select_search_match(app, !m.shift);
    else
      return false;
    notify_git_panel(app);
    return true;
  }
  return graph_list_key(app, key.key, m);
}

// Opens the tab, or goes to it if it is open. Only a new tab starts without a selection; an open
// one keeps its row and its path filter.
void open_git_graph_page(SelvorApp &app) {
  auto &git = panel(app);
  auto &tabs = app.shell.tabs;
  shell::dismiss_overlays(app.shell);
  close_git_menus(git);
  if (app.shell.overlays.settings_open) {
    shell::toggle_settings(app.shell);
    app.shell.settings_section = 0;
  }
  if (!tabs.git_graph_tab_open) {
    tabs.git_graph_tab_open = true;
    git.graph.graph_page_open = true;
    git.graph_selected.reset();
  }
  bring_graph_page_forward(app);
  scroll_to_active_tab(app.shell);
}

// The button stands for the whole repository, so a Path History left in the tab is undone. Its
// rows are emptied too, so they are not shown as the full graph while that is read.
void open_graph_from_history_button(SelvorApp &app) {
  open_git_graph_page(app);
  auto &git = panel(app);
  if (!git.graph.path_filter)
    return;
  git.graph.path_filter.reset();
  git.graph_rows.clear();
  git.graph_lanes.clear();
  reload_graph_rows(git);
}

void show_git_graph_page(SelvorApp &app) {
  if (!app.shell.tabs.git_graph_tab_open)
    return;
  bring_graph_page_forward(app);
  shell::dismiss_overlays(app.shell);
  close_git_menus(panel(app));
  scroll_to_active_tab(app.shell);
}

// Returns the page to its first state: filter, search, selection and paging go, while column
// widths and the case setting stay. Without a filter the loaded rows remain usable for the next
// opening.
void close_git_graph_page(SelvorApp &app) {
  auto &git = panel(app);
  auto &g = git.graph;
  app.shell.tabs.git_graph_tab_open = false;
  app.shell.tabs.git_graph_page_shown = false;
  g.graph_page_open = false;
  // Remembered before the filter is cleared, because the rows are judged by it at the end.
  const bool had_filter = g.path_filter.has_value();
  g.path_filter.reset();
  g.search_open = false;
  g.search_text.clear();
  g.search_query.reset();
  g.search_match_set.clear();
  g.search_match_rows.clear();
  app.shell.field_texts[FieldKind::GitGraphSearch].clear();
  if (search_field_focused(app))
    shell::drop_focus(app.shell);
  git.graph_selected.reset();
  g.commit_detail.reset();
  git.graph_reveal_sha.reset();
  g.graph_limit = 400;
  git.commit_menu.reset();
  ++git.graph_generation;
  // Rows of a Path History are not the graph's: read them again when it opens next.
  if (had_filter) {
    git.graph_loaded = false;
    git.graph_rows_key.reset();
  }
  scroll_to_active_tab(app.shell);
}

void open_path_history(SelvorApp &app, const std::string &path) {
  auto &git = panel(app);
  close_git_menus(git);
  shell::dismiss_overlays(app.shell);
  open_git_graph_page(app);
  // Set before the reload, so the rows asked for are those of this path, and after the page is
  // open.
  git.graph.path_filter = path;
  reload_graph_rows(git);
  notify_git_panel(app);
}

void reveal_commit_in_graph(SelvorApp &app, const std::string &sha) {
  auto &git = panel(app);
  close_git_menus(git);
  open_git_graph_page(app);
  if (git.graph.path_filter) {
    git.graph.path_filter.reset();
    reload_graph_rows(git);
  }
  // The wish is noted first and taken back below if the row is already here. Otherwise it waits
  // for install_graph_rows, which looks for the hash in each new set of rows until it is found or
  // the page is closed.
  git.graph_reveal_sha = sha;
  // Only rows loaded for the whole graph count: while a Path History's rows are read again,
  // an index into them would point at another commit once the new rows arrive.
  const auto it = std::ranges::find(git.graph_rows, sha, &git::GraphCommit::hash);
  if (git.graph_loaded && it != git.graph_rows.end()) {
    git.graph_reveal_sha.reset();
    select_graph_row(app, static_cast<std::size_t>(it - git.graph_rows.begin()));
  }
  notify_git_panel(app);
}

// Everything else closes before the menu is stored, because close_git_menus also clears
// commit_menu.
void open_commit_menu(SelvorApp &app, CommitMenu menu) {
  auto &git = panel(app);
  shell::dismiss_overlays(app.shell);
  close_git_menus(git);
  // The host row joins the menu when the read answers: git never runs on this thread.
  read_hosting_link(app);
  menu.on_graph_page = graph_page_in_front(app);
  git.commit_menu = std::move(menu);
  notify_git_panel(app);
}

void open_selected_commit_menu(SelvorApp &app) {
  auto &git = panel(app);
  CommitMenu menu;
  // There is no pointer position to go by here, so the menu opens at a fixed point.
  menu.x = menu.y = 120;
  switch (selection_commit_list(app)) {
  case CommitList::graph: {
    if (!git.graph_selected || *git.graph_selected >= git.graph_rows.size())
      return;
    const auto &row = git.graph_rows[*git.graph_selected];
    menu.sha = row.hash;
    menu.subject = row.subject;
    // A graph row mixes branches and tags in its refs and the menu wants only tags; a history row
    // has them ready as its own list.
    for (const auto &ref : row.refs)
      if (ref.kind == git::RefKind::tag)
        menu.tags.push_back(ref.name);
    break;
  }
  case CommitList::history: {
    const auto &selected = git.view.history_selection;
    if (!selected || *selected >= git.history.size())
      return;
    const auto &row = git.history[*selected];
    menu.sha = row.hash;
    menu.subject = row.subject;
    menu.tags = row.tags;
    break;
  }
  case CommitList::none:
    return;
  }
  open_commit_menu(app, std::move(menu));
}

// Starts over for the graph but keeps how the user arranged it: widths, columns, tree view and the
// open page. A new field of GitGraphState is reset unless it is copied here.
void reset_graph_state(GitPanelState &git) {
  GitGraphState fresh;
  // A reference to the state being replaced, so all copies must be made before the move at the
  // end.
  const auto &old = git.graph;
  fresh.column_widths = old.column_widths;
  fresh.detail_width = old.detail_width;
  fresh.graph_page_open = old.graph_page_open;
  fresh.visible_columns = old.visible_columns;
  fresh.files_as_tree = old.files_as_tree;
  git.graph = std::move(fresh);
}

void install_graph_rows(GitPanelState &git, std::vector<git::GraphCommit> rows,
                        std::vector<git::GraphRow> lanes) {
  git.graph_rows = std::move(rows);
  git.graph_lanes = std::move(lanes);
  std::uint64_t widest = 1;
  for (const auto &lane : git.graph_lanes) {
    // The highest lane this row touches. A commit in lane 0 with lanes 1 and 2 passing through and
    // a parent in lane 3 gives 3, so the graph needs four lanes. With no rows the width stays at
    // one.
    std::uint64_t top = lane.lane;
    for (const auto &l : lane.through)
      top = std::max(top, l.lane);
    for (const auto &l : lane.parent_lanes)
      top = std::max(top, l.lane);
    widest = std::max(widest, top + 1);
  }
  git.graph_max_lanes = widest;
  git.graph_loaded = true;
  git.graph.graph_error.reset();
  // Fewer rows may have come than before, and an index past the end must not remain.
  if (git.graph_selected && *git.graph_selected >= git.graph_rows.size())
    git.graph_selected.reset();
  refresh_search_matches(git);
  // Runs after the range check, so the revealed commit has the last word on the selection. If the
  // hash is not among these rows, the wish stays for a later, longer read.
  if (git.graph_reveal_sha) {
    const auto it =
        std::ranges::find(git.graph_rows, *git.graph_reveal_sha, &git::GraphCommit::hash);
    if (it != git.graph_rows.end()) {
      git.graph_selected = static_cast<std::size_t>(it - git.graph_rows.begin());
      git.graph_scroll_to_row = git.graph_selected;
      git.graph_reveal_sha.reset();
    }
  }
}

} // namespace selvor::collection_git
