#include "features/git/git_refresh.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/git/git_log.h"
#include "domain/git/hosting_sites.h"
#include "domain/response/stored_body.h"
#include "domain/text/blank.h"
#include "features/git/changes_list.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_draft.h"
#include "features/git/graph/git_graph.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace selvor::collection_git {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool same_folder(const std::string &a, const std::string &b) {
  // lexically_normal keeps a trailing separator ("/x/repo/"), which names the same folder.
  const auto folder = [](const std::string &s) {
    fs::path p = fs::path(s).lexically_normal();
    return !p.has_filename() && p.has_relative_path() ? p.parent_path() : p;
  };
  return folder(a) == folder(b);
}

namespace {

// Whether the folder or one above it holds a ".git": a few stats, no git run on this thread.
bool in_work_tree(const std::string &folder) {
  std::error_code ec;
  for (fs::path p = fs::path(folder).lexically_normal(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / ".git", ec))
      return true;
    if (p == p.parent_path())
      break;
  }
  return false;
}

// Whether `folder` lies inside `root` (or is it).
bool in_folder(const std::string &folder, const std::string &root) {
  const auto rel =
      fs::path(folder).lexically_normal().lexically_relative(fs::path(root).lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

// At least `seconds` whole seconds have passed since `at`.
bool whole_seconds_old(std::optional<gui::Instant> at, gui::Instant now, int seconds) {
  return at && std::chrono::duration_cast<std::chrono::seconds>(now - *at).count() >= seconds;
}

bool older_than(std::optional<gui::Instant> at, gui::Instant now, gui::Duration d) {
  return at && now - *at >= d;
}

// Stores `value` when it differs; whether it did.
template <class T, class U> bool store(T &field, U &&value) {
  if (field == value)
    return false;
  field = std::forward<U>(value);
  return true;
}

gui::Task<void> apply_task(gui::WeakEntity<SelvorApp> weak, RefreshRequest request,
                           gui::Task<RefreshResult> read) {
  auto result = co_await read;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    if (apply_git_status(app, request, std::move(result)))
      cx.notify();
  });
}

// The rows for the page; none outside a repository.
std::optional<GraphRead> read_graph_rows(const RefreshRequest &request) {
  auto root = request.known_root ? request.known_root : git::find_repo_toplevel(request.folder);
  if (!root)
    return std::nullopt;
  return read_graph_part(*root, request);
}

void start_graph_read(SelvorApp &app, const git::GitTarget &target);

// Whether the page has anything new to draw.
bool apply_graph_read(SelvorApp &app, const RefreshRequest &request,
                      std::optional<GraphRead> read) {
  auto &git = panel(app);
  git.graph_read_running = false;
  git.graph_read_generation = request.graph_generation;
  const auto target = current_git_target(app);
  const bool ours = target && same_folder(target->folder, request.folder) &&
                    request.graph_generation == git.graph_generation;
  const bool current = ours && request.graph_limit == git.graph.graph_limit &&
                       request.path_filter == git.graph.path_filter;
  bool changed = false;
  if (read && ours) {
    auto &part = *read;
    changed |= !git.graph_loaded;
    if (part.error) {
      git.graph_rows.clear();
      git.graph_lanes.clear();
      git.graph_max_lanes = 0;
      git.graph_loaded = true;
      git.graph_rows_key.reset();
      changed |= store(git.graph.graph_error, std::move(part.error));
    } else if (!part.unchanged) {
      install_graph_rows(git, std::move(part.rows), std::move(part.lanes));
      git.graph_rows_key = part.key;
      changed = true;
    } else {
      git.graph_loaded = true;
    }
  }
  // Another limit, path or target asked for while this read ran: read what is asked now.
  if (target && !current && graph_page_in_front(app))
    start_graph_read(app, *target);
  return changed;
}

gui::Task<void> graph_read_task(gui::WeakEntity<SelvorApp> weak, RefreshRequest request,
                                gui::Task<std::optional<GraphRead>> read) {
  auto rows = co_await read;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    if (apply_graph_read(app, request, std::move(rows)))
      cx.notify();
  });
}

