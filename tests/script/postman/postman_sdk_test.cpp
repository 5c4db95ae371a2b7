// require("postman-collection"): the constructors' statics and what `new` builds, none of it
// tied to the run's own request.
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// Each test runs a script snippet through run_script and compares the console lines it printed, so
// the expected values are exact text, down to the member order of JSON. The helper puts a require
// line in front that binds `sdk`, so a snippet uses that name without declaring it, and a second
// top-level `const sdk` would be a syntax error. It also expects the run to end without an error,
// so a snippet that provokes an exception has to catch it and print it.
std::vector<std::string> sdk_console_of(const std::string &code) {
  const auto run =
      run_script("const sdk = require(\"postman-collection\");\n" + code,
                 ScriptKind::before_request, nullptr, std::nullopt, ScriptSyntax::postman);
  // Not fatal: after an error the lines printed so far are still returned, and the caller's
  // comparison shows how far the snippet got.
  EXPECT_EQ(first_error(run), "");
  return run.result.console_lines;
}

TEST(PostmanSdk, StaticsParseAndTest) {
  EXPECT_EQ(
      sdk_console_of(R"(
console.log(sdk.Url.name, sdk.Nope === undefined);
console.log(JSON.stringify(sdk.Url.parse("{{b}}/x?y=1")), sdk.Url.parse("{{b}}/x").protocol === undefined);
console.log(JSON.stringify(sdk.Url.parse(5)));
console.log(JSON.stringify(sdk.Url.parse("https://u:p@a.test:8080/x/y?a=1&b#top")));
const q = sdk.QueryParam.parse("a=1&b");
console.log(JSON.stringify(q), sdk.QueryParam.unparse(q), JSON.stringify(sdk.QueryParam.unparse("a=1")));
console.log(sdk.PropertyList.isPropertyList(pm.request.headers), sdk.HeaderList.isHeaderList(pm.cookies),
  sdk.HeaderList.isHeaderList(pm.request.headers), sdk.Url.isUrl("https://a.test/"));
)"),
      (std::vector<std::string>{
          "Url true", R"({"raw":"{{b}}/x?y=1","host":["{{b}}"],"path":["x"],"query":["y=1"]} true)",
          R"({"raw":5,"host":["5"]})",
          std::string(R"({"raw":"https://u:p@a.test:8080/x/y?a=1&b#top","protocol":"https",)") +
              R"("port":"8080","hash":"top","host":["a","test"],"path":["x","y"],)" +
              R"("query":["a=1","b"]})",
          R"([{"key":"a","value":"1"},{"key":"b","value":null}] a=1&b "")",
          "true false true false"}));
}

// Header takes the value first and the name second, or one "X-A: 1" text. The method "post" is
// stored as POST, and adding Y to the built request leaves pm.request.headers without it. Code 299
// has no known reason and gives "Unknown", while a given reason wins over the standard one. Of two
// variables named "a" the later one, 2, is read, and the stray 7 does no harm. An object without a
// values member is read as name to value pairs. A collection draws a 36-character id unless one is
// given, and 7 stays 7.
TEST(PostmanSdk, NewBuildsObjectsOfTheirOwn) {
  EXPECT_EQ(
      sdk_console_of(R"(
const u = new sdk.Url("https://a.test:8080/x?y=1");
console.log(u.getHost(), u.getPath(), sdk.Url.isUrl(u), sdk.Request.isRequest(u));
const h = new sdk.Header("text/plain", "Accept");
console.log(h.key, h.value, sdk.Header.isHeader(h), new sdk.Header("X-A: 1").value);
const r = new sdk.Request({url: "https://b.test/p", method: "post", header: [{key: "X", value: 1}]});
r.url = "https://c.test/";
r.headers.add({key: "Y", value: "2"});
console.log(r.url.toString(), r.method, r.headers.get("x"), sdk.Request.isRequest(r), pm.request.headers.has("Y"));
const res = new sdk.Response({code: 299});
console.log(res.code, res.status, res.text(), sdk.Response.isResponse(res));
console.log(new sdk.Response({code: 201}).status, new sdk.Response({code: 200, reason: "OK!"}).status);
const vs = new sdk.VariableScope([{key: "a", value: 1}, {key: "a", value: 2}, 7]);
console.log(vs.get("a"), sdk.VariableScope.isVariableScope(vs), new sdk.VariableScope({a: 1}).get("a"),
  new sdk.VariableScope({values: "x"}).has("a"), pm.environment.has("a"));
const c = new sdk.Collection({item: [{request: "https://d.test/"}, 5]});
console.log(c.items.count(), sdk.Request.isRequest(c.items.idx(0).request), JSON.stringify(c.items.idx(1)),
  c.id.length, sdk.Collection.isCollection(c), new sdk.Collection({id: 7}).id);
)"),
      (std::vector<std::string>{"a.test /x true false", "Accept text/plain false 1",
                                "https://c.test/ POST 1 true false", "299 Unknown undefined true",
                                "Created OK!", "2 true 1 false false", "2 true {} 36 true 7"}));
}

// The statics and constructors read as the Url and the lists do: placeholders kept whole,
// the query written as a query list writes it, a header item as a header list makes it, a
// request spec with every body mode and its auth.
TEST(PostmanSdk, StaticsAndConstructorsReadAsTheUrlAndTheListsDo) {
  // The dot inside {{a.b}} does not split the host, and backslashes are read as slashes while raw
  // keeps the text as it came. In unparse a value that is no string is dropped, so 5 leaves a bare
  // "a"; "&" is escaped and a disabled item is skipped. A constructor is not an instance of
  // itself. Copying a request gives it a body of its own, so the update leaves r at "a=1", and the
  // auth is not carried over. A null method becomes GET. Response headers may be an array, one
  // CRLF text or an object, and lookups ignore case.
  EXPECT_EQ(sdk_console_of(R"(
console.log(JSON.stringify(sdk.Url.parse("{{a.b}}.c/x")), JSON.stringify(sdk.Url.parse(" http:\\\\h\\a")));
console.log(sdk.QueryParam.unparse([{key: "a", value: 5}, {key: "c", value: "x&y"}, {key: "d", value: "4", disabled: true}]));
console.log(JSON.stringify(new sdk.Header({key: "K", value: 5, disabled: true})));
console.log(sdk.Url.isUrl(sdk.Url), sdk.Request.isRequest(sdk.Request), sdk.Url.isUrl(new sdk.Url("x")), typeof sdk.Url);
const r = new sdk.Request({url: "http://h/x", method: "patch", body: {mode: "urlencoded", urlencoded: [{key: "a", value: "1"}]}, auth: {type: "bearer"}});
console.log(r.method, r.body.mode, r.body.toString(), r.auth.type);
const copy = new sdk.Request(r);
copy.body.update("changed");
console.log(copy.url.toString(), copy.method, r.body.toString(), copy.auth === undefined);
const c = new sdk.Collection({item: [{request: {url: "http://h/", body: {mode: "raw", raw: "x"}, method: null}}]});
console.log(c.items.idx(0).request.body.raw, c.items.idx(0).request.method);
const none = new sdk.Response({code: 299}), some = new sdk.Response({body: "x", cookie: [{name: "a", value: "1"}], header: "A: 1\r\nB: 2"});
console.log(some.headers.count(), some.headers.get("b"), new sdk.Response({header: {C: "3"}}).headers.get("c"));
console.log(none.body === undefined, "body" in none.toJSON(), some.body, some.cookies.count(), some.cookies.get("a"));
)"),
            (std::vector<std::string>{
                std::string(R"({"raw":"{{a.b}}.c/x","host":["{{a.b}}","c"],"path":["x"]} )") +
                    R"({"raw":" http:\\\\h\\a","protocol":"http","host":["h"],"path":["a"]})",
                "a&c=x%26y", R"({"key":"K","value":5,"disabled":true})",
                "false false true function", "PATCH urlencoded a=1 bearer",
                "http://h/x PATCH changed true", "x GET", "2 2 3", "true false x 1 1"}));
}

// new Response({stream}): the bytes are the stream member, and text(), json(), dataURI, the
// sizes and the JSON form read them, not the body. The rows agree with the SDK's own Response
// but the one with 256, "x" and 2.5, where only whole numbers give bytes here.
TEST(PostmanSdk, AResponseStreamIsWhatItsContentIsReadFrom) {
  // One constructor argument and the single console line it must lead to.
  struct Row {
    // JavaScript source, not JSON: it is pasted into the constructor call, so a row can call
    // Buffer.from.
    const char *options;
    // JSON.stringify drops undefined members, so a key absent here asserts that the value was
    // undefined. Without a stream, "size", "tj", "tjs" and "sl" are missing; without a body as
    // well, so is "text".
    const char *shown;
  };
  // An empty stream still counts as one: its text is "" and its size 0, where the row with neither
  // body nor stream has no text at all. Byte 0xff is not valid UTF-8, so text() shows U+FFFD for
  // it while data and the URI keep 255. Those three bytes stand in an ordinary literal of their
  // own because a raw literal does not read \x escapes, and a directly following "a" would be
  // taken as another hex digit. In the last row 256 becomes byte 0, hence AAE= for the bytes 0 and
  // 1.
  const Row rows[] = {
      {R"({code: 200})",
       R"({"json":"JSONError","uri":"data:text/plain;base64, ","sz":0,"st":"undefined"})"},
      {R"({code: 200, body: '{"a":1}'})",
       R"({"body":"{\"a\":1}","text":"{\"a\":1}","json":"{\"a\":1}","uri":"data:text/plain;base64, eyJhIjoxfQ==","sz":7,"st":"undefined"})"},
      {R"({code: 200, stream: Buffer.from('{"b":2}')})",
       R"({"text":"{\"b\":2}","size":7,"tj":{"type":"Buffer","data":[123,34,98,34,58,50,125]},"tjs":7,"json":"{\"b\":2}","uri":"data:text/plain;base64, eyJiIjoyfQ==","sz":7,"st":"object","sl":7})"},
      {R"({code: 200, stream: {type: "Buffer", data: [104, 105]}})",
       R"({"text":"hi","size":2,"tj":{"type":"Buffer","data":[104,105]},"tjs":2,"json":"JSONError","uri":"data:text/plain;base64, aGk=","sz":2,"st":"object","sl":2})"},
      {R"({code: 200, body: "x", stream: Buffer.from("yz")})",
       R"({"body":"x","text":"yz","size":2,"tj":{"type":"Buffer","data":[121,122]},"tjs":2,"json":"JSONError","uri":"data:text/plain;base64, eXo=","sz":2,"st":"object","sl":2})"},
      {R"({code: 200, stream: {type: "Buffer", data: []}})",
       R"({"text":"","size":0,"tj":{"type":"Buffer","data":[]},"tjs":0,"json":"JSONError","uri":"data:text/plain;base64, ","sz":0,"st":"object","sl":0})"},
      {R"({stream: Buffer.from([0xff, 0x61])})",
       R"({"text":")"
       "\xEF\xBF\xBD"
       R"(a","size":2,"tj":{"type":"Buffer","data":[255,97]},"tjs":2,"json":"JSONError","uri":"data:text/plain;base64, /2E=","sz":2,"st":"object","sl":2})"},
      {R"({code: 200, stream: {data: [256, 1, "x", 2.5]}})",
       R"({"text":"\u0000\u0001","size":2,"tj":{"type":"Buffer","data":[0,1]},"tjs":2,"json":"JSONError","uri":"data:text/plain;base64, AAE=","sz":2,"st":"object","sl":2})"},
  };
  for (const Row &row : rows) {
    // The rows share one expectation, so the trace tells which options failed.
    SCOPED_TRACE(row.options);
    // json() throws on text that is not JSON, so it runs in a try and the error's name takes the
    // result's place. A parsed result is turned into text first and again with the whole object,
    // which is why its quotes are escaped in the expected line.
    const auto lines = sdk_console_of(std::string("const r = new sdk.Response(") + row.options +
                                      R"();
let j;
try { j = JSON.stringify(r.json()); } catch (e) { j = e.name; }
console.log(JSON.stringify({body: r.body, text: r.text(), size: r.responseSize, tj: r.toJSON().stream,
  tjs: r.toJSON().responseSize, json: j, uri: r.dataURI(), sz: r.size().body, st: typeof r.stream,
  sl: r.stream && r.stream.length}));
)");
    EXPECT_EQ(lines, std::vector<std::string>{row.shown});
  }
}

