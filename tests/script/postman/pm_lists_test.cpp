// The property lists, RequestBody, Url's live lists, the small pm objects and what a
// before-request script's pm.request changes in the request that is sent.
#include "script/run_script.h"

#include "domain/url/form_urlencoded.h"
#include "domain/url/request_url.h"
#include "script/run/script_chain.h"

#include <gtest/gtest.h>

namespace {

using selvor::KeyValue;
using selvor::RequestState;
using selvor::ScriptKind;
using selvor::ScriptSyntax;
using namespace selvor::script;

// Runs the code as a Postman script and gives its console lines. The require in front lets a
// snippet use `sdk` without declaring it, and a snippet that declares a const of that name would
// clash with it. No response is handed over, so tests that need one, or a request, a location or a
// cookie URL, set up their own run.
std::vector<std::string> console_of(const std::string &code,
                                    ScriptKind kind = ScriptKind::before_request) {
  const auto run = run_script("const sdk = require(\"postman-collection\");\n" + code, kind,
                              nullptr, std::nullopt, ScriptSyntax::postman);
  // An expectation, not an assertion: after a script error the lines logged so far are still
  // returned, and the caller's comparison runs on them as well.
  EXPECT_EQ(first_error(run), "");
  return run.result.console_lines;
}

// One expected entry stands for one console.log call. pm.vault and pm.globals are two objects
// under both == and ===, while pm.request equals itself under both. A header list's text ends each
// line with CR LF, the last one too, although the text it was read from has a bare LF between its
// lines.
TEST(PmObjects, KeysAndTextFormsFollowTheClasses) {
  // The Url lists no `port` or `auth` key because its text gives neither, but `variables` is there
  // even when it is empty. In the same way pm.request lists no `body`, since this run has none.
  EXPECT_EQ(
      console_of(R"(
console.log(JSON.stringify(Object.keys(pm)));
console.log(pm.environment === pm.environment, pm.request === pm.request, pm.vault === pm.globals,
  pm.request == pm.request, pm.vault == pm.globals);
const k = []; for (const name in pm.execution) k.push(name);
console.log(k.join(","), String(pm), String(pm.environment), `${pm.info}`);
const u = new sdk.Url("https://a.test/x?q=1#h");
console.log(String(u), JSON.stringify(Object.keys(u)), JSON.stringify(Object.keys(pm.request)));
const h = new sdk.HeaderList(null, "A: 1\nB: 2");
console.log(JSON.stringify(String(h)), JSON.stringify(Object.keys(h)));
)"),
      (std::vector<std::string>{
          std::string(R"(["info","vault","globals","environment","collectionVariables",)") +
              R"("variables","iterationData","request","cookies","visualizer",)" +
              R"("sendRequest","execution","test","expect"])",
          "true true false true false",
          std::string(
              "skipRequest,location,setNextRequest,runRequest [object Object] [object Object] ") +
              "[object Object]",
          std::string(R"(https://a.test/x?q=1#h ["protocol","path","hash","host","query",)") +
              R"("variables"] ["url","headers","method"])",
          R"("A: 1\r\nB: 2\r\n" ["members","reference","Type"])"}));
}

// An index may be any text that reads as a number: "+1" and "01" both give entry 1, "f", where a
// JavaScript array would look for a property of that name. Past the end, as with 3, or below zero
// the answer is undefined. Each read of pm.execution.location gives another object, so it is not
// identical to the `l` taken earlier.
TEST(PmObjects, ExecutionLocationIsTheWayToTheRequest) {
  // The context is filled by hand because the location comes from chain.base.info, which
  // console_of cannot set. "r" is both the request's name and the last entry of the way, and it is
  // what `current` gives.
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  chain.base.info.request_name = "r";
  chain.base.info.location = {"c", "f", "r"};
  const selvor::RuntimeScript script{ScriptKind::before_request, R"(
const l = pm.execution.location;
console.log(JSON.stringify(l), l.current, l.length, String(l), l[1], l["+1"], l["01"], l[3], l["-1"]);
const seen = []; for (const name of l) seen.push(name);
console.log(seen.join("|"), JSON.stringify(Object.keys(l)), pm.execution.location === l);
)",
                                     ScriptSyntax::postman};
  const auto run = run_single_script(script, RequestState{}, std::nullopt, chain);
  // The message is built only when the assertion fails, which is when there is an error to
  // dereference.
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{R"(["c","f","r"] r 3 c,f,r f f f undefined undefined)",
                                      R"(c|f|r ["0","1","2"] false)"}));
}

// The count is of writes, not of variables left: two sets and one unset make 3 although only "b"
// remains. `m`, taken before the writes, shows the 3 too, so it reads the scope live. The globals
// stay at 0 because each scope counts for itself.
TEST(PmObjects, MutationsCountEachScopesWrites) {
  EXPECT_EQ(console_of(R"(
const m = pm.environment.mutations;
console.log(m.count(), pm.globals.mutations.count());
pm.environment.set("a", 1);
pm.environment.set("b", 2);
pm.environment.unset("a");
console.log(m.count(), pm.environment.mutations.count(), pm.globals.mutations.count());
)"),
            (std::vector<std::string>{"0 0", "3 3 0"}));
}

// load gives a callable `$`, but text() and find() on its result answer undefined, so a script
// that uses them runs on without values. The global `cheerio` is used twice and warns once, ahead
// of the script's first line; the one from require adds no warning.
TEST(PmObjects, CheerioDocumentsAnswerNothing) {
  const auto run =
      run_script(R"js(
const $ = cheerio.load("<p>x</p>");
console.log(typeof $, $("p").text(), $("p").find("a"), typeof cheerio("<b/>"));
const c = require("cheerio");
console.log(c.load("<i/>")("i").text());
)js",
                 ScriptKind::before_request, nullptr, std::nullopt, ScriptSyntax::postman);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{
                R"x([WARN] Using "cheerio" is deprecated. Use "require('cheerio')" instead.)x",
                "function undefined undefined function", "undefined"}));
}

