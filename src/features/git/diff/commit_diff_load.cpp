/*
 * Opens the project diff page for a commit or a stash and fills it later. `show_commit_page` puts
 * up a page without content and returns a load number, a background job reads the details and the
 * diff, and `commit_diff_task` installs the answer if the page still carries that number. The page
 * must be up before the task starts, because the task compares against it. The keyboard's open
 * action and the buttons of a viewed stash build on the same page state.
 */
#include "features/git/diff/commit_diff_load.h"

#include "app/selvor_app.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/graph/git_graph.h"
#include "features/git/picker/git_picker.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/app_menu_rows.h"
#include "shell/tabs.h"

namespace selvor::collection_git {
namespace {

// What the background job brings back. The two parts succeed or fail separately: `header` may be
// empty while `files` holds a diff, and `files` holds an error when its read failed.
struct CommitAnswer {
  std::optional<git::CommitDetail> header;
  git::DiffFiles files;
};

// `sha` is taken by value because the task is detached and outlives the caller's string.
gui::Task<void> commit_diff_task(gui::WeakEntity<SelvorApp> weak, std::string sha,
                                 std::uint64_t load, gui::Task<CommitAnswer> job) {
  auto answer = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &page = panel(app).project_diff;
    // Closed, or replaced by another commit's page (or a later open of this one).
    if (!page || page->commit != sha || page->loads_started != load)
      return;
    // Set even when the diff failed, so the page can have its header beside the error.
    page->commit_header = std::move(answer.header);
    if (answer.files)
      install_diff_files(*page, std::move(*answer.files));
    else
      page->load_error = answer.files.error().message;
    cx.notify();
  });
}

// A fresh commit-like page in front; returns the tag its load carries.
std::uint64_t show_commit_page(SelvorApp &app, std::string name, std::string subject,
                               std::optional<std::size_t> stash) {
  auto &git = panel(app);
  close_git_menus(git);
  if (app.shell.overlays.settings_open) {
    shell::toggle_settings(app.shell);
    app.shell.settings_section = 0;
  }
  auto &tabs = app.shell.tabs;
  // Clears the other pages' flags and the active runner, so that the diff page is the one in
  // front.
  tabs.extensions_page_shown = false;
  tabs.git_graph_page_shown = false;
  tabs.active_runner_id.reset();
  // Read before the old page is replaced below: a page at 3 makes this load 4, and with no page it
  // is 1.
  tabs.project_diff_page_shown = true;
  // Each open counts, so an earlier load of the same commit is told apart.
  const std::uint64_t load = git.project_diff ? git.project_diff->loads_started + 1 : 1;
  ProjectDiffPage page;
  page.commit = std::move(name);
  page.commit_subject = std::move(subject);
  page.stash = stash;
  page.split = git.prefs.diff_split;
  page.word_diff = git.prefs.word_diff;
  page.loads_started = load;
  git.project_diff = std::move(page);
  scroll_to_active_tab(app.shell);
  return load;
}

} // namespace

void open_project_diff(SelvorApp &app, const std::string &sha, std::string subject) {
  auto &git = panel(app);
  if (!git.status || !git.gui_app)
    return;
  read_hosting_link(app);
  const auto load = show_commit_page(app, sha, std::move(subject), std::nullopt);
  // The job holds its own copies of the root and the sha, since the panel's status can be replaced
  // while it runs in the background.
  auto job = git.gui_app->background().spawn([root = git.status->root, sha] {
    CommitAnswer a;
    a.header = git::load_commit_detail(root, sha);
    a.files = git::load_commit_diff(root, sha);
    return a;
  });
  commit_diff_task(git.self, sha, load, std::move(job)).detach();
  notify_git_panel(app);
}

void view_stash(SelvorApp &app, std::size_t index) {
  auto &git = panel(app);
  if (!git.status || !git.gui_app)
    return;
  // Stays empty when no listed stash has this index; the page opens all the same.
  std::string subject;
  for (const auto &s : git.stashes)
    if (s.index == index)
      subject = s.message;
  dismiss_git_picker(app);
  // Index 2 gives "stash@{2}", git's own name for the entry. It serves as the page's commit, as
  // the name the details are read by and as what the task compares.
  const std::string name = "stash@{" + std::to_string(index) + "}";
  const auto load = show_commit_page(app, name, std::move(subject), index);
  auto job = git.gui_app->background().spawn([root = git.status->root, name, index] {
    CommitAnswer a;
    a.files = git::load_stash_diff(root, index);
    a.header = git::load_commit_detail(root, name);
    return a;
  });
  commit_diff_task(git.self, name, load, std::move(job)).detach();
  notify_git_panel(app);
}

void act_on_viewed_stash(SelvorApp &app, StashAction action) {
  auto &git = panel(app);
  if (!git.project_diff || !git.project_diff->stash)
    return;
  // Copied out first, because closing the page below can destroy the value it came from.
  const std::size_t index = *git.project_diff->stash;
  switch (action) {
  case StashAction::restore:
    close_project_diff_page(app);
    close_git_menus(git);
    start_stash_restore(app, "Restoring stash", index, true);
    break;
  case StashAction::apply:
    close_git_menus(git);
    start_stash_restore(app, "Applying stash", index, false);
    break;
  case StashAction::drop:
    ask_drop_stash(app, index);
    break;
  }
  notify_git_panel(app);
}

void open_selected_commit_diff(SelvorApp &app) {
  auto &git = panel(app);
  std::string sha, subject;
  // The list with keyboard focus comes first; if there is none, the list that holds the selection
  // is used.
  switch (keyboard_commit_list(app) == CommitList::none ? selection_commit_list(app)
                                                        : keyboard_commit_list(app)) {
  case CommitList::graph:
    // The selection is a plain index that can outlast a list that shrank, so it is checked against
    // the size before use. The history case does the same.
    if (!git.graph_selected || *git.graph_selected >= git.graph_rows.size())
      return;
    sha = git.graph_rows[*git.graph_selected].hash;
    subject = git.graph_rows[*git.graph_selected].subject;
    break;
  case CommitList::history:
    if (!git.view.history_selection || *git.view.history_selection >= git.history.size())
      return;
    sha = git.history[*git.view.history_selection].hash;
    subject = git.history[*git.view.history_selection].subject;
    break;
  case CommitList::none:
    return;
  }
  open_project_diff(app, sha, std::move(subject));
}

} // namespace selvor::collection_git
