// Bruno's req, res, header lists and response queries, run as Bruno scripts the way the send
// runs them; each case names its tests and the rows they give.
#include "script/bruno/bruno_objects.h"
#include "script/run/script_chain.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;
using selvor::KeyValue;
using selvor::RuntimeScript;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

// Wraps the code as the one script of its scope, marked as Bruno syntax so that req, res and bru
// are there under Bruno's names. The kind decides which chain can use it: the tests kind goes to
// run_post_response_chain below, before_request to run_pre_request_chain.
ScriptScopeRecord bruno_scope(ScriptKind kind, const std::string &code) {
  ScriptScopeRecord s;
  s.scripts.push_back(RuntimeScript{kind, code, ScriptSyntax::bruno});
  return s;
}

// The request the cases start from. Its URL carries a user, a port, a path parameter, a query and
// a fragment, so each getter has something to leave out: getHost gives "host:8443", getPath
// "/api/7" and getQueryString "q=1". Many expected rows rest on these values, so a change here has
// to be followed through the case table and the BrunoRequestRecord tests.
selvor::RequestState sample_request() {
  selvor::RequestState r;
  r.method = "POST";
  r.url = "https://user@host:8443/api/:id?q=1#top";
  // The first two rows differ in letter case, value and enabled flag. That separates the lookups:
  // req.getHeader("x-a") is exact and skips the disabled row, giving undefined, while
  // headerList.get("x-a") ignores case and gives the enabled "1". The list still counts the
  // disabled row, hence a count of 4, and all() puts it first.
  r.headers = {{"X-A", "1", "", true},
               {"x-a", "0", "", false},
               {"Content-Type", "Application/JSON; charset=utf-8", "", true},
               {"Authorization", "Basic abc", "", true}};
  r.path_params = {{"id", "7", "", true}};
  r.body = R"({"n": 1})";
  return r;
}

// The response the table's cases query. Its Content-Length of "+12" disagrees with the real body
// length on purpose of the checks: "size from text" passes because the size comes from the body
// that is present, not from the header.
ExchangeResponse sample_response() {
  ExchangeResponse r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}, {"Content-Length", "+12"}};
  // The members serve the query cases: "items" for names mapped over a list, "a" for an object
  // filter on a single map, "m" for a bracketed number that is really a text key. The null under
  // "nothing" is what makes the deep query "..id" fail, while "items..id" never meets it and gives
  // [1, 2].
  r.body_text =
      R"({"items":[{"id":1,"type":"a"},{"id":2,"type":"b"}],"a":{"id":3},"m":{"0":"zero"},"nothing":null})";
  // Taken after body_text is set, as it counts that text's bytes. The text is plain ASCII, so the
  // count also equals the res.text.length a script sees.
  r.size = r.body_text.size();
  return r;
}

// Flattens results into lines that compare as plain text. A failed row without an error text ends
// in ": " and nothing more, and the order of the results is kept as given.
std::vector<std::string> rows_of(const std::vector<selvor::TestResult> &results) {
  std::vector<std::string> out;
  for (const auto &t : results)
    out.push_back(t.passed ? "PASS " + t.name : "FAIL " + t.name + ": " + t.error.value_or(""));
  return out;
}

// Builds a new variable store, request and response per call, so nothing a script changes reaches
// the next case. Inside one code text the tests do share req and res, and a later test sees what
// an earlier one added.
std::vector<std::string> tests_rows(const std::string &code) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  auto result = run_post_response_chain({}, bruno_scope(ScriptKind::tests, code), sample_response(),
                                        sample_request(), chain);
  return rows_of(result.test_results);
}

// One script and the rows it must give. The name also becomes part of the gtest name, so it has to
// be unique in the table and made of letters, digits and underscores.
struct Case {
  const char *name;
  const char *code;
  // Failed rows come first and passed rows after them, each group in script order. In
  // "request_getters" the "on fail" row therefore leads the list although its test is the second
  // to last in the script.
  std::vector<std::string> rows;
};

class BrunoObjects : public ::testing::TestWithParam<Case> {};

// Compares the whole list, so a missing, extra or reordered row fails the case, not just a wrong
// message. A script that stops early shows up here as missing rows.
TEST_P(BrunoObjects, RowsAsBruGives) { EXPECT_EQ(tests_rows(GetParam().code), GetParam().rows); }

