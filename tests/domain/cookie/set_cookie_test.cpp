/*
 * Follows a cookie from the Set-Cookie header to the Cookie header. parse_set_cookie turns a
 * header and the URL it came from into a Cookie or refuses it, parse_cookie_expires reads date
 * text, and the match functions decide which cookies go with a request and in what order. Tables
 * pair inputs with expected results, and SCOPED_TRACE names the failing row. Times are in
 * milliseconds and compared with a fixed cookie_now, so nothing depends on the clock.
 */
#include "domain/cookie/cookie_date.h"
#include "domain/cookie/cookie_match.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

constexpr std::uint64_t cookie_now = 1'700'000'000'000;

TEST(SetCookie, ParsesNameValueAndDefaults) {
  // Spaces around name and value go, the one inside "b c" stays, and the unknown attribute is
  // ignored. Without Domain and Path the cookie belongs to this host alone, and its path is the
  // URL's up to the last slash: /x/y gives /x.
  const auto c = parse_set_cookie(" a = b c ; Unknown=1", "http://WWW.Example.COM/x/y", cookie_now);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "a");
  EXPECT_EQ(c->value, "b c");
  EXPECT_EQ(c->domain, "www.example.com");
  EXPECT_TRUE(c->host_only);
  EXPECT_EQ(c->path, "/x");
  EXPECT_FALSE(c->expires_at);
  EXPECT_EQ(c->created_at, cookie_now);
  EXPECT_FALSE(c->secure || c->http_only);
}

TEST(SetCookie, AttributesAndRefusals) {
  struct Case {
    std::string_view header;
    std::string_view url;
    // When false, the three fields after it are only fillers, as the loop moves on before
    // comparing them.
    bool stored;
    std::string_view domain;
    bool host_only;
    std::string_view path;
  };
  const Case cases[] = {
      {"novalue", "http://a.example/", false, "", false, ""},
      {" =v", "http://a.example/", false, "", false, ""},
      {"a=b", "not a url", false, "", false, ""},
      {"a=b", "mailto:x@y", false, "", false, ""},
      {"a=b; Domain=example.com", "http://www.example.com/", true, "example.com", false, "/"},
      {"a=b; Domain=..EXAMPLE.com", "http://www.example.com/", true, "example.com", false, "/"},
      {"a=b; Domain=.", "http://www.example.com/", true, "www.example.com", true, "/"},
      {"a=b; Domain=other.org", "http://www.example.com/", false, "", false, ""},
      {"a=b; Domain=ample.com", "http://www.example.com/", false, "", false, ""},
      {"a=b; Domain=10.0.0.1", "http://10.0.0.1/", true, "10.0.0.1", false, "/"},
      {"a=b; Domain=0.0.1", "http://10.0.0.1/", false, "", false, ""},
      // Public suffixes: refused for another host, host-only for the suffix itself.
      {"a=b; Domain=com", "http://www.example.com/", false, "", false, ""},
      {"a=b; Domain=co.uk", "http://shop.example.co.uk/", false, "", false, ""},
      {"a=b; Domain=example.co.uk", "http://shop.example.co.uk/", true, "example.co.uk", false,
       "/"},
      {"a=b; Domain=github.io", "http://me.github.io/", false, "", false, ""},
      {"a=b; Domain=co.uk", "http://co.uk/", true, "co.uk", true, "/"},
      {"a=b; Path=abc", "http://h.example/x/y", true, "h.example", true, "/x"},
      {"a=b; Path=/", "http://h.example/x/y", true, "h.example", true, "/"},
      {"a=b; Path=/p; Path=", "http://h.example/x/y", true, "h.example", true, "/p"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.header) + " from " + std::string(c.url));
    const auto cookie = parse_set_cookie(c.header, c.url, cookie_now);
    ASSERT_EQ(cookie.has_value(), c.stored);
    if (!cookie)
      continue;
    EXPECT_EQ(cookie->domain, c.domain);
    EXPECT_EQ(cookie->host_only, c.host_only);
    EXPECT_EQ(cookie->path, c.path);
  }
}

