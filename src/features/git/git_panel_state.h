#pragma once

#include "core/unix_socket/askpass_server.h"
#include "domain/git/co_authors.h"
#include "domain/git/git_commands.h"
#include "domain/git/git_lines.h"
#include "domain/git/git_status.h"
#include "domain/git/graph_lanes.h"
#include "domain/git/picker_rows.h"
#include "domain/records/git_panel_prefs.h"
#include "features/git/avatar.h"
#include "features/git/commit_details.h"
#include "features/git/diff/project_diff.h"
#include "features/git/git_view_state.h"
#include "features/git/graph/git_graph_state.h"
#include "gui/core/entity.h"
#include "gui/exec/clock.h"
#include "input/field_id.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui {
class App;
}
namespace selvor {
struct SelvorApp;
}

namespace selvor::collection_git {

// A destructive action waiting for the user's yes.
struct GitConfirmation {
  enum class Action : std::uint8_t {
    discard_paths,
    force_push,
    restore_hunk,
    force_delete_branch,
    drop_stash,
    uncommit,
    force_delete_remote_branch,
    restore_hunk_in_project_diff,
  };
  Action action = Action::discard_paths;
  std::vector<std::string> paths;
  std::string branch;
  std::size_t stash_index = 0;
  // A hunk's patch, and whether the next hunk is selected once it is restored.
  std::string patch;
  bool and_next = false;
  std::string title, message, confirm_label;
};

struct StagingJob {
  std::vector<std::string> paths;
  bool stage = true;
};

// 0 all changes with untracked files, 1 tracked files, 2 staged changes, 3 closed.
inline constexpr std::uint8_t stash_dialog_closed = 3;

// Everything the git panel knows of its target's repository and every flag that orders its
// work. Main thread only; background work gets copies.
struct GitPanelState {
  // The application's handles, for the background reads and their completions.
  gui::App *gui_app = nullptr;
  gui::WeakEntity<SelvorApp> self;

  // Target, repository and tabs.
  std::optional<std::string> selected_target_id;
  std::optional<git::RepoStatus> status;
  std::optional<std::string> status_folder;
  bool not_a_repository = false;
  bool panel_open = false;
  bool history_tab = false;
  GitPanelPrefs prefs;
  bool collapse_untracked = false;
  bool ask_before_discard = true;

  // Lists of a full refresh.
  std::vector<std::string> remotes;
  std::vector<git::RemoteHost> remote_icons;
  std::vector<git::BranchRef> branches;
  std::uint64_t branches_generation = 0, stashes_generation = 0;
  std::vector<std::pair<std::string, bool>> branch_names;
  std::vector<git::StashEntry> stashes;
  std::uint64_t stash_count = 0;
  std::vector<std::string> default_branch_hints;
  std::optional<std::string> configured_default_branch;
  std::optional<std::pair<std::string, bool>> last_commit;
  std::optional<std::string> head_short_sha;
  std::optional<std::string> pushed_upstream_remote;

  // The comparison with the default branch, and the branch it was computed for.
  std::optional<DefaultBranchBase> default_branch_base;
  std::optional<std::string> default_branch_base_key;
  bool default_branch_base_loading = false;

  // Changes list.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> diff_line_counts;
  std::optional<std::uint64_t> diff_stats_fingerprint;
  std::uint64_t index_fingerprint = 0, worktree_fingerprint = 0;
  std::vector<std::string> conflict_paths, resolved_conflicts;

  // The authors' avatars, for every view that shows a commit; shared so that a view drawing
  // from a const application still moves the lookups on.
  std::shared_ptr<AvatarCache> avatars = std::make_shared<AvatarCache>();
  // The commit cards' whole details, read in the background; a new target starts it afresh.
  std::shared_ptr<CommitDetailCache> commit_details = std::make_shared<CommitDetailCache>();

  // History.
  std::vector<git::CommitRow> history;
  bool history_loaded = false;
  std::optional<std::string> history_error;

  // The Git Graph page (and Path History) with its rows and lanes.
  GitGraphState graph;
  std::vector<git::GraphCommit> graph_rows;
  std::vector<git::GraphRow> graph_lanes;
  std::uint64_t graph_max_lanes = 0;
  std::optional<std::size_t> graph_selected;
  std::uint64_t graph_generation = 0;
  bool graph_loaded = false;
  std::optional<std::string> graph_reveal_sha;
  // What the rows were read for (HEAD, every ref, the limit, the path): the log would print
  // the same rows while it holds.
  std::optional<std::uint64_t> graph_rows_key;
  // The rows are read in a task of their own beside the status, one at a time; the generation
  // of the last read that ended.
  bool graph_read_running = false;
  std::optional<std::uint64_t> graph_read_generation;
  // The rows the lists scroll to next; the views take them.
  std::optional<std::size_t> graph_scroll_to_row, history_scroll_to_row;
  std::optional<CommitMenu> commit_menu;

