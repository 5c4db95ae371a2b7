#include "domain/auth/simple_auth.h"
#include "domain/oauth2/oauth2_flow.h"
#include "domain/oauth2/oauth2_token_use.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

OAuth2State settings() {
  OAuth2State s = default_oauth2_state();
  s.authorize_url = " https://auth.example/authorize?prompt=login ";
  s.access_token_url = "https://auth.example/token";
  s.client_id = " client ";
  s.client_secret = " secret ";
  s.scope = " read write ";
  return s;
}

TEST(OAuth2Flow, PkceChallengeOfRfc7636AppendixB) {
  EXPECT_EQ(pkce_code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(OAuth2Flow, AuthorizationUrl) {
  auto s = settings();
  s.params = {{OAuth2ParamStage::authorization, " audience ", "api x", ParamPlacement::body, true},
              {OAuth2ParamStage::token, "nope", "x", ParamPlacement::query, true},
              {OAuth2ParamStage::authorization, "off", "x", ParamPlacement::query, false}};
  const OAuth2FlowRun run{"st", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"};
  EXPECT_EQ(oauth2_authorize_url(s, run),
            "https://auth.example/authorize?prompt=login&response_type=code&client_id=client"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8788%2Fcallback&state=st&scope=read+write"
            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
            "&code_challenge_method=S256&audience=api+x");
  s.grant_type = OAuth2GrantType::implicit;
  s.params.clear();
  s.scope.clear();
  EXPECT_EQ(oauth2_authorize_url(s, run),
            "https://auth.example/authorize?prompt=login&response_type=token&client_id=client"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8788%2Fcallback&state=st");

  struct Case {
    void (*change)(OAuth2State &);
    std::string error;
  };
  const Case failures[] = {
      {[](OAuth2State &x) { x.authorize_url = " "; }, "Set the authorization URL first"},
      {[](OAuth2State &x) { x.client_id.clear(); }, "Set the client ID first"},
      {[](OAuth2State &x) { x.redirect_uri.clear(); }, "Set the callback URL first"},
      {[](OAuth2State &x) { x.authorize_url = "/relative"; },
       "Authorization URL: relative URL without a base"},
  };
  for (const auto &f : failures) {
    auto bad = settings();
    f.change(bad);
    EXPECT_EQ(oauth2_authorize_url(bad, run).error(), f.error);
  }
}

TEST(OAuth2Flow, FlowRunValues) {
  int draws = 0;
  const RandomFill counting = [&](std::span<std::uint8_t> out) {
    for (auto &b : out)
      b = static_cast<std::uint8_t>(draws);
    ++draws;
    return true;
  };
  auto s = settings();
  auto run = make_oauth2_flow_run(s, counting);
  EXPECT_EQ(run.state.size(), 43u);
  EXPECT_EQ(run.code_verifier.size(), 43u);
  EXPECT_NE(run.state, run.code_verifier);
  s.state = " fixed ";
  s.pkce = false;
  run = make_oauth2_flow_run(s, counting);
  EXPECT_EQ(run, (OAuth2FlowRun{"fixed", ""}));
}

TEST(OAuth2Flow, CallbackUrlCheck) {
  struct Case {
    std::string url;
    std::optional<OAuth2CallbackTarget> target;
    std::string error;
  };
  const Case cases[] = {
      {"http://localhost:8788/callback", OAuth2CallbackTarget{"127.0.0.1", "/callback", 8788}, ""},
      {"http://[::1]:9000/cb", OAuth2CallbackTarget{"::1", "/cb", 9000}, ""},
      {"http://127.0.0.1/callback", std::nullopt,
       "Give the callback URL a port, e.g. http://127.0.0.1:8788/callback"},
      {"http://127.0.0.1:80/callback", std::nullopt,
       "Give the callback URL a port, e.g. http://127.0.0.1:8788/callback"},
      {"https://127.0.0.1:8788/", std::nullopt,
       "Callback URL must be http on a loopback address, not https"},
      {"http://0.0.0.0:8788/", std::nullopt,
       "Selvor can only catch a redirect on 127.0.0.1 or localhost, not 0.0.0.0"},
      {"nonsense", std::nullopt, "Callback URL: relative URL without a base"},
  };
  for (const auto &c : cases) {
    const auto target = check_oauth2_callback_url(c.url);
    if (c.target) {
      EXPECT_EQ(target, *c.target) << c.url;
    } else {
      EXPECT_EQ(target.error(), c.error) << c.url;
    }
  }
}

TEST(OAuth2Flow, CallbackQueries) {
  EXPECT_EQ(parse_oauth2_callback_query("/callback?code=a&state=s%20x&code=b+c&&junk"),
            (OAuth2CallbackQuery{"b c", "s x", "", ""}));
  EXPECT_EQ(parse_oauth2_callback_query("/callback?error=access_denied&error_description=No"),
            (OAuth2CallbackQuery{"", "", "access_denied", "No"}));
  EXPECT_EQ(parse_oauth2_callback_query("http://[bad"), OAuth2CallbackQuery{});
  const auto implicit = parse_implicit_callback(
      "/cb?access_token=t&token_type=bearer&expires_in=60&state=s1&state=s2", 1000);
  ASSERT_TRUE(implicit);
  EXPECT_EQ(implicit->token.access_token, "t");
  EXPECT_EQ(implicit->token.expires_at, 1060);
  EXPECT_EQ(implicit->state, "s1");
  EXPECT_EQ(parse_implicit_callback("/cb?error=E&error_description=D", 0).error(), "E: D");
  EXPECT_EQ(parse_implicit_callback("/cb", 0).error(),
            "The token endpoint returned no access_token");
}

TEST(OAuth2Forms, GrantsAndClientAuthentication) {
  auto s = settings();
  s.params = {{OAuth2ParamStage::token, " extra ", "v 1", ParamPlacement::body, true},
              {OAuth2ParamStage::token, "X-Trace", "t", ParamPlacement::header, true},
              {OAuth2ParamStage::refresh, "r", "1", ParamPlacement::body, true}};
  const auto code = oauth2_code_form(s, "c d", OAuth2FlowRun{"", "verifier"});
  ASSERT_TRUE(code);
  EXPECT_EQ(code->url, "https://auth.example/token");
  EXPECT_EQ(code->body, "grant_type=authorization_code&code=c+d&redirect_uri=http%3A%2F%2F"
                        "127.0.0.1%3A8788%2Fcallback&code_verifier=verifier&extra=v+1"
                        "&client_id=client&client_secret=secret");
  EXPECT_EQ(code->headers, (std::vector<std::pair<std::string, std::string>>{{"X-Trace", "t"}}));
  EXPECT_FALSE(code->basic_auth);

  s.client_auth = OAuth2ClientAuth::basic_header;
  s.client_secret.clear();
  s.pkce = false;
  const auto password = oauth2_password_form(s, " user ", " pass ");
  EXPECT_EQ(password->body, "grant_type=password&username=user&password=+pass+&scope=read+write"
                            "&extra=v+1");
  EXPECT_EQ(password->basic_auth, std::make_pair(std::string("client"), std::string()));
  EXPECT_EQ(oauth2_password_form(s, " ", "p").error(), "Set the username first");
  EXPECT_EQ(oauth2_client_credentials_form(s)->body,
            "grant_type=client_credentials&scope=read+write&extra=v+1");

  EXPECT_EQ(oauth2_refresh_form(s).error(), "This token came back without a refresh token");
  s.token.refresh_token = " rt ";
  EXPECT_EQ(oauth2_refresh_form(s)->body, "grant_type=refresh_token&refresh_token=rt"
                                          "&scope=read+write&r=1");
  EXPECT_EQ(oauth2_refresh_form(s)->url, "https://auth.example/token");
  s.refresh_token_url = "::bad::";
  EXPECT_EQ(oauth2_refresh_form(s).error(), "Access token URL: relative URL without a base");

  auto q = settings();
  q.access_token_url = "  HTTPS://Auth.Example:443/token  ";
  EXPECT_EQ(oauth2_client_credentials_form(q)->url, "HTTPS://Auth.Example:443/token");
  q.params = {{OAuth2ParamStage::token, "tenant", "a b", ParamPlacement::query, true}};
  EXPECT_EQ(oauth2_client_credentials_form(q)->url, "https://auth.example/token?tenant=a+b");
  q.access_token_url = " ";
  EXPECT_EQ(oauth2_client_credentials_form(q).error(), "Set the access token URL first");
  q = settings();
  q.client_id.clear();
  EXPECT_EQ(oauth2_client_credentials_form(q).error(), "Set the client ID first");
}

TEST(OAuth2Token, SentAsHeaderOrQuery) {
  AuthState a;
  a.kind = AuthKind::oauth2;
  auto &s = a.oauth2;
  s.token.access_token = " Bearer abc ";
  s.token.token_type = "Bearer";
  EXPECT_EQ(auth_header(a)->value, "Bearer abc");
  s.token.access_token = "abc";
  s.token.token_type = "MAC";
  EXPECT_EQ(auth_header(a)->value, "MAC abc");
  s.token.token_type = "bearer";
  EXPECT_EQ(auth_header(a)->value, "bearer abc");
  s.token_header_prefix = " Token ";
  s.token_source = OAuth2TokenSource::id_token;
  s.token.id_token = " idt ";
  EXPECT_EQ(auth_header(a)->value, "Token idt");
  s.token.id_token.clear();
  EXPECT_FALSE(auth_header(a));
  s.token_placement = TokenPlacement::query;
  s.token_source = OAuth2TokenSource::access_token;
  s.token_query_key = " ";
  EXPECT_FALSE(auth_header(a));
  const auto pair = api_key_query_param(a);
  EXPECT_EQ(pair->key, "access_token");
  EXPECT_EQ(pair->value, "abc");
}

} // namespace
