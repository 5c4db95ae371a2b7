/*
 * Opens the project diff page on the working tree and keeps it in step with the git status.
 * load_working_tree_diff takes a snapshot of what to read, run_load reads it in the background,
 * and install_answer puts the result into the page if that page still has the same target. A
 * smaller read, load_hunk_staged_state, refreshes just the staged state of the hunks. Because the
 * page and the repository can change while git runs, answers are checked against the target, a
 * generation counter or the status fingerprints, and a mismatch drops them or starts another read.
 */
#include "features/git/diff/project_diff_load.h"

#include "app/selvor_app.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/graph/git_graph.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"
#include "shell/tabs.h"

namespace selvor::collection_git {
namespace {

// Loads record this value and later checks compare with it, so both have to pick the same
// fingerprint for a scope. show_working_tree_diff makes the same choice inline and must agree with
// it.
std::uint64_t scope_fingerprint(const GitPanelState &git, git::DiffScope scope) {
  return scope == git::DiffScope::head ? git.worktree_fingerprint : git.index_fingerprint;
}

void show_page_in_front(SelvorApp &app) {
  auto &tabs = app.shell.tabs;
  tabs.extensions_page_shown = false;
  tabs.git_graph_page_shown = false;
  tabs.project_diff_page_shown = true;
  scroll_to_active_tab(app.shell);
}

// Holds copies, so the background job reads nothing from the app or the page while they change.
struct LoadRequest {
  std::string root;
  std::vector<git::StatusEntry> entries;
  std::size_t omitted = 0;
  git::DiffScope scope = git::DiffScope::head;
  std::optional<DefaultBranchBase> base;
};

struct LoadAnswer {
  std::expected<std::vector<git::DiffFile>, Error> files;
  // Two layers: an empty optional means the states were not read (a branch base, another scope or
  // a failed diff), while an error inside means the read was tried and failed.
  std::optional<std::expected<git::HunkStates, Error>> states;
  std::size_t omitted = 0;
};

LoadAnswer run_load(const LoadRequest &r) {
  LoadAnswer out{std::vector<git::DiffFile>{}, std::nullopt, r.omitted};
  // A base takes precedence over the scope. The status entries play no part then, so the omitted
  // count comes from git and replaces the one in the request.
  if (r.base) {
    out.omitted = git::count_ref_diff_overflow(r.root, r.base->revision);
    out.files = git::load_ref_diff(r.root, r.base->revision);
    return out;
  }
  // Cut to the same limit that load_working_tree_diff used for its omitted count, so shown and
  // omitted add up. If the limit were 100, 130 entries would give 100 shown and 30 omitted.
  const std::vector<git::StatusEntry> shown(
      r.entries.begin(), r.entries.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                 r.entries.size(), git::diff_limits.max_files)));
  out.files = git::load_worktree_diff(r.root, shown, r.scope);
  // Only the head scope mixes staged and unstaged hunks, so only there do the states have to be
  // read. They are matched to the very files just loaded.
  if (out.files && r.scope == git::DiffScope::head)
    out.states = git::hunk_stage_states(r.root, *out.files, shown);
  return out;
}

// The fingerprints and target as they were when the load began, to be compared on its return, and
// what to fold or reveal once the files are in.
struct Remembered {
  std::uint64_t index = 0;
  std::uint64_t scope_print = 0;
  git::DiffScope scope = git::DiffScope::head;
  DiffTarget target;
  std::vector<std::string> untracked;
  std::optional<std::string> reveal;
};

void post_staged_error(SelvorApp &app, const std::string &error) {
  auto &git = panel(app);
  git.notice = "Could not read which hunks are staged: " + error;
  git.notice_is_error = true;
  git.notice_at = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
}

void install_answer(SelvorApp &app, const Remembered &m, LoadAnswer answer) {
  auto &git = panel(app);
  // A page opened meanwhile for a commit or another target replaced the one this load was for:
  // the answer is not its.
  if (!git.project_diff || git.project_diff->commit || git.project_diff->target != m.target)
    return;
  auto &page = *git.project_diff;
  // Cleared on success and failure alike; left set, it would make load_working_tree_diff refuse
  // every later load of this page.
  page.diff_loading = false;
  std::optional<std::string> staged_error;
  if (!answer.files) {
    // The files and fingerprints already in the page stay, so a failed reload still leaves the
    // earlier diff in place beside the error.
    page.load_error = answer.files.error().message;
  } else {
    page.load_error.reset();
    if (answer.states && *answer.states)
      page.hunk_staged = std::move(**answer.states);
    page.staged_read_stale = false;
    // These are the values from the start of the load, not the present ones; that is how a change
    // during the read shows up in the comparisons below.
    page.staged_fingerprint = m.index;
    page.omitted_files = answer.omitted;
    page.diff_fingerprint = m.scope_print;
    // Untracked files are folded only when no files were in the page yet. On a plain reload this
    // would fold again what the user has unfolded. The test has to come before the new files are
    // installed.
    if (!page.files)
      page.folded_files.insert(page.folded_files.end(), m.untracked.begin(), m.untracked.end());
    install_diff_files(page, std::move(*answer.files));
    if (m.reveal)
      reveal_diff_file(page, *m.reveal);
    // The diff is still good without the states, so it stays, and the stale mark makes the check
    // at the end ask for the states alone.
    if (answer.states && !*answer.states) {
      page.staged_read_stale = true;
      staged_error = answer.states->error().message;
    }
  }
  if (staged_error)
    post_staged_error(app, *staged_error);
  // A failed load stops here. Its fingerprint was not updated, so going on to the comparison could
  // start load after load while git keeps failing.
  if (!answer.files)
    return;
  // The work tree moved while git read it: read it again.
  if (page.diff_fingerprint != scope_fingerprint(git, m.scope)) {
    load_working_tree_diff(app, std::nullopt);
    return;
  }
  // The index can move while the diff itself stays current; then the smaller read is enough.
  if (m.scope == git::DiffScope::head &&
      (page.staged_read_stale || m.index != git.index_fingerprint))
    load_hunk_staged_state(app);
}

