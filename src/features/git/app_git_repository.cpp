#include "features/git/app_git_repository.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_draft.h"
#include "features/git/git_modals.h"
#include "features/git/git_operations.h"
#include "features/git/git_refresh.h"
#include "features/git/graph/git_graph.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/panel_actions.h"
#include "features/git/panel_keys.h"
#include "features/git/picker/git_picker.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/focus.h"

namespace selvor {

using namespace collection_git;

namespace collection_git {

GitPanelState &panel(SelvorApp &app) {
  if (auto *service = dynamic_cast<AppGitRepository *>(app.services.git.get()))
    return service->state;
  // An application with another git service has no panel; a scratch state keeps callers safe.
  static thread_local GitPanelState scratch;
  scratch = {};
  return scratch;
}

const GitPanelState &panel(const SelvorApp &app) {
  if (auto *service = dynamic_cast<const AppGitRepository *>(app.services.git.get()))
    return service->state;
  static const GitPanelState none;
  return none;
}

} // namespace collection_git

bool AppGitRepository::picker_open(const SelvorApp &app) { return panel(app).picker_open; }

bool AppGitRepository::project_diff_is_set(const SelvorApp &app) {
  return panel(app).project_diff.has_value();
}

void AppGitRepository::show_project_diff_page(SelvorApp &app) {
  collection_git::show_project_diff_page(app);
}

void AppGitRepository::close_project_diff_view(SelvorApp &app) {
  collection_git::close_project_diff_page(app);
}

bool AppGitRepository::panel_visible(const SelvorApp &app) {
  const auto &git = panel(app);
  return git.panel_open && (git.prefs.dock == GitPanelDock::right || !app.layout.sidebar_collapsed);
}

std::optional<std::string_view> AppGitRepository::handle_git_key(SelvorApp &app,
                                                                 const gui::KeyDownEvent &event) {
  auto op = handle_picker_key(app, event);
  if (!op)
    op = handle_focus_git_panel_key(app, event);
  if (!op)
    op = handle_git_panel_key(app, event);
  // The restore chord waits for the very next key-down only, whichever handler takes it: a
  // Ctrl+R several keys after Ctrl+K must not ask to throw a hunk away. (The Ctrl+G chord, which
  // only fetches, pulls or opens views, waits through keys the panel's fields and menus take.)
  if (op != std::optional<std::string_view>("restore_chord_start"))
    panel(app).diff_view.restore_chord_at.reset();
  return op;
}

// The window's dismissal of its overlays closes the branch picker too, as it closes every
// other popover; the git operations' own `close_git_popovers` keeps it.
void AppGitRepository::reset_project_diff(SelvorApp &app) {
  if (panel(app).picker_open)
    dismiss_git_picker(app);
  close_git_popovers(panel(app));
}
std::vector<git::GitTarget> AppGitRepository::list_git_targets(const SelvorApp &app) {
  return git::git_targets(app.collections());
}

std::optional<git::GitTarget> AppGitRepository::current_git_target(const SelvorApp &app) {
  return collection_git::current_git_target(app);
}

void AppGitRepository::switch_git_target(SelvorApp &app, const std::string &collection_id) {
  collection_git::switch_git_target(app, collection_id);
}

// Wider than the panel's menus and popovers: the window's Escape and overlay dismissal must
// also stop at a git question, a credential prompt, the remote address field, the stash dialog
// and the large commit editor, so that Escape there never reaches the request behind them.
bool AppGitRepository::panel_has_open_state(const SelvorApp &app) {
  const auto &git = panel(app);
  return git.picker_open || git.confirmation || git.credential_prompt || git.no_remote ||
         git.stash_dialog != stash_dialog_closed || git.commit_editor_open ||
         any_git_popover_open(git);
}

void AppGitRepository::close_git_picker(SelvorApp &app) { dismiss_git_picker(app); }

void AppGitRepository::move_picker_selection(SelvorApp &app, int delta) {
  collection_git::move_picker_selection(app, delta);
}

void AppGitRepository::confirm_picker_selection(SelvorApp &app, bool ctrl) {
  collection_git::confirm_picker_selection(app, ctrl);
}

void AppGitRepository::start_commit(SelvorApp &app) { collection_git::start_commit(app); }

void AppGitRepository::start_amend_commit(SelvorApp &app) {
  set_commit_amend(app, true);
  collection_git::start_commit(app);
}

void AppGitRepository::create_branch(SelvorApp &app) { create_branch_from_input(app); }

void AppGitRepository::run_stash_action(SelvorApp &app) {
  if (panel(app).stash_dialog != stash_dialog_closed)
    start_stash(app, panel(app).stash_dialog);
}

void AppGitRepository::submit_git_secret(SelvorApp &app) { submit_git_prompt(app); }

void AppGitRepository::submit_git_remote_url(SelvorApp &app) { publish_to_remote_url(app); }

void AppGitRepository::cancel_credential_prompt(SelvorApp &app) {
  auto &git = panel(app);
  const bool asking_origin = git.no_remote && !git.credential_prompt;
  cancel_git_prompt(app);
  git.no_remote = false;
  // The address typed for "origin" goes with its question, so the next one starts empty.
  if (asking_origin) {
    git.remote_url_text.clear();
    app.shell.field_texts[FieldKind::GitRemoteUrl].clear();
  }
}

// The typed message goes with the modal: only Stash keeps it.
void AppGitRepository::close_stash_modal(SelvorApp &app) {
  auto &git = panel(app);
  git.stash_dialog = stash_dialog_closed;
  if (app.shell.focus.focused_field.kind == FieldKind::GitStashMessage)
    shell::drop_focus(app.shell);
  git.stash_message.clear();
  app.shell.field_texts[FieldKind::GitStashMessage].clear();
}

// The modal is the window's overlay, not the panel's expanded editor: Escape closed the editor
// and left the modal open over the window.
void AppGitRepository::close_commit_modal(SelvorApp &app) {
  shell::close_commit_modal_by_press(app);
}

void AppGitRepository::dismiss_git_confirmation(SelvorApp &app) { panel(app).confirmation.reset(); }

GitPanelView AppGitRepository::git_panel_view(const SelvorApp &app) {
  const auto &git = panel(app);
  GitPanelView v;
  v.open = git.panel_open;
  v.docked_left = git.prefs.dock == GitPanelDock::left;
  v.status_bar_button = git.prefs.status_bar_button;
  v.show_count_badge = git.prefs.show_count_badge;
  if (git.status)
    v.change_count = git.status->entries.size();
  return v;
}

void AppGitRepository::set_git_panel_open(SelvorApp &app, bool open) {
  panel(app).panel_open = open;
  app.settings.git_panel.starts_open = open;
  panel(app).refresh_requested = true;
  app.services.storage->save_profile_tree(app);
}

void AppGitRepository::follow_git_panel_settings(SelvorApp &app) {
  auto &git = panel(app);
  git.prefs = app.settings.git_panel;
  // An open diff switches at once, as the diff's own Split and Words buttons do.
  if (auto &page = git.project_diff)
    follow_diff_defaults(*page, git.prefs.diff_split, git.prefs.word_diff);
  git.collapse_untracked = app.settings.git_collapse_untracked;
  git.ask_before_discard = app.settings.git_confirm_discard;
  git.refresh_requested = true;
}

GitModalsView AppGitRepository::git_modals_view(const SelvorApp &app) {
  const auto &git = panel(app);
  GitModalsView v;
  if (git.status)
    v.status = GitModalsView::Status{git.status->header.branch,
                                     git::suggested_commit_message(git.status->entries)};
  v.commit_title_limit = git.prefs.commit_title_max_length;
  const auto look = ui::git::commit_button_look(app);
  v.commit_label = look.label;
  v.commit_tooltip = look.tooltip;
  v.commit_enabled = look.enabled;
  v.picker_open = git.picker_open;
  v.picker_as_modal = git.picker_modal;
  if (git.stash_dialog != stash_dialog_closed)
    v.stash_mode = static_cast<StashMode>(git.stash_dialog);
  v.remote_log_text = git.remote_output_flags.empty() ? std::nullopt : git.remote_output;
  v.prompt.askpass_question = git.credential_prompt;
  v.prompt.operation_status = git.operation;
  v.prompt.no_remote = git.no_remote;
  if (git.confirmation)
    v.confirmation = GitConfirmationView{git.confirmation->title, git.confirmation->message,
                                         git.confirmation->confirm_label};
  return v;
}

void AppGitRepository::open_git_picker(SelvorApp &app, std::size_t tab, bool as_modal) {
  collection_git::open_git_picker(app, tab, as_modal);
}

void AppGitRepository::run_git_confirmation(SelvorApp &app) {
  collection_git::run_git_confirmation(app);
}

void AppGitRepository::close_git_graph_page(SelvorApp &app) {
  collection_git::close_git_graph_page(app);
}

void AppGitRepository::show_git_graph_page(SelvorApp &app) {
  collection_git::show_git_graph_page(app);
}

bool AppGitRepository::history_keys_active(const SelvorApp &app) {
  return keyboard_commit_list(app) != CommitList::none;
}

void AppGitRepository::move_commit_selection(SelvorApp &app, int delta) {
  collection_git::move_commit_selection(app, delta);
}

void AppGitRepository::open_commit_menu(SelvorApp &app) { open_selected_commit_menu(app); }

void AppGitRepository::open_selected_commit_diff(SelvorApp &app) {
  collection_git::open_selected_commit_diff(app);
}

GitGraphSubject AppGitRepository::git_graph_subject(const SelvorApp &app) {
  const auto &git = panel(app);
  GitGraphSubject s;
  s.history_path = git.graph.path_filter;
  if (git.status)
    s.repository_folder = git.status->root;
  return s;
}

std::optional<std::string> AppGitRepository::project_diff_commit(const SelvorApp &app) {
  const auto &git = panel(app);
  return git.project_diff ? git.project_diff->commit : std::nullopt;
}

bool AppGitRepository::git_graph_dragging(const SelvorApp &app) {
  return panel(app).graph.drag.kind != GraphDrag::Kind::none;
}

void AppGitRepository::update_git_graph_drag(SelvorApp &app, float x) {
  drag_graph_divider(panel(app).graph, x);
}

void AppGitRepository::end_git_graph_drag(SelvorApp &app) { panel(app).graph.drag = {}; }

// A chip or file row of a commit list: that commit becomes the project diff's scope. The
// scope's ref and file names change nothing: the page lists the commit's own files.
void AppGitRepository::set_diff_commit(SelvorApp &app, const DiffCommitScope &scope, gui::Point) {
  if (scope.first.empty())
    return;
  open_project_diff(app, scope.first, scope.second);
}

void AppGitRepository::select_graph_commit(SelvorApp &app, std::size_t row) {
  select_graph_row(app, row);
}

void attach_git_panel(gui::App &app, const gui::Entity<SelvorApp> &entity) {
  auto weak = entity.downgrade();
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    panel(a).gui_app = &app;
    panel(a).self = weak;
    panel(a).prefs = a.settings.git_panel;
    panel(a).panel_open = a.settings.git_panel.starts_open;
    panel(a).collapse_untracked = a.settings.git_collapse_untracked;
    panel(a).ask_before_discard = a.settings.git_confirm_discard;
    start_git_status_poll(a);
  });
}

} // namespace selvor
