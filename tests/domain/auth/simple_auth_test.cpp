#include "domain/auth/simple_auth.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

std::optional<std::string> header_value(const AuthState &auth) {
  const auto h = auth_header(auth);
  if (!h)
    return std::nullopt;
  return h->key + ": " + h->value;
}

AuthState basic(std::string user, std::string password) {
  AuthState a;
  a.kind = AuthKind::basic;
  a.username = std::move(user);
  a.password = std::move(password);
  return a;
}

AuthState bearer(std::string token) {
  AuthState a;
  a.kind = AuthKind::bearer;
  a.token = std::move(token);
  return a;
}

TEST(SimpleAuth, BasicAndBearerHeaders) {
  struct Case {
    AuthState auth;
    std::optional<std::string> header;
  };
  const Case cases[] = {
      {basic("a", ""), "Authorization: Basic YTo="},
      {basic("", "p"), "Authorization: Basic OnA="},
      {basic("", ""), std::nullopt},
      {basic("Aladdin", "open sesame"), "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {bearer("  abc  "), "Authorization: Bearer abc"},
      {bearer("Bearer abc"), "Authorization: Bearer abc"},
      {bearer("bEaReR  abc"), "Authorization: bEaReR  abc"},
      {bearer("Bearerabc"), "Authorization: Bearer Bearerabc"},
      {bearer("bearer"), "Authorization: Bearer bearer"},
      {bearer("   "), std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(header_value(c.auth), c.header);
}

TEST(SimpleAuth, ApiKeyInHeaderOrQuery) {
  AuthState a;
  a.kind = AuthKind::api_key;
  a.api_key_name = " X-Key ";
  a.api_key_value = " v ";
  EXPECT_EQ(header_value(a), "X-Key:  v ");
  EXPECT_FALSE(api_key_query_param(a));
  a.api_key_location = ApiKeyLocation::query;
  EXPECT_FALSE(auth_header(a));
  EXPECT_EQ(api_key_query_param(a)->key, "X-Key");
  a.api_key_name = "  ";
  EXPECT_FALSE(api_key_query_param(a));
  EXPECT_FALSE(auth_is_configured(a));

  RequestState r;
  r.auth.kind = AuthKind::api_key;
  r.auth.api_key_location = ApiKeyLocation::query;
  r.auth.api_key_name = "a b";
  r.auth.api_key_value = "c&d";
  struct Case {
    std::string url;
    bool encode;
    std::string expected;
  };
  const Case cases[] = {
      {"https://h/p", true, "https://h/p?a+b=c%26d"},
      {"https://h/p?", true, "https://h/p?a+b=c%26d"},
      {"https://h/p?x=1&", true, "https://h/p?x=1&a+b=c%26d"},
      {"https://h/p?x=1", false, "https://h/p?x=1&a b=c&d"},
      {"", true, "?a+b=c%26d"},
  };
  for (const auto &c : cases) {
    r.url = c.url;
    r.settings.encode_url = c.encode;
    EXPECT_EQ(request_url_with_auth_query(r), c.expected) << c.url;
  }
  r.auth.api_key_value.clear();
  r.settings.encode_url = false;
  r.url = "https://h/p";
  EXPECT_EQ(request_url_with_auth_query(r), "https://h/p?a b");
}

TEST(SimpleAuth, EffectiveHeadersReplaceTheFirstSameName) {
  RequestState r;
  r.auth = basic("u", "p");
  r.headers = {{"Accept", "*/*", "", true},
               {"authorization", "old", "note", true},
               {"AUTHORIZATION", "second", "", true},
               {"off", "x", "", false}};
  const auto headers = effective_headers(r);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[1].key, "authorization");
  EXPECT_EQ(headers[1].value, "Basic dTpw");
  EXPECT_EQ(headers[1].description, "note");
  EXPECT_EQ(headers[2].value, "second");
  r.headers.resize(1);
  EXPECT_EQ(effective_headers(r).back().key, "Authorization");
}

TEST(SimpleAuth, ConfiguredBySchemeFields) {
  AuthState aws;
  aws.kind = AuthKind::aws_sig_v4;
  aws.aws_profile_name = "dev";
  EXPECT_TRUE(auth_is_configured(aws));
  aws.aws_profile_name.clear();
  aws.aws_access_key = "AK";
  EXPECT_FALSE(auth_is_configured(aws));
  aws.aws_secret_key = "SK";
  EXPECT_TRUE(auth_is_configured(aws));
  AuthState edge;
  edge.kind = AuthKind::akamai_edgegrid;
  edge.edgegrid_access_token = "a";
  edge.edgegrid_client_token = "c";
  EXPECT_FALSE(auth_is_configured(edge));
  edge.edgegrid_client_secret = "s";
  EXPECT_TRUE(auth_is_configured(edge));
  for (const AuthKind kind : {AuthKind::digest, AuthKind::ntlm, AuthKind::wsse}) {
    AuthState a;
    a.kind = kind;
    a.username = " ";
    EXPECT_FALSE(auth_is_configured(a));
    a.username = "u";
    EXPECT_TRUE(auth_is_configured(a));
  }
  EXPECT_FALSE(auth_is_configured(AuthState{}));
}

TEST(SimpleAuth, JsonOfTheDefaultRecord) {
  const auto state = unsupported_auth_state("Hawk");
  EXPECT_EQ(state.kind, AuthKind::none);
  EXPECT_EQ(state.oauth2.redirect_uri, "http://127.0.0.1:8788/callback");
  const std::string json = serialize_auth_json(state);
  EXPECT_TRUE(json.starts_with("{\"kind\":\"none\",\"username\":\"\"")) << json;
  for (const char *absent : {"aws_profile_name", "ntlm_domain", "edgegrid_", " "}) {
    EXPECT_EQ(json.find(absent), std::string::npos) << absent;
  }
  EXPECT_NE(json.find("\"expires_at\":null"), std::string::npos);
  EXPECT_TRUE(json.ends_with(",\"unsupported_scheme\":\"Hawk\"}")) << json;
}

} // namespace
