/*
 * Covers the stored cookie list: adding, replacing and removing cookies, reading and writing them
 * as tab-separated lines, folding a run's changes back into a jar, and grouping by domain. The
 * time is passed in as a fixed value, so expiry does not depend on the clock. Jars are often
 * compared by name only, because the order of the list is part of what is checked. The functions
 * change the jar in place, so later expectations in a test rest on the calls before them.
 */
#include "domain/cookie/cookie_jar.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

// Milliseconds since 1970, the unit of created_at and expires_at; cookie lines hold whole seconds
// instead.
constexpr std::uint64_t now = 1'700'000'000'000;

// Gives a cookie without expiry that also covers subdomains, as host_only is left off. The
// creation time of 10 is far from now, so a kept time can be told from a new one.
Cookie jar_cookie(std::string name, std::string domain = "h.example", std::string path = "/") {
  Cookie c;
  c.name = std::move(name);
  c.value = "v";
  c.domain = std::move(domain);
  c.path = std::move(path);
  c.created_at = 10;
  return c;
}

// Keeps order and duplicates, so comparing the result also checks positions.
std::vector<std::string> names(const CookieList &jar) {
  std::vector<std::string> out;
  for (const auto &c : jar)
    out.push_back(c.name);
  return out;
}

TEST(CookieJar, UpsertReplacesAtTheEndAndDeletesExpired) {
  CookieList jar = {jar_cookie("a"), jar_cookie("b")};
  jar[0].same_site = "Lax";
  auto replacement = jar_cookie("a");
  replacement.value = "new";
  replacement.created_at = 99;
  // The old a leaves the front and the new one goes to the end. It keeps the first creation time,
  // 10 and not 99, and takes over "Lax" because it has no same_site of its own.
  upsert_cookie(jar, replacement, now);
  EXPECT_EQ(names(jar), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(jar[1].value, "new");
  EXPECT_EQ(jar[1].created_at, 10u);
  EXPECT_EQ(jar[1].same_site, "Lax");

  auto deletion = jar_cookie("b");
  // An expiry before now turns the upsert into a deletion. The second call finds no b and must not
  // store the expired cookie instead.
  deletion.expires_at = 0;
  upsert_cookie(jar, deletion, now);
  EXPECT_EQ(names(jar), std::vector<std::string>{"a"});
  upsert_cookie(jar, deletion, now);
  EXPECT_EQ(names(jar), std::vector<std::string>{"a"});
}

TEST(CookieJar, StoringSetCookieHeaders) {
  CookieList jar;
  // A Secure cookie is refused over http and taken over https; localhost is accepted even over
  // http.
  EXPECT_FALSE(store_set_cookie(jar, "s=1; Secure", "http://h.example/", now));
  EXPECT_TRUE(store_set_cookie(jar, "s=1; Secure", "https://h.example/", now));
  EXPECT_TRUE(store_set_cookie(jar, "l=1; Secure", "http://localhost/", now));
  const std::vector<HeaderPair> headers = {{"Set-Cookie", "x=1"},
                                           {"Content-Type", "text/plain"},
                                           {"set-cookie", "bad"},
                                           {"SET-COOKIE", "y=2"}};
  // Header names match in any case, and the unreadable "bad" does not stop y after it. True means
  // that at least one cookie was stored, so "bad" alone gives false.
  EXPECT_TRUE(store_set_cookie_headers(jar, headers, "http://h.example/", now));
  EXPECT_EQ(names(jar), (std::vector<std::string>{"s", "l", "x", "y"}));
  EXPECT_FALSE(store_set_cookie_headers(jar, {{"set-cookie", "bad"}}, "http://h.example/", now));
}

TEST(CookieJar, Removals) {
  CookieList jar = {jar_cookie("a"), jar_cookie("a", "h.example", "/p"),
                    jar_cookie("b", "sub.h.example"), jar_cookie("c", "other.example")};
  jar[2].expires_at = 1; // expired cookies are removed by URL too
  // Name, domain and path must all match: two cookies are called a, but neither has this path.
  EXPECT_FALSE(remove_cookie(jar, "a", "h.example", "/nope"));
  EXPECT_TRUE(remove_cookie(jar, "a", "h.example", "/p"));
  EXPECT_EQ(remove_cookies_for_url(jar, "http://SUB.h.example/x", std::string_view("zzz")), 0u);
  // Without a name filter two go: b from the host itself, and a, whose domain h.example covers
  // sub.h.example. c belongs to another domain and stays.
  EXPECT_EQ(remove_cookies_for_url(jar, "http://sub.h.example/x", std::nullopt), 2u);
  EXPECT_EQ(names(jar), std::vector<std::string>{"c"});
  EXPECT_EQ(remove_cookies_for_url(jar, "not a url", std::nullopt), 0u);
  // Only the exact domain counts here: "example" is a parent of other.example, yet removes
  // nothing.
  EXPECT_FALSE(remove_domain_cookies(jar, "example"));
  EXPECT_TRUE(remove_domain_cookies(jar, "other.example"));
  EXPECT_TRUE(jar.empty());
}

TEST(CookieLines, FormatAndReadBack) {
  auto host_only = jar_cookie("n", "d", "/p");
  host_only.host_only = true;
  host_only.secure = true;
  // The columns are domain, subdomain flag, path, secure flag, expiry, name and value. A host-only
  // cookie has FALSE and no leading dot, and an expiry of 0 means none.
  EXPECT_EQ(format_cookie_line(host_only), "d\tFALSE\t/p\tTRUE\t0\tn\tv");
  auto domain = jar_cookie("n", "d", "/");
  domain.http_only = true;
  // Written as 1, since 1500 ms is cut to whole seconds.
  domain.expires_at = 1500;
  EXPECT_EQ(format_cookie_line(domain), "#HttpOnly_.d\tTRUE\t/\tFALSE\t1\tn\tv");

  // Tabs, line breaks and backslashes in values survive the round trip.
  auto awkward = jar_cookie("na\tme", "h.example", "/a\\b");
  awkward.value = "x\ty\r\nz\\t";
  awkward.same_site = "Strict";
  awkward.expires_at = 1'800'000'000'999;
  const auto back = parse_cookie_line(format_cookie_line(awkward), 42);
  ASSERT_TRUE(back);
  auto expected = awkward;
  // The line has no column for same_site or the creation time, so the first comes back empty and
  // the second is the time passed in. The 999 ms are lost to whole seconds.
  expected.same_site.clear();
  expected.created_at = 42;
  expected.expires_at = 1'800'000'000'000;
  EXPECT_EQ(*back, expected);
}

TEST(CookieLines, ReadingRules) {
  struct Case {
    std::string_view line;
    bool reads;
  };
  // The last row is the one that reads. The others have too few fields, are blank or a comment,
  // have nothing after the #HttpOnly_ prefix, or have a domain made only of dots.
  const Case refused[] = {{"a\tFALSE\t/\tFALSE\t0\tn", false},
                          {"", false},
                          {"   ", false},
                          {"# comment\tFALSE\t/\tFALSE\t0\tn\tv", false},
                          {"#HttpOnly_", false},
                          {"#HttpOnly_   ", false},
                          {"...\tFALSE\t/\tFALSE\t0\tn\tv", false},
                          {"..A.Example\tfalse\t\ttrue\t5\tn\tv\textra\r\n", true}};
  for (const auto &c : refused) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(parse_cookie_line(c.line, now).has_value(), c.reads);
  }
  // Leading dots go, the domain is lower-cased and the flags are read in any case. An empty path
  // becomes /, and the eighth field is dropped, not joined to the value.
  const auto c = parse_cookie_line("..A.Example\tfalse\t\ttrue\t5\tn\tv\textra\r\n", now);
  EXPECT_EQ(c->domain, "a.example");
  EXPECT_TRUE(c->host_only);
  EXPECT_EQ(c->path, "/");
  EXPECT_TRUE(c->secure);
  EXPECT_EQ(c->expires_at, 5000u);
  EXPECT_EQ(c->value, "v");
  // Text, zero and a negative number all mean no expiry, not one long past; 1 already counts and
  // gives 1000 ms.
  for (const std::string_view expiry : {"abc", "0", "-1"}) {
    const auto line = "d\tTRUE\t/\tFALSE\t" + std::string(expiry) + "\tn\tv";
    EXPECT_FALSE(parse_cookie_line(line, now)->expires_at) << expiry;
  }
  EXPECT_EQ(parse_cookie_line("d\tTRUE\t/\tFALSE\t1\tn\tv", now)->expires_at, 1000u);
}

