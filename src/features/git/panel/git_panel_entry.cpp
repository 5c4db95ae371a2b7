// The git panel's views, modals and pages read from the app: each gathers what its narrow view
// takes and calls it. Then the actions its listeners call where a press changes more than the
// panel.
#include "app/dispatch/root_listeners.h"
#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "domain/git/branch_rules.h"
#include "features/git/changes_list.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff_page.h"
#include "features/git/git_menus.h"
#include "features/git/git_modals.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/git_repository_services.h"
#include "features/git/graph/git_graph.h"
#include "features/git/graph/git_graph_page.h"
#include "features/git/panel/commit_avatar.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel/git_modals_view.h"
#include "features/git/panel/git_panel_parts.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/panel/git_pieces.h"
#include "features/git/panel/panel_view_actions.h"
#include "features/git/panel/remote_button.h"
#include "features/git/panel_actions.h"
#include "features/git/panel_keys.h"
#include "features/git/picker/git_picker.h"
#include "features/git/picker/git_picker_view.h"
#include "features/sync/sync_views.h"
#include "features/themes/themes.h"
#include "gui/window/window.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/panel_widths.h"
#include "shell/shell_colors.h"

namespace selvor::ui::git {

namespace cg = collection_git;

// The theme is read again on every call and nothing is kept here, so callers need no reset when
// the theme changes.
GitColors git_colors(const SelvorApp &app) { return git_colors_of(theme_colors(app)); }

// Overload for callers that hold the app. The panel state and the commit blocker are read at the
// same moment, so the look never pairs one state with another's blocker.
CommitButtonLook commit_button_look(const SelvorApp &app) {
  return commit_button_look(cg::panel(app), cg::commit_blocker(app));
}

// Empty while the menu is closed, so callers can hand the result straight on as the menu to draw.
// The panel and the project diff page both use it.
std::optional<cg::ChangesMenuState> panel_menu_state(const SelvorApp &app) {
  const auto &view = cg::panel(app).view;
  if (!view.panel_menu_open)
    return std::nullopt;
  // An empty scope stands for a menu opened without a folder. The pair's two strings fill
  // ChangesScope by position, so their order must stay in step with what open_panel_menu stores.
  std::optional<cg::ChangesScope> scope;
  if (view.panel_menu_folder)
    scope = cg::ChangesScope{view.panel_menu_folder->first, view.panel_menu_folder->second};
  return cg::changes_menu_state(app, scope);
}

// The panel state goes on as a mutable reference, while what the frame needs from the rest of the
// app is gathered into the inputs. The two callbacks stored there capture app, window and cx by
// reference, so the inputs must not outlive this call.
gui::AnyElement render_git_panel(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx) {
  auto &git = cg::panel(app);
  const ShellColors sc = shell_colors_of(theme_colors(app));
  GitPanelFrameInputs in;
  in.width = app.layout.sidebar_width_px;
  // A drag under way is not enough: its kind must be the sidebar's, or resizing another panel
  // would mark this one as resizing too.
  in.resizing =
      app.layout.panel_drag && app.layout.panel_drag->kind == layout::PanelDragKind::sidebar;
  in.changes_focused = app.shell.focus.focused_field.kind == FieldKind::GitChanges;
  in.animations = app.settings.animations;
  // The frame uses this target only to tell whether there is one, when it chooses a notice. The
  // collection name in the header comes from header_target.
  in.target = cg::current_git_target(app);
  in.targets = app.services.git->list_git_targets(app);
  in.header_target = app.services.git->current_git_target(app);
  if (git.view.stage_menu_open)
    in.stage_menu = cg::changes_menu_state(app, std::nullopt);
  in.panel_menu = panel_menu_state(app);
  // The commit area's field is hosted only while the area is shown.
  if (git.status && !git.history_tab) {
    // The condition above is the same as the frame's commit_area test. The two must change
    // together, or commit_editor would draw from inputs left at their defaults.
    in.changes_rows = cg::cached_changes_rows(app);
    in.commit_look = commit_button_look(app);
    in.commit_look.holds_menu = !app.shell.overlays.commit_modal_open;
    const FieldId message = field(FieldKind::GitCommitMessage);
    in.commit_message = shell::field_model_text(app, message).value_or(git.commit_message);
    in.commit_input = shell::hosted_field_input(app, cx, message);
    in.commit_focused = app.shell.focus.focused_field == message;
  }
  // A callback rather than a finished element: the frame runs it only while the new-branch row is
  // shown, so the branch name's input is not hosted in other frames.
  in.branch_name_field = [&app, &cx, sc] {
    const FieldId id = field(FieldKind::GitBranchName);
    const std::string text =
        shell::field_model_text(app, id).value_or(cg::panel(app).branch_name_text);
    // A branch created or a row cancelled empties the text under the input.
    if (auto input = shell::hosted_field_input(app, cx, id))
      (void)input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
        // Compared first, so that a frame with equal texts leaves the input alone. After a cancel
        // the input may still hold "topic" while the model is empty; the two differ, and the input
        // is emptied.
        if (t.text != text)
          t.set_text(text, icx);
      });
    return gui::AnyElement(input_field_frame(app, cx, id, text, "New branch name", sc));
  };
  // The frame makes the branch label but has no app or context to build the picker from, so the
  // picker's button is wrapped around the label here.
  in.branch_button = [&app, &window, &cx](gui::AnyElement label) {
    return ui::git_picker::panel_branch_button(app, std::move(label), window, cx);
  };
  return render_git_panel(git, in, git_colors(app), sc, shell::view_update_of(cx), window);
}

