/*
 * Checks how the auth settings read from an export become an AuthState. Each case builds an
 * ImportedAuth, converts it, and compares the whole result with an expected state that starts from
 * defaults and is changed only where the case says so. A field that is set without being expected
 * therefore fails the test too. The first table covers the scheme words, the second the OAuth 2
 * settings, and a short test covers the placement words by themselves.
 */
#include "domain/import/imported_auth.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::importing;

AuthState convert(const ImportedAuth &in,
                  OAuth2ClientAuth client_default = OAuth2ClientAuth::basic_header) {
  // The parent state is filled with values that no other case expects, so anything taken from it
  // shows up at once. Only the inherit case may return them, and it must return all of them, even
  // the unusual mix of bearer and an unsupported scheme.
  AuthState inherited;
  inherited.kind = AuthKind::bearer;
  inherited.token = "parent";
  inherited.unsupported_scheme = "odd";
  return convert_imported_auth(in, inherited, client_default);
}

ImportedAuth with(std::string type, const std::function<void(ImportedAuth &)> &fill = {}) {
  ImportedAuth in = imported_auth_of_type(std::move(type));
  // Calling an empty std::function throws, so a case without extra fields has to skip the call.
  if (fill)
    fill(in);
  return in;
}

TEST(ImportedAuth, SchemeWords) {
  struct Case {
    const char *name;
    ImportedAuth in;
    std::function<void(AuthState &)> expected; // applied to a default AuthState
  };
  // Scheme words are trimmed and matched in any case, but credentials are kept as they are: "
  // Basic " is recognised while the user name " u " keeps its blanks. A word that is not known
  // leaves the kind at its default and is stored, trimmed, as the unsupported scheme.
  const std::vector<Case> cases = {
      {"empty is none", with(""), {}},
      {"noauth is none", with("noauth"), {}},
      {"Basic with blanks",
       with(" Basic ",
            [](ImportedAuth &a) {
              a.username = " u ";
              a.password = "p";
            }),
       [](AuthState &s) {
         s.kind = AuthKind::basic;
         s.username = " u ";
         s.password = "p";
       }},
      {"capitals", with("DIGEST", [](ImportedAuth &a) { a.username = "u"; }),
       [](AuthState &s) {
         s.kind = AuthKind::digest;
         s.username = "u";
       }},
      {"ntlm takes the domain", with("ntlm", [](ImportedAuth &a) { a.domain = "D"; }),
       [](AuthState &s) {
         s.kind = AuthKind::ntlm;
         s.ntlm_domain = "D";
       }},
      {"api_key is not a vocabulary word", with(" api_key "),
       [](AuthState &s) { s.unsupported_scheme = "api_key"; }},
      {"apikey in the query",
       with("apikey",
            [](ImportedAuth &a) {
              a.key = "k";
              a.value = "v";
              a.placement = "QueryParams";
            }),
       [](AuthState &s) {
         s.kind = AuthKind::api_key;
         s.api_key_name = "k";
         s.api_key_value = "v";
         // QueryParams selects the query. The case after this one has a blank before the word,
         // which is not trimmed, so the key stays in the header.
         s.api_key_location = ApiKeyLocation::query;
       }},
      {"a placement with a leading blank is a header",
       with("apikey", [](ImportedAuth &a) { a.placement = " query"; }),
       [](AuthState &s) { s.kind = AuthKind::api_key; }},
      {"awsv4", with("awsv4", [](ImportedAuth &a) { a.profile_name = "p"; }),
       [](AuthState &s) {
         s.kind = AuthKind::aws_sig_v4;
         s.aws_profile_name = "p";
       }},
      {"edgegrid spelling", with("akamai-edgegrid", [](ImportedAuth &a) { a.client_token = "c"; }),
       [](AuthState &s) {
         s.kind = AuthKind::akamai_edgegrid;
         s.edgegrid_client_token = "c";
       }},
      {"inherit copies the parent exactly", with("inherit"),
       [](AuthState &s) {
         s.kind = AuthKind::bearer;
         s.token = "parent";
         s.unsupported_scheme = "odd";
       }},
      {"oauth1 with hmac_sha256 and version 1.0",
       with("oauth1",
            [](ImportedAuth &a) {
              a.signature_method = "hmac_sha256";
              a.version = " 1.0 ";
              a.access_token = "t";
              a.oauth1_placement = "url";
            }),
       [](AuthState &s) {
         // The version is not listed because " 1.0 " must end up equal to the default; the next
         // case shows that another version is stored, trimmed.
         s.kind = AuthKind::oauth1;
         s.oauth1_signature_method = OAuth1SignatureMethod::hmac_sha256;
         s.oauth1_token = "t";
         s.oauth1_placement = ParamPlacement::query;
       }},
      {"oauth1 keeps another version, trimmed",
       with("oauth1a", [](ImportedAuth &a) { a.version = " 2.0 "; }),
       [](AuthState &s) {
         s.kind = AuthKind::oauth1;
         s.oauth1_version = "2.0";
       }},
      {"oauth1 with an unknown method",
       with("oauth1", [](ImportedAuth &a) { a.signature_method = "RSA-SHA384"; }),
       [](AuthState &s) { s.unsupported_scheme = "oauth1 (RSA-SHA384)"; }},
  };
  for (const Case &c : cases) {
    // A case without an expectation function expects this default state unchanged.
    AuthState expected;
    if (c.expected)
      c.expected(expected);
    EXPECT_EQ(convert(c.in), expected) << c.name;
  }
}

