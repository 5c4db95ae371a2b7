/*
 * Handles a key press for the field the shell has focused and for the dialogs and popups open over
 * it. handle_focused_field_key tests the key name branch by branch; an outcome made by took means
 * the key is used up, an empty one leaves it to others. Enter and Escape run through chains of
 * open overlays in which the first match wins, so the order of the tests decides what a press
 * reaches. Arrows and Tab ask the popups and the focused kind's row in the field table before they
 * move the caret or the focus.
 */
#include "app/dispatch/focused_field_keys.h"

#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/services/updates_crash_services.h"
#include "app/services/window_shell_services.h"
#include "app/text_input/app_text_input.h"
#include "features/environments/env_rows.h"
#include "features/environments/environment_actions.h"
#include "features/git/git_modals.h"
#include "features/git/git_repository_services.h"
#include "features/import/import_dialogs.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/send/local_files_ask.h"
#include "features/settings/settings_subforms.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sync/env_dialog.h"
#include "features/sync/git_sync_services.h"
#include "features/sync/sync_panel_services.h"
#include "features/themes/theme_services.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/window/window.h"
#include "keymap/key_shortcut.h"
#include "keymap/shortcut_table.h"
#include "shell/field_kinds.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/keyboard_focus.h"

#include <algorithm>
#include <initializer_list>

namespace selvor {
namespace {

using gui::Instant;

// Marks the key as taken and names what ran. Returning an empty KeyOutcome instead lets the key go
// on to whoever handles it next.
KeyOutcome took(std::string op) { return KeyOutcome{8, std::move(op)}; }

// Returns a copy, so a value kept by a caller does not follow a later change of focus.
FieldId focused(const SelvorApp &app) { return app.shell.focus.focused_field; }
bool field_keys_focused_is(const SelvorApp &app, FieldKind kind) {
  return !focused(app).is_none() && focused(app).kind == kind;
}
// True when the key pressed is the function key that Send Request is bound to. With the action
// rebound to F9, F9 gives true and F5 false; a binding that is no function key, such as Enter with
// Ctrl, is refused by the first test and left to other handlers.
bool is_send_function_key(const SelvorApp &app, const gui::Keystroke &k) {
  auto pressed = keystroke_from_event(k);
  if (!pressed || !is_function_key(pressed->key))
    return false;
  // Looked up once and kept for the life of the process, as the name never changes.
  static const auto send = app_action_from_name("selvor::SendRequest");
  // Without a keymap, or if the action name is not known, plain F5 stands in as the binding.
  if (!app.keymap || !send)
    return *pressed == KeyShortcut{"f5"};
  return shortcut_for_action(app.keymap->shortcut_overrides, *send) == *pressed;
}

// Dropping the focus leaves completion popups open, so they are closed here too: a popup without
// its field would still catch Enter, Tab and the arrows, which test for popups early.
void clear_focus(SelvorApp &app) {
  shell::drop_focus(app.shell);
  for (int popup = 0; popup < 3; ++popup)
    if (app.services.text_input->completion_open(app, popup))
      app.services.text_input->close_completion(app, popup);
}

// A double-press confirmation: confirm with Ctrl or within the window of the arming press,
// else arm it and let a timer disarm it again.
template <class Pending, class Confirm>
KeyOutcome double_press(const RootKey &key, std::optional<Instant> SelvorApp::*armed,
                        Pending pending_record, Confirm confirm, std::string confirm_name,
                        std::string arm_name) {
  // confirm is run before this function returns and may capture the caller's locals by reference.
  // pending_record is copied into the timer and runs again later, so it must capture nothing
  // local; for the same reason armed is a pointer to member, applied to whichever app the timer is
  // given.
  SelvorApp &app = key.app;
  Instant now = key.cx.foreground().now();
  auto &at = app.*armed;
  // The limit is inclusive: a second press exactly double_press_window after the first still
  // confirms. With Ctrl held, no arming press is needed.
  if (key.event.keystroke.modifiers.control || (at && now - *at <= double_press_window)) {
    // Disarmed before the action runs, so another Enter afterwards starts from an unarmed state.
    at.reset();
    confirm();
    return took(std::move(confirm_name));
  }
  at = now;
  // Remembers which record was armed, so the timer can tell whether the same question is still
  // open.
  auto record = pending_record(app);
  // Due when the confirming window ends. The app is reached through self.update, whose result is
  // ignored: if the update cannot run, there is nothing left to disarm.
  key.cx.foreground().post_at(now + double_press_window,
                              [self = key.self, armed, now, record, pending_record] {
                                (void)self.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                                  // Disarms only what this very press armed. If the question was
                                  // cancelled and armed again at a later time, the stored time
                                  // differs from now, and the older timer leaves the newer arming
                                  // alone.
                                  if (pending_record(a) == record && a.*armed == now) {
                                    (a.*armed).reset();
                                    // The armed state has changed with no key press behind it, so
                                    // a redraw has to be asked for.
                                    cx.notify();
                                  }
                                });
                              });
  return took(std::move(arm_name));
}