gui::Task<void> working_tree_diff_task(gui::WeakEntity<SelvorApp> weak, Remembered m,
                                       gui::Task<LoadAnswer> job) {
  // Only a weak handle is held across the wait, and the app is touched only inside update.
  auto answer = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    install_answer(app, m, std::move(answer));
    cx.notify();
  });
}

// What the page and status were when the read began; staged_state_task compares it with the
// present before it takes the states.
struct StagedRead {
  std::uint64_t generation = 0;
  std::uint64_t index = 0;
  std::uint64_t worktree = 0;
  std::string root;
  // The files and the target's path the states were read for: they are keyed by position.
  std::vector<std::string> paths;
  std::optional<std::string> path;
};

std::vector<std::string> file_paths(const ProjectDiffPage &page) {
  std::vector<std::string> out;
  if (page.files)
    for (const auto &f : *page.files)
      out.push_back(f.path);
  return out;
}

gui::Task<void> staged_state_task(gui::WeakEntity<SelvorApp> weak, StagedRead read,
                                  gui::Task<std::expected<git::HunkStates, Error>> job) {
  auto states = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &git = panel(app);
    auto &page = git.project_diff;
    // A newer read or a full load has raised the generation and now owns the running flag. If this
    // read began at 4 and the page is at 5, its answer must not clear that flag.
    if (!page || page->staged_generation != read.generation)
      return;
    // The read is over even when its answer is for another repository: a flag left set would
    // hold back every later read.
    page->staged_read_running = false;
    cx.notify();
    if (!git.status || git.status->root != read.root)
      return;
    if (page->commit || page->target.scope != git::DiffScope::head)
      return;
    // States read against another work tree belong to hunks no longer shown.
    if (read.worktree != page->diff_fingerprint || read.worktree != git.worktree_fingerprint) {
      load_working_tree_diff(app, std::nullopt);
      return;
    }
    // The full load under way brings states of its own.
    if (page->diff_loading)
      return;
    // A page opened since (its counter starts again at 0) or another index: read again.
    if (read.index != git.index_fingerprint || read.path != page->target.path ||
        read.paths != file_paths(*page)) {
      load_hunk_staged_state(app);
      return;
    }
    if (states)
      page->hunk_staged = std::move(*states);
    else
      post_staged_error(app, states.error().message);
    // A failed read is not retried until the index changes.
    page->staged_fingerprint = read.index;
    page->staged_read_stale = false;
  });
}

} // namespace

void open_diff_target(SelvorApp &app, const DiffTarget &target,
                      const std::optional<std::string> &focus) {
  auto &git = panel(app);
  if (git.project_diff && !git.project_diff->commit && git.project_diff->target == target) {
    show_working_tree_diff(app, focus);
    return;
  }
  // Dropping the page makes show_working_tree_diff build a new one, and that takes its target from
  // requested_diff_target.
  git.project_diff.reset();
  git.requested_diff_target = target;
  show_working_tree_diff(app, focus ? focus : target.path);
}

void open_uncommitted_diff(SelvorApp &app) {
  if (!panel(app).status)
    return;
  shell::dismiss_overlays(app.shell);
  open_diff_target(app, DiffTarget{}, std::nullopt);
}

void show_project_diff_page(SelvorApp &app) {
  auto &git = panel(app);
  // The page shows the record there is: a commit's or a stash's diff stays what it was.
  if (!git.project_diff)
    return;
  app.shell.tabs.active_runner_id.reset();
  show_page_in_front(app);
  shell::drop_focus(app.shell);
  shell::dismiss_overlays(app.shell);
  notify_git_panel(app);
}