// Order inside a script matters. In "header_list" the count is 4 at first, "X-N" and "X-C" make it
// 6 for the reduce test, and populate then adds more. In "header_list_context" the pruning test
// comes late because it drops rows the earlier counts need. In "response", setBody changes
// getBody() and text while res.body keeps the first value. The code stands in raw literals:
// escapes such as \r\n reach the script unread by C++, and a closing parenthesis followed directly
// by a double quote would end the literal.
const Case cases[] = {
    // The Bruno sandbox words an array method called on an object as any call of what is no
    // function.
    {"array_method_on_an_object",
     R"(test("each", function () { res.body.a.forEach(function (x) { return x; }); });
test("every", function () { res.getBody().a.every(function (x) { return x; }); });)",
     {"FAIL each: not a function", "FAIL every: not a function"}},
    {"request_getters",
     R"(test("header exact", function () { expect(req.getHeader("X-A")).to.equal("1"); });
test("header case", function () { expect(req.getHeader("x-a")).to.equal(undefined); });
test("list finds", function () { expect(req.headerList.get("x-a")).to.equal("1"); });
test("host", function () { expect(req.getHost()).to.equal("host:8443"); });
test("path", function () { expect(req.getPath()).to.equal("/api/7"); });
test("query", function () { expect(req.getQueryString()).to.equal("q=1"); });
test("json body", function () { expect(req.getBody()).to.eql({ n: 1 }); });
test("raw body", function () { expect(req.getBody({ raw: true })).to.equal('{"n": 1}'); });
test("auth", function () { expect(req.getAuthMode()).to.equal("basic"); });
test("path params", function () { expect(req.getPathParams()).to.eql([{ name: "id", value: "7", type: "path" }]); });
test("on fail", function () { req.onFail(42); });
test("on fail falsy", function () { req.onFail(0); req.onFail(undefined); req.onFail(function () {}); });)",
     {"FAIL on fail: 42 is not a function", "PASS header exact", "PASS header case",
      "PASS list finds", "PASS host", "PASS path", "PASS query", "PASS json body", "PASS raw body",
      "PASS auth", "PASS path params", "PASS on fail falsy"}},
    {"header_list",
     R"(const list = req.headerList;
test("count", function () { expect(list.count()).to.equal(4); });
test("disabled first", function () { expect(list.all()[0]).to.eql({ key: "x-a", value: "0", disabled: true }); });
test("one missing", function () { expect(list.one("nope")).to.equal(undefined); expect(list.indexOf("nope")).to.equal(-1); });
test("has value strictly", function () { list.add("X-N", 7); expect(list.has("x-n", "7")).to.equal(false); expect(list.has("x-n")).to.equal(true); });
test("upsert new", function () { expect(list.upsert("X-C")).to.equal(true); expect(list.upsert({ key: "x-c", value: "2" })).to.equal(false); expect(list.get("X-C")).to.equal("2"); });
test("reduce", function () { expect(list.reduce(function (n, h) { return n + 1; }, 0)).to.equal(6); });
test("find none", function () { expect(list.find(function () { return false; })).to.equal(undefined); });
test("populate keeps", function () { list.populate("X-A: 9\r\nX-P: p\n\n  \nC"); expect(list.get("X-A")).to.equal("1"); expect(list.get("X-P")).to.equal("p"); });
test("object options", function () { expect(Object.keys(list.toObject(true, false, true, true))).to.include("x-a"); });
test("response read-only", function () { res.headerList.clear(); });
test("insert", function () { list.insert({ key: "a" }); });
test("callback no function", function () { list.each(5); });
test("too many", function () { list.count(1); });
test("too few", function () { list.get(); });)",
     {"FAIL response read-only: HeaderList is read-only (response headers cannot be modified)",
      "FAIL insert: not a function", "FAIL callback no function: not a function",
      "FAIL too many: not a function", "FAIL too few: not a function", "PASS count",
      "PASS disabled first", "PASS one missing", "PASS has value strictly", "PASS upsert new",
      "PASS reduce", "PASS find none", "PASS populate keeps", "PASS object options"}},
    {"header_list_context",
     R"(const list = req.headerList;
const bump = function () { this.n = this.n + 1; return this.n; };
test("map fresh this", function () { expect(list.map(bump, { n: 0 })).to.eql([1, 1, 1, 1]); });
test("filter fresh this", function () { expect(list.filter(function () { return bump.call(this) > 1; }, { n: 0 })).to.eql([]); });
test("reduce fresh this", function () { expect(list.reduce(function (acc) { this.n = this.n + 1; return acc + this.n; }, 0, { n: 0 })).to.equal(4); });
test("remove fresh this", function () { list.remove(function () { this.n = this.n + 1; return this.n > 1; }, { n: 0 }); expect(list.count()).to.equal(4); });
test("each_ctx shares", function () { expect(list.each_ctx(function () { this.n = this.n + 1; }, { n: 0 }).n).to.equal(4); });
test("empty source prunes nothing", function () { list.assimilate([], true); expect(list.count()).to.equal(4); });
test("prune keeps the source's names", function () { list.assimilate([{ key: "x-a", value: "5" }], true); expect(list.all()).to.eql([{ key: "x-a", value: "0", disabled: true }, { key: "x-a", value: "5" }]); });
test("keys lower-cased in full", function () { list.add("Ä-X", "1"); expect(Object.keys(list.toObject(false, false))).to.include("ä-x"); });)",
     {"PASS map fresh this", "PASS filter fresh this", "PASS reduce fresh this",
      "PASS remove fresh this", "PASS each_ctx shares", "PASS empty source prunes nothing",
      "PASS prune keeps the source's names", "PASS keys lower-cased in full"}},
    {"response",
     R"(test("header lower-cased", function () { expect(res.getHeader("CONTENT-TYPE")).to.equal("application/json"); });
test("size from text", function () { const s = res.getSize(); expect(s.body).to.equal(res.text.length); expect(s.total).to.equal(s.header + s.body); });
test("set body", function () {
  const before = res.body;
  res.setBody({ replaced: true });
  expect(res.getBody()).to.eql({ replaced: true });
  expect(res.text).to.equal('{"replaced":true}');
  expect(res.body).to.eql(before);
});
test("set body unit", function () { res.setBody(undefined); expect(res.text).to.equal(""); expect(res.getSize().body).to.equal(0); });
test("data buffer", function () { res.setBody("hi"); expect(res.getDataBuffer()).to.eql([104, 105]); });)",
     {"PASS header lower-cased", "PASS size from text", "PASS set body", "PASS set body unit",
      "PASS data buffer"}},
    {"json_null",
     R"(test("member", function () { expect(res.getBody()).to.have.property("nothing").that.is.null; });
test("body", function () { expect(res.body.nothing).to.equal(null); });
test("text", function () { expect(JSON.stringify(res.getBody())).to.equal(res.text); });
test("query", function () { expect(res("nothing")).to.equal(null); });
test("before set", function () { res.setBody(1); expect(res.body.nothing).to.equal(null); });)",
     {"PASS member", "PASS body", "PASS text", "PASS query", "PASS before set"}},
    {"queries",
     R"(test("index", function () { expect(res("items[0].id")).to.equal(1); expect(res("items[+1].id")).to.equal(2); });
test("names over arrays", function () { expect(res("items.id")).to.eql([1, 2]); });
test("deep", function () { expect(res("items..id")).to.eql([1, 2]); });
test("deep meets null", function () { res("..id"); });
test("numbered key", function () { expect(res("m[0]")).to.equal("zero"); });
test("object filter on one map", function () { expect(res("a[?]", { id: 3 })).to.eql({ id: 3 }); expect(res("a[?]", { id: 4 })).to.equal(undefined); });
test("mapper", function () { expect(res("items[?]", function (i) { return i.type; })).to.eql(["a", "b"]); });
test("negative index", function () { res("items[-1]"); });
test("malformed", function () { res("a]b"); });
test("two filters", function () { res("items[?][?]", function () { return true; }); });
test("bad filter", function () { res("items[?]", 5); });)",
     {"FAIL deep meets null: Cannot read properties of null (reading 'id')",
      "FAIL negative index: unsupported Bruno query index: [-1]",
      "FAIL malformed: malformed Bruno query path: a]b",
      "FAIL two filters: bruno query supports one filter or mapper",
      "FAIL bad filter: query filter must be a function or object", "PASS index",
      "PASS names over arrays", "PASS deep", "PASS numbered key", "PASS object filter on one map",
      "PASS mapper"}},
    // What the Bruno runner gives with no environment chosen.
    {"no_environment",
     R"(test("env name", function () { expect(bru.getEnvName()).to.equal(undefined); });
test("env name type", function () { expect(typeof bru.getEnvName()).to.equal("undefined"); });)",
     {"PASS env name", "PASS env name type"}},
    // Modules held as values, a BigInt and a module the scripts do not give, as the Bruno
    // runner's developer sandbox gives them (its safe one has no xml2js; fs it refuses).
    {"modules_and_refusals",
     R"(test("a module the scripts do not give", function () { require("fs"); });
test("a BigInt", function () { const n = 1n; });
const xml = require("xml2js");
const parse = xml.parseString;
test("no error is null", function () {
  let seen = "none";
  parse("<a>1</a>", function (err, r) { seen = err; });
  expect(seen).to.equal(null);
});)",
     {"FAIL a module the scripts do not give: Cannot find module fs",
      "FAIL a BigInt: BigInt is not supported in Selvor's scripts", "PASS no error is null"}},
};