TEST(SetCookie, ExpiryFromMaxAgeAndExpires) {
  struct Case {
    std::string_view attributes;
    // No value means that the cookie has no expiry, which differs from 0, an expiry already past.
    std::optional<std::uint64_t> expires_at;
  };
  // This lies before cookie_now, yet parsing still returns the cookie with its past date; it does
  // not drop expired cookies.
  const std::uint64_t oct_21_2015 = 1445412480000;
  // Max-Age beats Expires, and zero or less gives 0. A later unreadable value cancels an earlier
  // good one: after Max-Age=x the 60 is gone and Expires decides, if there is one. Max-Age=60 adds
  // 60000 ms to cookie_now, and the largest value is capped at UINT64_MAX so that it cannot wrap
  // round.
  const Case cases[] = {
      {"Max-Age=0; Expires=Wed, 21 Oct 2015 07:28:00 GMT", 0},
      {"Max-Age=-5", 0},
      {"Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT", cookie_now + 60000},
      {"Max-Age=60; Max-Age=x; Expires=Wed, 21 Oct 2015 07:28:00 GMT", oct_21_2015},
      {"Max-Age=60; Max-Age=x", std::nullopt},
      {"Max-Age=9223372036854775807", UINT64_MAX},
      {"Expires=Wed, 21 Oct 2015 07:28:00 GMT", oct_21_2015},
      {"Expires=Wed, 21 Oct 2015 07:28:00 GMT; Expires=never", std::nullopt},
      {"Expires=never; Expires=Wed, 21 Oct 2015 07:28:00 GMT", oct_21_2015},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.attributes));
    const auto cookie =
        parse_set_cookie("a=b; " + std::string(c.attributes), "http://h/", cookie_now);
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->expires_at, c.expires_at);
  }
  // An unknown SameSite is kept as typed, and HttpOnly counts by being present, so "=no" still
  // turns it on. Secure is accepted from an http URL at this stage; store_set_cookie is what
  // refuses it.
  const auto same_site =
      parse_set_cookie("a=b; SameSite=bogus; Secure; HttpOnly=no", "http://h/", cookie_now);
  EXPECT_EQ(same_site->same_site, "bogus");
  EXPECT_TRUE(same_site->secure && same_site->http_only);
}

TEST(CookieDate, AcceptedForms) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> ms;
  };
  const std::uint64_t t = 1445412480000; // 2015-10-21 07:28:00 UTC
  // The weekday must fit the date, so Thu, 21 Oct 2015 is refused. Two-digit years split between
  // centuries: 15 is 2015 but 69 is 2069. A full offset such as +0200 is accepted without shifting
  // the time, and dates before 1970 are held at 0.
  const Case cases[] = {
      {"Wed, 21 Oct 2015 07:28:00 GMT", t},
      {"  Wed, 21 Oct 2015 07:28:00  ", t},
      {"Wednesday, 21-Oct-15 07:28:00 GMT", t},
      {"Wed, 21-Oct-2015 07:28:00 GMT", t},
      {"Wed Oct 21 07:28:00 2015", t},
      {"Thu Oct  1 07:28:00 2015", 1443684480000},
      {"wed, 21 oct 2015 07:28:00 utc", t},
      {"Wed, 21 Oct 2015 07:28:00 +0200", t},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Wed, 31 Dec 1969 23:59:59 GMT", 0},
      {"Sun, 01-Jan-69 00:00:00 GMT", std::nullopt}, // 69 is 2069, a Tuesday
      {"Tue, 01-Jan-69 00:00:00 GMT", 3124224000000},
      {"Thu, 21 Oct 2015 07:28:00 GMT", std::nullopt},
      {"Wed, 31 Oct 2015 07:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 2015 25:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 +02", std::nullopt},
      {"2015-10-21", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(parse_cookie_expires(c.text), c.ms);
  }
}

