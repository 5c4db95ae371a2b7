/*
 * Runs the git operations on one hunk or conflict block (stage, unstage, restore, resolve) and
 * decides which of them a page allows. A start function checks the indices, copies what the git
 * step needs into an OperationSpec and passes it to start_operation with a completion from
 * finish_diff_operation. Staging in head scope shows its result in hunk_staged at once; the
 * completion puts the old state back on failure, has the diff or the states read again and polls
 * the status. Changing the scope, folding all files and opening a file are here too.
 */
#include "features/git/diff/project_diff_ops.h"

#include "app/selvor_app.h"
#include "domain/git/hunk_operations.h"
#include "domain/git/hunk_patches.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/panel_actions.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"

#include <algorithm>

namespace selvor::collection_git {
namespace {

using git::HunkState;

// A default plan, as restoring and resolving use, means no state to put back, no move to the next
// hunk and a full reload of the diff.
struct FinishPlan {
  std::size_t file = 0, hunk = 0;
  std::optional<HunkState> previous;
  bool and_next = false;
  bool reload_states = false;
};

bool files_loaded(const GitPanelState &git) { return git.project_diff && git.project_diff->files; }

// After the completion's notice: put an optimistic state back, then reload what moved. A fresh
// read of the staged states is only marked here; the status read that follows starts it, with
// the index as the operation left it.
OperationFinish finish_diff_operation(FinishPlan plan) {
  // The plan is captured by value because the completion runs after its maker has returned. The
  // page is looked up again, as it may have been closed in the meantime.
  return [plan](SelvorApp &app, bool failed) {
    auto &git = panel(app);
    bool reload_diff = true;
    if (git.project_diff) {
      auto &page = *git.project_diff;
      const bool head = page.target.scope == git::DiffScope::head && !page.commit;
      const auto mark_states_stale = [&page] {
        page.staged_read_running = false;
        page.staged_read_stale = true;
        // A read begun before the operation ended may hold the old index, so the new generation
        // makes its answer be ignored, and the cleared running flag lets the next read start.
        ++page.staged_generation;
      };
      if (failed && plan.previous)
        page.hunk_staged[{plan.file, plan.hunk}] = *plan.previous;
      // Moves on only after success, so a hunk whose operation failed stays selected.
      if (head && !failed && plan.and_next)
        select_adjacent_hunk(page, true);
      if (head && plan.reload_states) {
        mark_states_stale();
        // Staging changes the index but not how the file differs from HEAD, so on success in head
        // scope the states alone are read again. A failure reloads the whole diff.
        reload_diff = failed;
      }
    }
    if (reload_diff)
      load_working_tree_diff(app, std::nullopt);
    poll_git_status(app);
  };
}

// The file to act on, with its hunk selected; none when the indices no longer fit.
std::optional<git::DiffFile> select_for_operation(GitPanelState &git, std::size_t file,
                                                  std::size_t hunk) {
  if (!files_loaded(git) || file >= git.project_diff->files->size() ||
      hunk >= (*git.project_diff->files)[file].hunks.size())
    return std::nullopt;
  // The selection moves even when a running operation or a missing status stops the action just
  // below.
  git.project_diff->selected_hunk = git::LineKey{file, hunk};
  if (!git.status || git.operation)
    return std::nullopt;
  // Returns a copy, so the step does not depend on the page keeping its files while git runs.
  return (*git.project_diff->files)[file];
}

void start_hunk_staging(SelvorApp &app, std::size_t i, std::size_t j, bool and_next, bool stage) {
  auto &git = panel(app);
  auto file = select_for_operation(git, i, j);
  if (!file)
    return;
  bool whole_file = false;
  // An untracked file has no index entry for a single hunk to be applied to, so the stage step is
  // told about it. Unstaging has no such case.
  if (stage)
    whole_file = std::ranges::any_of(git.status->entries, [&](const git::StatusEntry &e) {
      return e.path == file->path && git::entry_untracked(e);
    });
  auto &page = *git.project_diff;
  const bool head = page.target.scope == git::DiffScope::head;
  FinishPlan plan{i, j, std::nullopt, and_next, head};
  if (head) {
    // The state before the change, for the way back on failure. A hunk missing from the map counts
    // as unstaged, as in hunk_staged_state.
    const auto found = page.hunk_staged.find({i, j});
    plan.previous = found == page.hunk_staged.end() ? HunkState::unstaged : found->second;
  }
  OperationSpec spec;
  spec.status_text = stage ? "Staging hunk" : "Unstaging hunk";
  // Diff paths are relative to the repository root, which the status names.
  spec.body = [root = git.status->root, file = std::move(*file), j, head, whole_file,
               stage](const std::string &, const git::GitBridge *) {
    return stage ? git::stage_hunk_step(root, file, j, head, whole_file)
                 : git::unstage_hunk_step(root, file, j, head);
  };
  const auto optimistic = stage ? HunkState::staged : HunkState::unstaged;
  // Written only once the operation has started, and only in head scope, where hunk_staged_state
  // reads the map. An unstaged hunk shows as staged right away and turns back to unstaged if git
  // fails.
  if (start_operation(app, std::move(spec), finish_diff_operation(plan)) && head)
    page.hunk_staged[{i, j}] = optimistic;
}

} // namespace

void start_stage_hunk(SelvorApp &app, std::size_t file, std::size_t hunk, bool and_next) {
  start_hunk_staging(app, file, hunk, and_next, true);
}

void start_unstage_hunk(SelvorApp &app, std::size_t file, std::size_t hunk, bool and_next) {
  start_hunk_staging(app, file, hunk, and_next, false);
}

void ask_restore_hunk(SelvorApp &app, std::size_t i, std::size_t j, bool and_next) {
  auto &git = panel(app);
  if (!files_loaded(git) || i >= git.project_diff->files->size() ||
      j >= (*git.project_diff->files)[i].hunks.size())
    return;
  const git::DiffFile &file = (*git.project_diff->files)[i];
  // The patch is made now and carried in the confirmation, so the change that gets restored is the
  // one asked about, even if the diff is reloaded before the answer.
  auto patch = git::hunk_patch(file, j);
  if (!patch) {
    git.notice = "This hunk cannot be restored on its own.";
    git.notice_is_error = true;
    git.notice_at = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
    return;
  }
  git.project_diff->selected_hunk = git::LineKey{i, j};
  GitConfirmation c;
  c.action = GitConfirmation::Action::restore_hunk_in_project_diff;
  c.patch = std::move(*patch);
  c.and_next = and_next;
  c.title = "Restore this hunk in " + git::path_file_name(file.path) + "?";
  c.message = "The lines of this hunk go back to the way they were. This cannot be undone.";
  c.confirm_label = and_next ? "Restore & Next" : "Restore";
  git.confirmation = std::move(c);
  // With the question turned off, the stored confirmation is run at once, so both cases take the
  // same path.
  if (!app.settings.git_confirm_discard)
    run_git_confirmation(app);
  notify_git_panel(app);
}

void start_restore_hunk(SelvorApp &app, const std::string &patch, bool and_next) {
  auto &git = panel(app);
  if (git.operation || !git.status)
    return;
  // No move is planned, because a restored hunk disappears and the later ones shift down: of hunks
  // 0, 1 and 2, restoring 1 leaves the old 2 at index 1. Only the scroll is asked for.
  if (and_next && git.project_diff)
    git.project_diff->scroll_to_selection = true;
  OperationSpec spec;
  spec.status_text = "Restoring hunk";
  spec.body = [root = git.status->root, patch](const std::string &, const git::GitBridge *) {
    return git::restore_hunk_step(root, patch);
  };
  start_operation(app, std::move(spec), finish_diff_operation({}));
}

void resolve_conflict(SelvorApp &app, std::size_t i, std::size_t block,
                      git::ConflictChoice choice) {
  auto &git = panel(app);
  if (!files_loaded(git) || i >= git.project_diff->files->size() || git.operation || !git.status)
    return;
  OperationSpec spec;
  spec.status_text = "Resolving conflict";
  // The path is copied out of the page, since the files may be replaced before the step runs.
  spec.body = [root = git.status->root, path = (*git.project_diff->files)[i].path, block,
               choice](const std::string &, const git::GitBridge *) {
    return git::resolve_conflict_step(root, path, block, choice);
  };
  start_operation(app, std::move(spec), finish_diff_operation({}));
}

HunkState hunk_staged_state(const ProjectDiffPage &page, std::size_t file, std::size_t hunk) {
  // A stash page holds its name in `commit` and counts as a commit: its hunks are not the
  // index's, and "staged" keeps every stage key and button from acting on them.
  if (page.commit || page.target.base || page.target.scope == git::DiffScope::staged)
    return HunkState::staged;
  if (page.target.scope == git::DiffScope::unstaged)
    return HunkState::unstaged;
  // Only head scope gets this far; the other scopes have one answer for all their hunks, so the
  // map is not consulted for them.
  const auto found = page.hunk_staged.find({file, hunk});
  return found == page.hunk_staged.end() ? HunkState::unstaged : found->second;
}

// Staged, commit and branch pages are refused, and so is a file that is new: with x at 'A' or
// untracked, it has no earlier version to go back to. Without a status, or when the status does
// not list the file, nothing speaks against restoring.
bool can_restore_hunks(const GitPanelState &git, std::size_t i) {
  if (!files_loaded(git) || git.project_diff->commit || git.project_diff->target.base ||
      git.project_diff->target.scope == git::DiffScope::staged ||
      i >= git.project_diff->files->size())
    return false;
  if (!git.status)
    return true;
  const auto &path = (*git.project_diff->files)[i].path;
  const auto e = std::ranges::find(git.status->entries, path, &git::StatusEntry::path);
  if (e == git.status->entries.end())
    return true;
  return !(e->x == U'A' || git::entry_untracked(*e) ||
           git::status_kind(e->x, e->y) == git::ChangeKind::added);
}

void set_diff_scope(SelvorApp &app, git::DiffScope scope) {
  auto &git = panel(app);
  if (!git.project_diff || git.project_diff->commit || git.project_diff->target.scope == scope)
    return;
  auto &page = *git.project_diff;
  page.target.scope = scope;
  page.selected_hunk.reset();
  page.load_error.reset();
  page.files.reset();
  // A load of the old scope drops its answer when it lands.
  page.diff_loading = false;
  // Rows are indices into the files just dropped, so they must be rebuilt before anything uses
  // them.
  rebuild_project_diff_rows(page);
  load_working_tree_diff(app, std::nullopt);
  notify_git_panel(app);
}

void toggle_fold_all_files(SelvorApp &app) {
  auto &git = panel(app);
  // While the files are read again there is nothing to fold, and the folds made stay.
  if (!git.project_diff || !git.project_diff->files)
    return;
  auto &page = *git.project_diff;
  const bool any_folded = std::ranges::any_of(*page.files, [&](const git::DiffFile &f) {
    return std::ranges::find(page.folded_files, f.path) != page.folded_files.end();
  });
  page.folded_files.clear();
  // Folds everything only when nothing was folded. With five files and one folded, the first call
  // unfolds that one and the second folds all five.
  if (!any_folded)
    for (const auto &f : *page.files)
      page.folded_files.push_back(f.path);
  rebuild_project_diff_rows(page);
}

void open_changed_file(SelvorApp &app, const std::string &path) {
  const auto &git = panel(app);
  const bool changed =
      git.status && std::ranges::find(git.status->entries, path, &git::StatusEntry::path) !=
                        git.status->entries.end();
  // A changed file that belongs to a request opens as that request's entry; any other path opens
  // as a plain file diff.
  if (changed && find_request_for_path(app, path))
    return open_entry_request(app, path);
  open_file_diff(app, path);
}

} // namespace selvor::collection_git