// Starts the read of the page's rows unless one is under way: its end reads again what was
// asked for meanwhile.
void start_graph_read(SelvorApp &app, const git::GitTarget &target) {
  auto &git = panel(app);
  if (!git.gui_app || git.graph_read_running)
    return;
  git.graph_read_running = true;
  RefreshRequest request;
  request.folder = target.folder;
  if (git.status_folder && same_folder(*git.status_folder, target.folder))
    request.known_root = known_repo_root(target.folder, git.status);
  request.want_graph = true;
  request.graph_limit = git.graph.graph_limit;
  request.path_filter = git.graph.path_filter;
  request.graph_generation = git.graph_generation;
  if (git.graph_loaded)
    request.graph_key = git.graph_rows_key;
  auto read = git.gui_app->background().spawn([request] { return read_graph_rows(request); });
  graph_read_task(git.self, request, std::move(read)).detach();
}

gui::Task<void> apply_base_task(gui::WeakEntity<SelvorApp> weak, std::string root,
                                std::optional<std::string> branch,
                                gui::Task<std::optional<DefaultBranchBase>> load) {
  auto base = co_await load;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    const auto &git = panel(app);
    auto before = std::pair(git.default_branch_base, git.default_branch_base_key);
    apply_default_branch_base(app, root, std::move(branch), std::move(base));
    if (std::pair(git.default_branch_base, git.default_branch_base_key) != before)
      cx.notify();
  });
}

// Starts the comparison with the default branch when the checked-out branch moved.
void follow_default_branch(GitPanelState &git) {
  if (!git.status || git.default_branch_base_loading ||
      git.status->header.branch == git.default_branch_base_key)
    return;
  git.default_branch_base_loading = true;
  auto root = git.status->root;
  auto branch = git.status->header.branch;
  auto load = git.gui_app->background().spawn(
      [root, branch] { return git::read_default_branch_base(root, branch); });
  apply_base_task(git.self, root, branch, std::move(load)).detach();
}

void update_conflict_memory(GitPanelState &git) {
  if (!git.status) {
    git.conflict_paths.clear();
    git.resolved_conflicts.clear();
    return;
  }
  auto resolved = collection_git::update_conflict_memory(git.conflict_paths, git.status->entries);
  if (resolved != git.resolved_conflicts)
    git.resolved_conflicts = std::move(resolved);
}

} // namespace

void notify_git_panel(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.gui_app)
    return;
  git.gui_app->foreground().post([weak = git.self] {
    (void)weak.update([](SelvorApp &, gui::Context<SelvorApp> &cx) { cx.notify(); });
  });
}

std::optional<git::GitTarget> current_git_target(const SelvorApp &app) {
  auto targets = git::git_targets(app.collections());
  if (targets.empty())
    return std::nullopt;
  if (const auto &id = panel(app).selected_target_id)
    for (auto &t : targets)
      if (t.collection_id == *id)
        return t;
  // Before the user chooses, the panel shows the repository of the collection being worked
  // in: the first of the library may be another, whose changes a commit would then take. A
  // collection outside any repository has nothing to show: the panel stays where it was.
  const auto &tabs = app.shell.tabs;
  for (const auto &tab : tabs.request_tabs)
    if (tab.id == tabs.active_request_tab_id && tab.collection_id)
      for (auto &t : targets)
        if (t.collection_id == *tab.collection_id && in_work_tree(t.folder))
          return t;
  if (const auto &status = panel(app).status)
    for (auto &t : targets)
      if (in_folder(t.folder, status->root))
        return t;
  return targets.front();
}

std::optional<std::string> working_folder(const SelvorApp &app) {
  if (panel(app).status)
    return panel(app).status->root;
  if (auto target = current_git_target(app))
    return target->folder;
  return std::nullopt;
}

std::optional<std::string> known_repo_root(const std::string &folder,
                                           const std::optional<git::RepoStatus> &status) {
  if (!status || !same_folder(status->root, folder))
    return std::nullopt;
  std::error_code ec;
  if (!fs::exists(fs::path(status->root) / ".git", ec))
    return std::nullopt;
  return status->root;
}