// Cases measured with newman 6.2.2; where it differs the lists follow their own rules: header
// lines continued after CR LF join the line before, and the header list's own counts.
TEST(PmLists, KeysCompareByTheListsKind) {
  // Header names compare without case, beyond ASCII too: "k" finds the Kelvin sign. Of two equal
  // names get and indexOf take the last, and remove takes out both. Query keys keep their case,
  // and an empty one is never found. The size 35 counts name, ": ", value and CR LF: 20 for
  // Accept, 8 for X-A, 7 for X-B. upsert answers true for a new row, false for a replaced one,
  // whose spelling it also takes over ("x-a"), and null for null. In the long text only the two
  // "A" lines are kept.
  EXPECT_EQ(
      console_of(R"js(
const h = new sdk.HeaderList(null, [{key: "Content-Type", value: "a"}, {key: "content-type", value: "b"}]);
console.log(h.get("CONTENT-TYPE"), h.has("content-type"), h.has("content-type", "a"), h.indexOf("Content-Type"), h.get(), h.get("nope"));
h.remove("CONTENT-type");
console.log(h.count());
h.add("text/plain", "Accept"); h.add("X-A:  1 "); h.add("X-B"); h.add(undefined); h.add(null); h.add(NaN);
console.log(JSON.stringify(h.all()), h.contentSize());
console.log(h.upsert(null), h.upsert({key: "x-a", value: "2"}), h.upsert({key: "X-C", value: "3"}), h.get("X-A"));
const q = new sdk.Url("https://a.test/p").query;
q.add({key: "A", value: 5}); q.add({key: "a", value: "x"}); q.add({key: "", value: "e"});
console.log(q.get("A"), q.get("a"), q.get(""), q.has(""), q.indexOf(""));
q.remove("");
console.log(q.count(), JSON.stringify(h.toObject()), JSON.stringify(h.toObject(false, true)));
const t = new sdk.HeaderList(null, "A: x\r\n  continued\r\nno colon\r\n:lead\r\nbad name: 1\r\na: y");
console.log(JSON.stringify(t.toObject()), JSON.stringify(t.toObject(false, true)));
const w = new sdk.HeaderList(null, "N\u00a0ame: v\r\nX: \u00a0y\u2003");
console.log(w.count(), JSON.stringify(w.toObject(false, true)));
const u = new sdk.HeaderList(null, [{key: "Ünï", value: "u"}, {key: "\u212A", value: "kelvin"}, {key: "A", value: "ascii"}]);
console.log(u.get("üNÏ"), u.get("k"), u.get("a"), u.get("ü"));
)js"),
      (std::vector<std::string>{
          R"x(b true true 1 undefined undefined)x", R"x(0)x",
          R"x([{"key":"Accept","value":"text/plain"},{"key":"X-A","value":"1"},{"key":"X-B","value":""}] 35)x",
          R"x(null false true 2)x", R"x( x undefined false -1)x",
          R"x(2 {"accept":"text/plain","x-a":"2","x-b":"","x-c":"3"} {"Accept":"text/plain","x-a":"2","X-B":"","X-C":"3"})x",
          R"x({"a":["x  continued","y"]} {"A":"x  continued","a":"y"})x",
          // Any white space counts: in a name it leaves the line out, around a value it goes.
          R"x(1 {"X":"y"})x", "u kelvin ascii undefined"}));
}

// Array.from reads the sandbox's iterable objects as their items, as it reads any iterable.
TEST(PmObjects, ArrayFromAnIterableObjectGivesItsItems) {
  // The bytes of "hi" are 104 and 105. The mapping function gets each of them in turn, so adding 1
  // gives 105 and 106.
  EXPECT_EQ(console_of(R"js(
const b = Buffer.from("hi");
console.log(JSON.stringify(Array.from(b)), Array.from(b).length, Array.from(b, (x) => x + 1).join(","));
)js"),
            (std::vector<std::string>{"[104,105] 2 105,106"}));
}

