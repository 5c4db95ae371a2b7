#pragma once

#include "domain/git/git_lines.h"
#include "gui/window/input_event.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct SelvorApp;

// The git panel as the body row and the status bar place it.
struct GitPanelView {
  bool open = false;
  // Docked on the left it takes the sidebar's slot.
  bool docked_left = false;
  // The status bar shows the git button.
  bool status_bar_button = false;
  bool show_count_badge = true;
  // The changes of the panel's current status; none before the first status.
  std::optional<std::size_t> change_count;
};

// What the Git Graph tab is named after: the path of a Path History and the repository.
struct GitGraphSubject {
  std::optional<std::string> history_path;
  std::optional<std::string> repository_folder;
};

// What the stash modal asks for, in the order of its titles.
enum class StashMode : std::uint8_t { all, tracked, staged };

// The questions waiting for the credential modal, as the git state holds them.
struct GitPromptState {
  // Git sync waits for the answer to a prompt git sent it. The app's own sync leaves this empty:
  // it asks in its prompt card, in the sync panel and the settings page's sync section, beside
  // the run the user started (a run nobody started gets no questions), and the set-up takes its
  // repository URL in the connect form's own field. A modal over that card would ask twice.
  std::optional<std::string> sync_prompt;
  // An askpass question of the git panel's git.
  std::optional<std::string> askpass_question;
  // The running operation's status text ("Pulling", "Pushing", "Fetching").
  std::optional<std::string> operation_status;
  // A push found no remote and asks for one.
  bool no_remote = false;
};

// A git operation that cannot be undone, waiting to be confirmed.
struct GitConfirmationView {
  std::string title;
  std::string message;
  std::string confirm_label;
};

// What the git modals show of the git state. The commit message, stash message and prompt
// answers are the texts of their fields.
struct GitModalsView {
  // None before the first status is read.
  struct Status {
    std::optional<std::string> branch;
    std::string suggested_commit_message;
  };
  std::optional<Status> status;
  // A branch name the status refresh delivers beside the status.
  std::optional<std::string> second_branch;
  // 0: no limit on the commit title.
  std::size_t commit_title_limit = 0;
  // The commit button as the panel draws it: its label, its tooltip (the reason while it
  // cannot commit) and whether it commits now.
  std::string commit_label = "Commit";
  std::string commit_tooltip;
  bool commit_enabled = false;
  bool picker_open = false;
  bool picker_as_modal = false;
  std::optional<StashMode> stash_mode;
  // The output of the last remote operation.
  std::optional<std::string> remote_log_text;
  GitPromptState prompt;
  std::optional<GitConfirmationView> confirmation;
};

// A commit as the project diff's scope: the texts a chip or file row of the git lists holds,
// handed on in their order, and the ref or file chosen (a list of names, or one name).
struct DiffCommitScope {
  std::string first, second;
  std::vector<std::string> names;
  std::optional<std::string> single;
  bool operator==(const DiffCommitScope &) const = default;
};

