/*
 * These tests send token requests to a scripted endpoint and check both directions: the method,
 * target, body and headers that go out, and the token or error text that each status and body
 * comes back as. Each request gets a server of its own, so the recorded requests belong to that
 * call alone.
 */
#include "core/transport/oauth2_token.h"

#include "support/scripted_server.h"

#include <gtest/gtest.h>

namespace selvor::transport {
namespace {

TEST(OAuth2TokenRequest, WireForm) {
  support::ScriptedServer endpoint(200, "application/json",
                                   R"({"access_token":"tok","token_type":"Bearer"})");
  OAuth2TokenRequest request{endpoint.url("/token"),
                             "grant_type=client_credentials&scope=a+b",
                             {{"X-Extra", "1"}},
                             std::pair{"id", "secret"}};
  auto token = request_oauth2_token(request);
  ASSERT_TRUE(token) << token.error();
  EXPECT_EQ(token->access_token, "tok");
  auto seen = endpoint.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/token");
  EXPECT_EQ(seen[0].body, "grant_type=client_credentials&scope=a+b");
  std::vector<std::string> names;
  // Host, Content-Length and Accept-Encoding are skipped; the list below pins the order of the
  // others, with the caller's extra header last.
  for (auto &[k, v] : seen[0].headers)
    if (k != "Host" && k != "Content-Length" && k != "Accept-Encoding")
      names.push_back(k);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Content-Type", "Accept", "Authorization", "X-Extra"}));
  EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  // The pair travels as HTTP Basic credentials: joined by a colon, then base64.
  EXPECT_EQ(seen[0].header("Authorization"), "Basic aWQ6c2VjcmV0");
}

TEST(OAuth2TokenRequest, FailuresByStatus) {
  struct Case {
    int status;
    const char *body;
    const char *message; // nullptr: a token
  };
  // The body decides and the status only adds a prefix: an access_token is accepted even under
  // 400, and an error object fails even under 200, there without "token endpoint returned".
  const Case cases[] = {
      {400, R"({"error":"invalid_client","error_description":"bad"})",
       "token endpoint returned 400 — invalid_client: bad"},
      {200, R"({"error":"invalid_client","error_description":"bad"})", "invalid_client: bad"},
      {500, "<html>down</html>",
       "token endpoint returned 500 — The token endpoint returned no access_token"},
      {400, R"({"access_token":"accepted"})", nullptr},
  };
  for (const Case &c : cases) {
    support::ScriptedServer endpoint(c.status, "application/json", c.body);
    auto token = request_oauth2_token({endpoint.url("/t"), "", {}, std::nullopt});
    if (!c.message) {
      ASSERT_TRUE(token) << c.body;
      EXPECT_EQ(token->access_token, "accepted");
    } else {
      ASSERT_FALSE(token) << c.body;
      EXPECT_EQ(token.error(), c.message);
    }
  }
}

} // namespace
} // namespace selvor::transport
