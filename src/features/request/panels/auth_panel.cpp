#include "features/request/panels/auth_panel.h"

#include "components/button.h"
#include "components/icon_button.h"
#include "components/segmented_control.h"
#include "domain/auth/simple_auth.h"
#include "domain/text/ascii.h"
#include "features/request/panels/oauth2_token_view.h"
#include "features/request/rows/auth_options.h"
#include "features/request/rows/oauth2_param_row.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "features/request/send/oauth2_browser_flow.h"
#include "features/request/send/oauth2_runs.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "shell/dropdown.h"
#include "shell/field_text.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace selvor::ui {
namespace {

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

bool revealed(const AuthPanelInputs &in, FieldKind k) {
  const auto &shown = in.revealed;
  return std::find(shown.begin(), shown.end(), field(k)) != shown.end();
}

const std::string &auth_value(const AuthState &a, FieldKind k) {
  static const std::string empty;
  // Reading through the edit mapping changes nothing.
  const std::string *text = shell::auth_field_text(const_cast<AuthState &>(a), k);
  return text ? *text : empty;
}

gui::AnyElement field_label(const char *text, const ShellColors &c) {
  // At least 76 wide and never wrapped: a two-word label beside a one-line field reads as two
  // rows otherwise.
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .min_w(76)
      .flex_none()
      .whitespace_nowrap()
      .text_size(12)
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

gui::AnyElement reveal_button(const shell::ViewUpdate &update, FieldKind k, std::string_view label,
                              bool shown, const ShellColors &c) {
  return components::icon_button(gui::ElementId("auth-reveal", reveal_number(k)),
                                 shown ? "icons/eye-off.svg" : "icons/eye.svg",
                                 shown ? c.text_accent : c.text_placeholder, c.element_hover,
                                 {32, 13, 6})
      .accessible(components::icon_toggle("Show " + std::string(label), shown))
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [k](SelvorApp &a, auto &, gui::Window &) {
                       rows::toggle_auth_secret(a, k);
                     }));
}

gui::AnyElement field_row(const AuthPanelInputs &in, const shell::ViewUpdate &update,
                          const AuthFieldSpec &spec, const ShellColors &c) {
  const RowFields &fields = in.fields;
  const AuthState &auth = *in.auth;
  const bool shown = revealed(in, spec.kind);
  const bool focused = fields.focused == field(spec.kind);
  auto area =
      gui::div().relative().flex_row().items_center().gap(6).grow().min_w(0).max_w(520).child(
          boxed_field(row_field(&fields, field(spec.kind), auth_value(auth, spec.kind),
                                spec.placeholder, {c.text, spec.secret && !shown, true}, c)
                          .grow(),
                      focused, c));
  if (spec.secret)
    area.child(reveal_button(update, spec.kind, spec.label, shown, c));
  return gui::div()
      .flex_row()
      .items_center()
      .gap(12)
      .flex_none()
      .child(field_label(spec.label, c))
      .child(std::move(area));
}

gui::AnyElement scheme_selector(const rows::RowsState &rows, const AuthPanelInputs &in,
                                const shell::ViewUpdate &update, const ShellColors &c) {
  const AuthKind kind = in.auth->kind;
  const bool open = in.menu_open;
  const gui::Hsla hover_border = c.border;
  auto button =
      gui::div()
          .id("auth-type-select")
          .accessible({.role = gui::AccessRole::push_button,
                       .name = "Auth Type: " + std::string(auth_scheme_label(kind)),
                       .expanded = open})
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
          .on_mouse_down(gui::MouseButton::left,
                         row_press(update, [](SelvorApp &a, auto &,
                                              gui::Window &) { rows::toggle_auth_kind_menu(a); }))
          .child(gui::text(std::string(auth_scheme_label(kind))))
          .child(chevron_down_icon(open, open ? c.text_accent : c.text_placeholder));
  if (!open)
    button.hover([=](gui::Style &s) { s.border_color = hover_border; });
  auto wrapper = gui::div().relative().flex_none().child(std::move(button));
  if (open) {
    auto menu =
        gui::div()
            .id("auth-type-menu")
            .accessible({.role = gui::AccessRole::menu, .name = "Auth Type"})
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
            .shadow(gui::BoxShadow{{0, 10}, 30, 0, c.shadow})
            .on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &, gui::Window &w) {
              w.stop_propagation();
            });
    for (std::size_t k = 0; k < 11; ++k)
      menu.child(auth_type_option_row(rows, in.menu_kind, update, static_cast<AuthKind>(k), k, c));
    wrapper.child(gui::deferred(std::move(menu)));
  }
  return wrapper;
}