// Enter, Ctrl+Enter and Shift+Enter go to the focused field's own keys, given by the feature
// that owns its kind.
KeyOutcome enter_by_field(const RootKey &key) {
  SelvorApp &app = key.app;
  auto &x = app.services;
  const auto &m = key.event.keystroke.modifiers;
  // A kind may have no Enter handler, and a handler may decline by returning null; in both cases
  // the key goes on to the tests below. A non-null result is the name of what was done.
  if (!focused(app).is_none())
    if (const auto enter = shell::field_kind_row(focused(app).kind).enter)
      if (const char *done = enter(app, {m.control, m.shift}))
        return took(done);
  if (app.shell.overlays.yaak_key_prompt_open) {
    shell::confirm_yaak_key_prompt(app);
    return took("import_yaak_workspaces");
  }
  if (x.git->history_keys_active(app)) {
    x.git->open_selected_commit_diff(app);
    return took("open_selected_commit_diff");
  }
  // Enter is reported as taken even when nothing answered it, so it does not travel on from here.
  return took("nothing");
}

// Each test returns at once, so one Enter answers one dialog. The confirmations of deleting and
// unlinking come before completion popups and switchers, and the focused field gets the key only
// when none of these is open.
KeyOutcome enter_chain(const RootKey &key) {
  SelvorApp &app = key.app;
  auto &x = app.services;
  auto &o = app.shell.overlays;
  if (o.import_report_open) {
    o.import_report_open = false;
    return took("close_import_report");
  }
  if (x.git_sync->sync_dialog_open(app)) {
    x.git_sync->confirm_sync_dialog(app);
    return took("confirm_sync_dialog");
  }
  // The first lambda gives the record in question and is asked again by the timer; the second does
  // the deletion once it is confirmed.
  if (o.pending_delete)
    return double_press(
        key, &SelvorApp::pending_delete_armed_at,
        [](const SelvorApp &a) { return a.shell.overlays.pending_delete; },
        [&] { x.window_shell->confirm_pending_delete(app); }, "confirm_pending_delete",
        "arm_pending_delete");
  if (o.pending_delete_collection)
    return double_press(
        key, &SelvorApp::pending_collection_delete_armed_at,
        [](const SelvorApp &a) { return a.shell.overlays.pending_delete_collection; },
        [&] {
          // The id is copied out of the optional, because the call gets the whole app and could
          // reset the optional while still using the id.
          auto id = *o.pending_delete_collection;
          x.sidebar->delete_collection(app, id);
        },
        "delete_collection", "arm_collection_delete");
  if (o.pending_unlink_collection)
    return double_press(
        key, &SelvorApp::pending_unlink_armed_at,
        [](const SelvorApp &a) { return a.shell.overlays.pending_unlink_collection; },
        [&] {
          // Copied for the same reason as the id of a collection to delete.
          auto id = *o.pending_unlink_collection;
          x.sidebar->unlink_collection(app, id);
        },
        "unlink_collection", "arm_unlink");
  // Popups 0 and 1 accept their choice with Enter. Popup 2 is not asked here, though Escape closes
  // it as well.
  for (int popup = 0; popup < 2; ++popup)
    if (x.text_input->completion_open(app, popup)) {
      x.text_input->accept_completion(app, popup);
      return took(popup == 0 ? "accept_template_completion" : "accept_script_completion");
    }
  if (o.open_collection_choice) {
    x.sidebar->confirm_open_collection(app);
    return took("confirm_open_collection");
  }
  if (o.theme_selector_open) {
    x.themes->confirm_theme_selection(app);
    return took("confirm_theme_selection");
  }
  if (o.workspace_switcher_open) {
    x.window_shell->confirm_workspace_switcher(app);
    return took("confirm_workspace_switcher");
  }
  if (o.env_switcher_open) {
    x.sidebar->confirm_environment_switcher(app);
    return took("confirm_environment_switcher");
  }
  if (o.project_picker_open) {
    x.sidebar->confirm_collection_picker(app);
    return took("confirm_collection_picker");
  }
  // The git operation that cannot be undone runs only while no other git modal is in front.
  if (shell::git_confirmation_shown(app) && !shell::credential_modal_shown(app) &&
      !shell::stash_modal_shown(app) && !o.commit_modal_open && !o.remote_log_open) {
    // Reached only on a plain pass through all the tests above, so a popup or switcher that is
    // open gets the Enter before this operation does.
    shell::confirm_git_confirmation(app);
    return took("run_git_confirmation");
  }
  return enter_by_field(key);
}