void swap_saved_commit_message(SelvorApp &app, const std::optional<std::string> &leaving,
                               const std::optional<std::string> &entering) {
  auto &git = panel(app);
  if ((!leaving && !entering) || (leaving && entering && same_folder(*leaving, *entering)))
    return;
  std::string message = commit_message(app);
  set_commit_message(app, {});
  if (leaving) {
    if (is_blank(message))
      git.commit_message_drafts.erase(*leaving);
    else
      git.commit_message_drafts[*leaving] = std::move(message);
  }
  if (entering)
    if (auto it = git.commit_message_drafts.find(*entering);
        it != git.commit_message_drafts.end()) {
      set_commit_message(app, it->second);
      git.commit_message_drafts.erase(it);
    }
}

void switch_git_target(SelvorApp &app, const std::string &collection_id) {
  auto &git = panel(app);
  const auto old_target = current_git_target(app);
  std::optional<std::string> new_folder;
  for (const auto &t : git::git_targets(app.collections()))
    if (t.collection_id == collection_id)
      new_folder = t.folder;
  flush_commit_draft(app);
  swap_saved_commit_message(app, old_target ? std::optional(old_target->folder) : std::nullopt,
                            new_folder);
  git.selected_target_id = collection_id;
  git.status.reset();
  git.status_folder.reset();
  git.branch_names.clear();
  git.notice.reset();
  git.view.history_selection.reset();
  git.graph_selected.reset();
  git.graph_loaded = false;
  git.graph_rows.clear();
  git.graph_lanes.clear();
  git.graph_max_lanes = 0;
  git.graph_rows_key.reset();
  ++git.graph_generation;
  reset_graph_state(git);
  // The history pages start again at one page, as the graph's do.
  git.view.history_limit = 500;
  git.history_error.reset();
  git.commit_details = std::make_shared<CommitDetailCache>();
  // The old repository's comparison base says nothing of the new one's.
  git.default_branch_base.reset();
  git.default_branch_base_key.reset();
  git.refresh_full_requested = true;
}

void apply_default_branch_base(SelvorApp &app, const std::string &root,
                               std::optional<std::string> branch,
                               std::optional<DefaultBranchBase> base) {
  auto &git = panel(app);
  git.default_branch_base_loading = false;
  // Computed for a repository the panel has left: the next poll computes it afresh.
  if (!git.status || !same_folder(git.status->root, root))
    return;
  git.default_branch_base_key = std::move(branch);
  git.default_branch_base = std::move(base);
}

PollDecision decide_refresh(const PollInputs &in) {
  PollDecision d;
  d.activity =
      older_than(in.saved_at, in.now, 300ms) || older_than(in.fs_changed_at, in.now, 250ms);
  const bool full_due =
      !in.last_full_refresh_at || whole_seconds_old(in.last_full_refresh_at, in.now, 5);
  if (in.refresh_full_requested)
    return {true, true, d.activity};
  if (in.refresh_requested)
    return {true, in.target_changed, d.activity};
  if (in.target_changed)
    return {true, true, d.activity};
  if (d.activity)
    return {true, full_due, true};
  const int interval = in.watcher_reliable ? 5 : 1;
  if (!in.last_refresh_at || whole_seconds_old(in.last_refresh_at, in.now, interval))
    return {true, full_due, false};
  return {};
}

bool refresh_gate_open(const SelvorApp &app) {
  const auto &git = panel(app);
  const bool panel_seen =
      git.panel_open && (git.prefs.dock == GitPanelDock::right || !app.layout.sidebar_collapsed);
  const bool shows = panel_seen || git.prefs.show_count_badge || app.shell.tabs.git_graph_tab_open;
  return shows && !git.refresh_running && !git.operation && !app.collections_loading;
}