void show_working_tree_diff(SelvorApp &app, const std::optional<std::string> &reveal) {
  auto &git = panel(app);
  if (!git.status)
    return;
  close_git_menus(git);
  if (app.shell.overlays.settings_open) {
    shell::toggle_settings(app.shell);
    app.shell.settings_section = 0;
  }
  show_page_in_front(app);
  // A commit or stash page cannot be refreshed from the work tree, so a new page replaces it.
  if (git.project_diff && git.project_diff->commit)
    git.project_diff.reset();
  if (git.project_diff) {
    auto &page = *git.project_diff;
    if (reveal && page.files)
      reveal_diff_file(page, *reveal);
    // In head scope the worktree fingerprint dates the diff and the index fingerprint dates the
    // staged states. A full load brings both, so the smaller read is used only when the diff is
    // current: with the worktree unchanged and the index moved, just the states are read.
    if (page.target.scope == git::DiffScope::head) {
      if (page.staged_read_stale || page.diff_fingerprint != git.worktree_fingerprint) {
        if (page.diff_fingerprint == git.worktree_fingerprint)
          load_hunk_staged_state(app);
        else
          load_working_tree_diff(app, std::nullopt);
      } else if (git.index_fingerprint != page.staged_fingerprint) {
        load_hunk_staged_state(app);
      }
    } else if (page.diff_fingerprint != git.index_fingerprint) {
      load_working_tree_diff(app, std::nullopt);
    }
    notify_git_panel(app);
    return;
  }
  ProjectDiffPage page;
  // The request is used once; the next new page without one shows the default target.
  page.target = std::exchange(git.requested_diff_target, std::nullopt).value_or(DiffTarget{});
  page.split = git.prefs.diff_split;
  page.word_diff = git.prefs.word_diff;
  // The page has to be in the panel before the load, which works on git.project_diff and returns
  // when there is none.
  git.project_diff = std::move(page);
  load_working_tree_diff(app, reveal);
  notify_git_panel(app);
}

void load_working_tree_diff(SelvorApp &app, const std::optional<std::string> &reveal) {
  auto &git = panel(app);
  if (!git.status || !git.project_diff || !git.gui_app)
    return;
  auto &page = *git.project_diff;
  // One load at a time. A call made meanwhile is dropped, since install_answer compares
  // fingerprints on arrival and loads again if something moved.
  if (page.diff_loading || page.commit)
    return;
  page.diff_loading = true;
  page.staged_read_running = false;
  // Disowns a staged read still in flight: its answer no longer matches the generation, which is
  // why its running flag is cleared here.
  ++page.staged_generation;
  ++page.loads_started;
  Remembered m;
  m.index = git.index_fingerprint;
  m.scope = page.target.scope;
  m.target = page.target;
  m.scope_print = scope_fingerprint(git, m.scope);
  m.reveal = reveal;
  LoadRequest request;
  request.root = git.status->root;
  request.entries = entries_for_scope(git.status->entries, m.scope, page.target.path);
  request.omitted = request.entries.size() > git::diff_limits.max_files
                        ? request.entries.size() - git::diff_limits.max_files
                        : 0;
  request.scope = m.scope;
  request.base = page.target.base;
  if (git.collapse_untracked)
    for (const auto &e : request.entries)
      if (git::entry_untracked(e))
        m.untracked.push_back(e.path);
  auto job = git.gui_app->background().spawn([request] { return run_load(request); });
  working_tree_diff_task(git.self, std::move(m), std::move(job)).detach();
}

void load_hunk_staged_state(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.status || !git.project_diff || !git.gui_app || !git.project_diff->files)
    return;
  auto &page = *git.project_diff;
  if (page.commit || page.target.scope != git::DiffScope::head || page.diff_loading ||
      page.staged_read_running)
    return;
  // Set before the job starts, so that status updates arriving meanwhile do not start a second
  // read.
  page.staged_read_running = true;
  const StagedRead read{++page.staged_generation, git.index_fingerprint, git.worktree_fingerprint,
                        git.status->root,         file_paths(page),      page.target.path};
  // The job gets its own copies of the files and entries, because the page can be replaced or
  // closed while it runs.
  auto job = git.gui_app->background().spawn(
      [root = git.status->root, files = *page.files, entries = git.status->entries] {
        return git::hunk_stage_states(root, files, entries);
      });
  staged_state_task(git.self, read, std::move(job)).detach();
}

// Does nothing until files are in the page. An outdated diff goes first, since the full load reads
// the states too; otherwise a stale mark or a moved index starts the smaller read, unless one is
// running.
void follow_status_in_project_diff(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.project_diff || git.project_diff->commit || !git.project_diff->files)
    return;
  auto &page = *git.project_diff;
  if (page.diff_fingerprint != scope_fingerprint(git, page.target.scope))
    load_working_tree_diff(app, std::nullopt);
  else if (page.target.scope == git::DiffScope::head &&
           (page.staged_read_stale || page.staged_fingerprint != git.index_fingerprint) &&
           !page.staged_read_running)
    load_hunk_staged_state(app);
}

void close_project_diff_page(SelvorApp &app) {
  // A load that lands while no page is open finds nothing to fill and drops its answer.
  panel(app).project_diff.reset();
  app.shell.tabs.project_diff_page_shown = false;
  scroll_to_active_tab(app.shell);
}

} // namespace selvor::collection_git