// open and creating refer to the flags in the overlay state, so the caller's overlay changes
// directly. creating may be null for a switcher that cannot create entries. The query is cleared
// for the next opening, and the focus is given up only if it was in this search field.
void close_switcher(SelvorApp &app, bool &open, bool *creating, FieldKind search) {
  open = false;
  if (creating)
    *creating = false;
  app.shell.field_texts[search].clear();
  if (field_keys_focused_is(app, search))
    clear_focus(app);
}

// Each press undoes one thing, from the top down. With a completion popup open over the theme
// selector, the first Escape closes the popup and the second cancels the selection. A new overlay
// needs a place here that matches where it is drawn, or Escape would close something beneath it.
KeyOutcome escape_chain(const RootKey &key) {
  SelvorApp &app = key.app;
  auto &x = app.services;
  auto &o = app.shell.overlays;
  if (o.pending_delete) {
    x.window_shell->cancel_pending_delete(app);
    return took("cancel_pending_delete");
  }
  // The question before a send that reads files of this computer: Escape answers Cancel.
  if (app.sends.local_files.ask) {
    send::cancel_local_files(app);
    return took("cancel_local_files");
  }
  // All of the popups that clear_focus knows are asked here, one more than Enter accepts.
  for (int popup = 0; popup < 3; ++popup)
    if (x.text_input->completion_open(app, popup)) {
      x.text_input->close_completion(app, popup);
      return took("close_completion");
    }
  // A pop-up menu lies above every panel and page: it goes before what lies under it.
  if (shell::close_pop_up_menus(app.shell))
    return took("close_menu");
  if (o.open_collection_choice) {
    x.sidebar->cancel_open_collection(app);
    return took("cancel_open_collection");
  }
  // Cancelling goes through the theme service and not just the flag, the same way as the action
  // that toggles the selector.
  if (o.theme_selector_open) {
    x.themes->cancel_theme_selection(app);
    return took("cancel_theme_selection");
  }
  if (o.workspace_switcher_open) {
    close_switcher(app, o.workspace_switcher_open, &o.workspace_switcher_creating,
                   FieldKind::WorkspaceSearch);
    return took("close_workspace_switcher");
  }
  if (o.env_switcher_open) {
    close_switcher(app, o.env_switcher_open, &o.env_switcher_creating,
                   FieldKind::EnvironmentSearch);
    return took("close_environment_switcher");
  }
  if (o.project_picker_open) {
    // The picker has no creating state, hence the null. Its highlight is kept with the menus and
    // goes back to the first row.
    close_switcher(app, o.project_picker_open, nullptr, FieldKind::ProjectPickerSearch);
    app.shell.menus.menu_highlight = 0;
    return took("close_project_picker");
  }
  // The sync's encryption dialog is modal like the prompts below it: Escape closes it first.
  if (shell::env_encryption_dialog_shown(app)) {
    sync::dismiss_env_dialog(app);
    return took("dismiss_env_dialog");
  }
  if (x.git_sync->sync_secret_prompt_shown(app)) {
    x.git_sync->cancel_sync_operation(app);
    return took("cancel_sync_operation");
  }
  if (shell::credential_modal_shown(app)) {
    shell::cancel_git_prompt(app);
    return took("cancel_credential_prompt");
  }
  if (o.remote_log_open) {
    o.remote_log_open = false;
    return took("close_git_output");
  }
  if (shell::stash_modal_shown(app)) {
    shell::cancel_stash_modal(app);
    return took("close_stash_modal");
  }
  if (o.commit_modal_open) {
    // A picker opened from the commit dialog closes first and the focus returns to the message, so
    // the dialog stays; the next Escape closes the dialog itself.
    if (x.git->picker_open(app)) {
      x.git->close_git_picker(app);
      shell::focus_field(app.shell, field(FieldKind::GitCommitMessage));
      return took("close_git_picker");
    }
    x.git->close_commit_modal(app);
    return took("close_commit_modal");
  }
  if (shell::git_confirmation_shown(app)) {
    shell::cancel_git_confirmation(app);
    return took("dismiss_git_confirmation");
  }
  if (x.git_sync->sync_panel_has_open_selector(app)) {
    x.git_sync->close_sync_panel_selector(app);
    return took("close_sync_panel_selector");
  }
  if (o.about_open) {
    o.about_open = false;
    return took("close_about");
  }
  if (o.import_report_open) {
    o.import_report_open = false;
    return took("close_import_report");
  }
  // The focused field's own Escape, now that nothing lies above it.
  if (!focused(app).is_none())
    if (const auto escape = shell::field_kind_row(focused(app).kind).escape)
      if (const char *done = escape(app))
        return took(done);
  // Settings are left step by step. With no sub-form open the overlay closes. In form 0 a running
  // operation is cancelled and the form stays; otherwise Escape goes back one level.
  if (o.settings_open) {
    auto form = x.themes->settings_sub_form(app);
    if (!form) {
      x.window_shell->toggle_settings(app);
      return took("toggle_settings");
    }
    if (*form == 0 && x.themes->settings_form_operation_running(app)) {
      x.themes->cancel_settings_form_operation(app);
      return took("cancel_settings_form_operation");
    }
    x.window_shell->settings_navigate_back(app);
    return took("settings_navigate_back");
  }
  if (o.feedback_open) {
    x.updates_crash->close_feedback_form(app);
    return took("close_feedback_form");
  }
  // The focus is dropped only if its field belongs to this panel; a field elsewhere keeps it. The
  // profile tree is saved so that the closed panel is remembered.
  if (app.layout.env_panel_open) {
    app.layout.env_panel_open = false;
    if (!focused(app).is_none() && shell::field_kind_row(focused(app).kind).in_env_panel)
      clear_focus(app);
    x.storage->save_profile_tree(app);
    return took("close_environment_panel");
  }
  if (app.shell.menus.scripts_scope_menu_open) {
    app.shell.menus.scripts_scope_menu_open = false;
    return took("close_scope_menu");
  }
  if (app.layout.shared_scripts_panel_open) {
    x.sidebar->close_shared_script_editor(app);
    return took("close_shared_script_editor");
  }
  if (o.open_collection_flow) {
    x.sidebar->cancel_open_collection(app);
    return took("cancel_open_collection");
  }
  if (o.close_sync_prompt) {
    x.git_sync->dismiss_sync_before_close_prompt(app);
    return took("dismiss_sync_before_close_prompt");
  }
  if (x.git_sync->quit_waits_for_sync(app)) {
    x.git_sync->cancel_waiting_quit(app);
    return took("cancel_waiting_quit");
  }
  if (x.onboarding->import_running(app)) {
    x.onboarding->cancel_import(app);
    return took("cancel_import");
  }
  if (o.yaak_key_prompt_open) {
    o.yaak_key_prompt_open = false;
    if (field_keys_focused_is(app, FieldKind::YaakWorkspaceKey))
      clear_focus(app);
    return took("close_yaak_key_prompt");
  }
  // The armed times are reset together with the questions. Otherwise a new question opened within
  // double_press_window of the old press would be confirmed by its first Enter.
  if (o.pending_delete_collection || o.pending_unlink_collection) {
    o.pending_delete_collection.reset();
    o.pending_unlink_collection.reset();
    app.pending_collection_delete_armed_at.reset();
    app.pending_unlink_armed_at.reset();
    return took("disarm_collection_confirmation");
  }
  if (o.disk_conflict) {
    x.sidebar->dismiss_disk_conflict(app);
    return took("dismiss_disk_conflict");
  }
  // Tries and tests in one call: false means no rename was under way, and the chain goes on.
  if (x.sidebar->cancel_rename(app))
    return took("cancel_rename");
  if (x.git->picker_open(app)) {
    x.git->close_git_picker(app);
    return took("close_git_picker");
  }
  if (x.git->panel_has_open_state(app)) {
    x.git->reset_project_diff(app);
    return took("reset_project_diff");
  }
  // A running request is cancelled only after everything tested above has been found closed, so an
  // Escape meant for a dialog does not stop a send.
  if (x.requests->is_active_tab_sending(app)) {
    x.requests->cancel_active_request(app);
    return took("cancel_active_request");
  }
  if (shell::dismiss_overlays(app.shell))
    return took("dismiss_overlays");
  // The end of the chain: with nothing left to close, Escape leaves the field. The key is taken
  // here too, so Escape never comes back as unused.
  x.text_input->blur_focused_input(app);
  return took("blur_focused_input");
}

