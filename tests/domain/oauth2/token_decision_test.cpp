/*
 * Checks two pure functions: oauth2_token_decision, which picks no step, a refresh or a fetch from
 * the stored token, the switches and the time, and format_expires_in, which words a remaining
 * lifetime. The time is passed in as a number, so no case depends on the real clock.
 */
#include "domain/oauth2/token_decision.h"

#include <gtest/gtest.h>

#include <limits>

namespace selvor {
namespace {

TEST(OAuth2TokenDecision, RefreshFetchOrNothing) {
  const std::int64_t now = 1'000'000;
  // A token whose expiry equals now is already expired. Refreshing comes before fetching, but
  // needs its switch on and a refresh token that is not blank. An expired authorization code token
  // without one gives no step even with auto_fetch on. With id_token as the source, the filled
  // access token does not count, hence the fetch.
  struct Case {
    const char *name;
    OAuth2GrantType grant;
    std::string access, id, refresh;
    std::optional<std::int64_t> expires_at;
    bool auto_fetch, auto_refresh;
    OAuth2TokenSource source;
    OAuth2TokenStep step;
  } cases[] = {
      {"fresh token", OAuth2GrantType::client_credentials, "a", "", "r", now + 60, true, true,
       OAuth2TokenSource::access_token, OAuth2TokenStep::none},
      {"expired with refresh", OAuth2GrantType::client_credentials, "a", "", "r", now, true, true,
       OAuth2TokenSource::access_token, OAuth2TokenStep::refresh},
      {"expired, refresh off", OAuth2GrantType::client_credentials, "a", "", "r", now, true, false,
       OAuth2TokenSource::access_token, OAuth2TokenStep::fetch},
      {"expired, blank refresh token", OAuth2GrantType::password, "a", "", "  ", now - 5, true,
       true, OAuth2TokenSource::access_token, OAuth2TokenStep::fetch},
      {"expired code grant without refresh", OAuth2GrantType::authorization_code, "a", "", "", now,
       true, true, OAuth2TokenSource::access_token, OAuth2TokenStep::none},
      {"no token, fetch off", OAuth2GrantType::client_credentials, "", "", "", std::nullopt, false,
       false, OAuth2TokenSource::access_token, OAuth2TokenStep::none},
      {"empty id token", OAuth2GrantType::password, "a", "", "", std::nullopt, true, false,
       OAuth2TokenSource::id_token, OAuth2TokenStep::fetch},
      {"lifetime at the clock's end", OAuth2GrantType::client_credentials, "a", "", "r",
       std::numeric_limits<std::int64_t>::max(), true, true, OAuth2TokenSource::access_token,
       OAuth2TokenStep::none},
      {"no expiry is never expired", OAuth2GrantType::password, "a", "", "r", std::nullopt, true,
       true, OAuth2TokenSource::access_token, OAuth2TokenStep::none},
  };
  for (const auto &c : cases) {
    OAuth2State s;
    s.grant_type = c.grant;
    s.token.access_token = c.access;
    s.token.id_token = c.id;
    s.token.refresh_token = c.refresh;
    s.token.expires_at = c.expires_at;
    s.auto_fetch = c.auto_fetch;
    s.auto_refresh = c.auto_refresh;
    s.token_source = c.source;
    // The decision comes from the state and the given time alone, so the cases can stand in any
    // order.
    EXPECT_EQ(oauth2_token_decision(s, now), c.step) << c.name;
  }
}

TEST(OAuth2TokenDecision, ExpiresInTexts) {
  // One unit is shown and the rest is cut off, not rounded: 7300 seconds are 2 hours, 1 minute and
  // 40 seconds and read "2h", and 86399 stay at "23h". Zero and below read "expired".
  struct Case {
    std::int64_t seconds;
    const char *text;
  } cases[] = {{0, "expired"}, {-5, "expired"}, {59, "59s"},   {60, "1m"},  {3599, "59m"},
               {3600, "1h"},   {86399, "23h"},  {86400, "1d"}, {7300, "2h"}};
  for (const auto &c : cases)
    EXPECT_EQ(format_expires_in(c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace selvor