// Where newman 6.2.2 differs: idx truncates a fractional position, insert and insertAfter find
// their reference by deep equality, reduce needs a function, callbacks get copies of the items,
// a callback cannot change the list whose method called it (a TypeError, not a stop), and a
// cookie text's attributes keep their written order.
TEST(PmLists, QueryTextsCallbacksCookiesAndUrlLists) {
  // In the query text a null value gives a bare "b", an empty one "c=", and a disabled row is left
  // out; "&" and "#" are escaped except inside {{...}}. each stops at false but not at 0, so it
  // ends after b1. The remove whose callback adds a row throws and removes nothing; the next one
  // drops "b", so four of five are left and "late" is not among them. getRemote(true) fills in
  // port 443 for https and 80 otherwise, as for ftp.
  EXPECT_EQ(
      console_of(R"js(
const q = new sdk.Url("https://a.test/p").query;
q.add({key: "a", value: "1"}); q.add({key: "b", value: null}); q.add({key: "c", value: ""});
q.add({key: "d", value: "4", disabled: true}); q.add({key: "e&f", value: "x={{y&z}}#"});
console.log(q.toString(), JSON.stringify(q.toObject(true)));
console.log(JSON.stringify(sdk.QueryParam.parse("")), JSON.stringify(sdk.QueryParam.parse("&")), JSON.stringify(sdk.QueryParam.parse("a=1&&b")));
const seen = [];
q.each((item, i) => { seen.push(item.key + i); return i === 1 ? false : 0; });
console.log(seen.join(","), q.reduce((acc, item) => acc + item.key, ">"), JSON.stringify(q.map("key")));
console.log(new sdk.HeaderList(null, []).reduce(() => 1), new sdk.HeaderList(null, []).reduce(() => 1, 5));
console.log(JSON.stringify(q.filter({key: "a"})), JSON.stringify(q.find("disabled")), JSON.stringify(q.idx(1.7)), q.idx(-1));
try { q.remove((item) => { q.add({key: "late"}); return item.key === "b"; }); } catch (e) { console.log(String(e)); }
q.remove((item) => item.key === "b");
console.log(q.count(), q.has("late"));
q.insertAfter({key: "after", value: "1"}, {key: "a", value: "1"});
q.insert({key: "first", value: "0"}, q.idx(0));
q.prepend("zero=0");
console.log(q.toString());
try { q.reduce(1); } catch (e) { console.log(String(e)); }
try { q.each(() => { throw new Error("stop"); }); } catch (e) { console.log(String(e)); }
const c = new sdk.CookieList(null, ["k=v; Secure; Domain=d", "k2", {key: "k3", value: "", domain: "d"}, {name: "a", value: "a%3Db"}, {name: "z"}]);
console.log(JSON.stringify(c.all()), c.get("A"), c.has("K"), c.get("z"), c.toString(), sdk.CookieList.isCookieList(c), sdk.PropertyList.isPropertyList(c), sdk.HeaderList.isHeaderList(c));
console.log(c.upsert({name: "A", value: "2"}), c.get("a"), typeof pm.cookies.jar, sdk.CookieList.isCookieList(pm.cookies), sdk.PropertyList.isPropertyList(pm.cookies), pm.cookies.count());
try { pm.cookies.contentSize(); } catch (e) { console.log(String(e)); }
const u = new sdk.Url("{{baseUrl}}/users/:id?x=1");
console.log(JSON.stringify(u.variables.all()), u.toString(), u.getPath());
u.variables.upsert({key: "id", value: "7"});
console.log(u.toString(), u.getPath(), u.getPath(true), u.getQueryString(), JSON.stringify(u.toJSON()));
u.addQueryParams("y=2&z"); u.removeQueryParams(["x", {key: "z"}]);
console.log(u.toString());
u.query.each((p) => { p.disabled = true; });
console.log(u.toString());
try { u.getRaw(); } catch (e) { console.log(String(e)); }
console.log(new sdk.Url("https://a.b/x").getRemote(true), new sdk.Url("ftp://a.b").getRemote(true), new sdk.Url("http://a.b:8080/").getRemote());
)js"),
      (std::vector<std::string>{
          R"x(a=1&b&c=&e%26f=x={{y&z}}%23 {"a":"1","b":"","c":"","e&f":"x={{y&z}}#"})x",
          R"x([{"key":"","value":null}] [{"key":null,"value":null},{"key":"","value":null}] [{"key":"a","value":"1"},{"key":null,"value":null},{"key":"b","value":null}])x",
          R"x(a0,b1 >abcde&f ["a","b","c","d","e&f"])x", R"x(undefined 5)x",
          R"x([{"key":"a","value":"1"}] {"key":"d","value":"4","disabled":true} {"key":"b","value":null} undefined)x",
          R"x(TypeError: the PropertyList is in use by the method that called this callback)x",
          R"x(4 false)x", R"x(zero=0&first=0&a=1&after=1&c=&e%26f=x={{y&z}}%23)x",
          R"x(TypeError: callback is not a function)x", R"x(Error: stop)x",
          R"x([{"name":"k","secure":true,"domain":"d","value":"v"},{"name":"k2","value":""},{"name":"k3","domain":"d"},{"name":"a","value":"a%3Db"},{"name":"z"}] a=b true undefined k=v; k2=; k3=; a=a%3Db; z= true true false)x",
          R"x(false 2 function true true 0)x",
          R"x(TypeError: CookieList.contentSize is not a function)x",
          R"x([{"key":"id"}] {{baseUrl}}/users/:id?x=1 /users/:id)x",
          R"x({{baseUrl}}/users/7?x=1 /users/7 /users/:id x=1 {"path":["users",":id"],"host":["{{baseUrl}}"],"query":[{"key":"x","value":"1"}],"variable":[{"key":"id","value":"7"}]})x",
          R"x({{baseUrl}}/users/7?y=2)x", R"x({{baseUrl}}/users/7?y=2)x",
          R"x(Error: `Url#getRaw` has been discontinued, use `Url#toString` instead.)x",
          R"x(a.b:443 a.b:80 a.b:8080)x"}));
}

// Modes are read without case, and one the body does not know, such as "JSON", becomes raw. A raw
// value of 0 turns into empty text, so that body counts as empty. update(5) changes nothing. A
// graphql body is not empty, yet its text is "". Assigning toJSON stores a plain field: reading it
// gives 7 and the JSON lists it, while the call still runs the method.
TEST(RequestBody, ModesTextsAndEmptiness) {
  // The request has no headers here, so the callback that would add to the list it is walking
  // never runs, and the count stays 0.
  EXPECT_EQ(
      console_of(R"js(
pm.request.headers.each((h) => { pm.request.headers.add({key: "Y-" + h.key, value: "1"}); });
console.log(pm.request.headers.count());
pm.request.body = "new body";
console.log(pm.request.body.toString(), pm.request.body.mode, JSON.stringify(pm.request.body), pm.request.body.isEmpty());
pm.request.body.update({mode: "JSON", raw: 0});
console.log(JSON.stringify(pm.request.body), pm.request.body.toString(), pm.request.body.isEmpty());
pm.request.body.update({mode: "urlencoded"});
console.log(JSON.stringify(pm.request.body), JSON.stringify(pm.request.body.toString()), pm.request.body.isEmpty(), JSON.stringify(Object.keys(pm.request.body)));
pm.request.body.update({mode: "file", file: "a.txt"});
console.log(JSON.stringify(pm.request.body), pm.request.body.isEmpty());
pm.request.body.update(5);
console.log(JSON.stringify(pm.request.body));
pm.request.body.toJSON = 7;
console.log(pm.request.body.toJSON, JSON.stringify(pm.request.body.toJSON()));
const b = new sdk.RequestBody({mode: "urlencoded", urlencoded: [{key: "a", value: "1"}, "b=2"]});
const isBody = sdk.RequestBody.isRequestBody;
console.log(b.toString(), JSON.stringify(b.toJSON()), isBody(b), String(b), JSON.stringify(Object.keys(b)));
const g = new sdk.RequestBody({mode: "GraphQL", graphql: {query: "{a}"}});
console.log(JSON.stringify(g), JSON.stringify(g.toString()), g.isEmpty());
)js"),
      (std::vector<std::string>{
          R"x(0)x", R"x(new body raw {"mode":"raw","raw":"new body"} false)x",
          R"x({"mode":"raw","raw":""}  true)x",
          R"x({"mode":"urlencoded","urlencoded":[]} "" true ["mode","urlencoded"])x",
          R"x({"mode":"file","file":{"src":"a.txt"}} false)x",
          R"x({"mode":"file","file":{"src":"a.txt"}})x",
          R"x(7 {"mode":"file","file":{"src":"a.txt"},"toJSON":7})x",
          R"x(a=1&b=2 {"mode":"urlencoded","urlencoded":[{"key":"a","value":"1"},{"key":"b","value":"2"}]} true a=1&b=2 ["mode","urlencoded"])x",
          R"x({"mode":"graphql","graphql":{"query":"{a}"}} "" false)x"}));
}

