// The request panels' entry points that read the app: each gathers what its view shows and
// hands it to the view, which reads no app state itself.
#include "features/request/panels/panels_entry.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "domain/text/ascii.h"
#include "features/request/panels/auth_panel.h"
#include "features/request/panels/body_panel.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/panels/oauth2_token_view.h"
#include "features/request/panels/request_settings_edits.h"
#include "features/request/panels/request_view.h"
#include "features/request/panels/script_panel.h"
#include "features/request/panels/shared_scripts_tab.h"
#include "features/request/rows/row_press.h"
#include "features/request/send/oauth2_runs.h"
#include "features/settings/settings_views.h"
#include "features/sidebar/sidebar.h"
#include "features/sidebar/sidebar_views.h"
#include "script/script_host.h"
#include "shell/field_text.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

#include <algorithm>
#include <array>
#include <utility>

namespace selvor::ui {
namespace {

// The request the panels show: the active tab's, or a fresh one while no request tab is active.
const RequestState &panels_shown_request(const SelvorApp &app) {
  // The lookup can hand back a tab that is not the active one, so the ids are compared before its
  // request is used.
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  // Static because a reference to it is returned and callers keep its address in their inputs. It
  // is built once and must not be changed.
  static const RequestState defaults = default_request_state();
  return tab.id == app.shell.tabs.active_request_tab_id ? tab.request : defaults;
}

// The lines of the request's script of `kind` (the one its editor shows) that have no Scrivel
// form, as the scope scripts' editor tints them.
std::vector<std::size_t> script_diagnostic_lines(const RequestState &r, ScriptKind kind,
                                                 ScriptSyntax fallback) {
  // The editor shows the kind's first script, in the syntax of its first one with text.
  const RuntimeScript *shown = nullptr, *written = nullptr;
  // When the kind's first script has text, both pointers settle on it. When it is blank, `written`
  // may be a later script, but the check below then returns no lines.
  for (const RuntimeScript &s : r.runtime.scripts)
    if (s.kind == kind) {
      if (!shown)
        shown = &s;
      if (!written && !trim_ascii(s.code).empty())
        written = &s;
    }
  const ScriptSyntax syntax = written ? written->syntax : fallback;
  if (!shown || trim_ascii(shown->code).empty())
    return {};
  // A Scrivel script has nothing to translate; what stops it is a syntax error, and a send
  // would fail on that line.
  if (syntax == ScriptSyntax::scrivel) {
    // An error without a line tints nothing.
    if (auto error = script::native_syntax_error(shown->code); error && error->line)
      return {*error->line};
    return {};
  }
  // The prepared scripts' cache holds what the editor's diagnostics list shows; a tint goes
  // on the line each one starts on, none for those without a place.
  const std::string &code = shown->code;
  std::vector<std::size_t> lines;
  for (const script::ScriptDiagnostic &d :
       script::compiled_script_cache(syntax, kind, code)->diagnostics)
    if (d.end > d.start) {
      const auto start = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(d.start, code.size()));
      const auto line =
          static_cast<std::size_t>(std::count(code.begin(), code.begin() + start, '\n'));
      if (lines.empty() || lines.back() != line)
        lines.push_back(line);
    }
  return lines;
}

} // namespace

EditorHost editor_host(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id) {
  // Each call builds its own variable context, so a panel with two editors builds two.
  return {shell::hosted_field_input(app, cx, id), app.shell.focus.focused_field == id,
          std::make_shared<const VariableContext>(template_variable_context(app))};
}

CompletionPopupInputs completion_popup_inputs(const SelvorApp &app, FieldId field) {
  CompletionPopupInputs in;
  // The cast gives null when the service is absent or of another type, and the inputs then stay
  // empty, which means no popup content.
  auto *text = dynamic_cast<AppTextInput *>(app.services.text_input.get());
  if (!text)
    return in;
  // At most one list is filled. Template completions win over script completions, and an undefined
  // variable's suggestions come last.
  if (text->templates.state() && text->templates.state()->field == field)
    in.templates = text->template_rows(app);
  else if (text->scripts.state() && text->scripts.state()->field == field)
    in.scripts = text->script_rows(app);
  // The variable popup lasts while its field keeps the focus.
  else if (const auto &ask = app.panels.variable_suggestion;
           ask && ask->field == field && app.shell.focus.focused_field == field) {
    in.variable = ask->name;
    in.targets = panels::variable_suggestion_targets(app, ask->name, ask->unqualified);
  }
  return in;
}

std::optional<gui::AnyElement> render_completions_popup(const SelvorApp &app,
                                                        const gui::WeakEntity<SelvorApp> &weak,
                                                        FieldId field, const ShellColors &c) {
  return completions_popup(app.panels, completion_popup_inputs(app, field), c, row_update_of(weak));
}