std::optional<gui::AnyElement> render_git_history_menu(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                                       float window_height) {
  return history_menu(cg::panel(app), git_colors(app), shell::view_update_of(cx), window_height);
}

} // namespace selvor::ui::git

namespace selvor::collection_git {

namespace {

// Opens the view flag `open` with the overlays closed, or closes it when it was open.
template <class Flag> void toggle_popover(SelvorApp &app, Flag flag, bool close_menus) {
  // Read before anything is dismissed, because the calls below may clear the flag. Read after
  // them, a press on an open menu could see false and open it again instead of closing it.
  const bool was = panel(app).view.*flag;
  shell::dismiss_overlays(app.shell);
  // Closing comes before the flag is written, so that the menu about to open is not shut along
  // with the others.
  if (close_menus)
    close_git_menus(panel(app).view);
  panel(app).view.*flag = !was;
}

} // namespace

void choose_panel_tab(SelvorApp &app, bool history) {
  shell::dismiss_overlays(app.shell);
  select_panel_tab(app, history);
}

void toggle_stage_menu(SelvorApp &app) {
  toggle_popover(app, &GitViewState::stage_menu_open, true);
}

void toggle_commit_menu(SelvorApp &app) {
  toggle_popover(app, &GitViewState::commit_menu_open, true);
}

// One open flag serves two buttons, and remote_menu_in_diff_page tells which of them holds the
// menu. With the menu open in the diff page, a press in the panel clears the flag, the toggle then
// sees false and opens it, and the place becomes the panel. A second press there finds the place
// equal, so the toggle closes the menu.
void toggle_remote_menu(SelvorApp &app, bool in_diff_page) {
  auto &view = panel(app).view;
  // A press on the other button moves the menu there rather than closing it.
  if (view.remote_menu_open && view.remote_menu_in_diff_page != in_diff_page)
    view.remote_menu_open = false;
  toggle_popover(app, &GitViewState::remote_menu_open, false);
  // Written even when the press closed the menu. That does no harm, since the check above looks at
  // the place only while the menu is open.
  view.remote_menu_in_diff_page = in_diff_page;
}

void toggle_view_options(SelvorApp &app) {
  toggle_popover(app, &GitViewState::view_options_open, false);
}

void toggle_target_menu(SelvorApp &app) {
  toggle_popover(app, &GitViewState::target_menu_open, false);
}

void choose_git_target(SelvorApp &app, const std::string &collection_id) {
  app.services.git->switch_git_target(app, collection_id);
  shell::dismiss_overlays(app.shell);
}

void close_menus_for_choice(SelvorApp &app) {
  shell::dismiss_overlays(app.shell);
  close_git_menus(panel(app));
}

void choose_co_author(SelvorApp &app, const git::CoAuthor &person) {
  add_co_author(app, person);
  shell::dismiss_overlays(app.shell);
}

// The field focused here is the one the panel's editor shows, and git_modals_inputs reads the same
// field, so a message begun in the panel carries over into the modal.
void open_commit_modal(SelvorApp &app) {
  close_git_menus(panel(app));
  app.shell.overlays.commit_modal_open = true;
  shell::focus_field(app.shell, field(FieldKind::GitCommitMessage));
}

void toggle_commit_editor_size(SelvorApp &app) {
  if (panel(app).commit_editor_open)
    close_commit_editor(app);
  else
    open_commit_editor(app);
  shell::focus_field(app.shell, field(FieldKind::GitCommitMessage));
}

// Does nothing until there is a remote output, so the overlay flag is not raised with no log to
// show.
void show_remote_log(SelvorApp &app) {
  if (panel(app).remote_output)
    app.shell.overlays.remote_log_open = true;
}

void start_panel_resize(SelvorApp &app, float x, bool docked_right) {
  // Must come before the next line, which dereferences the drag that this call starts.
  layout::start_panel_drag(app.layout, layout::PanelDragKind::sidebar, x);
  // A panel docked right is dragged by its left edge, so moving the pointer 20 to the left has to
  // widen it, the reverse of a panel docked left.
  app.layout.panel_drag->mirrored = docked_right;
}

void open_entry_menu(SelvorApp &app, const std::string &path, gui::Point at) {
  shell::dismiss_overlays(app.shell);
  auto &view = panel(app).view;
  // Set after the dismissal, so that closing what was open cannot wipe the new path. The panel
  // menu uses the same menu_position.
  view.entry_menu_path = path;
  view.menu_position = at;
}

void open_panel_menu(SelvorApp &app, std::optional<std::pair<std::string, std::string>> folder,
                     gui::Point at) {
  shell::dismiss_overlays(app.shell);
  auto &view = panel(app).view;
  close_git_menus(view);
  view.panel_menu_open = true;
  // An empty folder is stored as well. It replaces the folder of an earlier opening, which
  // panel_menu_state would otherwise still turn into a scope.
  view.panel_menu_folder = std::move(folder);
  view.menu_position = at;
}

void open_history_commit(SelvorApp &app, std::size_t index, const std::string &sha,
                         const std::string &subject) {
  auto &git = panel(app);
  git.view.history_selection = index;
  git.view.history_keyboard_selection = false;
  // A focused field is released so that it does not keep taking keys once the commit is open. The
  // text input service does this when there is one; without it only the shell's focus is dropped.
  if (!app.shell.focus.focused_field.is_none()) {
    if (app.services.text_input)
      app.services.text_input->blur_focused_input(app);
    else
      shell::drop_focus(app.shell);
  }
  open_project_diff(app, sha, subject);
}

// The modal closes before the commit starts and no outcome is looked at here, so it stays closed
// even if the commit does not go through.
void commit_from_modal(SelvorApp &app) {
  app.shell.overlays.commit_modal_open = false;
  app.services.git->start_commit(app);
}

// The handle is weak, so a listener holding it does not keep the app alive. The result is dropped
// because an app that is gone needs no redraw.
void redraw_app(const gui::WeakEntity<SelvorApp> &self) {
  (void)self.update([](SelvorApp &, gui::Context<SelvorApp> &cx) { cx.notify(); });
}

} // namespace selvor::collection_git