struct SentRequestCase {
  const char *name;
  const char *script;
  // `url` is the whole address with the query rows merged in, not the request's bare url field.
  const char *url, *method, *body;
  // Only the rows that are on, in list order; a header that a script adds as disabled is not
  // listed here.
  std::vector<std::pair<std::string, std::string>> headers;
  // How many query rows the request still has: 1 while the script leaves the URL alone, 0 once it
  // has written the URL, because the query then stands in the URL text.
  std::size_t params = 0;
};

// What a before-request script's pm.request changes in the request that is sent.
TEST(PmRequest, ChangesReachTheSentRequest) {
  // Two ways to remove a header differ: headers.remove('x-b') finds X-B whatever the case, but
  // removeHeader("x-b") does not, so X-B is still sent in "header methods". A method is trimmed
  // and upper-cased, so ' put ' becomes PUT. The compound assignments go from "hello" to "hello!"
  // to "hello!1", the number being joined as text.
  const SentRequestCase cases[] = {
      {"untouched",
       "pm.request.headers.get('X-A');",
       "https://a.test/p?a=1",
       "POST",
       "hello",
       {{"X-A", "1"}},
       1},
      {"a header added and removed is not sent",
       "pm.request.headers.add({key: 'X-B', value: '2'}); pm.request.headers.remove('x-b');",
       "https://a.test/p?a=1",
       "POST",
       "hello",
       {{"X-A", "1"}},
       1},
      {"header methods",
       R"js(pm.request.addHeader({key: "X-B", value: "2"});
pm.request.upsertHeader({key: "X-A", value: "9"});
pm.request.removeHeader("x-b");
pm.request.headers.add({key: "X-Off", value: "0", disabled: true});)js",
       "https://a.test/p?a=1",
       "POST",
       "hello",
       {{"X-A", "9"}, {"X-B", "2"}},
       1},
      {"the query list writes the URL and its rows go",
       "pm.request.url.query.add({key: 'c', value: '3'}); pm.request.url.query.remove('a');",
       "https://a.test/p?c=3",
       "POST",
       "hello",
       {{"X-A", "1"}},
       0},
      {"a URL text",
       "pm.request.url = 'https://b.test/q'; pm.request.method = ' put ';",
       "https://b.test/q",
       "PUT",
       "hello",
       {{"X-A", "1"}},
       0},
      {"the raw body",
       "pm.request.body.update('changed'); pm.request.body.raw = pm.request.body.raw + '!';",
       "https://a.test/p?a=1",
       "POST",
       "changed!",
       {{"X-A", "1"}},
       1},
      {"a compound assignment reads the body and writes it back",
       "pm.request.body.raw += '!'; pm.request.body.raw += 1;",
       "https://a.test/p?a=1",
       "POST",
       "hello!1",
       {{"X-A", "1"}},
       1},
      {"a body of another mode is not read back",
       "pm.request.body = {mode: 'urlencoded', urlencoded: 'x=1'};",
       "https://a.test/p?a=1",
       "POST",
       "hello",
       {{"X-A", "1"}},
       1},
  };
  for (const auto &c : cases) {
    // Built anew for each case, together with the variable scopes, because the chain changes the
    // request and one script's writes must not reach the next case.
    RequestState request;
    request.method = "POST";
    request.url = "https://a.test/p?a=1";
    // The query stands here twice, as a row and in the URL text. The untouched case expects a=1
    // once, so request_url_with_query must not append a row that the URL already carries. The last
    // field of a KeyValue tells whether the row is on.
    request.params = {KeyValue{"a", "1", {}, true}};
    request.headers = {KeyValue{"X-A", "1", {}, true}};
    request.body = "hello";
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    const ScriptScopeRecord own{{{ScriptKind::before_request, c.script, ScriptSyntax::postman}},
                                {}};
    // The chain writes the script's changes into `request` itself, so the checks below read the
    // request; `run` only tells whether the scripts went through.
    auto run = run_pre_request_chain({}, own, request, chain);
    // Recorded by hand because an ASSERT would leave the test and skip the remaining cases. The
    // continue is needed too: after a failed run the comparisons would only add misleading
    // failures.
    if (!run) {
      ADD_FAILURE() << c.name << ": " << run.error().message;
      continue;
    }
    std::vector<std::pair<std::string, std::string>> headers;
    // A disabled row may stay in the list without being sent, so it is dropped before the
    // comparison.
    for (const auto &h : request.headers)
      if (h.enabled)
        headers.emplace_back(h.key, h.value);
    // Rows and URL text are joined for this check, so it gives the same answer wherever the query
    // is kept. The row count further down tells the two places apart.
    EXPECT_EQ(selvor::request_url_with_query(request), c.url) << c.name;
    EXPECT_EQ(request.method, c.method) << c.name;
    EXPECT_EQ(request.body, c.body) << c.name;
    EXPECT_EQ(headers, c.headers) << c.name;
    // In the case that edits the query list the URL now holds c=3. A row left behind would bring
    // back a=1, which the script removed.
    EXPECT_EQ(request.params.size(), c.params) << c.name;
  }
}

// pm.request lists the request's disabled header rows too, marked disabled, and leaves out rows
// without a name; a changed list keeps the disabled row off in the request that is sent.
TEST(PmRequest, ListsDisabledHeaderRowsAndKeepsThemOff) {
  RequestState request;
  request.method = "GET";
  request.url = "https://a.test/p";
  // The third row's name is blank. The script does not see it, and once the script has added a
  // header and the list is written back, the row is gone from the request as well.
  request.headers = {KeyValue{"X-A", "1", {}, true}, KeyValue{"X-Off", "0", {}, false},
                     KeyValue{"  ", "blank", {}, true}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  const ScriptScopeRecord own{
      {{ScriptKind::before_request, R"js(console.log(JSON.stringify(pm.request.headers.toJSON()));
pm.request.headers.add({key: "X-B", value: "2"});)js",
        ScriptSyntax::postman}},
      {}};
  auto run = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->console_lines,
            std::vector<std::string>{
                R"([{"key":"X-A","value":"1"},{"key":"X-Off","value":"0","disabled":true}])"});
  // Each row is written with its state, so that a disabled row that was lost and one that was
  // switched on both show up. X-Off has to keep its place between X-A and the new X-B.
  std::vector<std::string> rows;
  for (const auto &h : request.headers)
    rows.push_back(h.key + "=" + h.value + (h.enabled ? "" : " off"));
  EXPECT_EQ(rows, (std::vector<std::string>{"X-A=1", "X-Off=0 off", "X-B=2"}));
}