GraphRead read_graph_part(const std::string &root, const RefreshRequest &request) {
  GraphRead out;
  // A 5 s refresh on a large repository would read the whole log again; the refs say whether
  // it could print anything new. Nothing is ever written into the repository for this.
  const auto key = git::graph_refs_key(root);
  if (key) {
    std::string parts = std::to_string(*key) + '\x1f' + std::to_string(request.graph_limit);
    if (request.path_filter)
      parts += '\x1f' + *request.path_filter;
    out.key = siphash13(parts);
  }
  if (out.key && out.key == request.graph_key) {
    out.unchanged = true;
    return out;
  }
  auto rows = git::load_history_rows(root, request.path_filter, request.graph_limit);
  if (!rows) {
    out.error = rows.error().message;
    out.key.reset();
    return out;
  }
  out.lanes = git::layout_graph_lanes(*rows);
  out.rows = std::move(*rows);
  return out;
}

RefreshResult read_git_status(const RefreshRequest &request, const std::function<void()> &flush) {
  RefreshResult out;
  if (request.activity && flush)
    flush();
  std::string root;
  std::expected<git::RepoStatus, Error> status = std::unexpected(Error());
  if (!request.known_root) {
    auto top = git::find_repo_toplevel(request.folder);
    if (!top) {
      out.outcome = RefreshResult::History::rows;
      out.branch_names.emplace();
      return out;
    }
    root = *top;
    status = git::read_status(root, true);
  } else {
    root = *request.known_root;
    status = git::read_status(root, request.full);
  }
  if (!status) {
    out.outcome = RefreshResult::History::failed;
    out.error = status.error().message;
    return out;
  }
  out.status = std::move(*status);
  if (request.full) {
    out.full_read = true;
    out.stashes = git::read_stashes(root);
    auto remotes = git::list_remotes(root);
    out.remotes = remotes ? *remotes : std::vector<std::string>{};
    auto branches = git::read_branches(root);
    out.branches = branches ? *branches : std::vector<git::BranchRef>{};
    out.pushed_upstream_remote = git::read_pushed_upstream_remote(root);
    if (!out.status->header.branch)
      if (auto sha = git::run_git_trimmed(root, {"rev-parse", "--short=8", "HEAD"}))
        out.head_short_sha = *sha;
    out.hints = git::read_default_branch_hints(root);
    out.remote_icons = git::list_remote_icons(root, out.remotes);
    // The names only complete the branch picker: without them it shows the branch list alone.
    if (auto names = git::read_branch_names(root))
      out.branch_names = std::move(*names);
    out.last_commit = git::read_last_commit(root);
    if (request.want_history) {
      auto rows = git::read_history(root, request.history_limit);
      // A branch without commits has an empty history, though git log fails on it.
      if (!rows && out.status->header.unborn) {
        out.outcome = RefreshResult::History::rows;
      } else if (!rows) {
        out.outcome = RefreshResult::History::message;
        out.history_message = rows.error().message;
      } else {
        out.outcome = RefreshResult::History::rows;
        out.history_rows = std::move(*rows);
      }
    }
  }
  out.fingerprints = git::status_fingerprints(*out.status);
  if (request.want_diff_stats && request.previous_fingerprint != out.fingerprints.worktree)
    out.diff_line_counts = git::read_diff_numstat(root);
  return out;
}

namespace {

// The stash a page shows is gone.
bool close_gone_stash_page(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.project_diff || !git.project_diff->stash ||
      *git.project_diff->stash < git.stashes.size())
    return false;
  close_project_diff_page(app);
  return true;
}

} // namespace

