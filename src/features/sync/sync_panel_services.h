#pragma once

#include "domain/records/sync.h"
#include "features/sync/git_sync_services.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

enum class SyncPanelTab : std::uint8_t { scope, branches };
enum class SyncConnectMode : std::uint8_t { connect, create };

// The sync step values the panel tells apart.
namespace sync_step {
inline constexpr std::uint8_t idle = 0, connecting = 1, first_sync_choice = 2, settings_choice = 3,
                              transfer = 4, other = 5, repo_missing = 6;
}

// One field a pending change alters.
struct PendingSyncField {
  std::string name;
  std::optional<std::string> old_value, new_value;
};

// One change the next push carries, as the preview describes it.
struct PendingSyncChange {
  std::vector<PendingSyncField> fields;
  // "Requests", "Folders", "Collections", "Settings", "History", "Favorites", "Environments"
  // or another kind.
  std::string kind_label;
  // 0 added, 1 modified, 2 removed.
  std::uint8_t status = 0;
  std::string display_name;
  std::optional<std::string> method;
  // The request a press opens; none for a removed change or one not in the open collections.
  std::optional<std::string> request_id;
  std::string scope_label;
};

// Where the mode switch's highlight stands, relative to the switch.
struct SyncModePlace {
  float x = 0, y = 0, width = 0;
  bool operator==(const SyncModePlace &) const = default;
};

// The mode switch's sliding highlight: at `to`, or on its way there from `from` since `start`.
struct SyncModeHighlight {
  std::optional<gui::Instant> start;
  SyncModePlace from, to;
  // The segment it aims at; false until the chosen segment was first measured.
  SyncConnectMode segment = SyncConnectMode::connect;
  bool set = false;
};

inline constexpr gui::Duration sync_mode_slide = std::chrono::milliseconds(280);

// The highlight's place at `now`: an ease-out with a small overshoot over 280 ms.
SyncModePlace sync_mode_highlight_place(const SyncModeHighlight &h, gui::Instant now);
// Aims the highlight at the chosen segment's measured place. A move to another segment starts
// from where the highlight stands now, unless this is its first place or `animate` is off, which
// take it at once; the same segment measured elsewhere moves only the end. True on a change.
bool aim_sync_mode_highlight(SyncModeHighlight &h, SyncConnectMode segment, SyncModePlace target,
                             gui::Instant now, bool animate);

// The panel's view state: kept by the sync, in memory only.
struct SyncPanelState {
  SyncPanelTab tab = SyncPanelTab::scope;
  bool connect_form_open = false;
  SyncConnectMode connect_mode = SyncConnectMode::connect;
  SyncModeHighlight mode_highlight;
  std::vector<std::string> collapsed_categories;
  std::optional<std::string> pending_branch_delete;
};

// Everything one frame of the sync side panel shows.
struct SyncPanelView {
  std::uint8_t step = sync_step::idle;
  // The branch of a first-sync choice or of a running deletion, and how the card names it.
  std::string step_payload;
  std::string step_payload_words;
  std::optional<SyncRemote> remote;
  // This machine holds the sync workspace's environment key.
  bool has_env_key = false;
  std::optional<std::string> sync_workspace_id;
  std::string sync_workspace_name;
  struct Workspace {
    std::string id, name;
  };
  std::vector<Workspace> workspaces;
  std::vector<std::string> branches;
  // What a branch is called where it is shown: its workspace's name here, else the name
  // recorded on the branch; a branch without one shows itself.
  std::map<std::string, std::string> branch_names;
  // The branches that belong to no workspace of this machine (the settings branch aside).
  std::vector<std::string> remote_only_branches;
  std::optional<std::string> message;
  // None until the preview has run; then `preview_note` may say why there is no list. Shared:
  // the list can hold many thousands of rows and the view is asked for on every frame.
  std::shared_ptr<const std::vector<PendingSyncChange>> pending_changes;
  std::optional<std::string> preview_note;
  bool git_available = true;
  bool gh_available = false;
  SyncPanelState state;
};

// What the sync side panel needs beyond the sync's own operations (`GitSyncServices`): its
// view, its view state and the repository's branches.
class SyncPanelServices {
public:
  virtual ~SyncPanelServices() = default;
  virtual SyncPanelView sync_panel_view(const SelvorApp &app) = 0;
  virtual SyncPanelState &sync_panel_state(SelvorApp &app) = 0;

  virtual void create_sync_repo(SelvorApp &app) = 0;
  virtual void create_missing_sync_repo(SelvorApp &app) = 0;
  virtual void refresh_sync_branches(SelvorApp &app) = 0;
  // The first press arms the branch, the second deletes it from the remote.
  virtual void delete_sync_branch(SelvorApp &app, const std::string &branch) = 0;
  // Makes the branch's workspace this machine's sync workspace and pulls it; a branch only the
  // repository has gets a workspace of its own first.
  virtual void pull_remote_branch(SelvorApp &app, const std::string &branch) = 0;
  virtual void choose_sync_workspace(SelvorApp &app, const std::string &workspace_id) = 0;
  // Replaces the sync's message ("Copied the recovery key").
  virtual void show_sync_message(SelvorApp &app, std::string text) = 0;
};

} // namespace selvor
