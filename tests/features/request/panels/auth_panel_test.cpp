// The Auth panel's scheme rows, switches, OAuth 2.0 token buttons and extra parameters.
#include "tests/features/request/send/oauth_peer.h"
#include "tests/shell/shell_app.h"

#include "features/request/panels/auth_panel.h"
#include "features/request/panels/oauth2_token_view.h"
#include "features/request/rows/auth_edits.h"
#include "features/request/send/oauth2_runs.h"
#include "features/request/send/send_road.h"
#include "input/field_id.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "tests/components/component_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace selvor {
namespace {

using rows::AuthChoice;

// The labels of the rows as the panel lists them, pairs as "left+right".
std::vector<std::string> row_labels(const AuthState &auth) {
  std::vector<std::string> out;
  for (const ui::AuthRow &row : ui::auth_rows(auth)) {
    // Fields and pairs take their labels from their cells, a choice from the row itself. The token
    // and parameter rows get bracketed markers instead, so that their place in the order can be
    // compared too. A kind without a case here would simply be absent from the list.
    switch (row.kind) {
    case ui::AuthRow::Kind::field:
      out.emplace_back(row.first.label);
      break;
    case ui::AuthRow::Kind::pair:
      out.push_back(std::string(row.first.label) + "+" + row.second.label);
      break;
    case ui::AuthRow::Kind::choice:
      out.emplace_back(row.label);
      break;
    case ui::AuthRow::Kind::token:
      out.emplace_back("[token]");
      break;
    case ui::AuthRow::Kind::params:
      out.emplace_back("[params]");
      break;
    }
  }
  return out;
}

// Finds a row by the kind of its single field, and gives null when the scheme does not list it.
// Cells of a pair are not searched.
const ui::AuthRow *row_of(const AuthState &auth, FieldKind kind) {
  // Static because the returned pointer points into it. The next call replaces the contents, so a
  // result must be used before row_of is called again.
  static std::vector<ui::AuthRow> rows;
  rows = ui::auth_rows(auth);
  for (const auto &r : rows)
    if (r.kind == ui::AuthRow::Kind::field && r.first.kind == kind)
      return &r;
  return nullptr;
}

TEST(AuthRows, FollowTheGrantTheSignatureAndTheTokenPlacement) {
  using V = std::vector<std::string>;
  // Each case changes a default AuthState, and what it leaves alone shows the defaults: the first
  // one sets only the kind and gets the authorization code grant with a Prefix row.
  struct Case {
    const char *name;
    std::function<void(AuthState &)> set;
    V rows;
  };
  const Case cases[] = {
      {"code grant",
       [](AuthState &a) { a.kind = AuthKind::oauth2; },
       {"Grant type", "Callback", "Auth URL", "Token URL", "Client ID", "Secret", "Scope", "State",
        "PKCE", "Client in", "[token]", "Refresh URL", "Send token", "Prefix", "Use token",
        "[params]"}},
      {"implicit grant",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         // The implicit grant gets its token straight from the authorization page, so the rows for
         // the token URL, secret, PKCE, client placement and refresh URL all go.
         a.oauth2.grant_type = OAuth2GrantType::implicit;
       },
       {"Grant type", "Callback", "Auth URL", "Client ID", "Scope", "State", "[token]",
        "Send token", "Prefix", "Use token", "[params]"}},
      {"password grant, token in the query",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         a.oauth2.grant_type = OAuth2GrantType::password;
         // Without a browser step the callback, auth URL, state and PKCE rows go, and the user's
         // name and password come in. The query placement puts Query key where Prefix stood.
         a.oauth2.token_placement = TokenPlacement::query;
       },
       {"Grant type", "Token URL", "Client ID", "Secret", "Username", "Password", "Scope",
        "Client in", "[token]", "Refresh URL", "Send token", "Query key", "Use token", "[params]"}},
      {"client credentials",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         // The same rows as the password grant without the user's name and password; the token
         // placement is left at its default, so Prefix is back.
         a.oauth2.grant_type = OAuth2GrantType::client_credentials;
       },
       {"Grant type", "Token URL", "Client ID", "Secret", "Scope", "Client in", "[token]",
        "Refresh URL", "Send token", "Prefix", "Use token", "[params]"}},
      {"OAuth 1.0a with HMAC-SHA256",
       [](AuthState &a) {
         a.kind = AuthKind::oauth1;
         // HMAC signs with the two secrets, so no private key is asked for.
         a.oauth1_signature_method = OAuth1SignatureMethod::hmac_sha256;
       },
       {"Consumer Key", "Consumer Secret", "Token", "Token Secret", "Signed with", "Realm",
        "Callback+Verifier", "Timestamp+Nonce", "Version"}},
      {"OAuth 1.0a with RSA-SHA256",
       [](AuthState &a) {
         a.kind = AuthKind::oauth1;
         // RSA signs with a private key: "Key from" and "Private Key" appear between the signature
         // choice and the realm.
         a.oauth1_signature_method = OAuth1SignatureMethod::rsa_sha256;
       },
       {"Consumer Key", "Consumer Secret", "Token", "Token Secret", "Signed with", "Key from",
        "Private Key", "Realm", "Callback+Verifier", "Timestamp+Nonce", "Version"}},
      {"AWS",
       [](AuthState &a) { a.kind = AuthKind::aws_sig_v4; },
       {"Profile", "Access Key", "Secret Key", "Session Token", "Region+Service"}},
      {"EdgeGrid",
       [](AuthState &a) { a.kind = AuthKind::akamai_edgegrid; },
       {"Access Token+Client Token", "Client Secret", "Base URL", "Headers+Max Body",
        "Nonce+Timestamp"}},
      {"No Auth", [](AuthState &a) { a.kind = AuthKind::none; }, {}},
  };
  for (const Case &c : cases) {
    AuthState a;
    c.set(a);
    // Compares whole lists, so a row in the wrong place fails as well as a missing one.
    EXPECT_EQ(row_labels(a), c.rows) << c.name;
  }
  // A key from a file is a path: shown plainly, no reveal toggle.
  AuthState a;
  a.kind = AuthKind::oauth1;
  // The private key row is listed only under an RSA signature, so one has to be chosen before the
  // row can be looked up.
  a.oauth1_signature_method = OAuth1SignatureMethod::rsa_sha1;
  EXPECT_TRUE(row_of(a, FieldKind::AuthOAuth1PrivateKey)->first.secret);
  a.oauth1_private_key_is_file = true;
  EXPECT_FALSE(row_of(a, FieldKind::AuthOAuth1PrivateKey)->first.secret);
  EXPECT_STREQ(row_of(a, FieldKind::AuthOAuth1PrivateKey)->first.placeholder,
               "path to a .pem file");
}