// Tab past the last cell of a row list stays in the list: a new row takes the focus (an empty
// key, nothing to overwrite), never a field elsewhere whose whole text would be selected for
// the next keys to replace. Nothing when the step stays inside the list or the focused field
// is in none; shift-Tab walks back out as it came in.
KeyOutcome tab_past_list_end(SelvorApp &app) {
  // Take two rows of two cells followed by the URL, in the order k0, v0, k1, v1, URL. From v0 the
  // next stop is k1, still in the list, so Tab is not taken here. From v1 the next stop is the
  // URL, so v1 is the end of the list and the rules below decide.
  const FieldId here = focused(app);
  const shell::FieldKindRow &list = shell::field_kind_row(here.kind);
  AppTextInput *ti = app_text_input(app);
  if (here.is_none() || list.row_list == 0 || !ti)
    return {};
  const std::vector<FieldId> &order = ti->tab_order;
  auto at = std::find(order.begin(), order.end(), here);
  // A field that is not among the current tab stops has no known neighbour, so ordinary focus
  // movement decides.
  if (at == order.end())
    return {};
  const auto in_list = [&](const FieldId &f) {
    return shell::field_kind_row(f.kind).row_list == list.row_list;
  };
  // Being the last stop of all counts as the end of the list as well, as there is no next field to
  // compare.
  if (std::next(at) != order.end() && in_list(*std::next(at)))
    return {};
  // A list that cannot grow keeps the focus where it is, and the key is taken so that nothing else
  // moves it.
  if (!list.add_row)
    return took("keep_focus_in_list");
  // A row left blank is the new row already: Tab goes on to the controls after the list, as
  // keeping it here would hold the keyboard in the row for ever.
  bool blank = true;
  // The row is blank only if every one of its cells is empty; a cell whose text cannot be had
  // counts as empty. In the example above, text in k1 alone is enough for Tab on v1 to add a row.
  for (const FieldId &f : order)
    if (in_list(f) && f.row == here.row)
      if (auto text = shell::field_model_text(app, f); text && !text->empty())
        blank = false;
  if (blank)
    return {};
  list.add_row(app);
  return took("add_row_from_tab");
}

