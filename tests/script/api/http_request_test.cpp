// What http(...) hands the sender, and the response object scripts get back.
#include "script/run/script_chain.h"
#include "script/run/script_objects.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;

// The sender seam, recording the requests scripts send.
class RecordingSender final : public RequestSender {
public:
  // Holds the requests in the order they were sent. The tests index into it, so a request that is
  // refused before sending leaves no gap.
  std::vector<selvor::RequestState> sent;
  // Succeeds on every call with the same 201 answer, so any error a script sees while this sender
  // is set was raised before the request got here.
  std::expected<ExchangeResponse, selvor::Error> send(const selvor::RequestState &r) override {
    sent.push_back(r);
    ExchangeResponse out;
    out.status = 201;
    out.status_text = "Created";
    out.body_text = "{\"id\":1}";
    // Taken from the body, so it has to follow the body's assignment; the text here is 8 bytes
    // long.
    out.size = out.body_text.size();
    return out;
  }
};

// What one script run left behind, copied out so that it outlives the sender and the chain. An
// empty error means that the script ended without one.
struct Sent {
  std::vector<selvor::RequestState> requests;
  std::vector<std::string> console;
  std::string error;
};

// Runs the code as a before-request script against a default RequestState and a fresh store. With
// with_sender false the chain keeps its default sender, which is how the missing-sender refusals
// are reached.
Sent run_http(const std::string &code, selvor::ScriptSyntax syntax = selvor::ScriptSyntax::scrivel,
              bool with_sender = true) {
  // Created even when the chain does not get it, because the return below reads its list; without
  // a sender in the chain that list is simply empty.
  auto sender = std::make_shared<RecordingSender>();
  ChainContext chain;
  if (with_sender)
    chain.sender = sender;
  chain.store = selvor::new_variable_scopes();
  selvor::RuntimeScript script{selvor::ScriptKind::before_request, code, syntax};
  // The request under the script is a default one with no URL. The last call of the pm.sendRequest
  // test relies on this when it passes pm.request on and is told that a url is needed.
  auto out = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  return {sender->sent, out.result.console_lines, out.result.error.value_or("")};
}

// An Error on newman's console: the sandbox hands it over as a plain object.
std::string logged_error(const std::string &message) {
  // Matches the form spread over several lines, which the console uses when the object is too long
  // for one. A short message such as "sendrequest: needs a url" is printed on a single line, so
  // that expectation is written out by hand and not built here.
  return "{\n  type: 'Error',\n  name: 'Error',\n  message: '" + message + "'\n}";
}