TEST(OAuth2TokenSectionView, ButtonsAndStatusByTokenRunAndClock) {
  using enum panels::TokenButton;
  using Phase = send::OAuth2RunPhase;
  // The clock is passed in as a plain number, which keeps the countdown texts the same on every
  // run.
  constexpr std::int64_t now = 1'000'000;
  struct Case {
    const char *name;
    OAuth2GrantType grant;
    std::string access, refresh;
    // Seconds from now. Left empty, the token has no expiry and the status says nothing about one.
    std::optional<std::int64_t> expires_in;
    // Set while a run is in flight. The status then names the phase, and Cancel replaces the get,
    // refresh and clear buttons; reveal stays if there is a token.
    std::optional<Phase> phase;
    bool revealed;
    std::vector<panels::TokenButton> buttons;
    std::string first_label, status;
    panels::TokenTone tone;
  };
  const auto code = OAuth2GrantType::authorization_code;
  const auto client = OAuth2GrantType::client_credentials;
  // A token of only spaces counts as none, but otherwise the mask has one star per byte, outer
  // spaces included: " abc " gives five, and "é", two bytes in UTF-8, gives two. A refresh token
  // alone offers the refresh button, yet the status still says there is no token.
  const Case cases[] = {
      {"no token",
       code,
       "",
       "",
       {},
       {},
       false,
       {get},
       "Get token",
       "No token yet — press Get token to run the flow.",
       panels::TokenTone::placeholder},
      {"spaces are no token",
       client,
       "   ",
       "",
       {},
       {},
       false,
       {fetch},
       "Fetch Token",
       "No token yet — press Fetch Token to run the flow.",
       panels::TokenTone::placeholder},
      {"masked by bytes, spaces too",
       client,
       " abc ",
       "",
       {},
       {},
       false,
       {fetch, clear, reveal},
       "Fetch new token",
       "*****",
       panels::TokenTone::muted},
      {"multi-byte",
       code,
       "é",
       "",
       {},
       {},
       false,
       {get, clear, reveal},
       "Get new token",
       "**",
       panels::TokenTone::muted},
      {"revealed, refreshable",
       code,
       "tok",
       "r",
       59,
       {},
       true,
       {get, refresh, clear, reveal},
       "Get new token",
       "tok · expires in 59s · refreshable",
       panels::TokenTone::muted},
      {"60 s",
       code,
       "t",
       "",
       60,
       {},
       true,
       {get, clear, reveal},
       "Get new token",
       "t · expires in 1m",
       panels::TokenTone::muted},
      {"3599 s",
       code,
       "t",
       "",
       3599,
       {},
       true,
       {get, clear, reveal},
       "Get new token",
       "t · expires in 59m",
       panels::TokenTone::muted},
      {"3600 s",
       code,
       "t",
       "",
       3600,
       {},
       true,
       {get, clear, reveal},
       "Get new token",
       "t · expires in 1h",
       panels::TokenTone::muted},
      {"86399 s",
       code,
       "t",
       "",
       86399,
       {},
       true,
       {get, clear, reveal},
       "Get new token",
       "t · expires in 23h",
       panels::TokenTone::muted},
      {"86400 s",
       code,
       "t",
       "",
       86400,
       {},
       true,
       {get, clear, reveal},
       "Get new token",
       "t · expires in 1d",
       panels::TokenTone::muted},
      {"expired",
       code,
       "t",
       "",
       0,
       {},
       true,
       {get, clear, reveal},
       "Get new token",
       "t · expired",
       panels::TokenTone::muted},
      {"refresh token alone",
       code,
       "",
       "r",
       {},
       {},
       false,
       {get, refresh},
       "Get token",
       "No token yet — press Get token to run the flow.",
       panels::TokenTone::placeholder},
      {"run in flight with a token",
       code,
       "t",
       "r",
       {},
       Phase::waiting_for_browser,
       false,
       {cancel, reveal},
       "Cancel",
       "Waiting for browser…",
       panels::TokenTone::accent},
      {"refreshing",
       client,
       "",
       "",
       {},
       Phase::refreshing,
       false,
       {cancel},
       "Cancel",
       "Refreshing…",
       panels::TokenTone::accent},
  };
  for (const Case &c : cases) {
    OAuth2State s;
    s.grant_type = c.grant;
    s.token.access_token = c.access;
    s.token.refresh_token = c.refresh;
    // The time left is shown in its largest whole unit, rounded down: 59 stays 59s, 60 is 1m, 3599
    // is 59m, 3600 is 1h, 86399 is 23h and 86400 is 1d. Zero seconds left already counts as
    // expired.
    if (c.expires_in)
      s.token.expires_at = now + *c.expires_in;
    const auto got = panels::oauth2_token_section(s, c.phase, c.revealed, now);
    std::vector<panels::TokenButton> buttons;
    for (const auto &b : got.buttons)
      buttons.push_back(b.button);
    EXPECT_EQ(buttons, c.buttons) << c.name;
    // Only the first button's label is compared, as it is the one that changes with the grant, the
    // token and the run.
    EXPECT_EQ(got.buttons.front().label, c.first_label) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.tone, c.tone) << c.name;
  }
}