// A path parameter whose value is blank, Unicode white space included, leaves its reference
// in getPath.
TEST(BrunoRequestPath, ABlankValueKeepsItsReference) {
  selvor::RequestState request = sample_request();
  request.url = "https://h/users/:id/items/:x/:n";
  // In UTF-8 the first value is the bytes C2 A0 and the second starts with E3 80 80, so a check
  // for ASCII white space alone would take both as filled in. With them blank, ":id" and ":x" stay
  // and ":n" becomes 5, giving "/users/:id/items/:x/5".
  request.path_params = {
      {"id", "\u00a0", "", true}, {"x", "\u3000 ", "", true}, {"n", "5", "", true}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  auto result = run_post_response_chain(
      {},
      bruno_scope(
          ScriptKind::tests,
          R"(test("path", function () { expect(req.getPath()).to.equal("/users/:id/items/:x/5"); });)"),
      sample_response(), request, chain);
  EXPECT_EQ(rows_of(result.test_results), std::vector<std::string>{"PASS path"});
}

// Repeated Set-Cookie headers are sized one line each; a replaced body is written as
// JSON.stringify writes it; `text` reads the raw body as UTF-8.
TEST(BrunoResponseBody, SizesAndTextsFollowTheBytes) {
  ExchangeResponse response;
  response.status = 200;
  response.status_text = "OK";
  // The expected 53 header bytes add up as a 17-byte status line such as "HTTP/1.1 200 OK" with
  // its line end, two lines of 17 bytes ("Set-Cookie: a=1" and its line end), and 2 bytes for the
  // blank line. Joining the cookies into one line would give another sum.
  response.headers = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}};
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the B would be read as part of the escape. The byte FF can't occur in UTF-8, so text
  // shows U+FFFD in its place while getDataBuffer still gives 255.
  response.body_text = "A\xff"
                       "B";
  // Counts the raw bytes. The replacement character takes three bytes in UTF-8, so a size measured
  // from the decoded text would be 5 and not the 3 the script expects.
  response.size = 3;
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  // The test that calls setBody stands last, since it replaces the body the three before it
  // measure. The undefined member is dropped in writing, which leaves {"a":1}, 7 bytes long.
  auto result = run_post_response_chain(
      {},
      bruno_scope(
          ScriptKind::tests,
          R"(test("two cookie lines", function () { expect(res.getSize()).to.eql({ header: 53, body: 3, total: 56 }); });
test("bytes", function () { expect(res.getDataBuffer()).to.eql([65, 255, 66]); });
test("lossy text", function () { expect(res.text).to.equal("A\uFFFDB"); });
test("stringified", function () { res.setBody({ a: 1, u: undefined }); expect(res.text).to.equal('{"a":1}'); expect(res.getSize().body).to.equal(7); });)"),
      response, sample_request(), chain);
  EXPECT_EQ(rows_of(result.test_results),
            (std::vector<std::string>{"PASS two cookie lines", "PASS bytes", "PASS lossy text",
                                      "PASS stringified"}));
}