bool apply_git_status(SelvorApp &app, const RefreshRequest &request, RefreshResult result) {
  auto &git = panel(app);
  const auto now = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
  git.refresh_running = false;
  git.last_refresh_at = now;
  const auto target = current_git_target(app);
  if (!target || !same_folder(target->folder, request.folder)) {
    git.refresh_full_requested = true;
    return false;
  }
  if (git.staging_running || !git.staging_queue.empty()) {
    git.refresh_requested = true;
    return false;
  }
  if (result.outcome == RefreshResult::History::failed) {
    // The lists and the status stay; the draft and the shown stash are still looked after.
    git.status_folder = request.folder;
    git.notice = result.error;
    git.notice_is_error = true;
    if (git.status)
      run_draft_rules(app, git.status->root);
    close_gone_stash_page(app);
    return true;
  }
  // A read that finds what the panel already shows changes nothing and draws nothing.
  bool changed = false;
  if (result.full_read) {
    changed |= store(git.stash_count, result.stashes.size());
    changed |= store(git.remotes, std::move(result.remotes));
    const bool stashes = store(git.stashes, std::move(result.stashes));
    const bool branches = store(git.branches, std::move(result.branches));
    changed |= stashes || branches;
    changed |= store(git.default_branch_hints, std::move(result.hints.hints));
    changed |= store(git.configured_default_branch, std::move(result.hints.configured));
    changed |= store(git.remote_icons, std::move(result.remote_icons));
    changed |= store(git.pushed_upstream_remote, std::move(result.pushed_upstream_remote));
    changed |= store(git.head_short_sha, std::move(result.head_short_sha));
    // Raised only when a list changed: the picker's row caches keyed on them stay valid for
    // equal lists, which most 5 s refreshes read.
    if (branches)
      ++git.branches_generation;
    if (stashes)
      ++git.stashes_generation;
  } else if (!result.status) {
    changed |= git.stash_count != 0 || !git.remotes.empty() || !git.stashes.empty() ||
               !git.branches.empty() || git.pushed_upstream_remote;
    git.stash_count = 0;
    git.remotes.clear();
    git.stashes.clear();
    git.branches.clear();
    ++git.branches_generation;
    ++git.stashes_generation;
    git.pushed_upstream_remote.reset();
  }
  // A quick refresh reads no branch header: the last full one's stays.
  if (result.status && git.status && request.known_root && !request.full) {
    const auto &old = git.status->header;
    auto &h = result.status->header;
    h.branch = old.branch;
    h.upstream = old.upstream;
    h.ahead = old.ahead;
    h.behind = old.behind;
    h.upstream_gone = old.upstream_gone;
  }
  changed |= store(git.not_a_repository, !result.status);
  changed |= store(git.status, std::move(result.status));
  if (result.branch_names)
    changed |= store(git.branch_names, std::move(*result.branch_names));
  if (result.full_read) {
    changed |= store(git.last_commit, std::move(result.last_commit));
    git.commit_details->forget_head();
    git.last_full_refresh_at = now;
  }
  // A folder outside a repository has no history: the last repository's rows go.
  if (result.outcome == RefreshResult::History::rows && (result.full_read || !result.status)) {
    changed |= store(git.history, std::move(result.history_rows));
    changed |= store(git.history_loaded, true);
    changed |= git.history_error.has_value();
    git.history_error.reset();
  } else if (result.outcome == RefreshResult::History::message) {
    changed |= !git.history.empty() || !git.history_loaded;
    git.history.clear();
    git.history_loaded = true;
    changed |= store(git.history_error, std::optional<std::string>(result.history_message));
  }
  if (result.diff_line_counts) {
    changed |= store(git.diff_line_counts, std::move(*result.diff_line_counts));
    git.diff_stats_fingerprint = result.fingerprints.worktree;
  }
  changed |= store(git.status_folder, std::optional<std::string>(request.folder));
  git.index_fingerprint = result.fingerprints.index;
  git.worktree_fingerprint = result.fingerprints.worktree;
  // The draft rules may fill the message, and the project diff may start a load.
  const std::string message = git.commit_message;
  const auto *page = git.project_diff ? &*git.project_diff : nullptr;
  const bool page_busy = page && (page->diff_loading || page->staged_read_running);
  if (git.status)
    run_draft_rules(app, git.status->root);
  follow_status_in_project_diff(app);
  changed |= git.commit_message != message;
  // The comparison with the default branch starts with the status that names the branch.
  follow_default_branch(git);
  if (page && git.project_diff &&
      (git.project_diff->diff_loading || git.project_diff->staged_read_running) != page_busy)
    changed = true;
  changed |= close_gone_stash_page(app);
  return changed;
}