// Two cells sharing the width; they fall onto two lines below 620.
gui::AnyElement field_pair(gui::AnyElement left, gui::AnyElement right) {
  auto cell = [](gui::AnyElement e) {
    // A column, so the field row inside stretches to the cell instead of its content's width.
    return gui::div().flex_col().grow().shrink().basis(0).min_w(300).child(std::move(e));
  };
  return gui::div()
      .flex_row()
      .flex_wrap()
      .gap_x(20)
      .gap_y(12)
      .flex_none()
      .child(cell(std::move(left)))
      .child(cell(std::move(right)));
}

gui::Div segmented_choice(const shell::ViewUpdate &update, const char *id, rows::AuthChoice choice,
                          const AuthState &auth, const ShellColors &c) {
  const auto labels = rows::auth_choice_labels(choice);
  const std::size_t selected = rows::auth_choice_selected(auth, choice);
  auto row = components::segmented_frame(c).flex_wrap();
  for (std::size_t k = 0; k < labels.size(); ++k)
    row.child(segmented_option(
        update, id, labels[k], k == selected, k,
        [choice](SelvorApp &a, std::size_t i) { rows::set_auth_choice(a, choice, i); }, c));
  return row;
}

// A switch of the header row: a short label, then its options.
gui::AnyElement header_switch(const shell::ViewUpdate &update, const char *id, const char *label,
                              rows::AuthChoice choice, const AuthState &auth,
                              const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(6)
      .flex_none()
      .child(gui::div().text_size(12).text_color(c.text_placeholder).child(gui::text(label)))
      .child(segmented_choice(update, id, choice, auth, c));
}

gui::AnyElement choice_row(const shell::ViewUpdate &update, const AuthRow &row,
                           const AuthState &auth, const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(12)
      .flex_none()
      .child(field_label(row.label, c))
      .child(segmented_choice(update, row.id, row.choice, auth, c).min_w(0).shrink());
}

gui::AnyElement action_button(const shell::ViewUpdate &update, gui::ElementId id,
                              std::string_view label, RowAction act, const ShellColors &c) {
  const gui::Hsla pressed = c.element_selected;
  return components::button(std::move(id), std::string(label), components::outlined_look(c))
      .h(24)
      .px(10)
      .text_size(11.5f)
      .active([=](gui::Style &s) { s.background = gui::Fill::solid(pressed); })
      .on_mouse_down(gui::MouseButton::left, row_press(update, std::move(act)));
}

gui::AnyElement token_section(const AuthPanelInputs &in, const shell::ViewUpdate &update,
                              const ShellColors &c) {
  const bool shown = revealed(in, FieldKind::AuthOAuthAccessToken);
  const panels::OAuth2TokenSection section =
      panels::oauth2_token_section(in.auth->oauth2, in.oauth2_phase, shown, in.now_seconds);
  auto buttons = gui::div().flex_row().items_center().gap(6);
  for (const auto &b : section.buttons) {
    using enum panels::TokenButton;
    switch (b.button) {
    case cancel:
      buttons.child(action_button(
          update, "oauth2-cancel", b.label,
          [](SelvorApp &a, auto &, gui::Window &) { send::cancel_oauth2_run(a); }, c));
      break;
    case fetch:
      buttons.child(action_button(
          update, "oauth2-fetch-token", b.label,
          [](SelvorApp &a, auto &, gui::Window &) { send::fetch_oauth2_token(a); }, c));
      break;
    case get:
      buttons.child(action_button(
          update, "oauth2-get-token", b.label,
          [](SelvorApp &a, auto &, gui::Window &) { send::start_oauth2_browser_flow(a); }, c));
      break;
    case refresh:
      buttons.child(action_button(
          update, "oauth2-refresh", b.label,
          [](SelvorApp &a, auto &, gui::Window &) { send::refresh_oauth2_token(a); }, c));
      break;
    case clear:
      buttons.child(action_button(
          update, "oauth2-clear", b.label,
          [](SelvorApp &a, auto &, gui::Window &) { send::clear_oauth2_token(a); }, c));
      break;
    case reveal:
      buttons.child(
          reveal_button(update, FieldKind::AuthOAuthAccessToken, "Access Token", shown, c));
      break;
    }
  }
  const gui::Hsla tone = section.tone == panels::TokenTone::accent  ? c.text_accent
                         : section.tone == panels::TokenTone::muted ? c.text_muted
                                                                    : c.text_placeholder;
  return gui::div()
      .id("oauth2-token")
      .flex_row()
      .items_start()
      .gap(12)
      .flex_none()
      .child(field_label("Token", c))
      .child(gui::div()
                 .flex_col()
                 .grow()
                 .min_w(0)
                 .gap(6)
                 .child(std::move(buttons))
                 .child(gui::div()
                            .id("oauth2-token-status")
                            .font_family("JetBrains Mono")
                            .text_size(11.5f)
                            .text_color(tone)
                            .child(gui::text(section.status))));
}