// Before the send a script reads the query rows as written: a {{variable}} and a comma stay
// as they are (newman's Url holds the collection's text), and the rows are sent as they were.
TEST(PmRequest, QueryRowsReadAsWritten) {
  RequestState request;
  request.method = "GET";
  request.url = "https://a.test/p";
  // The URL text has no query of its own here, so the "?" and both pairs in the script's
  // u.toString() come from these rows.
  request.params = {KeyValue{"u", "{{x}}", {}, true}, KeyValue{"ids", "1,2", {}, true}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  const ScriptScopeRecord own{{{ScriptKind::before_request, R"js(const u = pm.request.url;
console.log(u.toString(), u.query.get("u"), JSON.stringify(u.query.toObject()));)js",
                                ScriptSyntax::postman}},
                              {}};
  auto run = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->console_lines,
            std::vector<std::string>{R"(https://a.test/p?u={{x}}&ids=1,2 {{x}} )"
                                     R"({"u":"{{x}}","ids":"1,2"})"});
  // Reading the Url must not count as a change. If it did, the query would be written into the URL
  // text and the rows would go, as happens when a script adds to the query list.
  EXPECT_EQ(request.url, "https://a.test/p");
  EXPECT_EQ(request.params.size(), 2u);
}

// After the response pm.request's query is the rows as newman encodes a query it sends (a space
// as %20, ":" kept; newman 6.2.2 gives this line for a URL typed with these values), so
// decodeURIComponent gives a row's value back.
TEST(PmRequest, QueryRowsReadAsNewmanEncodesThemAfterTheSend) {
  RequestState request;
  request.method = "GET";
  request.url = "https://a.test/p";
  // The rows hold the characters that matter: a space, a ":" that stays, "+" and "%" that would be
  // misread when decoded, and a name with "=" in it. The last value is an é given as its two UTF-8
  // bytes, then a quote and a "#".
  request.params = {KeyValue{"name", "First Card", {}, true},
                    KeyValue{"due", "2026-05-17T18:24:46.210Z", {}, true},
                    KeyValue{"p", "+%", {}, true}, KeyValue{"k=1", "\xC3\xA9'#", {}, true}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  // The kind is `tests`, so the script reads the request as it was sent. The same kind of rows
  // come unencoded to a before-request script.
  const ScriptScopeRecord own{{{ScriptKind::tests, R"js(const q = pm.request.url.query;
console.log(q.get("name"), decodeURIComponent(q.get("name")), q.get("due"), pm.request.url.toString());)js",
                                ScriptSyntax::postman}},
                              {}};
  // The script reads the request alone, so an empty response will do. This chain hands back its
  // result directly, with no failure value to check first.
  const auto run =
      run_post_response_chain({}, own, selvor::script::ExchangeResponse{}, request, chain);
  // "+%" becomes %2B%25, and é'# becomes %C3%A9%27%23. The name k=1 is written k%3D1, as a bare
  // "=" would end the name at "k" and move the rest into the value.
  EXPECT_EQ(run.console_lines,
            std::vector<std::string>{
                "First%20Card First Card 2026-05-17T18:24:46.210Z "
                "https://a.test/p?name=First%20Card&due=2026-05-17T18:24:46.210Z&p=%2B%25&"
                "k%3D1=%C3%A9%27%23"});
}

// The request's path variable rows are the Url's variables; the URL keeps the values the
// send puts in, and an unchanged request is sent as it was. A disabled row still fills its
// segment in the Url's text, as the SDK's Url reads its variables.
TEST(PmRequest, PathVariableRowsAreTheUrlsVariables) {
  RequestState request;
  request.method = "GET";
  request.url = "https://a.test/users/:id/:tab";
  // The second row is off. It is listed with "disabled" set, and "x" still takes the place of :tab
  // in the script's text.
  request.path_params = {KeyValue{"id", "5", {}, true}, KeyValue{"tab", "x", {}, false}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  const ScriptScopeRecord own{{{ScriptKind::before_request, R"js(const u = pm.request.url;
console.log(u.variables.count(), JSON.stringify(u.variables.toJSON()), u.toString());)js",
                                ScriptSyntax::postman}},
                              {}};
  auto run = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->console_lines,
            std::vector<std::string>{
                R"(2 [{"key":"id","value":"5"},{"key":"tab","value":"x","disabled":true}] )"
                "https://a.test/users/5/x"});
  // The script saw /users/5/x, but the request keeps its :id and :tab, so that the send can still
  // put the values in. Writing the script's text back would fix them for good.
  EXPECT_EQ(request.url, "https://a.test/users/:id/:tab");
}

