/*
 * Feeds token endpoint bodies to parse_oauth2_token_response and checks the token or the failure
 * text that comes out. JSON and form-encoded bodies go through the same call, and a relative
 * expires_in becomes an absolute time by adding the clock value passed as the second argument.
 */
#include "domain/oauth2/token_request.h"

#include <gtest/gtest.h>

#include <limits>

namespace selvor {
namespace {

TEST(OAuth2TokenResponse, Reading) {
  struct Case {
    const char *body;
    std::optional<std::string> access_token; // none: a failure
    std::string text;                        // the failure, or the token type
    std::optional<std::int64_t> expires_at;
  };
  // With the clock at 1000, a lifetime of "60" ends at 1060 and one of -60 at 940. The fraction
  // 59.5 and null leave the expiry unset, and a negative number too long for 64 bits ends at 1000,
  // the clock itself. An error that is not empty wins over an access_token beside it. In the form
  // body %2B decodes to a plus sign, and the empty part and the bare x are passed over.
  const Case cases[] = {
      {R"({"access_token":"abc","token_type":"Bearer","expires_in":"60"})", "abc", "Bearer", 1060},
      {R"({"access_token":" abc ","expires_in":3600})", " abc ", "", 4600},
      {R"({"access_token":"abc","expires_in":59.5})", "abc", "", std::nullopt},
      {R"({"access_token":"abc","expires_in":null})", "abc", "", std::nullopt},
      // Lifetimes past the clock's range never run out; they do not wrap round to expired.
      {R"({"access_token":"abc","expires_in":9223372036854775807})", "abc", "",
       std::numeric_limits<std::int64_t>::max()},
      {R"({"access_token":"abc","expires_in":"99999999999999999999999"})", "abc", "",
       std::numeric_limits<std::int64_t>::max()},
      {R"({"access_token":"abc","expires_in":"-99999999999999999999999"})", "abc", "", 1000},
      {R"({"access_token":"abc","expires_in":-60})", "abc", "", 940},
      {"access_token=a%2Bb&token_type=bearer&&x", "a+b", "bearer", std::nullopt},
      {R"({"error":"invalid_client","error_description":"bad secret","access_token":"x"})",
       std::nullopt, "invalid_client: bad secret", std::nullopt},
      {R"({"error":"invalid_grant"})", std::nullopt, "invalid_grant", std::nullopt},
      {R"({"error":"","access_token":"ok"})", "ok", "", std::nullopt},
      {R"({"access_token":"   "})", std::nullopt, "The token endpoint returned no access_token",
       std::nullopt},
      {"<html>oops</html>", std::nullopt, "The token endpoint returned no access_token",
       std::nullopt},
      {"", std::nullopt, "The token endpoint returned no access_token", std::nullopt},
      // A repeated member: the later value counts, as a JSON reader keeps it.
      {R"({"access_token":"old","token_type":"mac","access_token":"new","token_type":"Bearer"})",
       "new", "Bearer", std::nullopt},
      {R"({"access_token":"","access_token":"late"})", "late", "", std::nullopt},
      // Blank is Unicode white space too, and the lifetime is read past it.
      {R"({"access_token":"\u00a0\u2003"})", std::nullopt,
       "The token endpoint returned no access_token", std::nullopt},
      {R"({"access_token":"abc","expires_in":"\u00a060\u00a0"})", "abc", "", 1060},
  };
  for (const Case &c : cases) {
    auto token = parse_oauth2_token_response(c.body, 1000);
    // A failure carries no token, so its text is compared and the field checks below are skipped.
    if (!c.access_token) {
      ASSERT_FALSE(token) << c.body;
      EXPECT_EQ(token.error(), c.text) << c.body;
      continue;
    }
    // The streamed text is evaluated just when the assertion fails, so error() is not asked of a
    // result that holds a token.
    ASSERT_TRUE(token) << c.body << ": " << token.error();
    // Blank tokens are refused, but others are not trimmed: " abc " keeps its spaces.
    EXPECT_EQ(token->access_token, *c.access_token) << c.body;
    EXPECT_EQ(token->token_type, c.text) << c.body;
    EXPECT_EQ(token->expires_at, c.expires_at) << c.body;
  }
  // These fields have no column in the table. The unknown member extra, an array, must not disturb
  // the reading.
  auto full = parse_oauth2_token_response(
      R"({"access_token":"a","refresh_token":"r","scope":"s t","id_token":"i","extra":[1]})", 0);
  EXPECT_EQ(full->refresh_token, "r");
  EXPECT_EQ(full->scope, "s t");
  EXPECT_EQ(full->id_token, "i");
}

} // namespace
} // namespace selvor
