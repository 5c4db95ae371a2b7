// Where the texts of the request's fields live: in the request of the open tab the field stands
// for, in the row its stable key names, and nowhere once that tab or row is gone.
#include "features/request/request_field_text.h"

#include "app/selvor_app.h"
#include "domain/text/blank.h"
#include "features/request/request.h"
#include "shell/field_text.h"
#include "shell/tabs.h"

#include <algorithm>

namespace selvor::shell {
namespace {

template <class Row> Row *request_row_at(std::vector<Row> &rows, std::uint64_t row) {
  return row < rows.size() ? &rows[row] : nullptr;
}

} // namespace

std::string *auth_field_text(AuthState &a, FieldKind k) {
  using enum FieldKind;
  OAuth2State &o = a.oauth2;
  switch (k) {
  case AuthUsername:
    return &a.username;
  case AuthPassword:
    return &a.password;
  case AuthToken:
    return &a.token;
  case AuthApiKeyName:
    return &a.api_key_name;
  case AuthApiKeyValue:
    return &a.api_key_value;
  case AuthOAuthAuthorizeUrl:
    return &o.authorize_url;
  case AuthOAuthTokenUrl:
    return &o.access_token_url;
  case AuthOAuthClientId:
    return &o.client_id;
  case AuthOAuthClientSecret:
    return &o.client_secret;
  case AuthOAuthRedirectUri:
    return &o.redirect_uri;
  case AuthOAuthScope:
    return &o.scope;
  case AuthOAuthState:
    return &o.state;
  case AuthOAuthRefreshUrl:
    return &o.refresh_token_url;
  case AuthOAuthTokenPrefix:
    return &o.token_header_prefix;
  case AuthOAuthTokenQueryKey:
    return &o.token_query_key;
  case AuthOAuth1ConsumerKey:
    return &a.oauth1_consumer_key;
  case AuthOAuth1ConsumerSecret:
    return &a.oauth1_consumer_secret;
  case AuthOAuth1Token:
    return &a.oauth1_token;
  case AuthOAuth1TokenSecret:
    return &a.oauth1_token_secret;
  case AuthOAuth1Realm:
    return &a.oauth1_realm;
  case AuthOAuth1PrivateKey:
    return &a.oauth1_private_key;
  case AuthOAuth1CallbackUrl:
    return &a.oauth1_callback_url;
  case AuthOAuth1Verifier:
    return &a.oauth1_verifier;
  case AuthOAuth1Timestamp:
    return &a.oauth1_timestamp;
  case AuthOAuth1Nonce:
    return &a.oauth1_nonce;
  case AuthOAuth1Version:
    return &a.oauth1_version;
  case AuthNtlmDomain:
    return &a.ntlm_domain;
  case AuthEdgeGridAccessToken:
    return &a.edgegrid_access_token;
  case AuthEdgeGridClientToken:
    return &a.edgegrid_client_token;
  case AuthEdgeGridClientSecret:
    return &a.edgegrid_client_secret;
  case AuthEdgeGridBaseUrl:
    return &a.edgegrid_base_url;
  case AuthEdgeGridHeadersToSign:
    return &a.edgegrid_headers_to_sign;
  case AuthEdgeGridMaxBodySize:
    return &a.edgegrid_max_body_size;
  case AuthEdgeGridNonce:
    return &a.edgegrid_nonce;
  case AuthEdgeGridTimestamp:
    return &a.edgegrid_timestamp;
  case AuthAwsAccessKey:
    return &a.aws_access_key;
  case AuthAwsSecretKey:
    return &a.aws_secret_key;
  case AuthAwsSessionToken:
    return &a.aws_session_token;
  case AuthAwsRegion:
    return &a.aws_region;
  case AuthAwsService:
    return &a.aws_service;
  case AuthAwsProfileName:
    return &a.aws_profile_name;
  default:
    return nullptr;
  }
}

namespace {

std::string *request_text(RequestState &r, FieldId f) {
  if (std::string *auth = auth_field_text(r.auth, f.kind))
    return auth;
  switch (f.kind) {
  case FieldKind::Url:
    return &r.url;
  case FieldKind::Body:
    return &r.body;
  case FieldKind::GraphQlQuery:
    return &r.graphql.query;
  case FieldKind::GraphQlVariables:
    return &r.graphql.variables;
  case FieldKind::BinaryFilePath:
    return &r.binary_file;
  case FieldKind::SettingsProxyUrl:
    return &r.settings.proxy_url;
  default:
    break;
  }
  auto kv = [&](std::vector<KeyValue> &rows, int part) -> std::string * {
    KeyValue *row = request_row_at(rows, f.row);
    if (!row)
      return nullptr;
    return part == 0 ? &row->key : part == 1 ? &row->value : &row->description;
  };
  switch (f.kind) {
  case FieldKind::ParamKey:
    return kv(r.params, 0);
  case FieldKind::ParamValue:
    return kv(r.params, 1);
  case FieldKind::ParamDesc:
    return kv(r.params, 2);
  case FieldKind::PathParamValue:
    return kv(r.path_params, 1);
  case FieldKind::PathParamDesc:
    return kv(r.path_params, 2);
  case FieldKind::HeaderKey:
    return kv(r.headers, 0);
  case FieldKind::HeaderValue:
    return kv(r.headers, 1);
  case FieldKind::HeaderDesc:
    return kv(r.headers, 2);
  case FieldKind::FormKey:
    return kv(r.form_params, 0);
  case FieldKind::FormValue:
    return kv(r.form_params, 1);
  case FieldKind::FormDesc:
    return kv(r.form_params, 2);
  case FieldKind::RequestVarKey:
  case FieldKind::RequestVarValue: {
    EnvVar *row = request_row_at(r.vars.pre_request, f.row);
    if (!row)
      return nullptr;
    return f.kind == FieldKind::RequestVarKey ? &row->key : &row->value;
  }
  case FieldKind::EnvCaptureName:
  case FieldKind::EnvCaptureExpression: {
    PostResponseVar *row = request_row_at(r.vars.post_response, f.row);
    if (!row)
      return nullptr;
    return f.kind == FieldKind::EnvCaptureName ? &row->name : &row->expression;
  }
  case FieldKind::AssertExpression:
  case FieldKind::AssertOperator:
  case FieldKind::AssertValue:
  case FieldKind::AssertDescription: {
    RuntimeAssertion *row = request_row_at(r.runtime.assertions, f.row);
    if (!row)
      return nullptr;
    if (f.kind == FieldKind::AssertValue) {
      // Writing makes the value; reading an absent one goes through field_model_text.
      if (!row->value)
        row->value.emplace();
      return &*row->value;
    }
    return f.kind == FieldKind::AssertExpression ? &row->expression
           : f.kind == FieldKind::AssertOperator ? &row->comparison
                                                 : &row->description;
  }
  case FieldKind::AuthOAuthParamName:
  case FieldKind::AuthOAuthParamValue: {
    OAuth2Param *row = request_row_at(r.auth.oauth2.params, f.row);
    if (!row)
      return nullptr;
    return f.kind == FieldKind::AuthOAuthParamName ? &row->name : &row->value;
  }
  case FieldKind::MultipartKey:
  case FieldKind::MultipartValue:
  case FieldKind::MultipartDesc: {
    MultipartParam *row = request_row_at(r.multipart_params, f.row);
    if (!row)
      return nullptr;
    return f.kind == FieldKind::MultipartKey     ? &row->key
           : f.kind == FieldKind::MultipartValue ? &row->value
                                                 : &row->description;
  }
  default:
    return nullptr;
  }
}

} // namespace

std::optional<ScriptKind> script_kind_of(FieldKind k) {
  switch (k) {
  case FieldKind::ScriptPreRequest:
    return ScriptKind::before_request;
  case FieldKind::ScriptAfterResponse:
    return ScriptKind::after_response;
  case FieldKind::ScriptTests:
    return ScriptKind::tests;
  default:
    return std::nullopt;
  }
}

namespace {

// The text without the script syntax a blank script takes once it is written to.
std::string *request_field_slot(SelvorApp &app, FieldId field) {
  // The number fields show their own text, which the request takes when it reads as a number.
  if (field.kind == FieldKind::SettingsMaxRedirects)
    return &app.derived_texts.max_redirects_text;
  if (field.kind == FieldKind::SettingsTimeout)
    return &app.derived_texts.timeout_text;
  // The bulk text is the table's rows as one text, kept beside the request.
  if (field.kind == FieldKind::BulkEdit)
    return app.derived_texts.table == input::BulkTable::none ? nullptr
                                                             : &app.derived_texts.bulk_text;
  if (field.kind == FieldKind::CodeEditor)
    return layout::code_edit_text_mut(app);
  // Only an open tab's request is edited, never a tab made up for the edit.
  auto &tabs = app.shell.tabs.request_tabs;
  auto it = std::find_if(tabs.begin(), tabs.end(), [&](const RequestTab &t) {
    return t.id == app.shell.tabs.active_request_tab_id;
  });
  if (it == tabs.end())
    return nullptr;
  // A script editor edits the first script of its kind; until the request has one, what is
  // typed waits in the shell's text of the field and becomes the script.
  if (auto kind = script_kind_of(field.kind)) {
    for (RuntimeScript &script : it->request.runtime.scripts)
      if (script.kind == *kind)
        return &script.code;
    return &app.shell.field_texts[field.kind];
  }
  return request_text(it->request, field);
}

} // namespace

std::string *request_field_text(SelvorApp &app, FieldId field) {
  std::string *text = request_field_slot(app, field);
  // A script is about to change: while blank it has no syntax of its own yet, so the text
  // typed into it takes the default one, as a new script's would.
  if (text && script_kind_of(field.kind) && is_blank(*text))
    if (RequestTab *tab = active_request_tab_mut(app.shell))
      for (RuntimeScript &script : tab->request.runtime.scripts)
        if (&script.code == text)
          script.syntax = app.settings.script_syntax;
  return text;
}

std::optional<std::string> read_request_field_text(const SelvorApp &app, FieldId field) {
  // An absent expected value reads as empty and stays absent.
  if (field.kind == FieldKind::AssertValue) {
    const RequestTab &tab = active_request_tab(app.shell);
    const auto &rows = tab.request.runtime.assertions;
    if (tab.id != app.shell.tabs.active_request_tab_id || field.row >= rows.size())
      return std::nullopt;
    return rows[field.row].value.value_or(std::string());
  }
  // Read through the same mapping; reading changes nothing.
  if (auto *text = request_field_slot(const_cast<SelvorApp &>(app), field))
    return *text;
  return std::nullopt;
}

} // namespace selvor::shell