namespace selvor::ui {

GitModalsInputs git_modals_inputs(const SelvorApp &app) {
  GitModalsInputs in;
  in.view = app.services.git->git_modals_view(app);
  in.colors = git::git_colors(app);
  in.commit_message =
      shell::field_model_text(app, field(FieldKind::GitCommitMessage)).value_or(std::string());
  in.stash_message =
      shell::field_model_text(app, field(FieldKind::GitStashMessage)).value_or(std::string());
  // Which field holds the answer depends on the question being asked, so the prompt names it.
  // Without a prompt the answer stays empty.
  if (const auto prompt = shell::git_prompt_label(in.view.prompt))
    in.answer = shell::field_model_text(app, field(prompt->answer)).value_or(std::string());
  return in;
}

gui::AnyElement modal_field(RootFrame &f, FieldId id, const std::string &placeholder, bool masked) {
  if (!f.shell.app) {
    // No app, no input: the empty box alone.
    RootFrame bare = f;
    // The input is cleared on a copy, so the caller's frame keeps its own for whatever is drawn
    // next.
    bare.field_input = {};
    return hosted_modal_field(bare, id, {}, placeholder, masked);
  }
  return hosted_modal_field(f, id, shell::field_model_text(*f.shell.app, id).value_or(""),
                            placeholder, masked);
}

namespace {

// Each git modal drawn from the app the frame's shell state points at; nothing once it is gone.
template <gui::AnyElement (*Draw)(const GitModalsInputs &, RootFrame &)>
gui::AnyElement from_app(RootFrame &f) {
  // Tested before git_modals_inputs runs, since that needs a live app. The whole modal is left out
  // here, whereas modal_field still draws its box.
  if (!f.shell.app)
    return {};
  return Draw(git_modals_inputs(*f.shell.app), f);
}

} // namespace

gui::AnyElement render_git_commit_modal(RootFrame &f, gui::Window &) {
  return from_app<draw_git_commit_modal>(f);
}

gui::AnyElement render_git_stash_modal(RootFrame &f, gui::Window &) {
  return from_app<draw_git_stash_modal>(f);
}

gui::AnyElement render_git_remote_log(RootFrame &f, gui::Window &) {
  return from_app<draw_git_remote_log>(f);
}

gui::AnyElement render_git_credential_modal(RootFrame &f, gui::Window &) {
  return from_app<draw_git_credential_modal>(f);
}

gui::AnyElement render_git_confirm_modal(RootFrame &f, gui::Window &) {
  return from_app<draw_git_confirm_modal>(f);
}

} // namespace selvor::ui

