/*
 * Decides who takes a key press by trying stages in a fixed order and returning at the first one
 * that takes it. A helper passes the key on by returning an empty optional or a KeyOutcome of
 * stage 0; shortcut recording is the exception and takes whatever it is given. The stages share
 * the SelvorApp state, above all the focused field, so a field covered by the welcome page is
 * dropped before the later stages read the focus. Sidebar row keys come before the bound actions
 * and the Ctrl keys, and whatever is left goes to the focused field.
 */
#include "app/dispatch/root_key_handler.h"

#include "app/dispatch/app_action_dispatch.h"
#include "app/dispatch/focused_field_keys.h"
#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/services/window_shell_services.h"
#include "features/git/git_repository_services.h"
#include "features/git/menu_nav.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sync/git_sync_services.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/keymap/keymap.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "keymap/key_shortcut.h"
#include "keymap/shortcut_table.h"
#include "shell/focus.h"
#include "shell/keyboard_focus.h"
#include "shell/main_area.h"
#include "shell/tabs.h"

#include <chrono>

namespace selvor {
namespace {

// The stage must not be 0, since KeyOutcome::handled() reads 0 as a key nobody took.
KeyOutcome took(int stage, std::string op) { return KeyOutcome{stage, std::move(op)}; }

// A FieldId that is none never matches, whatever its kind holds.
bool root_keys_focused_is(const SelvorApp &app, FieldKind kind) {
  const FieldId f = app.shell.focus.focused_field;
  return !f.is_none() && f.kind == kind;
}

// Wall clock time in milliseconds since the Unix epoch, passed along when a request panel is
// selected.
std::int64_t root_keys_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Each path answers stage 1, so while recording is on no key reaches the git views, a field or a
// bound action. Escape ends the recording and so cannot itself be recorded. An ignored or refused
// key leaves recording_shortcut set, and the next press is another try.
KeyOutcome record_shortcut(const RootKey &key) {
  SelvorApp &app = key.app;
  const auto &k = key.event.keystroke;
  if (k.key == "escape") {
    app.recording_shortcut = no_app_action;
    app.recording_message.clear();
    return took(1, "stop_recording");
  }
  auto shortcut = keystroke_from_event(k);
  if (!shortcut)
    return took(1, "record_ignored");
  if (!app.keymap)
    return took(1, "record_ignored");
  // A returned message means the shortcut was refused: the message is kept for display and the
  // overrides stay as they were.
  if (auto message =
          validate_shortcut(app.keymap->shortcut_overrides, app.recording_shortcut, *shortcut)) {
    app.recording_message = *message;
    return took(1, "record_refused");
  }
  // The override and last_recorded both read recording_shortcut, so they must be written before it
  // is reset to no_app_action below.
  set_shortcut_override(app.keymap->shortcut_overrides, app.recording_shortcut, *shortcut);
  app.last_recorded = {app.recording_shortcut, key.cx.foreground().now()};
  app.recording_shortcut = no_app_action;
  app.recording_message.clear();
  // The reload comes after the override is stored, so that the new shortcut is there to be read;
  // the save then follows with recording already off.
  reload_keymap(app);
  app.services.storage->save_profile_tree(app);
  return took(1, "set_shortcut_override");
}

// The first application action bound to this single keystroke along the focused element's
// contexts, as the window itself matched it.
std::optional<AppActionIndex> bound_app_action(const RootKey &key) {
  // Without a window there is no focused element to ask, so the path is made of the default
  // context and "Workspace". If "Workspace" does not parse, the path stays empty.
  std::vector<gui::KeyContext> path;
  if (key.window)
    path = key.window->focused_key_contexts();
  else if (auto root = gui::KeyContext::parse("Workspace"))
    path = {gui::KeyContext::with_defaults(), *root};
  gui::Keystroke typed = key.event.keystroke;
  auto match = key.cx.keymap().match(std::span(&typed, 1), path);
  // Bindings to actions outside the application's own table are skipped, so the first application
  // action in match order wins even when another kind of binding precedes it.
  for (const auto *binding : match.bindings) {
    AppActionIndex index = app_action_index_of(binding->action());
    if (index != no_app_action)
      return index;
  }
  return std::nullopt;
}

void copy_to_clipboard(const RootKey &key, const std::string &text) {
  key.cx.platform().write_to_clipboard(text);
}

// The caller has already checked that Control is held without Alt or Function; Shift is checked
// here key by key. An empty outcome at the end lets the key go on to the focused field.
KeyOutcome ctrl_shortcuts(const RootKey &key) {
  SelvorApp &app = key.app;
  auto &x = app.services;
  const auto &k = key.event.keystroke;
  const auto &m = k.modifiers;
  const std::string &name = k.key;
  const bool field_focused = !app.shell.focus.focused_field.is_none();
  // Behind the settings overlay only the editing keys of its own fields act.
  if (app.shell.overlays.settings_open && name != "a" && name != "c" && name != "v" &&
      name != "x" && name != "z" && name != "y")
    return took(7, "held_by_settings");
  // Digits 1 to 9 become positions 0 to 8: Ctrl+3 gives '3' - '1' = 2, the third tab. Ctrl+0 and
  // digits with Shift are not taken here.
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '9' && !m.shift) {
    size_t position = static_cast<size_t>(name[0] - '1');
    shell::select_tab_by_index(app.shell, position);
    return took(7, "activate_tab_at " + std::to_string(position));
  }
  if (name == "a") {
    // The response body is selected only when no field has the focus and the body tab is shown;
    // otherwise the command goes to the text input service.
    if (field_focused || app.response_panel != ResponsePanelTab::body) {
      x.text_input->edit(app, FieldEdit::select_all);
      return took(7, "select_all");
    }
    x.requests->select_all_response_body(app);
    return took(7, "select_all_response_body");
  }
  if (name == "c") {
    // Copy looks for a source in order: the selected text of a field, the response, then the
    // generated code. An empty field selection counts as none, so it does not block the later
    // sources.
    if (auto text = x.text_input->selected_text(app); text && !text->empty()) {
      copy_to_clipboard(key, *text);
      return took(7, "copy_selection");
    }
    // The response is tried when it has a selection, or when its body tab is shown with no field
    // focused. If its copy reports false, the generated code still gets its turn.
    bool response = x.requests->response_has_selection(app) ||
                    (!field_focused && app.response_panel == ResponsePanelTab::body);
    if (response && x.requests->copy_response_selection(app, key.cx))
      return took(7, "copy_response_selection");
    // Generated code carries the request's credentials: copy it only while it is on screen.
    if (app.layout.code_panel_open) {
      x.window_shell->copy_generated_code(app, key.cx);
      return took(7, "copy_generated_code");
    }
    // Still a handled outcome, so a Ctrl+C with nothing to copy does not go on to the focused
    // field's stage.
    return took(7, "nothing_to_copy");
  }
  if (name == "f" && m.shift) {
    if (root_keys_focused_is(app, FieldKind::BodySearch) ||
        root_keys_focused_is(app, FieldKind::Body)) {
      // From the body field or its search field, the search stays in the request: the body panel
      // is selected first, then its search field gets the focus. From anywhere else the search
      // goes to the response, which is switched to its body tab.
      shell::select_request_panel(app.shell, shell::request_panel_body, root_keys_now_ms());
      x.text_input->focus_body_search(app);
      if (key.window)
        app.shell.root_focus.focus(*key.window);
      return took(7, "focus_body_search");
    }
    app.response_panel = ResponsePanelTab::body;
    x.storage->save_profile_tree(app);
    x.requests->focus_response_search(app);
    if (key.window)
      app.shell.root_focus.focus(*key.window);
    return took(7, "focus_response_search");
  }
  if (name == "v") {
    x.text_input->paste_clipboard(app, key.cx);
    return took(7, "paste_clipboard");
  }
  if (name == "x") {
    auto text = x.text_input->selected_text(app);
    // Leaving here keeps the clipboard as it was and avoids a delete_forward with nothing
    // selected. With a selection, the text is copied before the edit.
    if (!text || text->empty())
      return took(7, "nothing_to_cut");
    copy_to_clipboard(key, *text);
    x.text_input->edit(app, FieldEdit::delete_forward);
    return took(7, "cut_selection");
  }
  if (name == "z" && !m.shift) {
    x.text_input->edit(app, FieldEdit::undo);
    return took(7, "undo");
  }
  // Shift turns Ctrl+Z into redo, while Ctrl+Y redoes with or without Shift.
  if ((name == "z" && m.shift) || name == "y") {
    x.text_input->edit(app, FieldEdit::redo);
    return took(7, "redo");
  }
  if (name == "[" || name == "{" || name == "]" || name == "}") {
    // Adding 7 modulo 8 is one step back without going negative: from panel 0, (0 + 7) % 8 = 7.
    // Forward from 7, (7 + 1) % 8 = 0, so both ends wrap. The braces are matched too, for layouts
    // that report the shifted character.
    int delta = (name == "[" || name == "{") ? 7 : 1;
    auto panel = static_cast<std::uint8_t>((app.shell.menus.request_panel + delta) % 8);
    shell::select_request_panel(app.shell, panel, root_keys_now_ms());
    return took(7, "select_request_panel " + std::to_string(panel));
  }
  if (name == "tab") {
    shell::cycle_tab(app.shell, m.shift ? -1 : +1);
    return took(7, m.shift ? "cycle_tab -1" : "cycle_tab +1");
  }
  // Taken only when the sidebar reports that it asked; otherwise Ctrl+Delete falls through to the
  // focused field.
  if (name == "delete" && x.sidebar->ask_delete_selected(app))
    return took(7, "ask_delete");
  return {};
}

// F6 and Shift+F6 go between the panes, Ctrl+Enter sends. On a sidebar row: F2 renames the row,
// Delete and Ctrl+Delete ask to delete it, the Menu key and Shift+F10 open its menu.
std::optional<std::string> window_control_key(const RootKey &key) {
  // Needs a window: key.window is dereferenced unchecked, so the caller tests it first. An empty
  // result means the key was not taken and later stages may have it.
  const auto &k = key.event.keystroke;
  const auto &m = k.modifiers;
  if (m.alt || m.platform || m.function)
    return std::nullopt;
  SelvorApp &app = key.app;
  if (k.key == "f6" && !m.control) {
    if (shell::move_between_panes(app, *key.window, key.self, m.shift))
      return std::string(m.shift ? "focus_previous_pane" : "focus_next_pane");
    // No pane took the move, so F6 stays free for a binding or a later stage.
    return std::nullopt;
  }
  // Ctrl+Enter sends from any control of the request page, as it does from its fields.
  if (k.key == "enter" && m.control && !m.shift && app.shell.focus.focused_field.is_none() &&
      !shell::welcome_page_shown(app) && !app.shell.overlays.settings_open &&
      key.window->keyboard_ring_shown() && ui::main_page(app) == ui::MainPage::request) {
    app.services.requests->send_request(app);
    return std::string("send_request");
  }
  const bool plain = !m.control && !m.shift;
  // Stays empty for the menu keys, which name no action to run on the row; rename and delete each
  // set one.
  std::function<void(SelvorApp &)> then;
  std::string op;
  if (plain && k.key == "f2") {
    // The row's menu only named the row: the rename field is what is left open.
    then = [](SelvorApp &a) {
      if (a.services.sidebar->begin_selected_rename(a))
        (void)shell::close_pop_up_menus(a.shell);
    };
    op = "rename_focused_row";
  } else if (k.key == "delete" && !m.shift) {
    // Control is not excluded, so Delete and Ctrl+Delete both get here; Shift+Delete does not.
    then = [](SelvorApp &a) { (void)a.services.sidebar->ask_delete_selected(a); };
    op = "ask_delete_focused_row";
  } else if ((plain && k.key == "menu") || (m.shift && !m.control && k.key == "f10")) {
    op = "open_row_menu";
  } else {
    return std::nullopt;
  }
  // When no row is acted on, the key is passed on. That is how Delete still reaches a text field,
  // and Ctrl+Delete the fixed Ctrl shortcuts.
  if (!shell::act_on_focused_row(key.app, *key.window, key.self, std::move(then)))
    return std::nullopt;
  return op;
}

} // namespace