TEST(ImportedAuth, OAuth2) {
  struct Case {
    const char *name;
    ImportedAuth in;
    // The way of sending client credentials that applies when the import does not name a known
    // one; cases vary it to tell a default from a value that was read.
    OAuth2ClientAuth client_default;
    std::function<void(AuthState &)> expected; // over an oauth2 AuthState with defaults
  };
  const std::vector<Case> cases = {
      {"grant words with capitals and a blank",
       with("oauth2", [](ImportedAuth &a) { a.grant_type = "Client Credentials"; }),
       OAuth2ClientAuth::basic_header,
       [](AuthState &s) {
         s.oauth2.grant_type = OAuth2GrantType::client_credentials;
         s.oauth2.client_auth = OAuth2ClientAuth::basic_header;
       }},
      {"an unknown grant", with("oauth2", [](ImportedAuth &a) { a.grant_type = " device_code "; }),
       OAuth2ClientAuth::body,
       [](AuthState &s) {
         // Throws away the OAuth 2 base prepared by the loop: an unknown grant does not give a
         // half-filled OAuth 2 state, only the scheme text with the trimmed grant in brackets.
         s = AuthState{};
         s.unsupported_scheme = "oauth2 (device_code)";
       }},
      {"pkce grant forces pkce",
       with("oauth2",
            [](ImportedAuth &a) {
              // The grant name wins over the flag. Although pkce is false here, the expected state
              // has no changes, unlike the next case, where the flag alone switches it off.
              a.grant_type = "authorization_code_with_pkce";
              a.pkce = false;
            }),
       OAuth2ClientAuth::body,
       {}},
      {"pkce off when said", with("oauth2", [](ImportedAuth &a) { a.pkce = false; }),
       OAuth2ClientAuth::body, [](AuthState &s) { s.oauth2.pkce = false; }},
      {"basic_auth_header overrides a body default",
       with("oauth2", [](ImportedAuth &a) { a.credentials_placement = "Basic_Auth_Header"; }),
       OAuth2ClientAuth::body,
       [](AuthState &s) { s.oauth2.client_auth = OAuth2ClientAuth::basic_header; }},
      {"an odd placement keeps the default",
       with("oauth2", [](ImportedAuth &a) { a.credentials_placement = "elsewhere"; }),
       OAuth2ClientAuth::basic_header,
       [](AuthState &s) { s.oauth2.client_auth = OAuth2ClientAuth::basic_header; }},
      {"token settings",
       with("oauth2",
            [](ImportedAuth &a) {
              a.token_placement = " QueryParams ";
              // The prefix has no line in the expectation because trimming it gives the default.
              // The case with " Token " shows a prefix that does change the state.
              a.token_header_prefix = " Bearer ";
              a.token_query_key = " tok ";
              a.token_source = " ID_TOKEN ";
              a.auto_fetch = false;
              a.auto_refresh = true;
              a.callback_url = " https://cb ";
              a.password = "pw";
            }),
       OAuth2ClientAuth::body,
       [](AuthState &s) {
         s.oauth2.token_placement = TokenPlacement::query;
         s.oauth2.token_query_key = "tok";
         s.oauth2.token_source = OAuth2TokenSource::id_token;
         s.oauth2.auto_fetch = false;
         s.oauth2.auto_refresh = true;
         s.oauth2.redirect_uri = "https://cb";
         // The password belongs to the shared part of the AuthState, not to its oauth2 part.
         s.password = "pw";
       }},
      {"a token sent in the url goes in the query",
       with("oauth2", [](ImportedAuth &a) { a.token_placement = " URL "; }), OAuth2ClientAuth::body,
       [](AuthState &s) { s.oauth2.token_placement = TokenPlacement::query; }},
      {"another prefix kept, trimmed",
       with("oauth2", [](ImportedAuth &a) { a.token_header_prefix = " Token "; }),
       OAuth2ClientAuth::body, [](AuthState &s) { s.oauth2.token_header_prefix = "Token"; }},
      {"parameters: blank names dropped, placement and usage read",
       with("oauth2",
            [](ImportedAuth &a) {
              // Four rows go in and three come out in the same order, since the blank name is
              // dropped. Headers and url become header and query, and the usage word is trimmed
              // and matched in any case, so " Refresh" is the refresh stage. Empty words fall back
              // to the body and the token stage, and the last flag is carried over.
              a.additional_parameters = {{"  ", "x", "", "", true},
                                         {"aud", "api", "Headers", " Refresh", false},
                                         {"p", "v", "url", "AuthorizationRequest", true},
                                         {"b", "v", "", "", true}};
            }),
       OAuth2ClientAuth::body,
       [](AuthState &s) {
         s.oauth2.params = {
             {OAuth2ParamStage::refresh, "aud", "api", ParamPlacement::header, false},
             {OAuth2ParamStage::authorization, "p", "v", ParamPlacement::query, true},
             {OAuth2ParamStage::token, "b", "v", ParamPlacement::body, true}};
       }},
  };
  for (const Case &c : cases) {
    AuthState expected;
    expected.kind = AuthKind::oauth2;
    expected.oauth2 = default_oauth2_state();
    // An import without a callback URL ends with the default redirect address, so it is part of
    // the base that the cases build on.
    expected.oauth2.redirect_uri = std::string(default_oauth2_redirect_uri);
    expected.oauth2.client_auth = c.client_default;
    // Runs last so that a case can override anything set above, the client default included.
    if (c.expected)
      c.expected(expected);
    EXPECT_EQ(convert(c.in, c.client_default), expected) << c.name;
  }
}

// Case is ignored, but blanks are not trimmed and url is not accepted. The OAuth 2 token placement
// above does take " QueryParams " and " URL ", so it allows more than this function does by
// itself.
TEST(ImportedAuth, QueryPlacement) {
  EXPECT_TRUE(is_query_placement("QUERY"));
  EXPECT_TRUE(is_query_placement("queryParams"));
  EXPECT_FALSE(is_query_placement(" query"));
  EXPECT_FALSE(is_query_placement("url"));
}

} // namespace