  // Commit editor and draft.
  std::string commit_message;
  bool commit_amend = false, commit_signoff = false, commit_no_verify = false;
  // The subject that turning amend on put in while HEAD's whole message is still being read.
  std::optional<std::string> amend_prefill;
  bool commit_editor_open = false;
  // Present while the co-author list is open.
  std::optional<std::vector<git::CoAuthor>> co_author_candidates;
  // The read of the list under way (0: none); a close drops it.
  std::uint64_t co_author_request = 0;
  std::string stash_message;
  std::uint8_t stash_dialog = stash_dialog_closed;
  std::string remote_url_text;
  std::string branch_name_text;
  bool branch_input_open = false;
  std::map<std::string, std::string> commit_message_drafts;
  std::optional<std::string> draft_root;
  bool draft_had_conflicts = false;
  std::string saved_draft_message;
  std::optional<gui::Instant> draft_edit_since;

  // Operation, notice and remote results.
  std::optional<std::string> operation;
  std::optional<std::string> notice;
  bool notice_is_error = false;
  std::optional<gui::Instant> notice_at;
  bool no_remote = false;
  std::optional<std::string> remote_output;
  std::vector<bool> remote_output_flags;

  // Credential prompt: the question on screen, its reply slot, the questions behind it.
  std::optional<std::string> credential_prompt;
  std::optional<AskpassReply> askpass_reply;
  std::shared_ptr<PromptQueue> prompt_queue;
  std::string secret_text;
  // Every question shown, in order, for the probe and the tests.
  std::vector<std::string> prompts_seen;

  // Refresh scheduling.
  bool refresh_running = false;
  bool refresh_full_requested = false;
  bool refresh_requested = false;
  std::optional<gui::Instant> last_refresh_at, last_full_refresh_at;
  std::optional<gui::Instant> fs_changed_at, saved_at;
  std::uint64_t seen_revision = 0;
  bool staging_running = false;
  std::deque<StagingJob> staging_queue;

  // The project diff page while it is open, and what it must show when it opens next.
  std::optional<ProjectDiffPage> project_diff;
  std::optional<DiffTarget> requested_diff_target;
  ProjectDiffView diff_view;

  std::optional<GitConfirmation> confirmation;
  bool picker_open = false;
  bool picker_modal = false;
  std::size_t picker_tab = 0;
  // The picker's selection is kept by the selected row's key; the other tab's query and
  // selection wait while it is not shown.
  std::string picker_applied_query;
  std::size_t picker_selected = 0;
  std::optional<std::string> picker_key;
  std::string picker_other_query;
  std::size_t picker_other_selected = 0;
  std::optional<std::string> picker_other_key;
  // An address chosen for a new remote; the Branches tab asks for the remote's name.
  std::optional<std::string> pending_remote_url;
  // Whether the remote name step has had a name typed or an Enter: only then is an empty name
  // worth a word.
  bool remote_name_tried = false;
  // 0 all, 1 local, 2 remote branches.
  std::uint8_t picker_branch_filter = 0;
  bool picker_flag = false;
  bool picker_force_held = false;
  std::optional<FieldId> picker_saved_focus;
  // The list line the picker scrolls to next; the view takes it.
  std::optional<std::size_t> picker_scroll_to_line;
  std::pair<std::uint64_t, std::shared_ptr<const std::vector<git::PickerRow>>> picker_branch_cache;
  std::pair<std::uint64_t, std::shared_ptr<const std::vector<git::StashRow>>> picker_stash_cache;
  // The picker's views: the filter menu's highlighted item, the branch whose delete button is
  // under the pointer, which host draws the popover (the panel's branch bar, else the root),
  // the list's scroll state with the fingerprint of what it shows (0 branches, 1 stashes) and
  // the scrollbar's grab.
  std::uint8_t picker_filter_highlight = 0;
  std::optional<std::size_t> picker_hovered_delete;
  bool picker_popover_in_panel = false;
  gui::ListState picker_list = gui::ListState(0);
  std::optional<std::pair<std::uint8_t, std::uint64_t>> picker_list_fingerprint;
  std::optional<float> picker_scrollbar_drag;

  // What the panel's views remember between frames.
  GitViewState view;
};

// The panel state of the application's git service (one per window).
GitPanelState &panel(SelvorApp &app);
const GitPanelState &panel(const SelvorApp &app);

} // namespace selvor::collection_git
