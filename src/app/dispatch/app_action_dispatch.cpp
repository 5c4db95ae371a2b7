/*
 * Turns the index of an application action into calls on the shell and the feature services, and
 * reports the name of the operation that ran. dispatch_app_action first holds the action back
 * while the settings overlay or the welcome page covers its target; then run_case picks the
 * handler by number, with the longer handlers as helpers above it. root_key_handler_owns_keyboard
 * runs nothing: it only answers whether keys belong to the root key handler. Quitting goes through
 * request_app_quit, where a git sync can hold it.
 */
#include "app/dispatch/app_action_dispatch.h"

#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/services/window_shell_services.h"
#include "app/text_input/app_text_input.h"
#include "features/git/git_repository_services.h"
#include "features/runner/collection_runner_services.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sync/git_sync_services.h"
#include "features/themes/theme_services.h"
#include "gui/core/app.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/keyboard_focus.h"
#include "shell/switchers.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"

#include <fmt/format.h>

#include <chrono>

namespace selvor {
namespace {

// False with no field focused, whatever kind the empty id carries, so callers need no test of
// their own first.
bool dispatch_focused_is(const SelvorApp &app, FieldKind kind) {
  return !app.shell.focus.focused_field.is_none() && app.shell.focus.focused_field.kind == kind;
}

// Wall-clock time. system_clock can be set back, so a later reading may be smaller than an earlier
// one.
std::int64_t dispatch_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Does nothing without a window, so handlers can hand on the null that dispatch_app_action allows.
void focus_root(SelvorApp &app, gui::Window *window) {
  if (window)
    app.shell.root_focus.focus(*window);
}

void save(SelvorApp &app) { app.services.storage->save_profile_tree(app); }

// The response panel goes to its body tab, and that choice is saved, before the search takes the
// focus: the search may be asked for while another tab is showing.
std::string_view response_search(SelvorApp &app) {
  app.response_panel = ResponsePanelTab::body;
  save(app);
  app.services.requests->focus_response_search(app);
  return "focus_response_search";
}

// Chooses what to search by where the user is. A body field leads to the body search, the response
// search field to itself, and other fields to the sidebar search. With no field focused, the
// response search is chosen only if the body tab shows and its text is selected or was pressed;
// otherwise it is the sidebar search.
std::string_view sidebar_search_target(SelvorApp &app, gui::Window *window) {
  std::string_view op;
  // The sidebar is opened first, since a collapsed one would leave the focused field out of sight.
  auto sidebar_search = [&] {
    app.layout.sidebar_collapsed = false;
    shell::focus_field(app.shell, field(FieldKind::SidebarSearch));
    return std::string_view("focus_sidebar_search");
  };
  // A copy taken before a branch moves the focus: the test near the end needs the field that was
  // focused when the action came, not the search field just chosen.
  const FieldId focused = app.shell.focus.focused_field;
  if (dispatch_focused_is(app, FieldKind::BodySearch) ||
      dispatch_focused_is(app, FieldKind::Body)) {
    shell::select_request_panel(app.shell, shell::request_panel_body, dispatch_now_ms());
    app.services.text_input->focus_body_search(app);
    op = "focus_body_search";
  } else if (focused.is_none()) {
    if (app.response_panel == ResponsePanelTab::body &&
        (app.services.requests->response_has_selection(app) || app.panels.response_body_pressed))
      op = response_search(app);
    else
      op = sidebar_search();
  } else if (focused.kind == FieldKind::ResponseSearch) {
    op = response_search(app);
  } else {
    op = sidebar_search();
  }
  // The press mark matters only while no field has the focus, so it is dropped when the action
  // started from a field and stays when it started from none.
  if (!focused.is_none())
    app.panels.response_body_pressed = false;
  focus_root(app, window);
  return op;
}

std::string_view save_all_tabs(SelvorApp &app) {
  // Every modified tab that belongs to a collection, not only the active one: a "Save All Tabs"
  // that saved one tab would leave the others' edits unsaved behind a command that says it
  // saved them all.
  size_t saved = 0;
  // The ids are collected first because each save receives the whole app and could change
  // request_tabs, which must not happen under a loop over it.
  std::vector<std::string> ids;
  for (const auto &tab : app.shell.tabs.request_tabs)
    if (tab.collection_id && app.services.window_shell->tab_is_modified(app, tab.id))
      ids.push_back(tab.id);
  for (const auto &id : ids) {
    app.services.window_shell->save_request_to_collection(app, id);
    ++saved;
  }
  // An error status is left standing when there was something to save, so the count cannot cover
  // it. With nothing to save the message is set regardless. Three ids and no error give "Saved 3
  // tabs".
  if (!app.status_is_error || saved == 0)
    set_status(app, saved == 0   ? std::string("No modified tabs to save")
                    : saved == 1 ? std::string("Saved 1 tab")
                                 : fmt::format("Saved {} tabs", saved));
  return "save_all_tabs";
}

// Works as a toggle. Closing also drops the creating state and the query, and gives up the focus
// only if it is in the switcher's own search field.
std::string_view global_search(SelvorApp &app) {
  auto &o = app.shell.overlays;
  auto &query = app.shell.field_texts[FieldKind::WorkspaceSearch];
  if (o.workspace_switcher_open) {
    o.workspace_switcher_open = false;
    o.workspace_switcher_creating = false;
    query.clear();
    if (dispatch_focused_is(app, FieldKind::WorkspaceSearch))
      shell::drop_focus(app.shell);
    return "close_workspace_switcher";
  }
  // The title bar's button opens it the same way: empty query, first row, fresh scroll.
  shell::open_workspace_switcher(app.shell);
  return "open_workspace_switcher";
}

// Closes one thing per call. A special page goes first: project diff, git graph, theme gallery,
// then runner; while one of them shows, the active request tab is left alone. The request tab
// comes last, and a false from close_tab_asking is reported as a question put to the user, not as
// a close.
std::string_view close_tab(SelvorApp &app) {
  auto &tabs = app.shell.tabs;
  if (tabs.project_diff_page_shown) {
    app.services.git->close_project_diff_view(app);
    return "close_project_diff_view";
  }
  if (tabs.git_graph_page_shown) {
    app.services.git->close_git_graph_page(app);
    return "close_git_graph_page";
  }
  if (app.services.themes->theme_gallery_shown(app)) {
    app.services.themes->close_theme_gallery(app);
    return "close_theme_gallery";
  }
  if (app.services.runner->runner_tab_shown(app)) {
    app.services.runner->close_runner_tab(app);
    return "close_runner_tab";
  }
  if (!tabs.request_tabs.empty()) {
    return shell::close_tab_asking(app, tabs.active_request_tab_id) ? "close_tab" : "ask_close_tab";
  }
  return "nothing";
}

std::string_view focus_url(SelvorApp &app, gui::Window *window) {
  // The shell's focused field is set before the rest, as the caret placement and the lookup of the
  // focused input both go by it.
  shell::focus_field(app.shell, field(FieldKind::Url));
  // A URL of 18 bytes passes {true, 0, 18}, its whole length; an empty one passes {false, 0, 0},
  // as it has nothing to select.
  auto text = app.services.text_input->text_input_for_field(
      app, static_cast<std::uint64_t>(FieldKind::Url), 0);
  if (text)
    shell::place_focused_caret(app, {!text->empty(), 0, text->size()});
  // The URL's own input takes the keys at once, its text selected: keys typed before the next
  // frame would otherwise reach the root and be lost.
  auto *inputs = app_text_input(app);
  // A ring left on a control goes: the keyboard is in the field.
  if (window)
    window->set_keyboard_stop(std::nullopt);
  if (auto input = inputs ? inputs->focused_input(app) : std::nullopt; input && window) {
    input->read().focus_handle.focus(*window);
    return "focus_url";
  }
  // With no input element to focus, the root takes the window focus, while the shell's focused
  // field is still the URL.
  focus_root(app, window);
  return "focus_url";
}

std::string_view run_case(SelvorApp &app, AppActionIndex index, gui::Window *window, gui::App &cx,
                          bool &handled) {
  // Set before the switch, so a case touches it only when it may not have acted. The names
  // returned are string literals because DispatchResult keeps just a view: a string built in here
  // would be gone by the time the caller reads it.
  handled = true;
  auto &s = app.shell;
  auto &x = app.services;
  switch (index) {
  case 0:
    return close_tab(app);
  case 1:
    // Its tab goes too when another tab is the one shown.
    if (s.tabs.git_graph_tab_open)
      x.git->close_git_graph_page(app);
    return shell::close_all_tabs_asking(app) ? "close_all_tabs" : "ask_close_all_tabs";
  case 2:
    x.window_shell->save_request_to_collection(app, s.tabs.active_request_tab_id);
    return "save_request_to_collection";
  case 3:
    return save_all_tabs(app);
  case 4:
    shell::reopen_last_closed_tab(s);
    return "reopen_last_closed_tab";
  case 6:
    shell::switch_to_last_tab(s);
    return "switch_to_last_tab";
  case 7:
    shell::cycle_tab(s, -1);
    return "cycle_tab -1";
  case 8:
    shell::cycle_tab(s, +1);
    return "cycle_tab +1";
  case 9:
    shell::move_active_tab(s, -1);
    return "move_active_tab -1";
  case 10:
    shell::move_active_tab(s, +1);
    return "move_active_tab +1";
  case 11:
    return sidebar_search_target(app, window);
  case 14:
    shell::duplicate_active_tab(s);
    return "clone_active_tab";
  case 15:
    // When no rename begins, the action counts as not handled and names no operation.
    handled = x.sidebar->begin_selected_rename(app);
    return handled ? "begin_rename" : "";
  case 16:
    app.layout.sidebar_collapsed = !app.layout.sidebar_collapsed;
    // Drag and hover state refer to the sidebar as it stood before the toggle, so they are cleared
    // with it. A focus in its search field moves to the active tab, or keys would go to a field
    // that is hidden.
    app.layout.panel_drag.reset();
    s.animations.sidebar_hover_row.clear();
    s.animations.sidebar_list_hover = {};
    if (dispatch_focused_is(app, FieldKind::SidebarSearch))
      shell::focus_active_tab(s);
    save(app);
    return "collapse_sidebar";
  case 17:
    x.requests->send_request(app);
    return "send_request";
  case 18:
    app.response_side_by_side = !app.response_side_by_side;
    save(app);
    return "change_layout";
  case 19:
    return focus_url(app, window);
  case 20:
    shell::select_request_panel(s, shell::request_panel_cookies, dispatch_now_ms());
    return "select_request_panel 7";
  case 21:
    x.sidebar->open_collection_folder(app);
    return "open_collection_folder";
  case 22:
    x.onboarding->start_import(app);
    return "start_import";
  case 23:
    // The toggle comes first: the test below reads the new state, so closing the panel does not
    // move the focus.
    x.sidebar->toggle_environment_panel(app);
    // Opened, the panel takes the keyboard, on its chosen tier.
    if (window && app.layout.env_panel_open) {
      shell::drop_focus(app.shell);
      shell::ring_on_element_once_drawn(*window, "env-tab-");
    }
    return "toggle_environment_panel";
  case 24:
    shell::new_request_tab(s);
    return "new_request_tab";
  case 25:
    return global_search(app);
  case 26:
    x.window_shell->toggle_code_panel(app);
    return "toggle_code_panel";
  case 27:
    if (s.overlays.theme_selector_open) {
      // A second press backs out of the selector; it does not confirm the highlighted theme.
      x.themes->cancel_theme_selection(app);
      return "cancel_theme_selection";
    }
    x.themes->open_theme_selector(app);
    return "open_theme_selector";
  case 28: {
    std::string label = app.keymap ? app.keymap->shortcut_labels[28] : std::string();
    set_status(app, "Terminal shortcut triggered (" + label + ")");
    return "open_terminal";
  }
  case 32:
    x.window_shell->toggle_settings(app);
    return "toggle_settings";
  case 33:
    // The result is not looked at: "quit" names the request, even when a sync holds it back.
    request_app_quit(app, cx);
    return "quit";
  default:
    // 5, 12, 13, 29, 30, 31: the root key handler takes their key presses.
    handled = false;
    return "";
  }
}

} // namespace

bool root_key_handler_owns_keyboard(const SelvorApp &app) {
  auto &x = app.services;
  // The next key is the binding being recorded and must not run the action it belongs to now.
  if (app.recording_shortcut != no_app_action)
    return true;
  if (x.git->picker_open(app))
    return true;
  for (FieldKind k : {FieldKind::GitCommitMessage, FieldKind::GitChanges, FieldKind::GitPickerQuery,
                      FieldKind::GitGraphSearch})
    if (dispatch_focused_is(app, k))
      return true;
  // The diff page claims the keyboard only while no field has the focus; the git panel and the
  // graph page, tested next, claim it whatever is focused.
  if (app.shell.focus.focused_field.is_none() && app.shell.tabs.project_diff_page_shown)
    return true;
  if (x.git->panel_visible(app))
    return true;
  return app.shell.tabs.git_graph_page_shown;
}

DispatchResult dispatch_app_action(SelvorApp &app, AppActionIndex index, gui::Window *window,
                                   gui::App &cx) {
  DispatchResult r;
  // The settings overlay takes the keys: a shortcut meant for the window behind it (a new tab,
  // a send) would act where the user cannot see it. Its own toggle and quit still run.
  if (app.shell.overlays.settings_open && index != 32 && index != 33) {
    // A held action counts as handled, so that the caller does not take the key for an unused one;
    // the operation tells which cover held it.
    r.handled = true;
    r.operation = "held_by_settings";
    return r;
  }
  // The welcome page covers the request page: its tabs and sends are out of reach too.
  if (shell::welcome_page_shown(app) && shell::acts_on_request_page(app_action_full_name(index))) {
    r.handled = true;
    r.operation = "held_by_welcome_page";
    return r;
  }
  // run_case writes r.handled through its reference parameter. Index 5, for example, comes back as
  // false with an empty operation.
  r.operation = run_case(app, index, window, cx, r.handled);
  return r;
}

bool request_app_quit(SelvorApp &app, gui::App &cx, bool quit_now) {
  auto &sync = *app.services.git_sync;
  // Tested first, so asking again while a quit waits does not start a second hold.
  if (sync.quit_pending(app))
    return false;
  if (sync.hold_quit_for_sync(app))
    return false;
  // With quit_now false both checks still run, and true comes back without cx.quit() having been
  // called; ending the application is then up to the caller.
  if (quit_now)
    cx.quit();
  return true;
}

} // namespace selvor