// Moves the highlight of the topmost list, with delta -1 for up and +1 for down. An empty outcome
// means no list wanted the key, and the caller then moves the caret.
KeyOutcome up_down(const RootKey &key, int delta) {
  SelvorApp &app = key.app;
  auto &x = app.services;
  auto &o = app.shell.overlays;
  for (int popup = 0; popup < 2; ++popup)
    if (x.text_input->completion_open(app, popup)) {
      x.text_input->move_completion(app, popup, delta);
      return took(popup == 0 ? "move_template_completion" : "move_script_completion");
    }
  if (o.theme_selector_open) {
    x.themes->move_theme_highlight(app, delta);
    return took("move_theme_highlight");
  }
  if (o.workspace_switcher_open) {
    x.window_shell->move_workspace_highlight(app, delta);
    return took("move_workspace_highlight");
  }
  if (o.env_switcher_open) {
    x.sidebar->move_environment_highlight(app, delta);
    return took("move_environment_highlight");
  }
  if (o.project_picker_open) {
    x.sidebar->move_project_highlight(app, delta);
    return took("move_project_highlight");
  }
  // The field's own arrow handler may be absent or decline with null; the commit history is asked
  // after it.
  if (!focused(app).is_none())
    if (const auto arrows = shell::field_kind_row(focused(app).kind).arrows)
      if (const char *done = arrows(app, delta))
        return took(done);
  if (x.git->history_keys_active(app)) {
    x.git->move_commit_selection(app, delta);
    return took("move_commit_selection");
  }
  return {};
}

} // namespace