// A raw body a script gives a form request is sent as the raw body.
TEST(PmRequest, ARawBodyMakesAFormRequestRaw) {
  RequestState request;
  request.method = "POST";
  request.url = "https://a.test/p";
  request.body_mode = selvor::BodyMode::form_url_encoded;
  // The form row stays beside the raw text that the script gives, so only the mode decides which
  // of the two is sent.
  request.form_params = {KeyValue{"f", "1", {}, true}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  // The script assigns a whole body object with its own mode, not just a text. On a raw request
  // the opposite assignment, an urlencoded object, leaves the stored raw text as it was.
  const ScriptScopeRecord own{
      {{ScriptKind::before_request, "pm.request.body = {mode: 'raw', raw: 'x=2'};",
        ScriptSyntax::postman}},
      {}};
  auto run = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(run) << run.error().message;
  // The mode must change along with the text: with the form mode still set, the request would go
  // on sending f=1 and "x=2" would never leave.
  EXPECT_EQ(request.body_mode, selvor::BodyMode::raw);
  EXPECT_EQ(request.body, "x=2");
}

// A request keeps each mode's body side by side: pm.request.body is the one it sends.
TEST(PmRequest, TheBodyIsTheOneOfTheRequestsMode) {
  // `want` is the one line the script logs: the body's JSON, a space and the body's text, or the
  // word undefined when pm.request.body is not there.
  struct Case {
    const char *name;
    selvor::BodyMode mode;
    const char *want;
  };
  // The form's JSON lists the disabled row b, marked as such, but its text is only a=1. Multipart
  // and graphql bodies have an empty text, so their lines end with the space. A binary file gives
  // the script no body at all.
  const Case cases[] = {
      {"raw", selvor::BodyMode::raw, R"({"mode":"raw","raw":"stale"} stale)"},
      {"form", selvor::BodyMode::form_url_encoded,
       R"({"mode":"urlencoded","urlencoded":[{"key":"a","value":"1"},)"
       R"({"key":"b","value":"2","disabled":true}]} a=1)"},
      {"multipart", selvor::BodyMode::multipart_form,
       R"({"mode":"formdata","formdata":[{"key":"m","value":"v"}]} )"},
      {"graphql", selvor::BodyMode::graph_ql,
       R"({"mode":"graphql","graphql":{"query":"{ q }","variables":"{}"}} )"},
      {"file", selvor::BodyMode::binary_file, "undefined"},
  };
  for (const auto &c : cases) {
    RequestState request;
    request.method = "POST";
    request.url = "https://a.test/p";
    // Every kind of body is filled in for every mode, so a body taken from the wrong field would
    // show. "stale" may appear in the raw case only.
    request.body = "stale";
    request.body_mode = c.mode;
    request.form_params = {KeyValue{"a", "1", {}, true}, KeyValue{"b", "2", {}, false}};
    selvor::MultipartParam part;
    part.key = "m";
    part.value = "v";
    request.multipart_params = {part};
    request.graphql = {"{ q }", "{}"};
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    // The test on `b` is needed for the binary file, where calling toJSON on undefined would throw
    // and end the script.
    const selvor::RuntimeScript script{ScriptKind::before_request, R"(
const b = pm.request.body;
console.log(b ? JSON.stringify(b.toJSON()) + " " + b.toString() : "undefined");
)",
                                       ScriptSyntax::postman};
    const auto run = run_single_script(script, request, std::nullopt, chain);
    ASSERT_FALSE(run.result.error) << c.name << ": " << *run.result.error;
    EXPECT_EQ(run.result.console_lines, std::vector<std::string>{c.want}) << c.name;
    // The script only reads the body, so the run must not leave an object_body among its pending
    // changes.
    EXPECT_FALSE(run.pending.object_body) << c.name;
  }
}