// A whole application with a drawn window, opened on the Auth tab with OAuth 2.0 chosen. Tests
// press elements by id and then read the request, the shell or the drawn text.
struct AuthPanelTest : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    app().settings.onboarding_done = true;
    request().auth.kind = AuthKind::oauth2;
    app().shell.menus.request_panel = shell::request_panel_auth;
    // Tall enough for every OAuth 2.0 row without scrolling.
    f.window.platform_window().resize({1280, 2200});
    // The state above was set directly and not by a press, so the window has to be drawn again
    // before its ids can be found.
    redraw();
  }
  SelvorApp &app() { return f.app(); }
  // Looked up anew at each call, so it follows the active tab. There must be an active request
  // tab, since the pointer is used unchecked.
  RequestState &request() { return shell::active_request_tab_mut(app().shell)->request; }
  OAuth2State &oauth() { return request().auth.oauth2; }
  void redraw() {
    f.window.window().refresh();
    f.window.draw();
  }
  // The row number matters only for fields that repeat, such as the extra parameters.
  std::string id_of(FieldKind kind, std::uint64_t row = 0) {
    return field_element_id(field(kind, row)).to_string();
  }
  bool shown(const std::string &id) { return f.window.find(id).has_value(); }
  // Runs the work the press has queued before drawing, so that the next lookup sees its result. A
  // failed ASSERT leaves only this helper, and the test itself goes on.
  void click(const std::string &id) {
    ASSERT_TRUE(f.window.click(id)) << id;
    f.test.run_until_parked();
    redraw();
  }
  // The text goes to whichever field has the focus, so a field must be clicked or focused first.
  void type(std::string_view text) {
    f.window.type_text(text);
    f.test.run_until_parked();
    redraw();
  }
  // A line that is not drawn reads as "?", which no expected status equals.
  std::string status_line() { return f.window.text_of("oauth2-token-status").value_or("?"); }
  int saves() { return f.storage->saves(); }
};

