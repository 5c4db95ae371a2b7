#include "shell/focus.h"

#include "app/dispatch/focused_field_keys.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "domain/cookie/cookie_jar.h"
#include "features/environments/environments.h"
#include "features/git/git.h"
#include "shell/field_kinds.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace selvor::shell {

namespace {

bool focused_is(const ShellState &s, FieldKind kind) {
  return !s.focus.focused_field.is_none() && s.focus.focused_field.kind == kind;
}

// The collection menu's search field loses focus and text whenever a menu changes.
void drop_new_collection_focus(ShellState &s) {
  if (!focused_is(s, FieldKind::NewCollection))
    return;
  drop_focus(s);
  s.field_texts[FieldKind::NewCollection].clear();
}

enum Menu : unsigned {
  method = 1,
  language = 2,
  collection = 4,
  auth = 8,
  body_mode = 16,
  app_menu = 32,
  env_collection = 64,
  env_folder = 128,
};

bool &menu_flag(MenuState &m, Menu which) {
  switch (which) {
  case method:
    return m.method_menu_open;
  case language:
    return m.code_language_menu_open;
  case collection:
    return m.collection_menu_open;
  case auth:
    return m.auth_type_menu_open;
  case body_mode:
    return m.body_mode_menu_open;
  case app_menu:
    return m.app_menu_open;
  case env_collection:
    return m.env_collection_picker_open;
  case env_folder:
    break;
  }
  return m.env_folder_picker_open;
}

// Flips one menu and closes the menus it could overlap.
void toggle(ShellState &s, Menu own, unsigned also_closed) {
  bool &flag = menu_flag(s.menus, own);
  flag = !flag;
  for (Menu m :
       {method, language, collection, auth, body_mode, app_menu, env_collection, env_folder})
    if (also_closed & m)
      menu_flag(s.menus, m) = false;
  s.menus.menu_highlight = 0;
}

// The sub-tab whose switch takes the focus from the field.
bool under_sub_tab(const ShellState &s, std::uint8_t group) {
  return !s.focus.focused_field.is_none() &&
         field_kind_row(s.focus.focused_field.kind).sub_tab_group == group;
}

void save(ShellState &s) {
  if (s.app && s.app->services.storage)
    s.app->services.storage->save_profile_tree(*s.app);
}

// Typing saves nothing by itself; what was typed is saved once the focus moves on.
void save_typed_edits(ShellState &s) {
  if (!s.focus.unsaved_edit)
    return;
  s.focus.unsaved_edit = false;
  save(s);
}

// The template, script and variable popups: a list left open would hang under a field that
// lost its focus and take its keys.
void close_completions(ShellState &s) {
  if (s.app && s.app->services.text_input)
    for (int popup = 0; popup < 3; ++popup)
      s.app->services.text_input->close_completion(*s.app, popup);
}

std::optional<std::string> field_text(const ShellState &s, FieldId f) {
  std::optional<std::string> text;
  if (s.app && s.app->services.text_input)
    text = s.app->services.text_input->text_input_for_field(
        *s.app, static_cast<std::uint64_t>(f.kind), f.row);
  // Before its input is made, the URL field shows the request's own URL.
  if (!text && f.kind == FieldKind::Url && s.app)
    return active_request_tab(s).request.url;
  return text;
}

// A field that commits as it is left (the environment's name renames its environment).
void commit_on_leave(ShellState &s, FieldId next) {
  const FieldId &f = s.focus.focused_field;
  if (!s.app || f.is_none() || next == f)
    return;
  if (const auto commit = field_kind_row(f.kind).commit_on_leave)
    commit(*s.app);
}

} // namespace