// Measured with newman 6.2.2, which agrees but for the path variables' "type" field; the
// writes after the first lines follow the Url's own rules (a query written as text is ignored).
TEST(PmUrl, PartsTextsAndWrites) {
  EXPECT_EQ(
      console_of(R"js(
const show = (t) => { const u = new sdk.Url(t); console.log(JSON.stringify(u.toJSON()), "|", u.toString(), "|", u.getPath(), "|", u.getHost()); };
show("");
show("   ");
show("{{baseUrl}}/users/:id?x=1");
show("{{host}}:{{port}}/x");
show("{{a.b}}.c");
show("{{a{b}}.c");
show("localhost:3000/a");
show("http://[::1]:8080/x");
show("http://[::1]/x");
show("http://u:p@w@a.b/x");
show("http://u@a.b/x");
show("file:///C:/dir/f.txt");
show("http:///x");
show("http:\\\\a.b\\x");
show("a.b:");
show("http://a.b/c?");
show("http://a.b/c#");
show("http://a.b/");
show("http://a.b");
const v = new sdk.Url("{{baseUrl}}/users/:id?x=1");
v.variables.upsert({key: "id", value: "7"});
console.log(v.toString(), v.getPath(), v.getPath(true), new sdk.Url("localhost:3000/a").toString(true));
console.log(new sdk.Url("HTTP://A.B:443/Path?q=1#f").getOAuth1BaseUrl(), new sdk.Url("https://a.b/x").getRemote(), new sdk.Url("https://a.b/x").getRemote(true));
const w = new sdk.Url("https://a.b/x");
w.host = "c.d"; w.port = 81; w.hash = "h"; w.query = "x=1";
console.log(w.toString(), JSON.stringify(w.host));
w.update({protocol: "ftp", host: "e.f", path: "/p/q", query: {a: 1, b: "2"}});
console.log(w.toString(), JSON.stringify(Object.keys(w)));
const z = new sdk.Url({host: "g.h", path: "/"});
console.log(z.toString(), JSON.stringify(z.path));
pm.request.url = {protocol: "https", host: ["i", "j"], path: ["k"]};
console.log(pm.request.url.toString());
)js"),
      (std::vector<std::string>{
          R"x({"query":[],"variable":[]} |  | / | )x",
          R"x({"query":[],"variable":[]} |  | / | )x",
          R"x({"path":["users",":id"],"host":["{{baseUrl}}"],"query":[{"key":"x","value":"1"}],"variable":[{"key":"id"}]} | {{baseUrl}}/users/:id?x=1 | /users/:id | {{baseUrl}})x",
          R"x({"port":"{{port}}","path":["x"],"host":["{{host}}"],"query":[],"variable":[]} | {{host}}:{{port}}/x | /x | {{host}})x",
          R"x({"host":["{{a.b}}","c"],"query":[],"variable":[]} | {{a.b}}.c | / | {{a.b}}.c)x",
          R"x({"host":["{{a{b}}","c"],"query":[],"variable":[]} | {{a{b}}.c | / | {{a{b}}.c)x",
          R"x({"port":"3000","path":["a"],"host":["localhost"],"query":[],"variable":[]} | localhost:3000/a | /a | localhost)x",
          R"x({"protocol":"http","port":"8080","path":["x"],"host":["[::1]"],"query":[],"variable":[]} | http://[::1]:8080/x | /x | [::1])x",
          R"x({"protocol":"http","path":["x"],"host":["[::1]"],"query":[],"variable":[]} | http://[::1]/x | /x | [::1])x",
          R"x({"auth":{"user":"u","password":"p@w"},"protocol":"http","path":["x"],"host":["a","b"],"query":[],"variable":[]} | http://u:p@w@a.b/x | /x | a.b)x",
          R"x({"auth":{"user":"u"},"protocol":"http","path":["x"],"host":["a","b"],"query":[],"variable":[]} | http://u@a.b/x | /x | a.b)x",
          R"x({"protocol":"file","path":["C:","dir","f.txt"],"query":[],"variable":[]} | file:///C:/dir/f.txt | /C:/dir/f.txt | )x",
          R"x({"protocol":"http","host":["x"],"query":[],"variable":[]} | http://x | / | x)x",
          R"x({"protocol":"http","path":["x"],"host":["a","b"],"query":[],"variable":[]} | http://a.b/x | /x | a.b)x",
          R"x({"port":"","host":["a","b"],"query":[],"variable":[]} | a.b: | / | a.b)x",
          R"x({"protocol":"http","path":["c"],"host":["a","b"],"query":[{"key":"","value":null}],"variable":[]} | http://a.b/c? | /c | a.b)x",
          R"x({"protocol":"http","path":["c"],"hash":"","host":["a","b"],"query":[],"variable":[]} | http://a.b/c# | /c | a.b)x",
          R"x({"protocol":"http","path":[""],"host":["a","b"],"query":[],"variable":[]} | http://a.b/ | / | a.b)x",
          R"x({"protocol":"http","host":["a","b"],"query":[],"variable":[]} | http://a.b | / | a.b)x",
          R"x({{baseUrl}}/users/7?x=1 /users/7 /users/:id http://localhost:3000/a)x",
          R"x(http://a.b/Path a.b a.b:443)x",
          R"x(https://c.d:81/x#h ["c","d"])x",
          R"x(ftp://e.f/p/q?a&b=2 ["protocol","path","host","query","variables"])x",
          R"x(g.h/ [""])x",
          R"x(https://i.j/k)x"}));
}

// The Response's own members and what it tells of its content.
TEST(PmResponse, DescribesItselfAndItsContent) {
  // One response and the single JSON line the script logs for it. The line is an array of nine
  // entries, in the order of the calls in code_line, so a mismatch shows everything the response
  // tells of itself at once.
  struct Case {
    const char *name;
    std::optional<std::uint16_t> code;
    std::vector<selvor::HeaderPair> headers;
    const char *body;
    const char *want;
  };
  // The id is replaced by its type before logging, so the expected text says "string" and does not
  // depend on the id itself.
  const char *code_line = R"(const r = pm.response; const j = r.toJSON(); j.id = typeof r.id;
console.log(JSON.stringify([r.status, r.code, r.details(), j, Object.keys(r), r.contentInfo(),
  r.dataURI(), r.encoding(), r.jsonp()]));)";
  // 299 has no phrase of its own and gives "Unknown". Without a Content-Type the content counts as
  // text/plain in response.txt. A quoted "UTF-8" is given as utf8. jsonp() takes off the cb(...)
  // around the JSON and also reads plain JSON, as "[1]" shows. For x-thing/y the kind is unknown,
  // the format raw, and there is no file extension, while the file name is still read and trimmed
  // to n.bin. encoding() is empty unless there is a Content-Encoding header.
  const Case cases[] = {
      {"no content type, a phrase for an empty status text",
       404,
       {},
       "{}",
       R"(["Not Found",404,{"name":"Not Found","detail":"Not Found","code":404,)"
       R"("standardName":"Not Found"},{"id":"string","status":"Not Found","code":404,"header":[],)"
       R"("body":"{}","cookie":[],"responseTime":7},["id","status","code","headers","body",)"
       R"("cookies","responseTime"],{"contentType":"text/plain","mimeType":"text","mimeFormat":)"
       R"("plain","charset":"utf8","fileExtension":"txt","fileName":"response.txt"},)"
       R"("data:text/plain;base64, e30=",{},{}])"},
      {"a JSONP body, a charset in quotes, a named attachment, an encoding",
       299,
       {{"Content-Type", "Application/JSON; Charset=\"UTF-8\""},
        {"Content-Disposition", "attachment; filename=\"a b.txt\""},
        {"Content-Encoding", "br"}},
       "cb({\"a\":1});",
       R"(["Unknown",299,{"name":"Unknown","detail":"Unknown","code":299,"standardName":)"
       R"("Unknown"},{"id":"string","status":"Unknown","code":299,"header":[{"key":)"
       R"("Content-Type","value":"Application/JSON; Charset=\"UTF-8\""},{"key":)"
       R"("Content-Disposition","value":"attachment; filename=\"a b.txt\""},{"key":)"
       R"("Content-Encoding","value":"br"}],"body":"cb({\"a\":1});","cookie":[],)"
       R"("responseTime":7},["id","status","code","headers","body","cookies","responseTime"],)"
       R"({"contentType":"application/json","mimeType":"text","mimeFormat":"json","charset":)"
       R"("utf8","fileExtension":"json","fileName":"a b.txt"},)"
       R"("data:application/json;base64, Y2IoeyJhIjoxfSk7",{"format":"br","source":"header"},)"
       R"({"a":1}])"},
      {"a media type of no known kind",
       200,
       {{"Content-Type", "x-thing/y"}, {"Content-Disposition", "inline; filename= n.bin ; x"}},
       "[1]",
       R"(["OK",200,{"name":"OK","detail":"OK","code":200,"standardName":"OK"},{"id":"string",)"
       R"("status":"OK","code":200,"header":[{"key":"Content-Type","value":"x-thing/y"},)"
       R"({"key":"Content-Disposition","value":"inline; filename= n.bin ; x"}],"body":"[1]",)"
       R"("cookie":[],"responseTime":7},["id","status","code","headers","body","cookies",)"
       R"("responseTime"],{"contentType":"x-thing/y","mimeType":"unknown","mimeFormat":"raw",)"
       R"("charset":"utf8","fileName":"n.bin"},"data:x-thing/y;base64, WzFd",{},[1]])"},
  };
  for (const auto &c : cases) {
    selvor::script::ExchangeResponse response;
    // Only the code is set, never a status text, so the phrase in status and details() must be
    // found from the code: 404 gives "Not Found".
    response.status = c.code;
    response.headers = c.headers;
    response.body_text = selvor::SharedBody(std::string(c.body));
    // This is the responseTime of 7 in each expected line; a measured time would differ from run
    // to run.
    response.duration_ms = 7;
    const auto run =
        run_script(code_line, ScriptKind::tests, nullptr, response, ScriptSyntax::postman);
    EXPECT_EQ(first_error(run), "") << c.name;
    EXPECT_EQ(run.result.console_lines, std::vector<std::string>{c.want}) << c.name;
  }
  // This call stands apart from the table because its script has to fail, while each row above
  // expects no error. The text starts with "Error: ", the name of the thrown error.
  const auto mime = run_script("pm.response.mime();", ScriptKind::tests, nullptr,
                               selvor::script::ExchangeResponse{}, ScriptSyntax::postman);
  EXPECT_EQ(first_error(mime), "Error: `Response#mime` has been discontinued, use "
                               "`Response#contentInfo` instead.");
}

