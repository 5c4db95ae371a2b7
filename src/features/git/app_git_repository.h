/*
 * Declares the class that carries out the git panel's services for the application core and owns
 * the panel's state. Callers reach it through the GitRepositoryServices interface and pass the
 * SelvorApp into every call, so the class keeps no application handle as a member. Questions take
 * the app as const, while operations that may change something take it by mutable reference. A
 * separate function, attach_git_panel, connects the panel to the running application.
 */
#pragma once

#include "features/git/git_panel_state.h"
#include "features/git/git_repository_services.h"

namespace gui {
// Forward declarations are enough here because both types appear only as references in
// attach_git_panel. Code that calls it needs the full definitions.
class App;
template <class T> class Entity;
} // namespace gui

namespace selvor {

// The git panel's state and operations behind the application core.
class AppGitRepository : public GitRepositoryServices {
public:
  // No method of this class is const, even the ones that take a const app, so a caller needs a
  // mutable repository just to ask a question.
  bool picker_open(const SelvorApp &app) override;
  bool panel_visible(const SelvorApp &app) override;
  void close_project_diff_view(SelvorApp &app) override;
  void close_git_graph_page(SelvorApp &app) override;
  // The view inside the result owns no characters, so an implementation must return text that
  // outlives the call, such as a literal.
  std::optional<std::string_view> handle_git_key(SelvorApp &app,
                                                 const gui::KeyDownEvent &event) override;
  bool panel_has_open_state(const SelvorApp &app) override;
  std::vector<git::GitTarget> list_git_targets(const SelvorApp &app) override;
  std::optional<git::GitTarget> current_git_target(const SelvorApp &app) override;
  void switch_git_target(SelvorApp &app, const std::string &collection_id) override;
  // Dismissing the overlays closes the git menus too.
  void reset_project_diff(SelvorApp &app) override;
  void close_git_picker(SelvorApp &app) override;
  bool history_keys_active(const SelvorApp &app) override;
  void move_commit_selection(SelvorApp &app, int delta) override;
  void open_commit_menu(SelvorApp &app) override;
  void open_selected_commit_diff(SelvorApp &app) override;
  void move_picker_selection(SelvorApp &app, int delta) override;
  void confirm_picker_selection(SelvorApp &app, bool ctrl) override;
  void start_commit(SelvorApp &app) override;
  void start_amend_commit(SelvorApp &app) override;
  void create_branch(SelvorApp &app) override;
  void run_stash_action(SelvorApp &app) override;
  void submit_git_secret(SelvorApp &app) override;
  void submit_git_remote_url(SelvorApp &app) override;
  void cancel_credential_prompt(SelvorApp &app) override;
  void close_stash_modal(SelvorApp &app) override;
  void close_commit_modal(SelvorApp &app) override;
  void dismiss_git_confirmation(SelvorApp &app) override;
  bool project_diff_is_set(const SelvorApp &app) override;
  void show_project_diff_page(SelvorApp &app) override;
  void show_git_graph_page(SelvorApp &app) override;
  GitPanelView git_panel_view(const SelvorApp &app) override;
  void set_git_panel_open(SelvorApp &app, bool open) override;
  void follow_git_panel_settings(SelvorApp &app) override;
  GitModalsView git_modals_view(const SelvorApp &app) override;
  void open_git_picker(SelvorApp &app, std::size_t tab, bool as_modal) override;
  void run_git_confirmation(SelvorApp &app) override;
  GitGraphSubject git_graph_subject(const SelvorApp &app) override;
  std::optional<std::string> project_diff_commit(const SelvorApp &app) override;
  bool git_graph_dragging(const SelvorApp &app) override;
  void update_git_graph_drag(SelvorApp &app, float x) override;
  void end_git_graph_drag(SelvorApp &app) override;
  void set_diff_commit(SelvorApp &app, const DiffCommitScope &scope, gui::Point pointer) override;
  void select_graph_commit(SelvorApp &app, std::size_t row) override;

  // Public and held by value: it lives exactly as long as this object, and code that holds the
  // concrete class can reach it without going through the interface.
  collection_git::GitPanelState state;
};

// Gives the panel the application's handles and starts its 700 ms status poll.
void attach_git_panel(gui::App &app, const gui::Entity<SelvorApp> &entity);

} // namespace selvor