// Without body bytes the size comes from Content-Length: white space around the digits is
// trimmed, leading zeros count for nothing, and only a number beyond 64 bits is refused.
TEST(BrunoResponseBody, ContentLengthGivesTheByteCount) {
  // An empty optional means that the text gives no usable count, which is different from a count
  // of zero. The pair around the 64-bit limit shows that 18446744073709551615 is still taken and
  // the next number is refused rather than wrapped to 0. A plus sign is accepted, but not without
  // digits.
  const std::pair<const char *, std::optional<std::uint64_t>> cases[] = {
      {"+12", 12},
      {" 12\t", 12},
      {"\r12\n", 12},
      {"00000000000000000012", 12},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"-12", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
  };
  // The text is printed between quotes on failure so that the empty and the blank-padded inputs
  // can be told apart.
  for (const auto &[text, count] : cases)
    EXPECT_EQ(selvor::script::bruno::content_length_number(text), count) << "\"" << text << "\"";
}

// Names each instance after its case, as in Bruno/BrunoObjects.RowsAsBruGives/header_list, so that
// one case can be picked with a test filter instead of by its index.
INSTANTIATE_TEST_SUITE_P(Bruno, BrunoObjects, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The chain takes the request by reference and writes the script's changes back into it, so the
// checks read the same object that was passed in.
TEST(BrunoRequestRecord, ScriptChangesReachTheRequest) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  selvor::RequestState request = sample_request();
  // Deleting "X-A" before setting it again moves the header: the new row is appended behind
  // Content-Type, where a plain set could have kept its place. The other calls each touch a
  // separate part of the request.
  auto result = run_pre_request_chain({}, bruno_scope(ScriptKind::before_request, R"(
req.deleteHeader("X-A");
req.setHeader("X-A", "again");
req.headerList.remove("Authorization");
req.setBody({ m: 2 });
req.setMethod("put");
req.setUrl("https://h/x");
req.setTimeout(1500);
req.setMaxRedirects(1);
)"),
                                      request, chain);
  // Two levels can fail: the chain itself, which leaves no result to read, and the script, which
  // leaves its message in the result. Both are asserted because the checks after them mean nothing
  // otherwise.
  ASSERT_TRUE(result) << result.error();
  ASSERT_FALSE(result->error) << *result->error;
  EXPECT_EQ(request.url, "https://h/x");
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.body, R"({"m":2})");
  // The script gives milliseconds and the setting holds whole seconds: 1500 becomes 2, not cut
  // down to 1.
  EXPECT_EQ(request.settings.timeout_secs, 2u);
  EXPECT_EQ(request.settings.max_redirects, 1u);
  // Collects the enabled rows alone. The sample's disabled "x-a" row is left out of the
  // comparison, so this test says nothing about what becomes of it.
  std::vector<std::string> enabled;
  for (const KeyValue &h : request.headers)
    if (h.enabled)
      enabled.push_back(h.key + "=" + h.value);
  EXPECT_EQ(enabled, (std::vector<std::string>{"Content-Type=Application/JSON; charset=utf-8",
                                               "X-A=again"}));
}