// A scope of its own fills placeholders from its own variables only.
TEST(PostmanSdk, AnOwnScopeReplacesFromItsOwnVariables) {
  // A name the scope lacks and an unclosed "{{b" stay as written, and an argument that is no
  // string comes back unchanged. The type given to set, as a string or as {type}, converts the
  // value: "5" becomes a number and 5 a string. The 4 mutations are the three sets and the unset;
  // the initial values and clear() add none.
  EXPECT_EQ(sdk_console_of(R"(
const vs = new sdk.VariableScope({values: [{key: "a", value: 1}, {key: "b", value: "x"}]});
console.log(vs.replaceIn("<{{a}}|{{ b }}|{{zz}}|{{b"));
console.log(vs.replaceIn(5) === 5, vs.replaceIn() === undefined, vs.replaceIn("none"));
vs.set("n", "5", "number"); vs.set("s", 5, {type: "string"}); vs.set("o", {k: 1}, "object");
console.log(typeof vs.get("n"), typeof vs.get("s"), vs.get("o"), typeof vs.get("b"));
console.log(pm.environment.replaceIn(5) === 5, pm.variables.replaceIn() === undefined);
vs.unset("a"); vs.clear(); console.log(vs.mutations.count());
)"),
            // A name with blanks inside the braces is not one of the scope's (postman-collection).
            (std::vector<std::string>{"<1|{{ b }}|{{zz}}|{{b", "true true none",
                                      R"(number string {"k":1} string)", "true true", "4"}));
}