TEST(CookieLines, ResponseCookiesKeepTheLastOfAnIdentity) {
  const std::vector<std::string> lines = {"d\tFALSE\t/\tFALSE\t0\tn\tfirst",
                                          "d\tFALSE\t/\tFALSE\t0\tn\tsecond",
                                          "d\tFALSE\t/\tFALSE\t1\told\tv", "junk"};
  // The two n lines share name, domain and path, so the later value wins. The line called old
  // expired one second into 1970 and "junk" does not parse, which leaves one cookie.
  const auto list = store_response_cookies(lines);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, "second");

  CookieList jar = {jar_cookie("live"), jar_cookie("dead")};
  // A cookie that expires exactly now already counts as expired.
  jar[1].expires_at = now;
  EXPECT_EQ(jar_cookie_lines(jar, now),
            std::vector<std::string>{".h.example\tTRUE\t/\tFALSE\t0\tlive\tv"});
}

TEST(CookieMerge, FoldsRunChangesIntoTheJar) {
  // The jar as the run received it. The merge compares it with the list the run hands back and
  // applies only the differences, so changes made to the jar meanwhile survive.
  const CookieList before = {jar_cookie("a"), jar_cookie("b")};
  {
    CookieList jar = before;
    EXPECT_FALSE(merge_cookie_changes(jar, before, before, now));
    EXPECT_EQ(jar, before);
  }
  {
    CookieList jar = before;
    // The same cookies in another order count as a change, and the jar ends up in the run's order.
    EXPECT_TRUE(merge_cookie_changes(jar, before, {jar_cookie("b"), jar_cookie("a")}, now));
    EXPECT_EQ(names(jar), (std::vector<std::string>{"b", "a"}));
  }
  {
    // The run deleted a, but the main thread replaced it meanwhile: the replacement stays.
    CookieList jar = before;
    jar[0].value = "changed";
    EXPECT_FALSE(merge_cookie_changes(jar, before, {jar_cookie("b")}, now));
    EXPECT_EQ(names(jar), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(jar[0].value, "changed");
  }
  {
    // A run that deleted every cookie hands back an empty list: that is a change.
    CookieList jar = before;
    EXPECT_TRUE(merge_cookie_changes(jar, before, {}, now));
    EXPECT_TRUE(jar.empty());
  }
  {
    CookieList jar = {jar_cookie("x")};
    // The run began and ended with nothing, so it changed nothing, and x stays although the run's
    // list lacks it.
    EXPECT_FALSE(merge_cookie_changes(jar, {}, {}, now));
    EXPECT_EQ(names(jar), std::vector<std::string>{"x"});
  }
}

TEST(CookieJar, GroupedByDomain) {
  const CookieList jar = {jar_cookie("z", "b"), jar_cookie("y", "a", "/x"), jar_cookie("b", "a"),
                          jar_cookie("a", "a"), jar_cookie("w", "a", "/x/y")};
  // Groups are sorted by domain. Within one, longer paths come first and equal paths go by name: w
  // at /x/y, y at /x, then a and b at /.
  const auto groups = cookies_by_domain(jar);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "a");
  std::vector<std::string> order;
  for (const Cookie *c : groups[0].second)
    order.push_back(c->name);
  EXPECT_EQ(order, (std::vector<std::string>{"w", "y", "a", "b"}));
  EXPECT_EQ(groups[1].first, "b");
}

} // namespace