// The value is the name plus "v", so a header string shows which cookie each pair came from.
Cookie cookie(std::string name, std::string domain, std::string path, bool host_only = false,
              std::uint64_t created = 1) {
  Cookie c;
  c.name = std::move(name);
  c.value = c.name + "v";
  c.domain = std::move(domain);
  c.path = std::move(path);
  c.host_only = host_only;
  c.created_at = created;
  return c;
}

TEST(CookieMatch, DomainPathSecureAndExpiry) {
  auto secure = cookie("s", "example.com", "/");
  secure.secure = true;
  auto expiring = cookie("e", "example.com", "/");
  // The expiry moment itself is too late: a cookie expiring at cookie_now does not match, one
  // expiring a millisecond later does.
  expiring.expires_at = cookie_now;
  auto later = cookie("l", "example.com", "/");
  later.expires_at = cookie_now + 1;
  struct Case {
    Cookie cookie;
    std::string_view url;
    bool matches;
  };
  // A domain matches only at a dot, so notexample.com is no part of example.com, and an IP address
  // has no parents. The path /docs covers /docs and /docs/x but not /docsx. Secure cookies go over
  // https and wss, and neither the port nor the case of the host matters.
  const Case cases[] = {
      {cookie("h", "example.com", "/", true), "http://example.com/", true},
      {cookie("h", "example.com", "/", true), "http://www.example.com/", false},
      {cookie("d", "example.com", "/"), "http://a.b.example.com/", true},
      {cookie("d", "example.com", "/"), "http://notexample.com/", false},
      {cookie("d", "0.0.1", "/"), "http://10.0.0.1/", false},
      {cookie("p", "example.com", "/docs"), "http://example.com/docs/x", true},
      {cookie("p", "example.com", "/docs"), "http://example.com/docs", true},
      {cookie("p", "example.com", "/docs"), "http://example.com/docsx", false},
      {cookie("p", "example.com", "/docs/"), "http://example.com/docs/x", true},
      {secure, "http://example.com/", false},
      {secure, "https://example.com/", true},
      {secure, "wss://example.com/", true},
      {cookie("s", "localhost", "/", true), "http://LOCALHOST:8080/", true},
      {expiring, "http://example.com/", false},
      {later, "http://example.com/", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cookie.name + " " + std::string(c.url));
    EXPECT_EQ(cookie_matches_url(c.cookie, url::parse_url(c.url).value(), cookie_now), c.matches);
  }
  auto local_secure = cookie("s", "127.0.0.1", "/", true);
  // On a loopback host a Secure cookie is sent even over plain http.
  local_secure.secure = true;
  EXPECT_TRUE(
      cookie_matches_url(local_secure, url::parse_url("http://127.0.0.1/").value(), cookie_now));
}

TEST(CookieMatch, HeaderOrderByPathThenAge) {
  const std::vector<Cookie> jar = {
      cookie("root", "h.example", "/", false, 5), cookie("ab", "h.example", "/a/b", false, 9),
      cookie("a2", "h.example", "/a", false, 7), cookie("a1", "h.example", "/a", false, 3),
      cookie("other", "other.example", "/")};
  // The longer path goes first, so ab leads although it is the newest. At equal length the older
  // cookie wins: a1, created at 3, goes before a2, created at 7, though the jar lists a2 first.
  EXPECT_EQ(cookie_header_for_url(jar, "http://h.example/a/b/c", cookie_now),
            "ab=abv; a1=a1v; a2=a2v; root=rootv");
  // No match gives no value rather than an empty string, which tells a caller to leave the header
  // out.
  EXPECT_EQ(cookie_header_for_url(jar, "http://nobody.example/", cookie_now), std::nullopt);
  EXPECT_TRUE(cookies_for_url(jar, "::not a url::", cookie_now).empty());
  // The default path is cut before its last slash, so /a/b/c gives /a/b. An empty path, or one
  // whose only slash is the first, gives /.
  EXPECT_EQ(default_cookie_path(""), "/");
  EXPECT_EQ(default_cookie_path("/a"), "/");
  EXPECT_EQ(default_cookie_path("/a/b/c"), "/a/b");
}

} // namespace
