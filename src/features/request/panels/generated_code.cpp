/*
 * Turns the active request into code in the chosen language and manages the code panel around that
 * text. Two forms are used: the stored code, with templates left as written, tells whether the
 * request changed, and the expanded code is what the panel shows. A refresh before drawing keeps
 * the expanded form in a cache, while a hand edit replaces the cache with its own text until the
 * request, tab or language changes. Copying takes whatever the panel shows at that moment.
 */
#include "features/request/panels/generated_code.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/codegen/code_snippets.h"
#include "domain/cookie/cookie_match.h"
#include "domain/template/template.h"
#include "features/request/panels/code_languages.h"
#include "features/request/send/send_scope.h"
#include "features/sidebar/sidebar.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/code_copied.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>

namespace selvor::layout {
namespace {

const CodeLanguage &chosen_language(const SelvorApp &app) {
  // An index past the end falls back to the last language: with five entries, 9 becomes 4, which
  // is cURL.
  return code_languages[std::min(app.layout.code_language, code_languages.size() - 1)];
}

bool is_env_editor_field(FieldKind k) {
  return k == FieldKind::EnvName || k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue ||
         k == FieldKind::EnvCaptureName || k == FieldKind::EnvCaptureExpression;
}

bool code_editor_focused(const SelvorApp &app) {
  return app.shell.focus.focused_field.kind == FieldKind::CodeEditor;
}

// A secret stays "{{name}}" in the code shown, so a copied snippet or a screen share does not
// carry it.
void mask_secrets(std::vector<EnvVar> &rows) {
  // A secret row with the key `token` gets the value "{{token}}", so expanding "{{token}}" gives
  // the same text back.
  for (EnvVar &row : rows)
    if (row.secret)
      row.value = "{{" + row.key + "}}";
}

void mask_secrets(std::vector<Environment> &environments) {
  for (Environment &e : environments)
    mask_secrets(e.variables);
}

// The context is taken by value, so masking changes this copy and leaves the caller's values as
// they were.
VariableContext without_secret_values(VariableContext context) {
  mask_secrets(context.global_environments);
  mask_secrets(context.globals.variables);
  mask_secrets(context.collection_variables);
  mask_secrets(context.collection_environments);
  mask_secrets(context.folder_variables);
  mask_secrets(context.request_variables);
  return context;
}

std::string stored_code(const SelvorApp &app) {
  return generate_code_for_request(app, shell::active_request_tab(app.shell).request);
}

} // namespace

std::string generate_code_for_request(const SelvorApp &app, const RequestState &request) {
  return request_code_text(request, chosen_language(app).key);
}

std::string expanded_code_text(const SelvorApp &app) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  const CapturedTime now = CapturedTime::now();
  // Masked before the request's own rows expand, so that a row naming a secret shows the
  // secret's placeholder, not its value.
  VariableContext variables = without_secret_values(send::request_variable_context(app, tab));
  expand_request_layers(variables, now);
  return generate_code_for_request(app, expand_request_templates(tab.request, now, variables));
}

// Unlike the code shown, the URL is expanded with the real secret values here, since a secret may
// be part of the host or path that cookies are matched against. Only the count leaves this
// function. It is 0 when cookies are off or the jar is empty.
std::size_t jar_cookies_left_out(const SelvorApp &app) {
  if (!app.settings.cookies_enabled || app.cookie_jar.empty())
    return 0;
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  const CapturedTime now = CapturedTime::now();
  VariableContext variables = send::request_variable_context(app, tab);
  expand_request_layers(variables, now);
  const std::string url = expand_template(tab.request.url, now, variables);
  return cookies_for_url(app.cookie_jar, url, cookie_clock_now()).size();
}

void refresh_code_panel_state(SelvorApp &app) {
  LayoutState &l = app.layout;
  // A hand edit holds its own text, so no cache is kept beside it; the cache is built again once
  // the edit ends.
  if (!l.code_panel_open || l.code_edit_session) {
    l.code_panel_state.reset();
    return;
  }
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  std::string code = stored_code(app);
  VariableContext variables = send::request_variable_context(app, tab);
  // The cache holds as long as the tab, the stored code and the variables are the same. A new
  // language shows up as different stored code. A hit also avoids expanding again with a later
  // time on every frame.
  if (l.code_panel_state && l.code_panel_state->tab_id == app.shell.tabs.active_request_tab_id &&
      l.code_panel_state->code == code && l.code_panel_state->variables == variables)
    return;
  std::string expanded = expanded_code_text(app);
  l.code_panel_state = CodePanelCache{app.shell.tabs.active_request_tab_id, std::move(code),
                                      std::move(variables), std::move(expanded)};
}

