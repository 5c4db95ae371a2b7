#include "core/cookies/cookie_jar_store.h"

#include "core/storage/storage_writer.h"
#include "domain/records/cookie_json.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

constexpr std::uint64_t now_ms = 1'700'000'000'000;

Cookie cookie(std::string name, std::string value, std::optional<std::uint64_t> expires = {}) {
  Cookie c;
  c.name = std::move(name);
  c.value = std::move(value);
  c.domain = "example.com";
  c.path = "/";
  c.host_only = true;
  c.expires_at = expires;
  c.created_at = now_ms - 1000;
  return c;
}

TEST(CookieJarStore, DocumentForm) {
  CookieList jar{cookie("a", "1", now_ms + 5), cookie("b", "tab\there")};
  std::string text = cookie_jar_text(jar);
  EXPECT_EQ(
      text.rfind(
          "{\n  \"cookies\": [\n    {\n      \"name\": \"a\",\n      \"value\": \"1\",\n"
          "      \"domain\": \"example.com\",\n      \"path\": \"/\",\n      \"host_only\": "
          "true,\n      \"secure\": false,\n      \"http_only\": false,\n      \"same_site\": "
          "\"\",\n      \"expires_at\": 1700000000005,\n",
          0),
      0u)
      << text;
  EXPECT_NE(text.find("\"expires_at\": null,\n      \"created_at\": 1699999999000\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.back(), '\n');
  // Read back as a start reads the jar, before the first cookie expires.
  EXPECT_EQ(load_cookie_jar(text, now_ms), jar);
  EXPECT_EQ(load_cookie_jar("{}", now_ms), CookieList{});
  EXPECT_EQ(load_cookie_jar(R"({"other": 1, "cookies": []})", now_ms), CookieList{});
  EXPECT_FALSE(load_cookie_jar(R"({"cookies": [{"name": 1}]})", now_ms));
  EXPECT_FALSE(load_cookie_jar("{} trailing", now_ms));
}

TEST(CookieJarStore, LoadDropsExpiredAndKeepsABrokenFile) {
  support::TempDir dir;
  auto file = cookies_json_path(dir.path());
  EXPECT_TRUE(load_cookie_jar_file(file, now_ms).cookies.empty()); // no file yet
  // The jar is saved as the storage writer's single-file job.
  storage::StorageWriter writer;
  auto save = [&](const CookieList &jar) {
    ASSERT_TRUE(writer.queue_managed_file(file, cookie_jar_text(jar)));
    writer.flush();
  };
  save({cookie("gone", "x", now_ms - 1), cookie("session", "s"), cookie("later", "l", now_ms + 1)});
  auto loaded = load_cookie_jar_file(file, now_ms);
  EXPECT_FALSE(loaded.problem);
  ASSERT_EQ(loaded.cookies.size(), 2u);
  EXPECT_EQ(loaded.cookies[0].name, "session");

  support::write_text_file(file, "{\"cookies\": [oops");
  auto broken = load_cookie_jar_file(file, now_ms);
  EXPECT_TRUE(broken.cookies.empty());
  ASSERT_TRUE(broken.problem);
  EXPECT_NE(broken.problem->find("it was kept as cookies.json.unreadable"), std::string::npos)
      << *broken.problem;
  // The next save leaves what the user had untouched.
  save({});
  EXPECT_EQ(support::read_text_file(file), "{\n  \"cookies\": []\n}\n");
  EXPECT_EQ(support::read_text_file(dir.path() / "local" / "cookies.json.unreadable"),
            "{\"cookies\": [oops");
}

TEST(CookieJarStore, AttachForASend) {
  CookieList jar{cookie("old", "x", now_ms - 1), cookie("live", "y")};
  EXPECT_FALSE(attach_jar_cookies(jar, false, false, now_ms).lines);
  auto own = attach_jar_cookies(jar, true, true, now_ms);
  ASSERT_TRUE(own.lines);
  EXPECT_TRUE(own.lines->empty());
  EXPECT_TRUE(own.sent.empty());
  auto all = attach_jar_cookies(jar, true, false, now_ms);
  ASSERT_EQ(all.lines->size(), 1u);
  EXPECT_EQ(all.sent, CookieList{jar[1]});
  EXPECT_EQ(parse_cookie_line(all.lines->front(), now_ms)->value, "y");
}

TEST(CookieJarStore, MergeAfterAnExecution) {
  // Cookies off: nothing changes.
  CookieList jar{cookie("a", "1")};
  EXPECT_FALSE(merge_response_cookies(jar, false, "http://example.com/", {{"Set-Cookie", "b=2"}},
                                      {}, std::nullopt, now_ms));
  // No lines: the response's Set-Cookie headers are stored for the request URL.
  EXPECT_TRUE(merge_response_cookies(jar, true, "http://example.com/", {{"set-cookie", "b=2"}}, {},
                                     std::nullopt, now_ms));
  EXPECT_EQ(jar.size(), 2u);

  // Lines: upserted (keeping the jar's creation time); a sent cookie that is gone is removed.
  CookieList sent = jar;
  Cookie changed = cookie("a", "changed");
  changed.created_at = now_ms;
  std::vector<std::string> lines{format_cookie_line(changed)};
  EXPECT_TRUE(merge_response_cookies(jar, true, "http://example.com/", {}, sent, lines, now_ms));
  ASSERT_EQ(jar.size(), 1u);
  EXPECT_EQ(jar[0].value, "changed");
  EXPECT_EQ(jar[0].created_at, now_ms - 1000);

  // A cookie another request replaced meanwhile is not removed by a stale merge.
  CookieList stale_sent{cookie("a", "1")};
  EXPECT_FALSE(merge_response_cookies(jar, true, "http://example.com/", {}, stale_sent,
                                      std::vector<std::string>{}, now_ms));
  EXPECT_EQ(jar[0].value, "changed");
}

TEST(CookieJarStore, AMergeKeepsWhatTheLinesDoNotCarry) {
  // Lines carry no SameSite: a send that changed nothing leaves the jar as it was, and a
  // cookie the run replaced keeps the jar's SameSite and creation time.
  Cookie strict = cookie("a", "1");
  strict.same_site = "Strict";
  Cookie lax = cookie("b", "2");
  lax.same_site = "Lax";
  CookieList jar{strict, lax};
  const auto attached = attach_jar_cookies(jar, true, false, now_ms);
  EXPECT_FALSE(merge_response_cookies(jar, true, "http://example.com/", {}, attached.sent,
                                      attached.lines, now_ms));
  EXPECT_EQ(jar, (CookieList{strict, lax}));

  Cookie changed = strict;
  changed.value = "new";
  changed.same_site.clear();
  std::vector<std::string> lines{format_cookie_line(changed), format_cookie_line(lax)};
  EXPECT_TRUE(
      merge_response_cookies(jar, true, "http://example.com/", {}, attached.sent, lines, now_ms));
  ASSERT_EQ(jar.size(), 2u);
  EXPECT_EQ(jar[0].value, "new");
  EXPECT_EQ(jar[0].same_site, "Strict");
  EXPECT_EQ(jar[0].created_at, strict.created_at);
  EXPECT_EQ(jar[1], lax);
}

} // namespace
} // namespace selvor