void focus_field(ShellState &s, FieldId field) {
  commit_on_leave(s, field);
  save_typed_edits(s);
  std::optional<std::string> text = field_text(s, field);
  s.focus.focused_input_cursor = text ? text->size() : 0;
  s.focus.focused_field = field;
  s.focus.focused_input_selection = {};
  s.focus.pending_edit_texts[0].reset();
  s.focus.pending_edit_texts[1].reset();
  s.code_copied = false;
  ++s.focus.focus_generation;
  // Typing has a field again: the word that it reached none is out of date.
  if (s.app && s.app->status_message == typed_without_field)
    s.app->status_message.clear();
  // The shell's own inputs (searches, filters) outlive their focus: focused from here, their
  // caret goes to the end, as in a field drawn without an input.
  if (s.app && field_kind_row(field.kind).kept_in_step)
    place_focused_caret(*s.app,
                        {false, s.focus.focused_input_cursor, s.focus.focused_input_cursor});
  // A field of the environment panel keeps to the list and row it opens on.
  if (s.app)
    sidebar::bind_focused_env_field(*s.app);
  // The response selection stays: a search step selects its match and then gives the search
  // field the focus, which must not take the match away again.
  unfold_response_rows(s);
}

void keep_field_to_return(ShellState &s) { s.focus.return_field = s.focus.focused_field; }

void return_to_kept_field(ShellState &s) {
  const FieldId field = std::exchange(s.focus.return_field, FieldId::none());
  if (field.is_none() || !s.focus.focused_field.is_none() || !s.app)
    return;
  // Only to a field still shown with its input (not one of a tab closed meanwhile).
  const AppTextInput *ti = app_text_input(*s.app);
  if (!ti || !ti->hosted.find(field, field_owners(*s.app)))
    return;
  focus_field(s, field);
}

void unfold_response_rows(ShellState &s) {
  s.focus.collapsed_response_folds.clear();
  ++s.focus.response_fold_generation;
}

void drop_focus(ShellState &s) {
  commit_on_leave(s, FieldId::none());
  save_typed_edits(s);
  if (s.focus.focused_field.is_none())
    return;
  s.focus.focused_input_selection = {};
  s.focus.focused_field = FieldId::none();
  for (auto &t : s.focus.pending_edit_texts)
    t.reset();
}

void focus_active_tab(ShellState &s) {
  // Under a page or modal the URL would take keys out of sight: a flow that ends there (a
  // workspace opened from the settings page) leaves the focus on nothing.
  const OverlayState &o = s.overlays;
  const bool covered = o.settings_open || o.feedback_open || o.about_open || o.import_report_open ||
                       o.commit_modal_open || o.stash_modal_open || o.git_confirmation ||
                       o.disk_conflict;
  if (covered || active_tab_key(s).kind != TabKind::request) {
    drop_focus(s);
    return;
  }
  focus_field(s, field(FieldKind::Url));
  s.focus.focused_input_cursor = 0;
}

bool close_pop_up_menus(ShellState &s) {
  MenuState &m = s.menus;
  OverlayState &o = s.overlays;
  bool was_open = m.method_menu_open || m.code_language_menu_open || m.collection_menu_open ||
                  m.env_collection_picker_open || m.env_folder_picker_open ||
                  m.scripts_scope_menu_open || m.app_menu_open || m.auth_type_menu_open ||
                  m.body_mode_menu_open || m.base_keymap_menu_open ||
                  m.collection_context_menu.has_value() || m.folder_context_menu.has_value() ||
                  m.request_context_menu.has_value() || o.collections_menu_open ||
                  o.response_menu_open || m.sync_workspace_menu_open || m.sync_push_menu_open ||
                  m.sync_view_options_open || (s.app && s.app->preset_menu_open);
  m.method_menu_open = m.code_language_menu_open = m.collection_menu_open = false;
  m.auth_type_menu_open = m.body_mode_menu_open = m.base_keymap_menu_open = false;
  m.app_menu_open = m.env_collection_picker_open = m.env_folder_picker_open = false;
  m.scripts_scope_menu_open = m.sync_workspace_menu_open = m.sync_push_menu_open = false;
  m.sync_view_options_open = false;
  m.collection_context_menu.reset();
  m.folder_context_menu.reset();
  m.request_context_menu.reset();
  o.collections_menu_open = false;
  o.response_menu_open = false;
  m.menu_highlight = 0;
  if (s.app) {
    s.app->sidebar.menu_confirms_delete = false;
    s.app->preset_menu_open = false;
    s.app->hovered_preset_option.reset();
  }
  return was_open;
}