// The jar speaks in Postman's cookie objects: set gives the cookie it stored, getAll a
// CookieList of copies, get the value with its escapes decoded.
TEST(PmCookieJar, GivesCookiesInPostmansForm) {
  // The value a%20b is stored and listed as written; only get decodes it, to "a b". "100%" is no
  // valid escape, so get gives it back unchanged. Setting p a second time replaces it, so the jar
  // holds two cookies, not three. The list from getAll is a copy: clearing it leaves both cookies
  // for the next getAll, whose callback gets null as its error.
  EXPECT_EQ(
      console_of(R"(
const jar = pm.cookies.jar();
jar.set("https://a.test/", "c=a%20b; Path=/; Secure").then(v => console.log("set", JSON.stringify(v)));
jar.set("https://a.test/", "p", "100%").then(v => console.log("set", JSON.stringify(v)));
jar.set("https://a.test/", "p", "100%").then(v => console.log("again", v.name));
jar.get("https://a.test/", "c").then(v => console.log("get", v));
jar.get("https://a.test/", "p").then(v => console.log("get", v));
jar.getAll("https://a.test/").then(l => { console.log("all", l.count(), JSON.stringify(l.toJSON())); l.clear(); });
jar.getAll("https://a.test/", (e, l) => console.log("still", e, l.count()));
)"),
      (std::vector<std::string>{
          std::string(R"(set {"name":"c","domain":"a.test","path":"/","secure":true,)") +
              R"("hostOnly":true,"value":"a%20b"})",
          R"(set {"name":"p","domain":"a.test","path":"/","hostOnly":true,"value":"100%"})",
          "again p", "get a b", "get 100%",
          std::string(R"(all 2 [{"name":"c","domain":"a.test","path":"/","secure":true,)") +
              R"("hostOnly":true,"value":"a%20b"},{"name":"p","domain":"a.test","path":"/",)" +
              R"("hostOnly":true,"value":"100%"}])",
          "still null 2"}));
  // pm.cookies holds the request's cookies in the same form.
  RequestState request;
  request.url = "https://a.test/x";
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  // The request's URL is given here a second time, as the address for cookies. The cookie is set
  // for the path /, which covers /x, so pm.cookies shows it. The script logs inside then, once the
  // set is done.
  chain.base.cookie_url = request.url;
  const selvor::RuntimeScript script{ScriptKind::before_request, R"(
pm.cookies.jar().set("https://a.test/", "p", "1").then(() => console.log(JSON.stringify(pm.cookies.toJSON())));
)",
                                     ScriptSyntax::postman};
  const auto run = run_single_script(script, request, std::nullopt, chain);
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines,
            std::vector<std::string>{
                R"([{"name":"p","domain":"a.test","path":"/","hostOnly":true,"value":"1"}])"});
}

// set answers with the cookie it stored even when that cookie does not apply to the URL, and
// a blank URL lists the whole jar.
TEST(PmCookieJar, SetAnswersFromTheWholeJarAndABlankUrlListsIt) {
  EXPECT_EQ(console_of(R"(
const jar = pm.cookies.jar();
jar.set("https://a.test/", "a", "1");
jar.set("https://a.test/", "x=y; Path=/x").then(v => console.log("set", v.name, v.path));
jar.set("https://b.test/", "b", "2");
jar.getAll("   ").then(l => console.log("blank", l.count(), l.map("name").join(",")));
jar.getAll("https://a.test/").then(l => console.log("a", l.count()));
// A callable emulated object is a function to the callback check, though it is not called;
// an emulated object other than a Url is no URL (sdk is the helper's).
console.log("object callback", jar.get("https://a.test/", "a", sdk.Url));
jar.get(pm.request.headers, "a").catch(e => console.log(e));
)"),
            (std::vector<std::string>{"object callback undefined", "set x /x", "blank 3 a,x,b",
                                      "a 1", "TypeError: CookieJar.get() requires a valid url"}));
}

// A cookie whose Domain the URL's host cannot set is refused with the peer's reason, by text or
// by object, and nothing is stored; it is not answered with the cookie the jar held last.
TEST(PmCookieJar, ACookieForAnotherDomainIsRefused) {
  // Builds the expected reason. `cookie` is the domain the cookie asks for, not the cookie's name,
  // and `host` is the host of the URL it was set from.
  const auto refused = [](const std::string &cookie, const std::string &host) {
    return "Cookie not in this host's domain. Cookie:" + cookie + " Request:" + host;
  };
  EXPECT_EQ(
      console_of(R"(
const jar = pm.cookies.jar();
jar.set("https://a.test/", "a", "1");
jar.set("https://a.test/", "x=1; Domain=other.test", (e, c) => console.log("text", e, c));
jar.set("https://a.test/", {name: "y", value: "2", domain: "other.test"}, (e, c) => console.log("object", e, c));
jar.set("https://sub.a.test/", "z=3; Domain=.A.test").then(c => console.log("parent", c.name, c.domain));
jar.set("http://127.0.0.1/", "w=4; Domain=127.0.0.2").catch(e => console.log("ip", e));
jar.getAll("   ").then(l => console.log("jar", l.map("name").join(",")));
)"),
      (std::vector<std::string>{"parent z a.test", "ip " + refused("127.0.0.2", "127.0.0.1"),
                                "jar a,z", "text " + refused("other.test", "a.test") + " undefined",
                                "object " + refused("other.test", "a.test") + " undefined"}));
}

} // namespace