namespace selvor::ui::git_diff {

gui::AnyElement render_project_diff_page(SelvorApp &app, const ShellColors &shell,
                                         gui::Window &window, gui::Context<SelvorApp> &cx) {
  auto &git = collection_git::panel(app);
  ProjectDiffPageInputs in;
  in.colors = std::make_shared<const DiffColors>(diff_colors(app));
  in.animations = app.settings.animations;
  // The panel draws this menu itself while it is open. Both places read the same flag, so without
  // the test the menu would appear twice.
  if (!git.panel_open)
    in.panel_menu = git::panel_menu_state(app);
  return project_diff_page_view(git, in, shell, window, shell::view_update_of(cx));
}

} // namespace selvor::ui::git_diff

namespace selvor::ui::git_graph {

gui::Div render_git_graph_page(SelvorApp &app, gui::Context<SelvorApp> &cx, const ShellColors &sc) {
  // Runs before the panel state is handed to the view, so that the page is drawn for the search
  // text as it stands in this frame.
  collection_git::follow_graph_search_field(app);
  const ThemeColors &theme = theme_colors(app);
  GitGraphPageInputs in;
  in.colors = git::git_colors_of(theme);
  in.accents = std::make_shared<const LaneAccents>(lane_accents_of(theme));
  in.animations = app.settings.animations;
  const FieldId search = field(FieldKind::GitGraphSearch);
  in.search_text = app.shell.field_texts[FieldKind::GitGraphSearch];
  in.search_field = template_field_inputs(app);
  host_template_field(app, cx, search, in.search_field);
  return git_graph_page_view(collection_git::panel(app), in, sc, shell::view_update_of(cx));
}

} // namespace selvor::ui::git_graph