// A bearer auth's header is in req's headers before the script runs, its token as written (the
// send fills the variables); a header change by the script sends it as the auth's, not as a row.
TEST(BrunoRequestRecord, BearerAuthHeaderIsInTheRequestsHeaders) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  selvor::RequestState request = sample_request();
  // The sample has its own "Basic abc" row. It is removed so that the Authorization value the
  // script prints can come from nowhere but the bearer auth set below.
  std::erase_if(request.headers, [](const KeyValue &h) { return h.key == "Authorization"; });
  request.auth.kind = selvor::AuthKind::bearer;
  request.auth.token = "tok{{v}}";
  // The script first reads the header and then changes another one. The change matters: it makes
  // the script's headers count as altered, which is when the auth's header could slip into the
  // rows.
  auto result = run_pre_request_chain({}, bruno_scope(ScriptKind::before_request, R"(
console.log(req.getHeaders()["Authorization"], req.getAuthMode());
req.setHeader("X-B", "2");
)"),
                                      request, chain);
  ASSERT_TRUE(result) << result.error();
  ASSERT_FALSE(result->error) << *result->error;
  // console.log joins its arguments with a space, so the line is the header "Bearer tok{{v}}"
  // followed by the mode "bearer". The braces show that the variable was not filled in yet.
  EXPECT_EQ(result->console_lines, std::vector<std::string>{"Bearer tok{{v}} bearer"});
  std::vector<std::string> enabled;
  for (const KeyValue &h : request.headers)
    if (h.enabled)
      enabled.push_back(h.key + "=" + h.value);
  // No Authorization row may appear although the script saw one. If it did, the request would hold
  // the credential twice, once as a row and once in its auth.
  EXPECT_EQ(enabled, (std::vector<std::string>{
                         "X-A=1", "Content-Type=Application/JSON; charset=utf-8", "X-B=2"}));
}