// The order of the tests decides conflicts: a key that means something to two stages goes to the
// earlier one. Stages that need a window are skipped when key.window is null.
KeyOutcome handle_root_key_down(const RootKey &key) {
  SelvorApp &app = key.app;
  const auto &k = key.event.keystroke;
  // 1. Shortcut recording takes every key.
  if (app.recording_shortcut != no_app_action)
    return record_shortcut(key);
  // 2 to 5. The git views' own keys.
  if (auto op = app.services.git->handle_git_key(app, key.event))
    return took(2, std::string(*op));
  if (const auto &m = k.modifiers;
      app.services.git_sync &&
      collection_git::handle_menu_nav_key(app, {k.key, m.control, m.alt, m.platform},
                                          app.services.git_sync->sync_panel_has_open_selector(app)))
    return took(2, "sync_menu_nav");
  // Nothing reaches a field of the page the welcome page covers.
  (void)shell::drop_covered_field(app);
  // The keys of a sidebar row the keyboard is on act on that row, not on the open request.
  if (key.window)
    if (auto op = window_control_key(key))
      return took(6, std::move(*op));
  // The keyboard's own focus on a control: Tab from outside a field, Space and Enter press.
  if (key.window)
    if (auto op = shell::keyboard_focus_key(app, *key.window, key.self, k))
      return took(6, std::move(*op));
  // 6. Application shortcuts, while the listener leaves them to this handler.
  if (root_key_handler_owns_keyboard(app))
    if (auto index = bound_app_action(key)) {
      // An action that reports itself unhandled does not use up the key: the fixed Ctrl shortcuts
      // and the focused field are still tried.
      auto r = dispatch_app_action(app, *index, key.window, key.cx);
      if (r.handled)
        return took(6, std::string(app_action_full_name(*index)));
    }
  // 7. Fixed Ctrl shortcuts.
  if (k.modifiers.control && !k.modifiers.alt && !k.modifiers.function)
    if (auto r = ctrl_shortcuts(key); r.handled())
      return r;
  // 8. The focused field.
  return handle_focused_field_key(key);
}

} // namespace selvor
