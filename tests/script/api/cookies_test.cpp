// The cookie functions on a run's jar, without a server: objects, lines and lookups.
#include "script/run/script_chain.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;

std::vector<std::string> run_lines(const std::string &code, std::shared_ptr<SharedCookieJar> jar) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  chain.base.cookie_jar = std::move(jar);
  chain.base.cookie_url = "http://example.com/a/b/c";
  selvor::RuntimeScript script{selvor::ScriptKind::tests, code, selvor::ScriptSyntax::scrivel};
  auto out = run_single_script(script, selvor::RequestState{}, ExchangeResponse{}, chain);
  auto lines = out.result.console_lines;
  for (const auto &t : out.result.test_results)
    if (t.error)
      lines.push_back("error: " + *t.error);
  return lines;
}

// A pair and an object without a path land on the URL's default path (/a/b), as bru 4.3.0's
// and newman's jars store them for http://example.com/a/b/c.
TEST(ScriptCookies, PairsAndObjectsBecomeCookies) {
  auto jar = std::make_shared<SharedCookieJar>();
  auto lines = run_lines(R"(
cookie_set("plain", 5);
cookie_set("lined=1; Path=/a", ());
cookie_add_object(#{name: "obj", value: 1, secure: "true", httpOnly: false, http_only: true});
cookie_jar_set_object("http://example.com/", #{key: "exp", value: "v", expires: 0});
let all = cookie_jar_all("http://example.com/a/b/c");
for c in all { log(`${c.key}=${c.value} ${c.path} ${c.expires}`); }
log(cookie_count());
log(type_of(cookie_jar_get("http://example.com/", "nothing")));
log(cookie_jar_get_value("http://example.com/", "nothing") == ());
log(cookie_idx(-3).name);
log(cookie_index_of(#{name: "plain", value: "5"}));
log(cookie_index_of("lined"));
log(cookie_reduce(|acc, c| acc + 1, 10));
try { cookie_reduce(|acc, c| acc); cookie_jar_delete_all(); cookie_reduce(|acc, c| acc); } catch (e) { log(e); }
)",
                         jar);
  std::vector<std::string> want = {"plain=5 /a/b Infinity",
                                   "obj=1 /a/b Infinity",
                                   "lined=1 /a Infinity",
                                   "3",
                                   "null",
                                   "true",
                                   "plain",
                                   "0",
                                   "2",
                                   "13",
                                   "Reduce of empty cookie list with no initial value"};
  EXPECT_EQ(lines, want);
}

// List callbacks get (item, index, list) as newman's do, and reduce's callback takes as many
// of (accumulator, item) as it declares; Node-style callbacks get (null,
// value), and the jar forms give back their own value (null for a cookie not found, unit
// after a change), whatever the callback returned.
TEST(ScriptCookies, CallbacksGetWhatTheirListsAndJarsHand) {
  auto jar = std::make_shared<SharedCookieJar>();
  auto lines = run_lines(R"(
cookie_set("a", 1);
cookie_set("b", 2);
cookie_each(|c, i, list| log(`each ${c.name} ${i} ${list.len()}`));
cookie_each(|c| log(`one ${c.name}`));
log(cookie_find(|c, i| i == 1).name);
log(cookie_filter(|c, i, list| i == list.len() - 1).map(|c| c.name));
log(cookie_map_values(|c, i| `${c.name}${i}`));
log(cookie_reduce(|acc| acc).name);
log(cookie_reduce(|acc, c, i| type_of(i)));
let u = "http://example.com/a/b/c";
log(cookie_jar_get(u, "a", |e, c| log(`${e} ${c.value}`)).key);
log(cookie_jar_get_value(u, "a", |e, v| v + "!"));
log(type_of(cookie_jar_get(u, "nope", |e, c| 5)));
log(cookie_jar_has(u, "b", |e, v| !v));
log(cookie_jar_all(u, |e, v| 9).len());
log(cookie_jar_set(u, "c", 3, |e, v| "set"));
log(cookie_jar_delete_at(u, "c", |e, v| "deleted"));
log(type_of(cookie_jar_delete_all_at("http://example.com/none", |e, v| 1)));
log(cookie_jar_delete_all(|e, v| 7));
log(cookie_count());
)",
                         jar);
  std::vector<std::string> want = {
      "each a 0 2", "each b 1 2", "one a",  "one b", "b", "[\"b\"]", "[\"a0\", \"b1\"]",
      "a",          "()",         "null 1", "a",     "1", "null",    "true",
      "2",          "",           "",       "()",    "",  "0"};
  EXPECT_EQ(lines, want);
}

// The cookies that apply come longer path first: the lookups take the first, the object keeps
// the later value under the first key, and clearing goes by the names that apply, so a cookie
// of another name on another path stays.
TEST(ScriptCookies, LookupsAndClearingFollowTheCookiesThatApply) {
  auto jar = std::make_shared<SharedCookieJar>();
  auto lines = run_lines(R"(
cookie_set("a=short; Path=/a", ());
cookie_set("a=long; Path=/a/b", ());
cookie_set("other=x; Path=/z", ());
let u = "http://example.com/a/b/c";
log(`${cookie_get("a", u)} ${cookie_jar_get(u, "a").value}`);
log(to_json(cookie_to_object()));
log(cookie_all().map(|c| c.value + c.path));
log(`${cookie_has("a", "long")} ${cookie_has("a", "lon")}`);
log(`${type_of(cookie_get("zz", u))} ${type_of(cookie_jar_get(u, "zz"))}`);
cookie_clear();
log(`${cookie_jar_all("http://example.com/z").len()} ${cookie_jar_all(u).len()}`);
cookie_jar_delete_all_at("http://example.com/q", |e, v| log(`called ${e}`));
cookie_jar_delete_all();
log(cookie_reduce(|acc, c| acc + 1, 4));
)",
                         jar);
  std::vector<std::string> want = {"long long",
                                   R"({"a":"short"})",
                                   "[\"long/a/b\", \"short/a\"]",
                                   "true false",
                                   "() null",
                                   "1 0",
                                   "called null",
                                   "4"};
  EXPECT_EQ(lines, want);
}

// An RFC 2822 expiry keeps its zone (named or numeric) when it becomes the cookie's UTC time;
// SameSite reads back lower-cased beyond ASCII.
TEST(ScriptCookies, ExpiryTextsKeepTheirZoneAndSameSiteLowersFully) {
  auto jar = std::make_shared<SharedCookieJar>();
  auto lines = run_lines(R"(
cookie_add_object(#{key: "n", value: 1, path: "/", expires: "Sat, 02 Jan 2100 03:04:05 +0100"});
cookie_add_object(#{key: "e", value: 1, path: "/", expires: "2 Jan 2100 03:04 EST"});
cookie_add_object(#{key: "r", value: 1, path: "/", expires: "2100-01-02T03:04:05+01:00"});
cookie_add_object(#{key: "g", value: 1, path: "/", expires: " Sat, 02 Jan 2100 03:04:05 GMT "});
cookie_set("s=1; Path=/; SameSite=ÀB", ());
cookie_add_object(#{key: "m", value: 1, path: "/", expires: -9223372036854775807 - 1});
cookie_add_object(#{key: "t", value: 1, path: "/", expires: 8640000000000001});
for c in cookie_all() { log(`${c.key} ${c.expires} ${c.sameSite}`); }
)",
                         jar);
  // A number outside the calendar adds no expiry.
  std::vector<std::string> want = {"n 2100-01-02T02:04:05.000Z ",
                                   "e 2100-01-02T08:04:00.000Z ",
                                   "r 2100-01-02T02:04:05.000Z ",
                                   "g 2100-01-02T03:04:05.000Z ",
                                   "s Infinity àb",
                                   "m Infinity ",
                                   "t Infinity "};
  EXPECT_EQ(lines, want);
}

} // namespace

namespace {

TEST(ScriptCookies, RandomBytesComeFromTheSystemSource) {
  auto jar = std::make_shared<selvor::script::SharedCookieJar>();
  auto lines = run_lines("log(crypto_random(16)); log(crypto_random(16)); log(crypto_random(-5)); "
                         "log(crypto_random(2000000));",
                         jar);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 32u);
  EXPECT_NE(lines[0], lines[1]);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].size(), 2u << 20);
}

} // namespace