TEST_F(AuthPanelTest, ChoicesSetTheRequestAndSwapTheirRows) {
  // Saves are compared as a difference, because starting up may already have saved.
  const int before = saves();
  EXPECT_TRUE(shown("oauth2-get-token"));
  // The grant decides the button's id as well as its label, so get-token must go and fetch-token
  // must come.
  click("oauth2-grant-1");
  EXPECT_EQ(oauth().grant_type, OAuth2GrantType::client_credentials);
  EXPECT_FALSE(shown("oauth2-get-token"));
  EXPECT_TRUE(shown("oauth2-fetch-token"));
  EXPECT_FALSE(shown(id_of(FieldKind::AuthOAuthAuthorizeUrl)));

  // In these switches option 0 is on and option 1 is off: auto-fetch-1 turns fetching off and
  // auto-refresh-0 turns refreshing on.
  click("oauth2-auto-fetch-1");
  click("oauth2-auto-refresh-0");
  click("oauth2-placement-1");
  click("oauth2-token-source-1");
  EXPECT_FALSE(oauth().auto_fetch);
  EXPECT_TRUE(oauth().auto_refresh);
  EXPECT_EQ(oauth().client_auth, OAuth2ClientAuth::basic_header);
  EXPECT_EQ(oauth().token_source, OAuth2TokenSource::id_token);

  // The query key field replaces the prefix at once and takes typing.
  EXPECT_TRUE(shown(id_of(FieldKind::AuthOAuthTokenPrefix)));
  click("oauth2-token-placement-1");
  EXPECT_FALSE(shown(id_of(FieldKind::AuthOAuthTokenPrefix)));
  click(id_of(FieldKind::AuthOAuthTokenQueryKey));
  type("_x");
  // The field already held "access_token", and the typed "_x" went in at its end.
  EXPECT_EQ(oauth().token_query_key, "access_token_x");
  // Each press saved once.
  EXPECT_GE(saves() - before, 6);

  // OAuth 1.0a: the switches, the signature and the key source.
  click("auth-type-select");
  click("auth-type-option-5");
  click("oauth1-placement-2");
  click("oauth1-body-hash-0");
  EXPECT_EQ(request().auth.oauth1_placement, ParamPlacement::body);
  EXPECT_TRUE(request().auth.oauth1_include_body_hash);
  // The signature is still one without a private key, so the choice of its source is not drawn
  // yet.
  EXPECT_FALSE(shown("oauth1-private-key-source-0"));
  click("oauth1-signature-5");
  EXPECT_EQ(request().auth.oauth1_signature_method, OAuth1SignatureMethod::rsa_sha512);
  // Toggle 10 belongs to the private key. It goes again once the key comes from a file, because a
  // path is no secret.
  EXPECT_TRUE(shown("auth-reveal-10"));
  click("oauth1-private-key-source-1");
  EXPECT_TRUE(request().auth.oauth1_private_key_is_file);
  EXPECT_FALSE(shown("auth-reveal-10"));
  // The caption "Sends" and its value are separate elements whose texts are joined without a
  // space.
  EXPECT_EQ(f.window.text_of("auth-sends").value_or(""), "Sendsnothing");
}