namespace selvor::ui::git_picker {
namespace {

namespace cg = collection_git;

// The query may have changed since the last frame: the rows and selection follow it first,
// then what the picker reads is gathered; `stashes` for the Stashes tab's rows.
PickerInputs picker_inputs(SelvorApp &app, gui::Context<SelvorApp> &cx, bool stashes) {
  cg::update_picker_query(app, cg::panel(app).picker_force_held);
  const auto &git = cg::panel(app);
  PickerInputs in;
  PickerContext &p = in.context;
  p.colors = ui::git::git_colors(app);
  p.dark = theme_colors(app).appearance == ThemeAppearance::dark;
  p.hovered_delete = git.picker_hovered_delete;
  p.default_branch = cg::picker_default_branch(git);
  // The first local branch marked current gives the name; remote entries are passed over. With
  // none marked, current_branch keeps its default.
  for (const auto &b : cg::picker_branch_source(git))
    if (b.is_current && !b.is_remote) {
      p.current_branch = b.name;
      break;
    }
  // Whole seconds since the Unix epoch, with the fraction cut off: 12.9 becomes 12. It is read
  // once, so one drawing of the picker works from a single moment.
  p.now = std::chrono::duration_cast<std::chrono::seconds>(
              std::chrono::system_clock::now().time_since_epoch())
              .count();
  p.twelve_hour = ::selvor::git::uses_12_hour_clock();
  p.alt_held = git.picker_force_held;
  // Read after the query update, which may have shortened the rows; an index taken earlier could
  // lie past their end.
  p.selected = cg::picker_selected_index(app);
  p.update = shell::view_update_of(cx);
  in.query = app.shell.field_texts[FieldKind::GitPickerQuery];
  if (stashes)
    in.stashes = cg::matched_stashes(app);
  else
    in.branch_rows = cg::matched_branch_rows(app);
  const FieldId id = field(FieldKind::GitPickerQuery);
  in.query_field.input = shell::hosted_field_input(app, cx, id);
  in.query_field.focused = app.shell.focus.focused_field == id;
  if (in.query_field.input)
    in.query_field.model = shell::field_model_text(app, id).value_or(std::string());
  return in;
}

} // namespace

gui::AnyElement branch_picker_popover(SelvorApp &app, bool in_panel, gui::Window &window,
                                      gui::Context<SelvorApp> &cx) {
  const auto &git = cg::panel(app);
  // One open flag covers the modal and both popover places, so each place checks that the picker
  // belongs to it. Open in the panel, a call with in_panel false returns nothing.
  if (!git.picker_open || git.picker_modal || git.picker_popover_in_panel != in_panel)
    return {};
  PickerInputs in = picker_inputs(app, cx, false);
  // Holds app and cx by reference, so the view has to run it before this function returns.
  in.key_listeners = [&app, &cx](gui::Div card) {
    return with_root_key_listeners(std::move(card), app, cx);
  };
  return branch_picker_popover_view(cg::panel(app), in, window);
}

gui::AnyElement panel_branch_button(SelvorApp &app, gui::AnyElement label, gui::Window &window,
                                    gui::Context<SelvorApp> &cx) {
  std::optional<gui::AnyElement> popover;
  // An empty element tests false, which leaves the popover unset and the button drawn alone.
  if (auto p = branch_picker_popover(app, true, window, cx))
    popover = std::move(p);
  return panel_branch_button_view(ui::git::git_colors(app), shell::view_update_of(cx),
                                  std::move(label), std::move(popover));
}

gui::AnyElement render_git_picker_modal(SelvorApp &app, gui::Window &window,
                                        gui::Context<SelvorApp> &cx) {
  const auto &git = cg::panel(app);
  if (!git.picker_open || !git.picker_modal)
    return {};
  // Tab 1 asks for the stashes, other tabs for branch rows. Gathering the inputs may change the
  // picker's state, but the panel is passed by reference, so the view sees the change whichever
  // argument is evaluated first.
  return git_picker_modal_view(cg::panel(app), picker_inputs(app, cx, git.picker_tab == 1), window);
}

} // namespace selvor::ui::git_picker