void poll_git_status(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.gui_app)
    return;
  const auto now = git.gui_app->foreground().now();
  // An error that explains files still in conflict stays while they are: what to do next is
  // still to be done.
  const bool explains_conflict = git.notice_is_error && git.status &&
                                 std::ranges::any_of(git.status->entries, git::entry_in_conflict);
  if (git.notice_at && whole_seconds_old(git.notice_at, now, 6) && !explains_conflict) {
    git.notice.reset();
    git.notice_at.reset();
    notify_git_panel(app);
  }
  update_conflict_memory(git);
  follow_default_branch(git);
  const auto target = current_git_target(app);
  // The page's rows do not wait for a refresh under way: they are read at once beside it.
  if (target && graph_page_in_front(app) && !git.operation && !app.collections_loading &&
      !git.graph_loaded && git.graph_read_generation != git.graph_generation)
    start_graph_read(app, *target);
  if (!refresh_gate_open(app) || !target)
    return;
  PollInputs in;
  in.now = now;
  in.refresh_full_requested = git.refresh_full_requested;
  in.refresh_requested = git.refresh_requested;
  in.target_changed = !git.status_folder || !same_folder(*git.status_folder, target->folder);
  std::optional<std::string> known_root;
  if (!in.target_changed && git.status)
    known_root = known_repo_root(target->folder, git.status);
  auto storage = app.services.storage;
  if (storage) {
    if (const auto revision = storage->data_revision(); revision != git.seen_revision) {
      git.seen_revision = revision;
      git.saved_at = now;
    }
  }
  if (git.staging_running || !git.staging_queue.empty())
    return;
  in.saved_at = git.saved_at;
  in.fs_changed_at = git.fs_changed_at;
  in.last_refresh_at = git.last_refresh_at;
  in.last_full_refresh_at = git.last_full_refresh_at;
  // Without the watcher's change feed the status is read every second.
  in.watcher_reliable = storage && storage->linked_watch_reliable();
  const auto decision = decide_refresh(in);
  if (!decision.due)
    return;
  git.refresh_running = true;
  git.refresh_full_requested = false;
  git.refresh_requested = false;
  git.saved_at.reset();
  git.fs_changed_at.reset();
  RefreshRequest request;
  request.previous_fingerprint = git.diff_stats_fingerprint;
  request.folder = target->folder;
  request.known_root = known_root;
  request.activity = decision.activity;
  request.full = decision.full;
  request.want_history = git.history_tab;
  // A full refresh finds the rows current or reads them again, in a task of its own.
  if (decision.full && graph_page_in_front(app))
    start_graph_read(app, *target);
  request.history_limit = git.view.history_limit;
  request.want_diff_stats = git.prefs.diff_stats;
  auto read = git.gui_app->background().spawn([request, storage] {
    return read_git_status(request, [storage] {
      if (storage)
        storage->flush_storage_writer();
    });
  });
  apply_task(git.self, request, std::move(read)).detach();
}

namespace {

// The panel's poll has a 700 ms timer of its own, the period of the sync's watcher loop,
// rather than being called from that loop: the git feature owns its refresh and needs nothing
// of the sync feature to run it.
void schedule_poll(gui::App *gui_app, const gui::WeakEntity<SelvorApp> &weak) {
  gui_app->foreground().post_at(gui_app->foreground().now() + 700ms, [gui_app, weak] {
    const bool alive =
        weak.update([](SelvorApp &app, gui::Context<SelvorApp> &) { poll_git_status(app); })
            .has_value();
    if (alive)
      schedule_poll(gui_app, weak);
  });
}

} // namespace

void read_graph_rows_now(SelvorApp &app) {
  if (const auto target = current_git_target(app); target && graph_page_in_front(app))
    start_graph_read(app, *target);
}

void start_git_status_poll(SelvorApp &app) {
  if (panel(app).gui_app)
    schedule_poll(panel(app).gui_app, panel(app).self);
}

void note_target_folder_change(SelvorApp &app, const std::string &collection_id) {
  auto &git = panel(app);
  if (git.selected_target_id && *git.selected_target_id != collection_id)
    return;
  if (!git.fs_changed_at && git.gui_app)
    git.fs_changed_at = git.gui_app->foreground().now();
}

} // namespace selvor::collection_git