// Drawn from its inputs with no application behind it: the revealed list unmasks the Sends
// line, the menu follows its open flag and marks the active tab's scheme, and a press hands one
// change to the update.
TEST(AuthPanelView, DrawnFromItsInputsMasksMenusAndHandsPressesOn) {
  const auto &c = ui::default_shell_colors();
  rows::RowsState row_state;
  AuthState auth;
  auth.kind = AuthKind::basic;
  auth.username = "u";
  auth.password = "pw";
  int changes = 0;
  // Counts the changes but never runs them, so a press leaves the inputs as they are. That is why
  // the revealed list and the open menu are set by hand below.
  shell::ViewUpdate update = [&](const shell::AppChange &) { ++changes; };
  // The window keeps a reference to the inputs and reads them at each drawing, so they must
  // outlive it. Each window below is closed at the end of its block, before the inputs change.
  auto drawn = [&](const ui::AuthPanelInputs &in) {
    return testing::ComponentWindow([&] { return ui::auth_panel(row_state, in, c, update); },
                                    {900, 600});
  };
  ui::AuthPanelInputs in;
  in.auth = &auth;
  in.menu_kind = AuthKind::basic;
  {
    auto w = drawn(in);
    // The mask covers the encoded credentials: "u:pw" is four bytes, which Base64 turns into the
    // eight characters of dTpwdw==, hence eight stars.
    EXPECT_EQ(w.window().text_of("auth-sends").value_or(""), "SendsAuthorization: Basic ********");
    EXPECT_FALSE(w.window().find("auth-type-menu").has_value());
    ASSERT_TRUE(w.window().click("auth-reveal-0"));
    EXPECT_EQ(changes, 1);
  }
  in.revealed = {field(FieldKind::AuthPassword)};
  in.menu_open = true;
  {
    auto w = drawn(in);
    EXPECT_EQ(w.window().text_of("auth-sends").value_or(""), "SendsAuthorization: Basic dTpwdw==");
    EXPECT_TRUE(w.window().find("auth-type-menu").has_value());
    EXPECT_TRUE(w.window().find("auth-type-option-10").has_value());
    // The option marks the row under the pointer, then takes the press.
    ASSERT_TRUE(w.window().click("auth-type-option-2"));
    // One change from the reveal press in the first window and two from this click.
    EXPECT_EQ(changes, 3);
  }
}

TEST(AuthChoices, AnIndexOutsideTheOptionsChangesNothing) {
  testing::ShellApp f;
  RequestState &r = shell::active_request_tab_mut(f.app().shell)->request;
  const AuthState before = r.auth;
  // The save count is kept as well, since writing an unchanged request would not show in the
  // comparison of the auth.
  const int saves = f.storage->saves();
  // Each index is the first one past its list: grants run from 0 to 3, signatures from 0 to 6, and
  // PKCE has 0 and 1. The last call names parameter row 0 while the request has no parameters.
  rows::set_auth_choice(f.app(), AuthChoice::oauth2_grant, 4);
  rows::set_auth_choice(f.app(), AuthChoice::oauth1_signature, 7);
  rows::set_auth_choice(f.app(), AuthChoice::oauth2_pkce, 2);
  rows::press_oauth2_param_pill(f.app(), 0, rows::OAuth2ParamPill::stage, 1);
  EXPECT_EQ(r.auth, before);
  EXPECT_EQ(f.storage->saves(), saves);
}