// A body set through req: the rows of a URL-encoded form, or else a raw text written by the
// value's kind and the request's Content-Type.
TEST(BrunoRequestRecord, ABodyIsWrittenAsTheRequestsModeAsks) {
  using selvor::BodyMode;
  // Hides the outer Case inside this test. The fields fall into what the request starts with, the
  // value set, and the mode, body and form rows expected afterwards.
  struct Case {
    BodyMode mode;
    const char *content_type; // "" for none
    // A script expression, pasted as it stands between "req.setBody(" and ");". A text value
    // therefore needs its own quotes inside the literal.
    const char *set;
    BodyMode mode_after;
    const char *body;
    std::vector<std::string> rows;
  };
  // "old" and "f=1" are the starting body and form row, so seeing them again means that side was
  // left alone. An object or list set in form mode replaces the rows and keeps "old"; a text there
  // switches the mode to raw and keeps "f=1". In raw mode the Content-Type decides: JSON by
  // default for an object, or pairs with percent escapes, where the space is %20 and not a plus,
  // and "é" is its UTF-8 bytes %C3%A9. Null gives an empty body.
  const Case cases[] = {
      {BodyMode::form_url_encoded,
       "",
       R"({ a: "x y", b: 2 })",
       BodyMode::form_url_encoded,
       "old",
       {"a=x y", "b=2"}},
      {BodyMode::form_url_encoded,
       "",
       R"([{ name: "k", value: "v" }, { key: "j", value: 1 }])",
       BodyMode::form_url_encoded,
       "old",
       {"k=v", "j=1"}},
      // A list value is a repeated field; an item naming no field gives no row.
      {BodyMode::form_url_encoded,
       "",
       R"({ tags: ["a", "b"], n: 1 })",
       BodyMode::form_url_encoded,
       "old",
       {"tags=a", "tags=b", "n=1"}},
      {BodyMode::form_url_encoded,
       "",
       R"([{ value: "v" }, 5, { name: "k", value: "1" }])",
       BodyMode::form_url_encoded,
       "old",
       {"k=1"}},
      {BodyMode::form_url_encoded, "", R"("raw=1")", BodyMode::raw, "raw=1", {"f=1"}},
      {BodyMode::raw,
       "application/json",
       R"({ a: "x y" })",
       BodyMode::raw,
       R"({"a":"x y"})",
       {"f=1"}},
      {BodyMode::raw,
       "application/x-www-form-urlencoded",
       R"({ a: "x y&", b: "é" })",
       BodyMode::raw,
       "a=x%20y%26&b=%C3%A9",
       {"f=1"}},
      {BodyMode::raw, "", "null", BodyMode::raw, "", {"f=1"}},
  };
  for (const Case &c : cases) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    // Starts from an empty request rather than the sample, whose JSON Content-Type would decide
    // the format in cases that want none.
    selvor::RequestState request;
    request.method = "POST";
    request.url = "https://h/x";
    request.body_mode = c.mode;
    request.body = "old";
    request.form_params = {{"f", "1", "", true}};
    // Tests the first character, so the empty text adds no header row at all instead of one with
    // an empty value.
    if (*c.content_type)
      request.headers = {{"Content-Type", c.content_type, "", true}};
    auto result = run_pre_request_chain(
        {}, bruno_scope(ScriptKind::before_request, std::string("req.setBody(") + c.set + ");"),
        request, chain);
    ASSERT_TRUE(result) << c.set << ": " << result.error();
    EXPECT_EQ(request.body_mode, c.mode_after) << c.set;
    EXPECT_EQ(request.body, c.body) << c.set;
    std::vector<std::string> rows;
    // Reads the rows whatever their enabled flag, in stored order, which also pins the order of
    // repeated fields such as tags=a before tags=b.
    for (const KeyValue &r : request.form_params)
      rows.push_back(r.key + "=" + r.value);
    EXPECT_EQ(rows, c.rows) << c.set;
  }
}