TEST(ScriptHttp, DescriptionsBecomeRequests) {
  auto s = run_http(R"(
let r = http("http://h/plain");
log(r.code); log(r.body.id);
http(#{url: #{raw: "http://h/raw", host: "x"}, method: " post ",
       headers: ["Accept: text/plain", "no colon", #{key: "X-A", value: 1, disabled: true}, #{name: "X-B"}],
       header: #{A: 2}});
http(#{url: "http://h/f", form: #{a: 1}, body: #{mode: "raw", raw: "x"}});
http(#{url: "http://h/j", json: [1], body: "ignored", follow_redirects: false});
http(#{url: "http://h/u", form: #{a: 1}, body: #{mode: "urlencoded", urlencoded: [#{key: "b", value: 2}]}});
http(#{url: "http://h/m", body: #{mode: "other", x: 1}, follow_redirects: "no"});
try { http(#{url: "  "}); } catch (e) { log(e); }
try { http(#{url: "http://h/file", body: #{mode: "formdata", formdata: [#{key: "f", type: "file", src: "/etc/passwd"}]}}); } catch (e) { log(e); }
)");
  ASSERT_TRUE(s.error.empty()) << s.error;
  // Eight calls are made and six arrive: the blank url and the file upload throw into the script's
  // own catch. The assertion also guards the indexing that follows.
  ASSERT_EQ(s.requests.size(), 6u);
  EXPECT_EQ(s.requests[0].method, "GET");
  EXPECT_TRUE(s.requests[0].headers.empty());
  // In a url given as a map, raw wins over the host beside it, and " post " is trimmed and put in
  // upper case.
  EXPECT_EQ(s.requests[1].url, "http://h/raw");
  EXPECT_EQ(s.requests[1].method, "POST");
  // Rows of headers come first, then those of header. "no colon" and the disabled X-A are dropped,
  // while X-B is kept although it is named by name and has no value. The number 2 from the header
  // map arrives as text at index 2.
  ASSERT_EQ(s.requests[1].headers.size(), 3u);
  EXPECT_EQ(s.requests[1].headers[0].key, "Accept");
  EXPECT_EQ(s.requests[1].headers[0].value, "text/plain");
  EXPECT_EQ(s.requests[1].headers[1].key, "X-B");
  EXPECT_EQ(s.requests[1].headers[2].value, "2");
  // An explicit raw body decides the mode although a form is given too; the form's one row is
  // still carried along.
  EXPECT_EQ(s.requests[2].body_mode, selvor::BodyMode::raw);
  EXPECT_EQ(s.requests[2].body, "x");
  EXPECT_EQ(s.requests[2].form_params.size(), 1u);
  // json takes precedence over body, so "ignored" is not sent, and it sets the raw format as well.
  EXPECT_EQ(s.requests[3].body, "[1]");
  EXPECT_EQ(s.requests[3].raw_format, selvor::RawFormat::json);
  EXPECT_FALSE(s.requests[3].settings.follow_redirects);
  // The urlencoded rows of the body replace those of form: b is left and a is gone.
  ASSERT_EQ(s.requests[4].form_params.size(), 1u);
  EXPECT_EQ(s.requests[4].form_params[0].key, "b");
  // A body map with an unknown mode is sent whole as its JSON text, mode included.
  EXPECT_EQ(s.requests[5].body, R"({"mode":"other","x":1})");
  // Only the boolean false turned redirects off above; the text "no" leaves them on.
  EXPECT_TRUE(s.requests[5].settings.follow_redirects);
  std::vector<std::string> want = {"201", "1", "http(...) needs a url",
                                   "http(...) cannot upload files from a script"};
  EXPECT_EQ(s.console, want);
}

// pm.sendRequest builds its request as http(...) does, with Postman's auth and refusals; the
// callback runs after the script's own code.
TEST(PmSendRequest, RequestsAuthAndCallbacks) {
  auto s = run_http(R"(
pm.sendRequest({
  url: "http://h/a", method: "post",
  header: [{ key: "X-On", value: "1", disabled: "true" }, { key: "X-Off", value: "0", disabled: true }],
  body: { mode: "raw", raw: "{}", options: { raw: { language: "json" } } },
  auth: { type: "basic", basic: { username: "u", password: "p" } }
}, (err, res) => { console.log(err, res.code, res.json().id); });
pm.sendRequest({
  url: "http://h/b", body: { mode: "raw", raw: "x", options: { raw: { language: "JSON" } } },
  auth: { type: "apikey", apikey: [{ key: "in", value: "query" }, { key: "key", value: "k" }, { key: "value", value: "v" }] }
}).then((res) => console.log("then", res.code));
pm.sendRequest({ url: "http://h/c", auth: { type: "hawk", hawk: [] } }, (err, res) => console.log(err, res));
pm.sendRequest("", (err) => console.log(err));
pm.sendRequest({ url: "http://h/d", body: { mode: "formdata", formdata: [{ key: "f", type: "file", src: "/etc/passwd" }] } }, (err) => console.log(err));
pm.sendRequest("", () => {}).environment.set("back", "pm");
console.log("returns", pm.environment.get("back"));
pm.sendRequest(pm.request, (err) => console.log("own request:", err));
)",
                    selvor::ScriptSyntax::postman);
  // Refused requests are reported to their callbacks and do not fail the script, so the run itself
  // must end without an error.
  ASSERT_TRUE(s.error.empty()) << s.error;
  // Of seven calls only the first two pass the checks. The hawk auth, the two empty urls, the file
  // upload and the script's own request without a url stop before the sender.
  ASSERT_EQ(s.requests.size(), 2u);
  const selvor::RequestState &a = s.requests[0];
  EXPECT_EQ(a.method, "POST");
  // Only the boolean true disables a row. X-On has the text "true" and stays; X-Off has the
  // boolean and is dropped.
  ASSERT_EQ(a.headers.size(), 1u);
  EXPECT_EQ(a.headers[0].key, "X-On");
  EXPECT_EQ(a.raw_format, selvor::RawFormat::json);
  EXPECT_EQ(a.auth.kind, selvor::AuthKind::basic);
  EXPECT_EQ(a.auth.username, "u");
  EXPECT_EQ(a.auth.password, "p");
  const selvor::RequestState &b = s.requests[1];
  EXPECT_EQ(b.method, "GET");
  // The language is compared with its case: "json" in the first request selects the JSON format,
  // "JSON" does not.
  EXPECT_NE(b.raw_format, selvor::RawFormat::json);
  // The API key settings come as a list of key and value rows, whereas the basic credentials above
  // come as a plain object; both shapes have to be read.
  EXPECT_EQ(b.auth.kind, selvor::AuthKind::api_key);
  EXPECT_EQ(b.auth.api_key_location, selvor::ApiKeyLocation::query);
  EXPECT_EQ(b.auth.api_key_name, "k");
  EXPECT_EQ(b.auth.api_key_value, "v");
  // The script's own line comes first. The promise's line then precedes the first callback's,
  // although its call was made second, and the callbacks follow in call order. The empty url with
  // an empty callback prints nothing, but its call still returns an object whose environment can
  // be written.
  std::vector<std::string> want = {
      "returns pm",
      "then 201",
      "null 201 1",
      logged_error("sendrequest: auth type \"hawk\" is not supported") + " undefined",
      logged_error("sendrequest: nothing to request"),
      logged_error("sendrequest: cannot upload files from a script"),
      "own request: { type: 'Error', name: 'Error', message: 'sendrequest: needs a url' }"};
  EXPECT_EQ(s.console, want);
}

TEST(PmSendRequest, WithoutASenderTheScriptHearsWhy) {
  auto s = run_http(R"(
pm.sendRequest("http://h/x", (err) => console.log(err));
pm.sendRequest("http://h/x").catch((e) => console.log("rejected:", e));
)",
                    selvor::ScriptSyntax::postman, false);
  ASSERT_TRUE(s.error.empty()) << s.error;
  // The two ways of hearing the error differ: the rejected promise yields an Error that prints as
  // "Error: ...", the callback a plain object. The rejection is printed first although its call
  // comes second.
  std::vector<std::string> want = {"rejected: Error: sendrequest: sending is not available here",
                                   logged_error("sendrequest: sending is not available here")};
  EXPECT_EQ(s.console, want);
}

TEST(ScriptObjects, ResponseSizesCookiesAndAbsentStatus) {
  ExchangeResponse r;
  r.status = 200;
  r.status_text = "OK";
  // Three spellings of the cookie header check that the name is matched without regard to case.
  r.headers = {{"A", "b"},
               {"Content-Length", "2"},
               {"Set-Cookie", "sid=1; Path=/"},
               {"SET-COOKIE", "flag"},
               {"set-cookie", "sid = 2 "}};
  r.body_text = "ok";
  r.size = 2;
  auto res = build_res_object(r);
  const auto &m = res.as_map();
  // 17 + (1+1+4) + (14+1+4) + the three cookie headers + 2
  std::int64_t cookies = (10 + 13 + 4) + (10 + 4 + 4) + (10 + 8 + 4);
  // The 17 is the status line "HTTP/1.1 200 OK" with its line end, the final 2 the blank line, and
  // the 4 in each header its ": " and line end. With 27 + 18 + 22 for the cookies the total is
  // 111.
  EXPECT_EQ(m.find("headerSize")->as_int(), 44 + cookies);
  // The last cookie of a name wins, with the blanks around name and value trimmed: "sid = 2 "
  // replaces the 1. "flag" has no "=" and gives no entry, so the map holds one cookie.
  EXPECT_EQ(m.find("cookies")->as_map().find("sid")->as_string().view(), "2");
  EXPECT_EQ(m.find("cookies")->as_map().size(), 1u);
  ExchangeResponse none;
  auto empty = build_res_object(none);
  // Keys of an absent status and body are still there and hold the unit value, so a script can
  // tell them from real ones without a missing-key check.
  EXPECT_TRUE(empty.as_map().find("status")->is_unit());
  EXPECT_TRUE(empty.as_map().find("body")->is_unit());
  EXPECT_EQ(empty.as_map().find("size")->as_int(), 0);
}

TEST(ScriptObjects, RequestHeadersAndUrl) {
  selvor::RequestState req;
  req.url = "http://h/items/:id";
  req.params = {{"q", "1", "", true}, {"off", "x", "", false}};
  req.path_params = {{"id", "7", "", true}};
  req.headers = {{"Content-Type", "a", "", true},
                 {"content-type", "b", "", true},
                 {"   ", "c", "", true},
                 {"X-Off", "d", "", false}};
  auto obj = build_req_object(req);
  const auto &m = obj.as_map();
  // The enabled path parameter fills :id and the enabled query parameter is appended; the disabled
  // "off" appears nowhere.
  EXPECT_EQ(m.find("url")->as_string().view(), "http://h/items/7?q=1");
  // The map folds names to lower case, so the two spellings share one entry and the later value
  // "b" wins.
  EXPECT_EQ(m.find("headers")->as_map().size(), 1u);
  EXPECT_EQ(m.find("headers")->as_map().find("content-type")->as_string().view(), "b");
  // The rows keep both spellings as separate entries. The row with a blank name and the disabled
  // one are left out here too.
  EXPECT_EQ(m.find("headerRows")->as_array().size(), 2u);
}

} // namespace