TEST(AuthChoices, OnlyChoicesThatChangeTheCodeResetItsCopiedLabel) {
  struct Case {
    AuthChoice choice;
    std::size_t option;
    bool still_copied;
  };
  // Automatic fetching and refreshing decide when a token is obtained, not what the request looks
  // like, so code already copied still matches. The other choices can change the code, and the
  // label must go.
  const Case cases[] = {
      {AuthChoice::oauth2_auto_fetch, 1, true}, {AuthChoice::oauth2_auto_refresh, 1, true},
      {AuthChoice::oauth2_pkce, 1, false},      {AuthChoice::oauth2_token_source, 1, false},
      {AuthChoice::api_key_location, 1, false}, {AuthChoice::oauth1_signature, 6, false},
  };
  for (const Case &c : cases) {
    // A new application for each case, so that neither the flag nor an earlier choice carries
    // over.
    testing::ShellApp f;
    f.app().shell.code_copied = true;
    rows::set_auth_choice(f.app(), c.choice, c.option);
    EXPECT_EQ(f.app().shell.code_copied, c.still_copied) << static_cast<int>(c.choice);
  }
}

TEST_F(AuthPanelTest, ExtraParamRowsAddTypeSwitchAndGo) {
  click("oauth2-param-add");
  ASSERT_EQ(oauth().params.size(), 1u);
  // Adding a row puts the focus in its name cell, which is why "audience" can be typed without a
  // click.
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::AuthOAuthParamName, 0));
  redraw();
  type("audience");
  click(id_of(FieldKind::AuthOAuthParamValue, 0));
  type("api");
  click("oauth2-param-add");
  // The pill numbers run on from row to row, so 5, 3 and 2 all belong to the second row.
  click("oauth2-param-stage-5");     // row 1, Refresh
  click("oauth2-param-placement-3"); // row 1, Header
  click("oauth2-param-enabled-2");   // row 1 off
  ASSERT_EQ(oauth().params.size(), 2u);
  EXPECT_EQ(oauth().params[0].name, "audience");
  EXPECT_EQ(oauth().params[0].value, "api");
  EXPECT_EQ(oauth().params[1].stage, OAuth2ParamStage::refresh);
  EXPECT_EQ(oauth().params[1].placement, ParamPlacement::header);
  EXPECT_FALSE(oauth().params[1].enabled);
  // The same pill works as a toggle: the second press turns the row on again.
  click("oauth2-param-enabled-2");
  EXPECT_TRUE(oauth().params[1].enabled);

  // Removing row 0 moves row 1 up; a focused parameter cell loses the focus.
  click(id_of(FieldKind::AuthOAuthParamName, 1));
  click("oauth2-param-remove-0");
  ASSERT_EQ(oauth().params.size(), 1u);
  // Only the former second row had the refresh stage, so this shows that the right row was
  // removed.
  EXPECT_EQ(oauth().params[0].stage, OAuth2ParamStage::refresh);
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
  EXPECT_FALSE(shown("oauth2-param-remove-1"));

  // A removal for a row that is already gone (a press drawn before the list changed) changes
  // nothing: the focus and the copied label stay.
  click(id_of(FieldKind::AuthOAuthParamValue, 0));
  app().shell.code_copied = true;
  // Called directly, because no remove button is drawn for a row that does not exist.
  send::remove_oauth2_param(app(), 1);
  ASSERT_EQ(oauth().params.size(), 1u);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::AuthOAuthParamValue, 0));
  EXPECT_TRUE(app().shell.code_copied);
}