std::function<std::optional<gui::AnyElement>()>
caret_completions(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                  const ShellColors &c) {
  // The rows are worked out when the callback runs, not when it is made, so they follow the state
  // at drawing time. The handle, field and colours are copied; the app is held by reference and
  // must outlive the callback.
  return [&app, weak, field, c] { return render_completions_popup(app, weak, field, c); };
}

gui::AnyElement render_auth_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c) {
  AuthPanelInputs in;
  // Points into the tab's request or the shared defaults, so the tabs must not change before the
  // panel is built.
  in.auth = &panels_shown_request(app).auth;
  // Read from the tab itself, without the fallback to the defaults, so it can differ from `auth`
  // while no request tab is active.
  in.menu_kind = shell::active_request_tab(app.shell).request.auth.kind;
  in.menu_open = app.shell.menus.auth_type_menu_open;
  in.revealed = app.shell.tabs.revealed_secret_fields;
  in.oauth2_phase = panels::active_tab_oauth2_phase(app);
  // Read once per render, so text worked out from it moves on only when the panel is drawn again.
  in.now_seconds = send::unix_seconds_now();
  in.fields = row_fields(app, cx);
  return auth_panel(app.rows, in, c, row_update_of(cx.weak_self()));
}

gui::AnyElement render_script_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                    const ShellColors &c) {
  ScriptPanelInputs in;
  in.request = &panels_shown_request(app);
  // Keeps a larger stored index within the tabs: 7 becomes 4, a tab without an editor.
  in.selected = std::min<std::size_t>(app.shell.menus.script_tab, 4);
  in.syntax = app.settings.script_syntax;
  in.rows = {.focused = app.shell.focus.focused_field, .show_notes = app.settings.show_kv_notes};
  in.fields = row_fields(app, cx);
  in.shared.scopes = sidebar::shared_script_scopes(app);
  in.shared.skips = shell::active_request_tab(app.shell).request.runtime.skip_inherited;
  constexpr std::array<FieldKind, 3> editors = {
      FieldKind::ScriptPreRequest, FieldKind::ScriptAfterResponse, FieldKind::ScriptTests};
  // Tabs 1 to 3 hold the editors and the array starts at 0, so tab 2 takes `editors[1]`, the
  // after-response script. Tabs 0 and 4 leave the editor, completions and diagnostics unset.
  if (in.selected >= 1 && in.selected <= 3) {
    const FieldId id = field(editors[in.selected - 1]);
    in.editor = editor_host(app, cx, id);
    in.completions = caret_completions(app, cx.weak_self(), id, c);
    // Each field in the table above must have a script kind, since the result is dereferenced at
    // once.
    in.diagnostic_lines =
        script_diagnostic_lines(*in.request, *shell::script_kind_of(id.kind), in.syntax);
  }
  return script_panel(in, c, shell::view_update_of(cx));
}

gui::AnyElement render_body_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c) {
  BodyPanelInputs in;
  const RequestState &r = panels_shown_request(app);
  in.request = &r;
  // The selector marks the active tab's mode, as its menu edits that tab.
  const RequestState &active = shell::active_request_tab(app.shell).request;
  in.mode = {active.body_mode, active.raw_format, app.shell.menus.body_mode_menu_open};
  in.rows = {.focused = app.shell.focus.focused_field, .show_notes = app.settings.show_kv_notes};
  in.bulk_table = app.derived_texts.table;
  // Each editor's input is made in the order the panel draws it.
  const auto hosted = [&](FieldKind kind) {
    const FieldId id = field(kind);
    BodyEditor editor{editor_host(app, cx, id), {}};
    editor.completions = caret_completions(app, cx.weak_self(), id, c);
    return editor;
  };
  switch (r.body_mode) {
  case BodyMode::form_url_encoded:
    // The bulk editor replaces the rows only if the open bulk edit is for the form fields; one
    // open on params or headers leaves this panel as rows.
    if (in.bulk_table == input::BulkTable::form_fields) {
      in.bulk_text = app.derived_texts.bulk_text;
      in.bulk_editor = editor_host(app, cx, field(FieldKind::BulkEdit));
    }
    break;
  case BodyMode::graph_ql:
    in.query = hosted(FieldKind::GraphQlQuery);
    in.variables = hosted(FieldKind::GraphQlVariables);
    break;
  case BodyMode::multipart_form:
  case BodyMode::binary_file:
    break;
  // Modes not named above share the single body editor, so a new mode lands here unless it gets
  // its own case. Body search is offered only in these modes.
  default:
    in.body = hosted(FieldKind::Body);
    if (const AppTextInput *text = app_text_input(app); text && text->body_search_open) {
      in.search_open = true;
      in.search_query = shell::field_model_text(app, field(FieldKind::BodySearch)).value_or("");
      in.search_current = text->body_search_current;
    }
    break;
  }
  in.fields = row_fields(app, cx);
  return body_panel(app.rows, in, c, shell::view_update_of(cx));
}