gui::AnyElement params_section(const shell::ViewUpdate &update, const RowFields &fields,
                               const OAuth2State &state, const ShellColors &c) {
  auto list = gui::div().flex_col().grow().min_w(0).gap(6);
  for (std::size_t i = 0; i < state.params.size(); ++i)
    list.child(oauth2_param_row(state.params[i], i, &fields, update, c));
  list.child(gui::div().flex_row().child(action_button(
      update, "oauth2-param-add", "Add param",
      [](SelvorApp &a, auto &, gui::Window &) { send::add_oauth2_param(a); }, c)));
  return gui::div()
      .flex_row()
      .items_start()
      .gap(12)
      .flex_none()
      .child(field_label("Extra params", c))
      .child(std::move(list));
}

std::string masked(std::string_view v) { return std::string(v.size(), '*'); }

} // namespace

std::vector<AuthRow> auth_rows(const AuthState &a) {
  using enum FieldKind;
  using rows::AuthChoice;
  auto of_kind = [](AuthRow::Kind kind) {
    AuthRow row;
    row.kind = kind;
    return row;
  };
  auto f = [&](AuthFieldSpec spec) {
    AuthRow row = of_kind(AuthRow::Kind::field);
    row.first = spec;
    return row;
  };
  auto pair = [&](AuthFieldSpec l, AuthFieldSpec r) {
    AuthRow row = of_kind(AuthRow::Kind::pair);
    row.first = l;
    row.second = r;
    return row;
  };
  auto choice = [&](const char *label, const char *id, AuthChoice c) {
    AuthRow row = of_kind(AuthRow::Kind::choice);
    row.choice = c;
    row.label = label;
    row.id = id;
    return row;
  };
  const AuthFieldSpec user{AuthUsername, "Username", "username"};
  const AuthFieldSpec pass{AuthPassword, "Password", "password", true};
  switch (a.kind) {
  case AuthKind::basic:
  case AuthKind::digest:
  case AuthKind::wsse:
    return {f(user), f(pass)};
  case AuthKind::ntlm:
    return {f(user), f(pass), f({AuthNtlmDomain, "Domain", "blank, or DOMAIN\\user above"})};
  case AuthKind::bearer:
    return {f({AuthToken, "Token", "token", true})};
  case AuthKind::api_key:
    return {f({AuthApiKeyName, "Key", "X-Api-Key"}), f({AuthApiKeyValue, "Value", "value", true})};
  case AuthKind::aws_sig_v4:
    return {
        f({AuthAwsProfileName, "Profile", "blank to use the keys below"}),
        f({AuthAwsAccessKey, "Access Key", "AKIAIOSFODNN7EXAMPLE"}),
        f({AuthAwsSecretKey, "Secret Key", "secret key", true}),
        f({AuthAwsSessionToken, "Session Token", "blank unless the credential is temporary", true}),
        pair({AuthAwsRegion, "Region", "us-east-1"}, {AuthAwsService, "Service", "execute-api"})};
  case AuthKind::akamai_edgegrid:
    return {pair({AuthEdgeGridAccessToken, "Access Token", "akab-access-token-..."},
                 {AuthEdgeGridClientToken, "Client Token", "akab-client-token-..."}),
            f({AuthEdgeGridClientSecret, "Client Secret", "client secret", true}),
            f({AuthEdgeGridBaseUrl, "Base URL", "blank to sign the request's own host"}),
            pair({AuthEdgeGridHeadersToSign, "Headers", "headers to sign, comma separated"},
                 {AuthEdgeGridMaxBodySize, "Max Body", "131072"}),
            pair({AuthEdgeGridNonce, "Nonce", "generated per send when blank"},
                 {AuthEdgeGridTimestamp, "Timestamp", "generated per send when blank"})};
  case AuthKind::oauth1: {
    std::vector<AuthRow> out = {
        f({AuthOAuth1ConsumerKey, "Consumer Key", "consumer key"}),
        f({AuthOAuth1ConsumerSecret, "Consumer Secret", "consumer secret", true}),
        f({AuthOAuth1Token, "Token", "blank for a two-legged request"}),
        f({AuthOAuth1TokenSecret, "Token Secret", "token secret", true}),
        choice("Signed with", "oauth1-signature", AuthChoice::oauth1_signature)};
    const auto m = a.oauth1_signature_method;
    if (m == OAuth1SignatureMethod::rsa_sha1 || m == OAuth1SignatureMethod::rsa_sha256 ||
        m == OAuth1SignatureMethod::rsa_sha512) {
      out.push_back(choice("Key from", "oauth1-private-key-source", AuthChoice::oauth1_key_source));
      out.push_back(
          a.oauth1_private_key_is_file
              ? f({AuthOAuth1PrivateKey, "Private Key", "path to a .pem file"})
              : f({AuthOAuth1PrivateKey, "Private Key", "-----BEGIN PRIVATE KEY-----...", true}));
    }
    out.push_back(f({AuthOAuth1Realm, "Realm", "optional, and never signed"}));
    out.push_back(
        pair({AuthOAuth1CallbackUrl, "Callback", "oauth_callback, for a request-token call"},
             {AuthOAuth1Verifier, "Verifier", "oauth_verifier, for an access-token call"}));
    out.push_back(pair({AuthOAuth1Timestamp, "Timestamp", "generated per send when blank"},
                       {AuthOAuth1Nonce, "Nonce", "generated per send when blank"}));
    out.push_back(f({AuthOAuth1Version, "Version", "1.0"}));
    return out;
  }
  case AuthKind::oauth2: {
    const OAuth2State &o = a.oauth2;
    const bool code = o.grant_type == OAuth2GrantType::authorization_code;
    const bool implicit = o.grant_type == OAuth2GrantType::implicit;
    std::vector<AuthRow> out = {choice("Grant type", "oauth2-grant", AuthChoice::oauth2_grant)};
    if (code || implicit) {
      out.push_back(f({AuthOAuthRedirectUri, "Callback", "http://127.0.0.1:8788/callback"}));
      out.push_back(f({AuthOAuthAuthorizeUrl, "Auth URL", "https://auth.example.com/authorize"}));
    }
    if (!implicit)
      out.push_back(f({AuthOAuthTokenUrl, "Token URL", "https://auth.example.com/token"}));
    out.push_back(f({AuthOAuthClientId, "Client ID", "client id"}));
    if (!implicit)
      out.push_back(f({AuthOAuthClientSecret, "Secret", "blank for a public client", true}));
    if (o.grant_type == OAuth2GrantType::password) {
      out.push_back(f(user));
      out.push_back(f(pass));
    }
    out.push_back(f({AuthOAuthScope, "Scope", "read write"}));
    if (code || implicit)
      out.push_back(f({AuthOAuthState, "State", "generated per run when blank"}));
    if (code)
      out.push_back(choice("PKCE", "oauth2-pkce", AuthChoice::oauth2_pkce));
    if (!implicit)
      out.push_back(choice("Client in", "oauth2-placement", AuthChoice::oauth2_client_auth));
    out.push_back(of_kind(AuthRow::Kind::token));
    if (!implicit)
      out.push_back(f({AuthOAuthRefreshUrl, "Refresh URL", "blank to refresh at the token URL"}));
    out.push_back(
        choice("Send token", "oauth2-token-placement", AuthChoice::oauth2_token_placement));
    out.push_back(o.token_placement == TokenPlacement::query
                      ? f({AuthOAuthTokenQueryKey, "Query key", "access_token"})
                      : f({AuthOAuthTokenPrefix, "Prefix", "the token type, or Bearer"}));
    out.push_back(choice("Use token", "oauth2-token-source", AuthChoice::oauth2_token_source));
    out.push_back(of_kind(AuthRow::Kind::params));
    return out;
  }
  default:
    return {};
  }
}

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
    return std::string("Authorization: OAuth ... (") +
           (trim_ascii(a.oauth1_token).empty() ? "two-legged" : "three-legged") + " " +
           std::string(rows::oauth1_signature_name(a.oauth1_signature_method)) +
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