// What the application core needs of the git repository operations and the git panel.
class GitRepositoryServices {
public:
  virtual ~GitRepositoryServices() = default;
  virtual bool picker_open(const SelvorApp &app) = 0;
  // Open, and docked on the right or docked on the left with the sidebar expanded.
  virtual bool panel_visible(const SelvorApp &app) = 0;
  virtual void close_project_diff_view(SelvorApp &app) = 0;
  virtual void close_git_graph_page(SelvorApp &app) = 0;
  // The git views' own keys (picker, Focus Git Panel, panel and graph page, project diff);
  // the name of the operation that took the key, or none.
  virtual std::optional<std::string_view> handle_git_key(SelvorApp &app,
                                                         const gui::KeyDownEvent &event) = 0;
  virtual bool panel_has_open_state(const SelvorApp &app) = 0;
  // The git panel's targets: the git-enabled collections in library order, the one the panel
  // works on (the chosen one, else the first), and pointing the panel at another.
  virtual std::vector<git::GitTarget> list_git_targets(const SelvorApp &app) {
    (void)app;
    return {};
  }
  virtual std::optional<git::GitTarget> current_git_target(const SelvorApp &app) {
    (void)app;
    return std::nullopt;
  }
  virtual void switch_git_target(SelvorApp &app, const std::string &collection_id) {
    (void)app, (void)collection_id;
  }
  virtual void reset_project_diff(SelvorApp &app) = 0;
  virtual void close_git_picker(SelvorApp &app) = 0;
  virtual bool history_keys_active(const SelvorApp &app) = 0;
  virtual void move_commit_selection(SelvorApp &app, int delta) = 0;
  virtual void open_commit_menu(SelvorApp &app) = 0;
  virtual void open_selected_commit_diff(SelvorApp &app) = 0;
  virtual void move_picker_selection(SelvorApp &app, int delta) = 0;
  virtual void confirm_picker_selection(SelvorApp &app, bool ctrl) = 0;
  virtual void start_commit(SelvorApp &app) = 0;
  // Turns amend on (filling an empty message from the last commit), then commits.
  virtual void start_amend_commit(SelvorApp &app) = 0;
  virtual void create_branch(SelvorApp &app) = 0;
  virtual void run_stash_action(SelvorApp &app) = 0;
  virtual void submit_git_secret(SelvorApp &app) = 0;
  virtual void submit_git_remote_url(SelvorApp &app) = 0;
  virtual void cancel_credential_prompt(SelvorApp &app) = 0;
  virtual void close_stash_modal(SelvorApp &app) = 0;
  virtual void close_commit_modal(SelvorApp &app) = 0;
  virtual void dismiss_git_confirmation(SelvorApp &app) = 0;
  // The project diff is set: the Uncommitted Changes tab stands in the strip.
  virtual bool project_diff_is_set(const SelvorApp &app) = 0;
  virtual void show_project_diff_page(SelvorApp &app) = 0;
  virtual void show_git_graph_page(SelvorApp &app) = 0;
  virtual GitPanelView git_panel_view(const SelvorApp &app) = 0;
  // Opens or closes the panel and marks its preferences for the next save.
  virtual void set_git_panel_open(SelvorApp &app, bool open) = 0;
  // A git display setting changed: an open project diff takes the split and word settings,
  // avatar lookups follow show_avatars and the status refresh runs at its next poll.
  virtual void follow_git_panel_settings(SelvorApp &app) = 0;

  // The tab and page of the Git Graph, and the commit a project diff shows (none for the
  // uncommitted changes).
  virtual GitGraphSubject git_graph_subject(const SelvorApp &) { return {}; }
  virtual std::optional<std::string> project_diff_commit(const SelvorApp &) { return {}; }
  // The Git Graph's column and detail-panel drags, which its list starts.
  virtual bool git_graph_dragging(const SelvorApp &) { return false; }
  virtual void update_git_graph_drag(SelvorApp &, float x) { (void)x; }
  virtual void end_git_graph_drag(SelvorApp &) {}
  virtual GitModalsView git_modals_view(const SelvorApp &app) = 0;
  // Opens the branch/stash picker on `tab`, as a popover or as a modal.
  virtual void open_git_picker(SelvorApp &app, std::size_t tab, bool as_modal) = 0;
  // Takes the waiting confirmation out and runs its action.
  virtual void run_git_confirmation(SelvorApp &app) = 0;
  // The commit (and the ref or file chosen in it) becomes the project diff's scope.
  virtual void set_diff_commit(SelvorApp &, const DiffCommitScope &scope, gui::Point pointer) {
    (void)scope, (void)pointer;
  }
  // The Git Graph's row becomes its selected row, with the commit's details loaded.
  virtual void select_graph_commit(SelvorApp &, std::size_t row) { (void)row; }
};

} // namespace selvor
