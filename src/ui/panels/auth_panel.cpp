#include "ui/panels/auth_panel.h"

#include "app/panels/request_settings_edits.h"
#include "app/selvor_app.h"
#include "app/shell/focus.h"
#include "app/shell/request_edits.h"
#include "app/shell/tabs.h"
#include "domain/auth/simple_auth.h"
#include "domain/text/ascii.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "ui/rows/auth_options.h"
#include "ui/rows/row_parts.h"

#include <algorithm>
#include <array>
#include <vector>

namespace selvor::ui {
namespace {

struct FieldSpec {
  FieldKind kind;
  const char *label;
  const char *placeholder;
  bool secret = false;
};

constexpr std::array<const char *, 11> descriptions = {
    "This request sends no credentials beyond the headers you set.",
    "Sends Authorization: Basic base64(username:password).",
    "Sends Authorization: Bearer <token>.",
    "Sends the key as a header or a query param.",
    "Fetch a token with the selected grant, then send it as Authorization.",
    "Signs the request with the OAuth 1.0a consumer and token pair at send time.",
    "Signs the request with AWS Signature Version 4 at send time.",
    "Answers the server's 401 challenge with a computed Authorization: Digest \u2014 a second "
    "round trip, only when the server asks for it.",
    "Runs the NTLM handshake (NTLMv2) on one connection: negotiate, the server's challenge, "
    "then the signed answer.",
    "Sends X-WSSE: UsernameToken with a password digest over a fresh nonce and timestamp.",
    "Signs the request with Akamai EG1-HMAC-SHA256 at send time."};

const RequestState &shown_request(const SelvorApp &app) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  static const RequestState defaults = default_request_state();
  return tab.id == app.shell.tabs.active_request_tab_id ? tab.request : defaults;
}

std::size_t reveal_number(FieldKind k) {
  using enum FieldKind;
  switch (k) {
  case AuthPassword:
    return 0;
  case AuthToken:
    return 1;
  case AuthApiKeyValue:
    return 2;
  case AuthOAuthClientSecret:
    return 3;
  case AuthOAuthAccessToken:
    return 4;
  case AuthAwsSecretKey:
    return 6;
  case AuthAwsSessionToken:
    return 7;
  case AuthOAuth1ConsumerSecret:
    return 8;
  case AuthOAuth1TokenSecret:
    return 9;
  case AuthOAuth1PrivateKey:
    return 10;
  case AuthEdgeGridClientSecret:
    return 11;
  default:
    return 5;
  }
}

bool revealed(const SelvorApp &app, FieldKind k) {
  const auto &shown = app.shell.tabs.revealed_secret_fields;
  return std::find(shown.begin(), shown.end(), field(k)) != shown.end();
}

const std::string &auth_value(const AuthState &a, FieldKind k) {
  using enum FieldKind;
  const OAuth2State &o = a.oauth2;
  switch (k) {
  case AuthUsername:
    return a.username;
  case AuthPassword:
    return a.password;
  case AuthToken:
    return a.token;
  case AuthApiKeyName:
    return a.api_key_name;
  case AuthApiKeyValue:
    return a.api_key_value;
  case AuthOAuthAuthorizeUrl:
    return o.authorize_url;
  case AuthOAuthTokenUrl:
    return o.access_token_url;
  case AuthOAuthClientId:
    return o.client_id;
  case AuthOAuthClientSecret:
    return o.client_secret;
  case AuthOAuthRedirectUri:
    return o.redirect_uri;
  case AuthOAuthScope:
    return o.scope;
  case AuthOAuthState:
    return o.state;
  case AuthOAuthRefreshUrl:
    return o.refresh_token_url;
  case AuthOAuth1ConsumerKey:
    return a.oauth1_consumer_key;
  case AuthOAuth1ConsumerSecret:
    return a.oauth1_consumer_secret;
  case AuthOAuth1Token:
    return a.oauth1_token;
  case AuthOAuth1TokenSecret:
    return a.oauth1_token_secret;
  case AuthOAuth1Realm:
    return a.oauth1_realm;
  case AuthOAuth1Version:
    return a.oauth1_version;
  case AuthNtlmDomain:
    return a.ntlm_domain;
  case AuthEdgeGridAccessToken:
    return a.edgegrid_access_token;
  case AuthEdgeGridClientToken:
    return a.edgegrid_client_token;
  case AuthEdgeGridClientSecret:
    return a.edgegrid_client_secret;
  case AuthEdgeGridBaseUrl:
    return a.edgegrid_base_url;
  case AuthEdgeGridHeadersToSign:
    return a.edgegrid_headers_to_sign;
  case AuthEdgeGridMaxBodySize:
    return a.edgegrid_max_body_size;
  case AuthAwsAccessKey:
    return a.aws_access_key;
  case AuthAwsSecretKey:
    return a.aws_secret_key;
  case AuthAwsSessionToken:
    return a.aws_session_token;
  case AuthAwsRegion:
    return a.aws_region;
  case AuthAwsService:
    return a.aws_service;
  case AuthAwsProfileName:
    return a.aws_profile_name;
  default: {
    static const std::string empty;
    return empty;
  }
  }
}

std::vector<FieldSpec> scheme_fields(const AuthState &a) {
  using enum FieldKind;
  const FieldSpec user{AuthUsername, "Username", "username"};
  const FieldSpec pass{AuthPassword, "Password", "password", true};
  switch (a.kind) {
  case AuthKind::basic:
  case AuthKind::digest:
  case AuthKind::wsse:
    return {user, pass};
  case AuthKind::ntlm:
    return {user, pass, {AuthNtlmDomain, "Domain", "blank, or DOMAIN\\user above"}};
  case AuthKind::bearer:
    return {{AuthToken, "Token", "token", true}};
  case AuthKind::api_key:
    return {{AuthApiKeyName, "Key", "X-Api-Key"}, {AuthApiKeyValue, "Value", "value", true}};
  case AuthKind::aws_sig_v4:
    return {
        {AuthAwsProfileName, "Profile", "blank to use the keys below"},
        {AuthAwsAccessKey, "Access Key", "AKIAIOSFODNN7EXAMPLE"},
        {AuthAwsSecretKey, "Secret Key", "secret key", true},
        {AuthAwsSessionToken, "Session Token", "blank unless the credential is temporary", true},
        {AuthAwsRegion, "Region", "us-east-1"},
        {AuthAwsService, "Service", "execute-api"}};
  case AuthKind::akamai_edgegrid:
    return {{AuthEdgeGridAccessToken, "Access Token", "akab-access-token-..."},
            {AuthEdgeGridClientToken, "Client Token", "akab-client-token-..."},
            {AuthEdgeGridClientSecret, "Client Secret", "client secret", true},
            {AuthEdgeGridBaseUrl, "Base URL", "blank to sign the request's own host"},
            {AuthEdgeGridHeadersToSign, "Headers", "headers to sign, comma separated"},
            {AuthEdgeGridMaxBodySize, "Max Body", "131072"}};
  case AuthKind::oauth1:
    return {{AuthOAuth1ConsumerKey, "Consumer Key", "consumer key"},
            {AuthOAuth1ConsumerSecret, "Consumer Secret", "consumer secret", true},
            {AuthOAuth1Token, "Token", "blank for a two-legged request"},
            {AuthOAuth1TokenSecret, "Token Secret", "token secret", true},
            {AuthOAuth1Realm, "Realm", "optional, and never signed"},
            {AuthOAuth1Version, "Version", "1.0"}};
  case AuthKind::oauth2: {
    const auto g = a.oauth2.grant_type;
    const bool code = g == OAuth2GrantType::authorization_code;
    const bool implicit = g == OAuth2GrantType::implicit;
    std::vector<FieldSpec> out;
    if (code || implicit) {
      out.push_back({AuthOAuthRedirectUri, "Callback", "http://127.0.0.1:8788/callback"});
      out.push_back({AuthOAuthAuthorizeUrl, "Auth URL", "https://auth.example.com/authorize"});
    }
    if (!implicit)
      out.push_back({AuthOAuthTokenUrl, "Token URL", "https://auth.example.com/token"});
    out.push_back({AuthOAuthClientId, "Client ID", "client id"});
    if (!implicit)
      out.push_back({AuthOAuthClientSecret, "Secret", "blank for a public client", true});
    if (g == OAuth2GrantType::password) {
      out.push_back(user);
      out.push_back(pass);
    }
    out.push_back({AuthOAuthScope, "Scope", "space separated"});
    if (code || implicit)
      out.push_back({AuthOAuthState, "State", "random when blank"});
    return out;
  }
  default:
    return {};
  }
}

gui::AnyElement field_label(const char *text, const ShellColors &c) {
  return gui::div()
      .w(76)
      .flex_none()
      .text_size(12)
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

gui::AnyElement reveal_button(gui::WeakEntity<SelvorApp> weak, FieldKind k, bool shown,
                              const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(gui::ElementId("auth-reveal", reveal_number(k)))
      .size(32)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(6)
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(
          gui::MouseButton::left,
          row_press(weak, [k](SelvorApp &a, auto &,
                              gui::Window &) { shell::toggle_secret_reveal(a.shell, field(k)); }))
      .child(gui::svg(shown ? "icons/eye-off.svg" : "icons/eye.svg")
                 .size(13)
                 .color(shown ? c.text_accent : c.text_placeholder));
}

gui::AnyElement field_row(const SelvorApp &app, const RowFields &fields,
                          gui::WeakEntity<SelvorApp> weak, const FieldSpec &spec,
                          const AuthState &auth, const ShellColors &c) {
  const bool shown = revealed(app, spec.kind);
  const bool focused = fields.focused == field(spec.kind);
  auto area =
      gui::div().relative().flex_row().items_center().gap(6).grow().min_w(0).max_w(520).child(
          row_field(&fields, field(spec.kind), auth_value(auth, spec.kind), spec.placeholder,
                    {c.text, spec.secret && !shown}, c)
              .grow()
              .h(32)
              .px(10)
              .rounded(6)
              .border(1)
              .border_color(focused ? c.border_focused : c.border)
              .bg(c.background)
              .font_family("JetBrains Mono")
              .text_size(12.5f));
  if (spec.secret)
    std::move(area).child(reveal_button(weak, spec.kind, shown, c));
  return gui::div()
      .flex_row()
      .items_center()
      .gap(12)
      .flex_none()
      .child(field_label(spec.label, c))
      .child(std::move(area));
}

gui::AnyElement scheme_selector(const SelvorApp &app, gui::WeakEntity<SelvorApp> weak,
                                AuthKind kind, const ShellColors &c) {
  const bool open = app.shell.menus.auth_type_menu_open;
  const gui::Hsla hover_border = c.border;
  auto button =
      gui::div()
          .id("auth-type-select")
          .w(150)
          .h(32)
          .flex_row()
          .justify_between()
          .items_center()
          .gap(8)
          .pl(12)
          .pr(10)
          .rounded(6)
          .border(1)
          .border_color(open ? c.border_focused : c.border_variant)
          .bg(c.element_background)
          .text_size(12.5f)
          .text_color(open ? c.text_accent : c.text)
          .cursor_pointer()
          .on_mouse_down(gui::MouseButton::left, row_press(weak,
                                                           [](SelvorApp &a, auto &, gui::Window &) {
                                                             shell::toggle_auth_type_menu(a.shell);
                                                           }))
          .child(gui::text(std::string(auth_scheme_label(kind))))
          .child(gui::svg(open ? "icons/chevron-up.svg" : "icons/chevron-down.svg")
                     .size(12)
                     .color(open ? c.text_accent : c.text_placeholder));
  if (!open)
    std::move(button).hover([=](gui::Style &s) { s.border_color = hover_border; });
  auto wrapper = gui::div().relative().flex_none().child(std::move(button));
  if (open) {
    auto menu =
        gui::div()
            .id("auth-type-menu")
            .absolute()
            .top(36)
            .left(0)
            .w(150)
            .p(4)
            .flex_col()
            .gap(2)
            .rounded(8)
            .border(1)
            .border_color(c.border_variant)
            .bg(c.elevated_surface_background)
            .shadow(gui::BoxShadow{{0, 10}, 30, 0, gui::black().with_alpha(102.f / 255.f)})
            .on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &, gui::Window &w) {
              w.stop_propagation();
            });
    for (std::size_t k = 0; k < 11; ++k)
      std::move(menu).child(auth_type_option_row(app, weak, static_cast<AuthKind>(k), k, c));
    std::move(wrapper).child(gui::deferred(std::move(menu)));
  }
  return wrapper;
}