gui::AnyElement auth_panel(const rows::RowsState &rows, const AuthPanelInputs &in,
                           const ShellColors &c, const shell::ViewUpdate &update) {
  const AuthState &auth = *in.auth;
  const auto kind_index = std::min<std::size_t>(static_cast<std::size_t>(auth.kind), 10);
  auto header = gui::div()
                    .id("auth-header")
                    .flex_row()
                    .flex_wrap()
                    .items_center()
                    .gap(12)
                    .flex_none()
                    .child(field_label("Auth Type", c))
                    .child(scheme_selector(rows, in, update, c));
  using rows::AuthChoice;
  // An inherited auth is shown, not edited here: its switches would change a copy the file
  // does not keep. Choosing a scheme makes it the request's own.
  const bool inherited = auth.inherited_from.has_value();
  if (!inherited && auth.kind == AuthKind::api_key)
    header.child(
        header_switch(update, "api-key-location", "Add to", AuthChoice::api_key_location, auth, c));
  if (!inherited && auth.kind == AuthKind::oauth2) {
    header.child(header_switch(update, "oauth2-auto-fetch", "Auto fetch",
                               AuthChoice::oauth2_auto_fetch, auth, c));
    header.child(header_switch(update, "oauth2-auto-refresh", "Auto refresh",
                               AuthChoice::oauth2_auto_refresh, auth, c));
  }
  if (!inherited && auth.kind == AuthKind::oauth1) {
    header.child(
        header_switch(update, "oauth1-placement", "Add to", AuthChoice::oauth1_placement, auth, c));
    header.child(header_switch(update, "oauth1-body-hash", "Body hash",
                               AuthChoice::oauth1_body_hash, auth, c));
  }
  header.child(gui::div()
                   .grow()
                   .min_w(160)
                   .text_size(11.5f)
                   .text_color(c.text_placeholder)
                   .accessible({.role = gui::AccessRole::label})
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
    panel.child(gui::div()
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
  if (inherited) {
    const std::string &from = auth.inherited_from->name;
    panel.child(gui::div()
                    .id("auth-inherited-note")
                    .flex_row()
                    .items_start()
                    .gap(12)
                    .flex_none()
                    .child(field_label("Source", c))
                    .child(gui::div().grow().min_w(0).text_size(11.5f).text_color(c.text).child(
                        gui::text("Inherited from " +
                                  (from.empty() ? std::string("its folder or collection") : from) +
                                  ". Pick a scheme above to give this request its own."))));
  }
  for (const AuthRow &row : auth_rows(auth)) {
    // Of an inherited auth only the OAuth 2.0 token section stays: its token is this request's.
    if (inherited && row.kind != AuthRow::Kind::token)
      continue;
    switch (row.kind) {
    case AuthRow::Kind::field:
      panel.child(field_row(in, update, row.first, c));
      break;
    case AuthRow::Kind::pair:
      panel.child(
          field_pair(field_row(in, update, row.first, c), field_row(in, update, row.second, c)));
      break;
    case AuthRow::Kind::choice:
      panel.child(choice_row(update, row, auth, c));
      break;
    case AuthRow::Kind::token:
      panel.child(token_section(in, update, c));
      break;
    case AuthRow::Kind::params:
      panel.child(params_section(update, in.fields, auth.oauth2, c));
      break;
    }
  }
  FieldKind secret = auth.kind == AuthKind::bearer    ? FieldKind::AuthToken
                     : auth.kind == AuthKind::api_key ? FieldKind::AuthApiKeyValue
                     : auth.kind == AuthKind::oauth2  ? FieldKind::AuthOAuthAccessToken
                                                      : FieldKind::AuthPassword;
  const std::string preview = auth_sends_preview(auth, revealed(in, secret));
  panel.child(gui::div()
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