bool dismiss_overlays(ShellState &s) {
  bool git_open = s.app && s.app->services.git && s.app->services.git->panel_has_open_state(*s.app);
  bool was_open = close_pop_up_menus(s) || s.focus.pending_edit_texts[2].has_value() || git_open;
  for (auto &t : s.focus.pending_edit_texts)
    t.reset();
  drop_new_collection_focus(s);
  if (s.app && s.app->services.git)
    s.app->services.git->reset_project_diff(*s.app);
  return was_open;
}

void toggle_method_menu(ShellState &s) {
  toggle(s, method, language | collection | body_mode | app_menu);
  drop_new_collection_focus(s);
}

void toggle_code_language_menu(ShellState &s) {
  toggle(s, language, method | collection | body_mode | app_menu);
  drop_new_collection_focus(s);
}

void toggle_collection_menu(ShellState &s) {
  // The auth scheme menu and the environment pickers close too: their cards would lie under
  // this one's.
  toggle(s, collection,
         method | language | auth | body_mode | app_menu | env_collection | env_folder);
  if (s.menus.collection_menu_open) {
    s.field_texts[FieldKind::NewCollection].clear();
    focus_field(s, field(FieldKind::NewCollection));
  } else {
    drop_new_collection_focus(s);
  }
}

void toggle_auth_type_menu(ShellState &s) {
  toggle(s, auth, method | language | collection | body_mode | app_menu);
  drop_new_collection_focus(s);
}

void toggle_body_mode_menu(ShellState &s) {
  toggle(s, body_mode, method | language | collection | auth | app_menu);
  drop_new_collection_focus(s);
}

void toggle_app_menu(ShellState &s) {
  toggle(s, app_menu, method | language | collection | body_mode);
  drop_new_collection_focus(s);
}

void toggle_env_collection_picker(ShellState &s) {
  toggle(s, env_collection, env_folder | method | language | collection | body_mode | app_menu);
  drop_new_collection_focus(s);
}

void toggle_env_folder_picker(ShellState &s) {
  toggle(s, env_folder, env_collection | method | language | collection | body_mode | app_menu);
  drop_new_collection_focus(s);
}

void select_request_panel(ShellState &s, std::uint8_t panel, std::int64_t now_ms) {
  if (panel == request_panel_cookies && s.app) {
    CookieList &jar = s.app->cookie_jar;
    CookieList kept =
        unexpired_cookies(jar, static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0)));
    if (kept.size() != jar.size()) {
      jar = std::move(kept);
      if (s.app->services.requests)
        s.app->services.requests->save_cookie_jar(*s.app);
    }
  }
  s.menus.request_panel = panel;
  dismiss_overlays(s);
  s.menus.request_panel_tabs_scroll.scroll_to_item(request_panel_tabs_first_button +
                                                   std::size_t{panel});
  save(s);
}

void set_script_tab(ShellState &s, std::uint8_t tab) {
  if (s.menus.script_tab == tab)
    return;
  s.menus.script_tab = tab;
  if (under_sub_tab(s, 1)) {
    drop_focus(s);
    close_completions(s);
  }
  dismiss_overlays(s);
  save(s);
}

void set_vars_tab(ShellState &s, std::uint8_t tab) {
  if (s.menus.vars_tab == tab)
    return;
  s.menus.vars_tab = tab;
  if (under_sub_tab(s, 2)) {
    drop_focus(s);
    close_completions(s);
  }
  dismiss_overlays(s);
  save(s);
}

} // namespace selvor::shell