std::string masked(std::string_view v) { return std::string(v.size(), '*'); }

} // namespace

std::string auth_sends_preview(const AuthState &a, bool secret_revealed) {
  const bool has_secret = a.kind == AuthKind::basic || a.kind == AuthKind::digest ||
                          a.kind == AuthKind::bearer || a.kind == AuthKind::api_key ||
                          a.kind == AuthKind::oauth2;
  const bool mask = has_secret && !secret_revealed;
  if (auto h = auth_header(a)) {
    std::string value = h->value;
    if (mask) {
      const auto space = value.find(' ');
      const bool keeps_word =
          a.kind == AuthKind::basic || a.kind == AuthKind::bearer || a.kind == AuthKind::oauth2;
      value = keeps_word && space != std::string::npos
                  ? value.substr(0, space + 1) + masked(std::string_view(value).substr(space + 1))
                  : masked(value);
    }
    return h->key + ": " + value;
  }
  if (auto q = api_key_query_param(a))
    return "?" + q->key + "=" + (mask ? masked(q->value) : q->value);
  if (!auth_is_configured(a))
    return "nothing";
  switch (a.kind) {
  case AuthKind::aws_sig_v4:
    return "Authorization: AWS4-HMAC-SHA256 ... (signed at send time)";
  case AuthKind::digest:
    return "Authorization: Digest ... (answered after a 401 challenge)";
  case AuthKind::oauth1: {
    static constexpr std::array<const char *, 7> methods = {
        "HMAC-SHA1",  "HMAC-SHA256", "HMAC-SHA512", "RSA-SHA1",
        "RSA-SHA256", "RSA-SHA512",  "PLAINTEXT"};
    const auto m = std::min<std::size_t>(static_cast<std::size_t>(a.oauth1_signature_method), 6);
    return std::string("Authorization: OAuth ... (") +
           (trim_ascii(a.oauth1_token).empty() ? "two-legged" : "three-legged") + " " + methods[m] +
           ", signed at send time)";
  }
  case AuthKind::ntlm:
    return "Authorization: NTLM ... (negotiated on the connection)";
  case AuthKind::wsse:
    return "X-WSSE: UsernameToken ... (digested at send time)";
  case AuthKind::akamai_edgegrid:
    return "Authorization: EG1-HMAC-SHA256 ... (signed at send time)";
  default:
    return "nothing";
  }
}