gui::AnyElement render_request_view(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c) {
  // Runs before anything is gathered, because the view at the end draws from `app.panels` and
  // needs this frame's places. The window's time drives the glide of moved rows.
  panels::layout_kv_grids(app, window.now());
  RequestViewInputs in;
  const RequestState &r = panels_shown_request(app);
  in.request = &r;
  // Lets the view tell a real request from the defaults that `r` falls back to.
  in.has_tab = shell::active_request_tab(app.shell).id == app.shell.tabs.active_request_tab_id;
  in.tab_id = app.shell.tabs.active_request_tab_id;
  in.panel = app.shell.menus.request_panel;
  in.script_tab = app.shell.menus.script_tab;
  in.vars_tab = app.shell.menus.vars_tab;
  in.rows = {.focused = app.shell.focus.focused_field, .show_notes = app.settings.show_kv_notes};
  in.bulk_table = app.derived_texts.table;
  in.max_redirects_text = app.derived_texts.max_redirects_text;
  in.timeout_text = app.derived_texts.timeout_text;
  in.cookies_enabled = app.settings.cookies_enabled;
  // This and the two pointers below refer to live app state, so the view sees it directly and must
  // not hold them past the app.
  in.cookies = &app.cookie_jar;
  in.tab_indicator = &app.shell.animations.request_tab_indicator;
  in.tabs_scroll = &app.shell.menus.request_panel_tabs_scroll;
  in.collection_button = [&] { return render_collection_button(app, window, cx, c); };
  const bool kv_panel =
      in.panel == shell::request_panel_params || in.panel == shell::request_panel_headers;
  if (kv_panel) {
    // Bulk editing belongs to one table at a time. With the headers in bulk edit, the params panel
    // still shows its rows and the headers panel shows the text editor.
    const bool bulk =
        in.bulk_table == (in.panel == shell::request_panel_params ? input::BulkTable::parameters
                                                                  : input::BulkTable::headers);
    in.fields = row_fields(app, cx);
    if (bulk) {
      in.bulk_text = app.derived_texts.bulk_text;
      in.bulk_editor = editor_host(app, cx, field(FieldKind::BulkEdit));
    }
  } else if (in.panel == shell::request_panel_vars || in.panel == shell::request_panel_settings) {
    // The auth, script and body panels are missing here because their own render functions gather
    // the fields they need.
    in.fields = row_fields(app, cx);
  }
  // Captures the local `in` by reference, so it has to be called before this function returns. Any
  // panel other than auth and script gets the body panel, so the view must ask for an embedded one
  // only where that fits.
  in.embedded_panel = [&]() -> gui::AnyElement {
    if (in.panel == shell::request_panel_auth)
      return render_auth_panel(app, cx, c);
    if (in.panel == shell::request_panel_script)
      return render_script_panel(app, cx, c);
    return render_body_panel(app, cx, c);
  };
  in.setting_switch = [&](RequestSettingSwitch which) {
    // Makes a reader for one flag. It looks the value up in the app it is given each time it runs,
    // so it follows later changes, while the value passed beside it is this frame's. The flag is
    // captured by copy because the parameter is gone once the reader is returned.
    auto shown = [](bool RequestSettings::*flag) {
      return [flag](const SelvorApp &a) { return panels_shown_request(a).settings.*flag; };
    };
    const RequestSettings &s = r.settings;
    switch (which) {
    case RequestSettingSwitch::follow_redirects:
      return render_switch_setting_row(
          "request-follow-redirects", "Follow redirects", s.follow_redirects, app, c, window, cx,
          panels::toggle_follow_redirects, shown(&RequestSettings::follow_redirects));
    case RequestSettingSwitch::verify_ssl:
      return render_switch_setting_row("request-verify-ssl", "Verify TLS certificate", s.verify_ssl,
                                       app, c, window, cx, panels::toggle_verify_ssl,
                                       shown(&RequestSettings::verify_ssl));
    case RequestSettingSwitch::encode_url:
      return render_switch_setting_row("request-encode-url", "Encode URL", s.encode_url, app, c,
                                       window, cx, panels::toggle_encode_url,
                                       shown(&RequestSettings::encode_url));
    // Cookies are an app-wide setting, so this switch reads `app.settings` and its change applies
    // beyond the shown request.
    default:
      return render_switch_setting_row(
          "request-cookies-enabled", "Send and store cookies", app.settings.cookies_enabled, app, c,
          window, cx, panels::toggle_cookies_enabled,
          [](const SelvorApp &a) { return a.settings.cookies_enabled; });
    }
  };
  // Owns a copy of the weak handle, so it stays valid after this call, unlike the callbacks above.
  // If the app is gone the measurement is simply dropped.
  in.measure = [weak = cx.weak_self()](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) { fn(a, x); });
  };
  return request_view(app.panels, in, window, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