void drop_stale_code_edit(SelvorApp &app) {
  LayoutState &l = app.layout;
  // The comparison uses the unexpanded code, so a changed variable value alone does not end the
  // edit, while a changed header or another language that alters the code does.
  if (!l.code_edit_session || stored_code(app) == l.code_edit_session->base)
    return;
  l.code_edit_session.reset();
  if (code_editor_focused(app))
    shell::drop_focus(app.shell);
}

void begin_code_edit(SelvorApp &app) {
  LayoutState &l = app.layout;
  // The edit starts from the text on screen when a cache exists, and `base` records the stored
  // code that later checks compare with. A second click finds the session in place and keeps what
  // was typed.
  if (!l.code_edit_session)
    l.code_edit_session =
        CodeEditSession{stored_code(app), l.code_panel_state ? l.code_panel_state->expanded
                                                             : expanded_code_text(app)};
  if (!code_editor_focused(app))
    shell::focus_field(app.shell, FieldId{FieldKind::CodeEditor});
}

std::string code_panel_text(const SelvorApp &app) {
  const LayoutState &l = app.layout;
  if (l.code_edit_session)
    return l.code_edit_session->text;
  if (l.code_panel_state)
    return l.code_panel_state->expanded;
  return expanded_code_text(app);
}

std::string *code_edit_text_mut(SelvorApp &app) {
  LayoutState &l = app.layout;
  if (l.code_edit_session)
    return &l.code_edit_session->text;
  // Outside a hand edit the editor shows the cached text, which a change of the request
  // replaces.
  return l.code_panel_state ? &l.code_panel_state->expanded : nullptr;
}

void select_code_language(SelvorApp &app, std::size_t language) {
  // An index out of range leaves the language as it is, but the menus still close and the hand
  // edit still ends.
  if (language < code_languages.size())
    app.layout.code_language = language;
  auto &menus = app.shell.menus;
  menus.code_language_menu_open = false;
  menus.collection_menu_open = false;
  if (app.shell.focus.focused_field.kind == FieldKind::NewCollection)
    shell::drop_focus(app.shell);
  // The mark belonged to the text of the previous language, so it goes along with its time.
  app.shell.code_copied = false;
  app.shell.code_copied_at.reset();
  app.layout.code_edit_session.reset();
  // The request's URL takes the keys back rather than no field: the code is rebuilt for the
  // new language, so the edit in the code editor is over.
  if (code_editor_focused(app))
    shell::focus_active_tab(app.shell);
}

void copy_generated_code(SelvorApp &app, gui::App &cx, const std::string &text) {
  cx.platform().write_to_clipboard(text);
  auto &fg = cx.foreground();
  // The mark and the later reset both read the foreground executor's clock, so the delay is
  // measured on one time line.
  shell::mark_code_copied(app.shell, fg.now());
  set_status(app, "Copied generated code");
  fg.post_at(fg.now() + shell::code_copied_reset_delay,
             [alive = std::weak_ptr(app.layout.alive), a = &app, &cx] {
               // The weak pointer is tested first and short-circuits: once the app is gone, the
               // raw pointer `a` is not touched. A reset that changes nothing, as after a newer
               // copy, skips the redraw.
               if (!alive.lock() || !shell::reset_code_copied(a->shell, cx.foreground().now()))
                 return;
               // No window is passed in, so each open window is refreshed.
               for (gui::WindowId id : cx.windows())
                 if (auto w = cx.window(id))
                   (*w)->refresh();
             });
}

void copy_code_panel_text(SelvorApp &app, gui::App &cx) {
  copy_generated_code(app, cx, code_panel_text(app));
}

void toggle_code_panel(SelvorApp &app) {
  LayoutState &l = app.layout;
  l.code_panel_open = !l.code_panel_open;
  l.code_panel_state.reset();
  l.panel_drag.reset();
  if (l.code_panel_open) {
    // Opening this panel closes the environment, scripts and sync panels. Focus is dropped if it
    // sat in a field of the environment editor, which is no longer shown.
    l.env_panel_open = false;
    if (is_env_editor_field(app.shell.focus.focused_field.kind))
      shell::drop_focus(app.shell);
    app.services.storage->save_profile_tree(app);
    if (l.shared_scripts_panel_open)
      sidebar::close_scripts_panel(app);
    app.shell.menus.scripts_scope_menu_open = false;
    l.sync_panel_open = false;
  } else if (code_editor_focused(app)) {
    // Closing the panel removes the code editor, so its focus goes back to the active tab.
    shell::focus_active_tab(app.shell);
  }
  app.services.storage->save_profile_tree(app);
}

} // namespace selvor::layout