// Joins lines that end in a backslash, so a pasted command split over lines becomes one. "a\", a
// line break and "b" give "ab", whether the break is LF or CR LF. Carriage returns are dropped
// everywhere; a line feed without a backslash before it stays.
std::string join_continued_lines(std::string_view text) {
  std::string out;
  // Characters are only ever removed, so the input's length is enough room.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r')
      continue;
    if (c == '\\') {
      // Looks past carriage returns for the line feed. If none follows, or the text ends there,
      // the backslash is ordinary text and is copied.
      size_t j = i + 1;
      while (j < text.size() && text[j] == '\r')
        ++j;
      if (j < text.size() && text[j] == '\n') {
        // i is left on the line feed, and the loop's own step then moves past it; backslash,
        // returns and line feed all vanish together.
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The order of the branches matters: named keys come first, and what is left at the end is treated
// as typed text. Enter, Escape, Tab and the arrows' list handling run even while the field's
// element edits itself; only calls through edit give way to that element.
KeyOutcome handle_focused_field_key(const RootKey &key) {
  SelvorApp &app = key.app;
  auto &x = app.services;
  const auto &k = key.event.keystroke;
  const auto &m = k.modifiers;
  const std::string &name = k.key;
  // The focused field's own element edits while it holds the window focus.
  const bool self_handled = !focused(app).is_none() &&
                            !shell::field_kind_row(focused(app).kind).holds_no_text &&
                            x.text_input->focused_field_self_handled(app);
  // Editing keys act on the focused field: with none, or while its element edits itself,
  // they are not taken here.
  auto edit = [&](FieldEdit e, std::string_view text = {}) -> KeyOutcome {
    // An empty outcome leaves the key to the element that edits itself. Without this test a letter
    // could be entered twice, once by the element and once here.
    if (self_handled || focused(app).is_none())
      return {};
    x.text_input->edit(app, e, text);
    return took(std::string(field_edit_name(e)));
  };

  // A function key bound to Send Request sends from inside a field too, whose input would
  // otherwise keep it; the key is the keymap's, so a rebound F5 no longer sends.
  if (is_send_function_key(app, k)) {
    // Not the request the welcome page covers.
    if (shell::welcome_page_shown(app))
      return took("held_by_welcome_page");
    x.requests->send_request(app);
    return took("send_request");
  }
  // Only a selected collection or folder is renamed by this key; for another selection it is left
  // untaken.
  if (name == "f2") {
    if (x.sidebar->begin_selected_collection_or_folder_rename(app))
      return took("begin_rename");
    return {};
  }
  if (name == "up" || name == "down") {
    int delta = name == "up" ? -1 : +1;
    // Lists and popups come before the caret, so an arrow in a search field moves the highlight of
    // its open list and not the cursor.
    if (auto r = up_down(key, delta); r.handled())
      return r;
    if (m.shift)
      return edit(delta < 0 ? FieldEdit::select_up : FieldEdit::select_down);
    return edit(delta < 0 ? FieldEdit::move_up : FieldEdit::move_down);
  }
  // Tab tries, in turn: accepting a completion, the form's own next field, the end of a row list,
  // then the window's next control. With Ctrl or Alt only the completion applies. If none of them
  // takes it, the key falls through to the tests below.
  if (name == "tab") {
    for (int popup = 0; popup < 2; ++popup)
      if (x.text_input->completion_open(app, popup)) {
        x.text_input->accept_completion(app, popup);
        return took(popup == 0 ? "accept_template_completion" : "accept_script_completion");
      }
    // A feature's form walks its own fields first (the feedback form is a modal: never the
    // window's behind it).
    if (!m.control && !m.alt && !focused(app).is_none())
      if (const auto next = shell::field_kind_row(focused(app).kind).next_field)
        if (const FieldId to = next(app, focused(app), m.shift); !to.is_none()) {
          // An empty id from next_field means the form has no field to offer, and this step is
          // skipped; otherwise the window is redrawn to show the new focus.
          shell::focus_field(app.shell, to);
          if (key.window)
            key.window->refresh();
          return took(m.shift ? "focus_previous_field" : "focus_next_field");
        }
    // With no popup, Tab walks the window's fields as in every form; typed into a one-line
    // field a tab character would only be lost.
    if (!m.control && !m.alt && !m.shift && key.window)
      if (auto r = tab_past_list_end(app); r.handled())
        return r;
    // Shift reverses the walk. This comes after the row list test, which would otherwise never see
    // a Tab on the last cell.
    if (!m.control && !m.alt && key.window &&
        shell::move_keyboard_focus(app, *key.window, key.self, m.shift))
      return took(m.shift ? "focus_previous_control" : "focus_next_control");
  }
  if (name == "f11") {
    if (key.window)
      key.window->toggle_fullscreen();
    return took("toggle_fullscreen");
  }
  // Only the commit history answers the menu key here; elsewhere it runs on through the remaining
  // tests.
  if ((name == "f10" && m.shift) || name == "menu") {
    if (x.git->history_keys_active(app)) {
      x.git->open_commit_menu(app);
      return took("open_commit_menu");
    }
  }
  if (name == "end")
    return edit(m.shift ? FieldEdit::select_to_end : FieldEdit::move_to_end);
  if (name == "home") {
    if (m.shift)
      return edit(FieldEdit::select_to_start);
    // The same guard as in edit, repeated because the completions must be refreshed only after a
    // caret move that took place here.
    if (self_handled || focused(app).is_none())
      return {};
    x.text_input->edit(app, FieldEdit::move_to_start);
    // The caret now stands elsewhere in the text, so the completions offered for its old position
    // no longer fit.
    x.text_input->refresh_template_completions(app);
    return took("move_to_start");
  }
  if (name == "left" || name == "right") {
    bool left = name == "left";
    // The pair of Shift and Ctrl is tested before either alone; the other way round, Shift would
    // win and select a single character instead of a word.
    if (m.shift && m.control)
      return edit(left ? FieldEdit::select_word_left : FieldEdit::select_word_right);
    if (m.shift)
      return edit(left ? FieldEdit::select_left : FieldEdit::select_right);
    if (m.control)
      return edit(left ? FieldEdit::move_word_left : FieldEdit::move_word_right);
    return edit(left ? FieldEdit::move_left : FieldEdit::move_right);
  }
  // With a modifier held, Space inserts only the text the keystroke itself carries, if there is
  // some. A plain Space with no field focused returns untaken from edit, so it does not bring up
  // the status about typing without a field.
  if (name == "space") {
    if (m.control || m.alt || m.platform) {
      if (k.key_char && !k.key_char->empty())
        return edit(FieldEdit::insert_text, *k.key_char);
      return {};
    }
    return edit(FieldEdit::insert_text, " ");
  }
  if (name == "backspace")
    return edit(m.control ? FieldEdit::delete_word_back : FieldEdit::delete_back);
  if (name == "delete")
    return edit(FieldEdit::delete_forward);
  // Not guarded by self_handled, since Enter may belong to a dialog above the field that holds the
  // focus.
  if (name == "enter")
    return enter_chain(key);
  if (name == "escape")
    return escape_chain(key);
  // Typed text; a chord with Ctrl or the Windows key types nothing, as in the framework's own
  // text handling.
  if (m.control || m.platform)
    return {};
  // Text typed with no field focused (after Escape left an editor) would vanish unseen.
  const bool typed =
      (k.key_char && !k.key_char->empty()) || (name.size() == 1 && name[0] >= 32 && name[0] <= 126);
  // Typed means that the key carries text or its name is one printable ASCII character, 32 to 126.
  // Names such as "f5" are longer and do not count. With Alt held the message is not shown, and
  // edit below leaves the key untaken.
  if (typed && !m.alt && focused(app).is_none()) {
    set_status(app, std::string(typed_without_field));
    return took("typed_without_field");
  }
  // The text the key produced is preferred to its name: a key named "a" that carries "A" inserts
  // "A". For the URL, text of several lines is joined first, as the field holds one line.
  if (k.key_char && !k.key_char->empty()) {
    if (field_keys_focused_is(app, FieldKind::Url))
      return edit(FieldEdit::insert_text, join_continued_lines(*k.key_char));
    return edit(FieldEdit::insert_text, *k.key_char);
  }
  // Fallback for a keystroke that carries no text: the name itself is the character.
  if (name.size() == 1 && name[0] >= 32 && name[0] <= 126)
    return edit(FieldEdit::insert_text, name);
  return {};
}

} // namespace selvor
