#pragma once

#include "domain/git/git_lines.h"
#include "features/git/git_panel_state.h"

#include <functional>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::collection_git {

// Two spellings of one folder (a trailing slash, a "./") name the same repository.
bool same_folder(const std::string &a, const std::string &b);

// The target of the panel: the selected linked collection, else the first one.
std::optional<git::GitTarget> current_git_target(const SelvorApp &app);
void switch_git_target(SelvorApp &app, const std::string &collection_id);
// The commit message is kept per repository folder while the user moves between targets: the
// one being left keeps a message that is not blank, the one entered gets its own back.
void swap_saved_commit_message(SelvorApp &app, const std::optional<std::string> &leaving,
                               const std::optional<std::string> &entering);
// The folder an operation runs in: the status root, else the target's folder.
std::optional<std::string> working_folder(const SelvorApp &app);
// The status root when it is the target folder itself and holds a ".git".
std::optional<std::string> known_repo_root(const std::string &folder,
                                           const std::optional<git::RepoStatus> &status);

// What the poll weighs, copied out of the panel state.
struct PollInputs {
  gui::Instant now{};
  bool refresh_full_requested = false;
  bool refresh_requested = false;
  bool target_changed = false;
  std::optional<gui::Instant> saved_at, fs_changed_at, last_refresh_at, last_full_refresh_at;
  // The linked-folder watcher runs and none of its watches failed: the periodic refresh can
  // wait 5 seconds instead of 1.
  bool watcher_reliable = false;
};
struct PollDecision {
  bool due = false;
  bool full = false;
  bool activity = false;
  bool operator==(const PollDecision &) const = default;
};
PollDecision decide_refresh(const PollInputs &in);

// Whether anything on screen shows repository data, and nothing holds the refresh back.
bool refresh_gate_open(const SelvorApp &app);

struct RefreshRequest {
  std::optional<std::uint64_t> previous_fingerprint;
  std::string folder;
  std::optional<std::string> known_root;
  bool activity = false;
  bool full = false;
  bool want_history = false;
  bool want_diff_stats = false;
  std::size_t history_limit = 500;
  // The Git Graph page is in front: its rows are read (or found current).
  bool want_graph = false;
  std::size_t graph_limit = 400;
  std::optional<std::string> path_filter;
  std::uint64_t graph_generation = 0;
  // The key of the rows on screen; rows read for the same key would be the same.
  std::optional<std::uint64_t> graph_key;
};

// The graph part of a refresh: new rows with their lanes, the rows on screen still current, or
// git's reason.
struct GraphRead {
  std::optional<std::uint64_t> key;
  bool unchanged = false;
  std::vector<git::GraphCommit> rows;
  std::vector<git::GraphRow> lanes;
  std::optional<std::string> error;
};
GraphRead read_graph_part(const std::string &root, const RefreshRequest &request);

struct RefreshResult {
  enum class History : std::uint8_t { rows, message, not_read, failed };
  History outcome = History::not_read;
  std::string error;
  std::optional<git::RepoStatus> status;
  std::vector<git::CommitRow> history_rows;
  std::string history_message;
  bool full_read = false;
  std::vector<std::string> remotes;
  std::vector<git::BranchRef> branches;
  std::vector<git::StashEntry> stashes;
  git::DefaultBranchHints hints;
  std::vector<git::RemoteHost> remote_icons;
  std::optional<std::string> pushed_upstream_remote, head_short_sha;
  std::optional<std::vector<std::pair<std::string, bool>>> branch_names;
  std::optional<std::pair<std::string, bool>> last_commit;
  git::StatusFingerprints fingerprints;
  std::optional<std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>> diff_line_counts;
};

// The background read; `flush` waits for pending saves when the refresh follows activity.
RefreshResult read_git_status(const RefreshRequest &request, const std::function<void()> &flush);
// The foreground step: writes the result into the panel when it still belongs to the target;
// whether anything the panel shows changed.
bool apply_git_status(SelvorApp &app, const RefreshRequest &request, RefreshResult result);

// Stores the comparison with the default branch computed for `branch` in `root`; dropped when
// the panel shows another repository by now.
void apply_default_branch_base(SelvorApp &app, const std::string &root,
                               std::optional<std::string> branch,
                               std::optional<DefaultBranchBase> base);

// The 700 ms poll: expires notices, keeps the conflict memory and starts a refresh when due.
void poll_git_status(SelvorApp &app);
// Starts the poll's periodic task on the application's main thread.
void start_git_status_poll(SelvorApp &app);
// Starts reading the Git Graph's rows now, with the page in front, without waiting for the
// poll; a read under way reads again when it ends.
void read_graph_rows_now(SelvorApp &app);

// The linked-folder watcher saw a change in the folder of a linked collection: it counts for
// the selected target, or for any collection while none is selected.
void note_target_folder_change(SelvorApp &app, const std::string &collection_id);

// Requests a redraw of the window.
void notify_git_panel(SelvorApp &app);

} // namespace selvor::collection_git