// Only the two usual spellings of the content type are looked at; the media type is compared
// without its parameters and letter case.
TEST(BrunoRequestRecord, ValueHelpers) {
  using scrivel::Dynamic;
  using selvor::script::bruno::headers_say_json;
  using selvor::script::bruno::js_display_scalar;
  using selvor::script::bruno::parse_body_if_json;
  using selvor::script::bruno::split_header_line;
  // Makes a map of one header with the key spelled exactly as given, since the spelling is part of
  // what is tested.
  auto headers = [](const char *key, const char *value) {
    scrivel::ScriptMap m;
    m.set(key, Dynamic::from_text(value));
    return m;
  };
  // Surrounding white space, letter case and the part after the semicolon don't count here. The
  // checks below add that a "+json" suffix is JSON too, that an all-capitals key is not found, and
  // that "json" inside a parameter doesn't make text/plain JSON.
  EXPECT_TRUE(headers_say_json(headers("Content-Type", " Application/JSON; charset=utf-8")));
  EXPECT_TRUE(headers_say_json(headers("content-type", "application/vnd.api+json")));
  EXPECT_FALSE(headers_say_json(headers("CONTENT-TYPE", "application/json")));
  EXPECT_FALSE(headers_say_json(headers("Content-Type", "text/plain; x=json")));
  EXPECT_TRUE(parse_body_if_json(Dynamic::from_text("[1, 2]")).is(scrivel::Kind::array));
  // A text that doesn't parse comes back unchanged instead of raising an error. The whole text
  // must be one JSON value: "1 2" begins with a valid number but stays a text.
  EXPECT_EQ(parse_body_if_json(Dynamic::from_text("{")).as_string().str(), "{");
  EXPECT_EQ(parse_body_if_json(Dynamic::from_text("1 2")).as_string().str(), "1 2");
  EXPECT_EQ(js_display_scalar(Dynamic::from_int(3)), "3");
  EXPECT_EQ(js_display_scalar(Dynamic::from_float(0.5)), "0.5");
  // A default-made Dynamic holds no value and is shown with JavaScript's word for that, not as an
  // empty text.
  EXPECT_EQ(js_display_scalar(Dynamic()), "undefined");
  // The line is cut at its first colon and both sides are trimmed. Further colons belong to the
  // value, as "a:b:c" shows, and a line without a colon gives no pair.
  EXPECT_EQ(split_header_line("  Accept :  text/html "),
            (std::pair<std::string, std::string>{"Accept", "text/html"}));
  EXPECT_EQ(split_header_line("a:b:c"), (std::pair<std::string, std::string>{"a", "b:c"}));
  EXPECT_FALSE(split_header_line("no colon"));
}

TEST(BrunoRequestRecord, UrlSplitParts) {
  struct Row {
    const char *url, *host, *path, *query;
  };
  const Row rows[] = {
      {"{{baseUrl}}/users?id=7", "{{baseUrl}}", "/users", "id=7"},
      {"localhost:3000/x?y", "localhost:3000", "/x", "y"},
      {"https://u@host:8443/api?q=1#f", "host:8443", "/api", "q=1"},
      {"https://host:443/a", "host", "/a", ""},
      {"{{h}}:443/a", "{{h}}:443", "/a", ""},
      {"http://host", "host", "/", ""},
      {"{{h}}", "{{h}}", "", ""},
  };
  for (const Row &r : rows) {
    auto parts = bruno::url_split_parts(r.url);
    // Stops the test when there are no parts, as the lines below read through the optional.
    ASSERT_TRUE(parts) << r.url;
    EXPECT_EQ(parts->host, r.host) << r.url;
    EXPECT_EQ(parts->path, r.path) << r.url;
    EXPECT_EQ(parts->query, r.query) << r.url;
  }
  // An empty URL gives no parts at all, which callers can tell from parts that are empty.
  EXPECT_FALSE(bruno::url_split_parts(""));
}

} // namespace