TEST_F(AuthPanelTest, TypingBracesOpensTheCompletionListUnderTheField) {
  Environment env;
  env.id = "e1";
  env.name = "dev";
  EnvVar host;
  host.key = "host";
  host.value = "auth.test";
  env.variables.push_back(host);
  app().environments.push_back(env);
  // The variables are offered from the active environment, so adding it to the list is not enough.
  app().active_environment_id = "e1";
  // The password grant's username is a template field.
  click("oauth2-grant-2");
  click(id_of(FieldKind::AuthUsername));
  // The focus alone does not open the list; the braces do.
  EXPECT_FALSE(shown("template-completions"));
  type("{{ho");
  ASSERT_TRUE(shown("template-completions"));
  EXPECT_TRUE(f.window.text_of("template-completions").value_or("").find("host") !=
              std::string::npos)
      << f.window.text_of("template-completions").value_or("");
  click("template-suggestion-0");
  // A reference into the live request, read after the press has put the candidate in.
  const std::string &picked = request().auth.username;
  EXPECT_TRUE(picked.starts_with("{{") && picked.ends_with("host}}")) << picked;
  EXPECT_FALSE(shown("template-completions"));
  // A press on another row than the selected one inserts that row's candidate.
  type("{{");
  // Bare braces filter nothing out, so there is a second candidate beside "host".
  ASSERT_TRUE(shown("template-suggestion-1"));
  // Read before the press, because the list closes with it. Comparing with the drawn name keeps
  // the test free of which candidate comes second.
  const std::string second = f.window.text_of("template-suggestion-name-1").value_or("");
  ASSERT_FALSE(second.empty());
  click("template-suggestion-1");
  EXPECT_TRUE(request().auth.username.ends_with(second)) << request().auth.username;
}

TEST_F(AuthPanelTest, TheTokenButtonsRunAgainstAnAuthorizationServer) {
  // Static, so the server is started when this test first runs and stays up until the process
  // ends.
  static testing::OAuthServerPeer server;
  // The fixture does not attach the send road, so this test does it before pressing a button that
  // needs the network.
  send::attach_send_road(f.test.app(), f.entity, {});
  oauth().grant_type = OAuth2GrantType::client_credentials;
  oauth().access_token_url = server.url("/token");
  oauth().client_id = "selvor";
  oauth().client_secret = "s3cret";
  redraw();
  EXPECT_EQ(status_line(), "No token yet — press Fetch Token to run the flow.");
  click("oauth2-fetch-token");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The answer comes from a real server, so draining the queued work once is not enough: the loop
  // drains, sleeps 5 ms and looks again. It ends when the run is gone, whether it succeeded or
  // failed, or after 20 seconds.
  while (app().sends.oauth_run && std::chrono::steady_clock::now() < until) {
    f.test.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  redraw();
  // The run also ends on failure, so the token itself is checked, and the status message gives the
  // reason when it is missing.
  ASSERT_FALSE(oauth().token.access_token.empty()) << app().status_message;
  // One star for each byte of whatever token the server issued.
  const std::string stars(oauth().token.access_token.size(), '*');
  EXPECT_TRUE(status_line().starts_with(stars + " · expires in ")) << status_line();
  EXPECT_EQ(f.window.text_of("oauth2-fetch-token").value_or(""), "Fetch new token");
  click("auth-reveal-4");
  EXPECT_TRUE(status_line().starts_with(oauth().token.access_token)) << status_line();

  // A run of this tab shows Cancel alone; pressing it ends the run.
  app().sends.oauth_run = send::OAuth2Run{app().shell.tabs.active_request_tab_id,
                                          std::make_shared<std::atomic<bool>>(false), 99,
                                          send::OAuth2RunPhase::exchanging};
  redraw();
  EXPECT_EQ(status_line(), "Exchanging code…");
  // The token from the first run is still there, but it cannot be cleared while a run is in
  // flight.
  EXPECT_FALSE(shown("oauth2-clear"));
  click("oauth2-cancel");
  EXPECT_FALSE(app().sends.oauth_run);
  EXPECT_EQ(app().status_message, "Cancelled the OAuth run");

  // Set by hand so that its reset by the clear button can be seen.
  app().shell.code_copied = true;
  click("oauth2-clear");
  // Compared with an empty token as a whole, so a refresh token or an expiry left behind would
  // fail too.
  EXPECT_EQ(oauth().token, OAuth2Token{});
  EXPECT_FALSE(app().shell.code_copied) << "the code panel shows the request without its token";
  EXPECT_EQ(app().status_message, "Cleared the OAuth token");
  EXPECT_EQ(status_line(), "No token yet — press Fetch Token to run the flow.");
}

} // namespace
} // namespace selvor