gui::AnyElement render_auth_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c) {
  const AuthState &auth = shown_request(app).auth;
  auto weak = cx.weak_self();
  const RowFields fields = row_fields(app, cx);
  const auto kind_index = std::min<std::size_t>(static_cast<std::size_t>(auth.kind), 10);
  auto header = gui::div()
                    .id("auth-header")
                    .flex_row()
                    .flex_wrap()
                    .items_center()
                    .gap(12)
                    .flex_none()
                    .child(field_label("Auth Type", c))
                    .child(scheme_selector(app, weak, auth.kind, c));
  if (auth.kind == AuthKind::api_key)
    std::move(header).child(
        gui::div()
            .flex_row()
            .items_center()
            .gap(6)
            .flex_none()
            .child(
                gui::div().text_size(12).text_color(c.text_placeholder).child(gui::text("Add to")))
            .child(choice_chip_row(
                weak, "api-key-location", {"Header", "Query param"},
                auth.api_key_location == ApiKeyLocation::query ? 1 : 0,
                [](SelvorApp &a, std::size_t k) {
                  if (RequestState *r = panels::editable_request(a)) {
                    r->auth.api_key_location =
                        k == 1 ? ApiKeyLocation::query : ApiKeyLocation::header;
                    a.shell.code_copied = false;
                  }
                },
                c)));
  std::move(header).child(gui::div()
                              .grow()
                              .min_w(160)
                              .text_size(11.5f)
                              .text_color(c.text_placeholder)
                              .child(gui::text(descriptions[kind_index])));
  auto panel = gui::div()
                   .id("auth-panel")
                   .flex_col()
                   .grow()
                   .min_h(0)
                   .overflow_y_scroll()
                   .pt(12)
                   .pr(20)
                   .pb(20)
                   .pl(20)
                   .gap(12)
                   .child(std::move(header));
  if (!auth.unsupported_scheme.empty())
    std::move(panel).child(
        gui::div()
            .id("auth-unsupported-note")
            .flex_row()
            .items_start()
            .gap(12)
            .flex_none()
            .child(field_label("Dropped", c))
            .child(gui::div().grow().min_w(0).text_size(11.5f).text_color(c.warning).child(
                gui::text("This request's file asks for " + auth.unsupported_scheme +
                          " auth, which Selvor can't send. It is being sent with "
                          "no credentials \u2014 pick a scheme above, or add the "
                          "header yourself on the Headers tab."))));
  for (const FieldSpec &spec : scheme_fields(auth))
    std::move(panel).child(field_row(app, fields, weak, spec, auth, c));
  FieldKind secret = auth.kind == AuthKind::bearer    ? FieldKind::AuthToken
                     : auth.kind == AuthKind::api_key ? FieldKind::AuthApiKeyValue
                     : auth.kind == AuthKind::oauth2  ? FieldKind::AuthOAuthAccessToken
                                                      : FieldKind::AuthPassword;
  const std::string preview = auth_sends_preview(auth, revealed(app, secret));
  std::move(panel).child(
      gui::div()
          .id("auth-sends")
          .flex_row()
          .items_start()
          .gap(12)
          .pt(4)
          .flex_none()
          .child(field_label("Sends", c))
          .child(gui::div()
                     .grow()
                     .min_w(0)
                     .font_family("JetBrains Mono")
                     .text_size(11.5f)
                     .text_color(preview == "nothing" ? c.text_placeholder : c.text_muted)
                     .child(gui::text(preview))));
  return panel;
}

} // namespace selvor::ui