// The calls are wrapped in arrow functions so that each throws inside the loop's try; "ran" would
// show one that went through. isRequest belongs to Request and is not shared with Url, and Url
// called without new fails too.
TEST(PostmanSdk, WhatIsNoConstructorOrStaticFails) {
  EXPECT_EQ(sdk_console_of(R"(
const tries = [() => new sdk.Item(), () => new sdk.Cookie(), () => sdk.Url.isRequest(1)];
for (const t of tries) { try { t(); console.log("ran"); } catch (e) { console.log(String(e)); } }
try { sdk.Url(); } catch (e) { console.log(String(e)); }
)"),
            (std::vector<std::string>{
                "TypeError: Item is not a constructor", "TypeError: Cookie is not a constructor",
                "TypeError: Url.isRequest is not a function", "TypeError: Url is not a function"}));
}

// Ids drawn well past one batch of the system's random bytes: each a version 4 UUID, none
// repeated.
TEST(PostmanSdk, CollectionIdsAreDistinctVersionFourUuids) {
  const auto lines =
      sdk_console_of("for (let i = 0; i < 100; i++) console.log(new sdk.Collection({}).id);");
  // Fatal, because with no lines at all the loop and the comparison of sizes below would both
  // pass.
  ASSERT_EQ(lines.size(), 100u);
  // The third group must start with the version digit 4 and the fourth with 8, 9, a or b, the
  // variant. Only lower-case hex matches.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const auto &id : lines)
    EXPECT_TRUE(std::regex_match(id, uuid)) << id;
  // The set drops repeats, so the sizes agree only when the ids all differ.
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

} // namespace
