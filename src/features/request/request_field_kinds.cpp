// The request's field kinds: the URL, the rows of its lists, auth, body and scripts, and the
// searches of its panels.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/request_field_text.h"
#include "shell/field_kinds.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"

#include <algorithm>
#include <array>
#include <vector>

namespace selvor::shell {
namespace {

using K = FieldKind;
using input::InputMode;

// Enter in a one-line field of the request sends it.
const char *send_on_enter(SelvorApp &app, EnterKey) {
  app.services.requests->send_request(app);
  return "send_request";
}

const char *newline(SelvorApp &app) {
  app.services.text_input->edit(app, FieldEdit::insert_text, "\n");
  return "insert_text newline";
}

// In an editor Enter breaks the line and Ctrl+Enter sends.
const char *send_on_ctrl_enter(SelvorApp &app, EnterKey key) {
  return key.control ? send_on_enter(app, key) : newline(app);
}

const char *newline_on_enter(SelvorApp &app, EnterKey) { return newline(app); }

// Ctrl+Enter sends from any field of the request page; Enter stays the field's (a cell's new
// row, an editor's line break).
const char *send_on_ctrl_enter_only(SelvorApp &app, EnterKey key) {
  return key.control ? send_on_enter(app, key) : nullptr;
}

const char *search_response(SelvorApp &app, EnterKey key) {
  if (app.services.requests->search_response_body(app, key.shift))
    app.services.requests->scroll_response_to_match(app);
  return "search_response_body";
}

const char *search_body(SelvorApp &app, EnterKey key) {
  app.services.text_input->search_request_body(app, key.shift);
  return "search_request_body";
}

// Escape first empties the response's search, then leaves it.
const char *escape_response_search(SelvorApp &app) {
  const bool had_query = !panels::response_search_query(app).empty();
  app.services.requests->clear_response_search(app);
  if (had_query)
    return "clear_response_search";
  drop_focus(app.shell);
  for (int popup = 0; popup < 3; ++popup)
    if (app.services.text_input->completion_open(app, popup))
      app.services.text_input->close_completion(app, popup);
  return "close_response_search";
}

// The bar goes with its selected match; the query stays for the next search.
const char *escape_body_search(SelvorApp &app) {
  if (auto *text = app_text_input(app)) {
    text->body_search_open = false;
    text->body_search_current.reset();
  }
  focus_field(app.shell, field(K::Body));
  return "close_body_search";
}

void body_search_edited(SelvorApp &app, FieldId) {
  if (auto *ti = app_text_input(app))
    ti->body_search_current.reset();
}

constexpr std::string_view script_comment = "// ";

// A row of a list of the request: a cell.
constexpr FieldKindRow cell(K kind, int list, void (*add)(SelvorApp &),
                            InputMode mode = InputMode::single_line) {
  FieldKindRow r;
  r.kind = kind;
  r.row_list = list;
  r.add_row = add;
  r.mode = mode;
  r.passes_tab_and_newline = mode == InputMode::auto_height;
  return r;
}

constexpr FieldKindRow line(K kind, const char *(*enter)(SelvorApp &, EnterKey) = nullptr) {
  FieldKindRow r;
  r.kind = kind;
  r.enter = enter;
  return r;
}

constexpr FieldKindRow editor(K kind, const char *(*enter)(SelvorApp &, EnterKey),
                              std::string_view comment = {}) {
  FieldKindRow r;
  r.kind = kind;
  r.mode = InputMode::full;
  r.enter = enter;
  r.comment_prefix = comment;
  return r;
}

template <class F> constexpr FieldKindRow with(FieldKindRow r, F change) {
  change(r);
  return r;
}

constexpr auto wraps = InputMode::auto_height;

void save_profile(SelvorApp &app, FieldId) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// The editors under the script tabs: a switch of the tab takes their focus away.
constexpr FieldKindRow script_tab(FieldKindRow r) {
  r.sub_tab_group = 1;
  return r;
}

// The request's variables and captures are kept in the profile as they are typed.
constexpr FieldKindRow capture(FieldKindRow r) {
  r.sub_tab_group = 2;
  r.after_edit = save_profile;
  return r;
}

// A capture into an environment is also shown by the environment panel and goes with it.
constexpr FieldKindRow env_capture(FieldKindRow r) {
  r.in_env_panel = true;
  return capture(r);
}

// KEY=VALUE lines pasted into a variable's key or value become rows.
constexpr FieldKindRow request_var(FieldKindRow r) {
  r.reports_pastes = true;
  r.paste_rows = paste_request_var_rows;
  return capture(r);
}

const auto given = std::to_array<FieldKindRow>({
    with(line(K::Url, send_on_enter), [](FieldKindRow &r) { r.reports_pastes = true; }),
    with(cell(K::ParamKey, 1, panels::add_param_row),
         [](FieldKindRow &r) { r.enter = send_on_enter; }),
    with(cell(K::ParamValue, 1, panels::add_param_row, wraps),
         [](FieldKindRow &r) { r.enter = send_on_enter; }),
    cell(K::ParamDesc, 1, panels::add_param_row, wraps),
    with(cell(K::HeaderKey, 2, panels::add_header_row),
         [](FieldKindRow &r) { r.enter = send_on_enter; }),
    with(cell(K::HeaderValue, 2, panels::add_header_row, wraps),
         [](FieldKindRow &r) { r.enter = send_on_enter; }),
    cell(K::HeaderDesc, 2, panels::add_header_row, wraps),
    cell(K::FormKey, 3, panels::add_form_param),
    cell(K::FormValue, 3, panels::add_form_param, wraps),
    cell(K::FormDesc, 3, panels::add_form_param, wraps),
    cell(K::MultipartKey, 4, panels::add_multipart_param),
    cell(K::MultipartValue, 4, panels::add_multipart_param, wraps),
    cell(K::MultipartDesc, 4, panels::add_multipart_param, wraps),
    cell(K::PathParamValue, 5, nullptr, wraps),
    cell(K::PathParamDesc, 5, nullptr, wraps),
    cell(K::AuthOAuthParamName, 6, nullptr),
    cell(K::AuthOAuthParamValue, 6, nullptr),
    script_tab(cell(K::AssertExpression, 7, panels::add_assertion)),
    script_tab(cell(K::AssertOperator, 7, panels::add_assertion)),
    script_tab(cell(K::AssertValue, 7, panels::add_assertion, wraps)),
    script_tab(cell(K::AssertDescription, 7, panels::add_assertion, wraps)),
    request_var(cell(K::RequestVarKey, 8, panels::add_request_variable)),
    request_var(cell(K::RequestVarValue, 8, panels::add_request_variable, wraps)),
    env_capture(cell(K::EnvCaptureName, 9, panels::add_capture)),
    env_capture(cell(K::EnvCaptureExpression, 9, panels::add_capture, wraps)),
    line(K::AuthUsername, send_on_enter),
    line(K::AuthPassword, send_on_enter),
    line(K::AuthToken, send_on_enter),
    line(K::AuthApiKeyName, send_on_enter),
    line(K::AuthApiKeyValue, send_on_enter),
    with(line(K::AuthOAuthAccessToken),
         [](FieldKindRow &r) {
           r.takes_tab = false;
           r.holds_no_text = true;
         }),
    editor(K::BulkEdit, nullptr),
    editor(K::Body, send_on_ctrl_enter),
    editor(K::GraphQlQuery, send_on_ctrl_enter),
    editor(K::GraphQlVariables, send_on_ctrl_enter),
    script_tab(editor(K::ScriptPreRequest, send_on_ctrl_enter, script_comment)),
    script_tab(editor(K::ScriptAfterResponse, send_on_ctrl_enter, script_comment)),
    script_tab(editor(K::ScriptTests, send_on_ctrl_enter, script_comment)),
    editor(K::CodeEditor, newline_on_enter, script_comment),
    with(line(K::ResponseSearch, search_response),
         [](FieldKindRow &r) {
           r.placeholder = "Search response...";
           r.escape = escape_response_search;
           r.takes_tab = false;
           r.searches_view = true;
         }),
    with(line(K::BodySearch, search_body),
         [](FieldKindRow &r) {
           r.takes_tab = false;
           r.searches_view = true;
           r.escape = escape_body_search;
           r.after_edit = body_search_edited;
         }),
});

// The request's fields no key, list or editor sets apart: plain one-line fields.
constexpr K plain[] = {
    K::AuthOAuthAuthorizeUrl,
    K::AuthOAuthTokenUrl,
    K::AuthOAuthClientId,
    K::AuthOAuthClientSecret,
    K::AuthOAuthRedirectUri,
    K::AuthOAuthScope,
    K::AuthOAuthState,
    K::AuthOAuthRefreshUrl,
    K::AuthOAuthTokenPrefix,
    K::AuthOAuthTokenQueryKey,
    K::AuthOAuth1ConsumerKey,
    K::AuthOAuth1ConsumerSecret,
    K::AuthOAuth1Token,
    K::AuthOAuth1TokenSecret,
    K::AuthOAuth1Realm,
    K::AuthOAuth1PrivateKey,
    K::AuthOAuth1CallbackUrl,
    K::AuthOAuth1Verifier,
    K::AuthOAuth1Timestamp,
    K::AuthOAuth1Nonce,
    K::AuthOAuth1Version,
    K::AuthNtlmDomain,
    K::AuthEdgeGridAccessToken,
    K::AuthEdgeGridClientToken,
    K::AuthEdgeGridClientSecret,
    K::AuthEdgeGridBaseUrl,
    K::AuthEdgeGridHeadersToSign,
    K::AuthEdgeGridMaxBodySize,
    K::AuthEdgeGridNonce,
    K::AuthEdgeGridTimestamp,
    K::AuthAwsAccessKey,
    K::AuthAwsSecretKey,
    K::AuthAwsSessionToken,
    K::AuthAwsRegion,
    K::AuthAwsService,
    K::AuthAwsProfileName,
    K::BinaryFilePath,
    K::SettingsMaxRedirects,
    K::SettingsTimeout,
    K::SettingsProxyUrl,
};

// The fields whose "{{" offers the variables and dynamic values.
constexpr K completes_templates[] = {
    K::Url,          K::ParamValue, K::HeaderValue,     K::AuthUsername,
    K::AuthPassword, K::AuthToken,  K::AuthApiKeyValue, K::Body};

std::vector<FieldKindRow> make_rows() {
  std::vector<FieldKindRow> out(given.begin(), given.end());
  for (K kind : plain)
    out.push_back(line(kind));
  for (FieldKindRow &r : out) {
    // The searches of the response and the body keep their one text in the shell.
    if (r.searches_view)
      continue;
    r.text = request_field_text;
    r.read_text = read_request_field_text;
    r.request_scoped = true;
    r.follows_target = true;
    r.template_completions =
        std::ranges::find(completes_templates, r.kind) != std::end(completes_templates);
    if (!r.enter)
      r.enter = send_on_ctrl_enter_only;
  }
  return out;
}

} // namespace

std::span<const FieldKindRow> request_field_kinds() {
  static const std::vector<FieldKindRow> rows = make_rows();
  return rows;
}

} // namespace selvor::shell
