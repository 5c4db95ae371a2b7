// The parsed response body is made when a script first reads it, once for every reader of the
// chain; a script that reads only the status or the text never parses it.
#include "script/run/script_chain.h"
#include "script/run/script_objects.h"
#include "script/run/value_text.h"
#include "script/run_script.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace selvor::script;
using scrivel::Dynamic;
using selvor::RuntimeScript;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

// The scripts below hard-code what this text holds: id 7, one tag "a", token "t1" and a length
// over ten. Changing it means changing their expectations too.
constexpr const char *body_text = R"({"items":[{"id":7,"tags":["a"]}],"token":"t1"})";

ExchangeResponse json_response() {
  ExchangeResponse r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}};
  r.body_text = body_text;
  // The size follows the text only at this point, so a test that swaps body_text and wants the two
  // to agree sets it again.
  r.size = r.body_text.size();
  return r;
}

// The body as build_res_object makes it, counting how often it is made.
class CountedBody final : public scrivel::LazyValue {
public:
  // The counter is shared, not owned, because clone_host makes further objects of this class; a
  // parse done through a clone must add to the same number.
  explicit CountedBody(std::shared_ptr<int> made) : made_(std::move(made)) {}
  Dynamic make() const override {
    // make is const, yet it can count: the pointer is const here, the int behind it is not.
    ++*made_;
    // The result is dereferenced unchecked, which holds because body_text is fixed and valid JSON.
    return *parse_json_to_script(body_text, false);
  }
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<CountedBody>(made_);
  }

private:
  std::shared_ptr<int> made_;
};

// A response object whose body counts its parses. Members are initialised in the order declared,
// so res and made both exist before the constructor body uses them.
struct Counted {
  Dynamic res = build_res_object(json_response());
  std::shared_ptr<int> made = std::make_shared<int>(0);
  Counted() {
    // One shared cell goes in under both names, replacing what build_res_object put there. A value
    // made through `body` is then already there for `data`, so reading both counts 1, not 2.
    Dynamic body = Dynamic::make_shared(Dynamic::from_host(std::make_unique<CountedBody>(made)));
    res.as_map().set("body", body.clone());
    // The handle is moved away last; the clone for `body` has to be taken before this.
    res.as_map().set("data", std::move(body));
  }
};

// Each call gets a new chain and new variable scopes, so two calls given the same res have nothing
// in common here but that object. The tests on a kept parse rely on this.
ScriptRunResult run_on(const Dynamic &res, ScriptSyntax syntax, const std::string &code) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  return run_post_response_script(RuntimeScript{ScriptKind::tests, code, syntax}, res,
                                  selvor::RequestState{}, chain.store->snapshot(), chain);
}

void expect_passed(const ScriptRunResult &r, const std::string &code) {
  EXPECT_EQ(r.error, std::nullopt) << code;
  // A script that registered no test would pass the loop below without checking anything. ASSERT
  // leaves this helper only; the calling test goes on.
  ASSERT_FALSE(r.test_results.empty()) << code;
  for (const auto &t : r.test_results)
    EXPECT_TRUE(t.passed) << code << ": " << t.error.value_or("");
}

TEST(ResponseBody, IsParsedOnlyForAScriptThatReadsIt) {
  struct Case {
    ScriptSyntax syntax;
    const char *code;
    int made;
  };
  // The counts are 0 for no read and 1 for one or more. The first Postman row calls
  // pm.response.json() and still expects 0, since that call parses without making the lazy body.
  // The to_json and `res + #{}` row reads the body by two routes and still expects 1.
  const Case cases[] = {
      {ScriptSyntax::scrivel, R"(test("status", res.status == 200 && res.text.len() > 10);)", 0},
      {ScriptSyntax::scrivel,
       R"(test("id", res.body.items[0].id == 7); test("same", res.data.token == "t1");)", 1},
      {ScriptSyntax::scrivel,
       R"(test("json", res.to_json().contains(`"token":"t1"`)); test("copy", (res + #{}).body.token == "t1");)",
       1},
      {ScriptSyntax::postman, R"(pm.test("s", () => pm.response.to.have.status(200));
pm.test("t", () => pm.expect(pm.response.text()).to.include("t1"));
pm.test("j", () => pm.expect(pm.response.json().items[0].id).to.equal(7));
pm.test("legacy", () => pm.expect(responseBody.length).to.be.above(10));)",
       0},
      {ScriptSyntax::bruno, R"(test("s", () => expect(res.getStatus()).to.equal(200));
test("h", () => expect(res.getHeader("content-type")).to.include("json"));)",
       0},
      {ScriptSyntax::bruno, R"(test("b", () => expect(res.body.items[0].id).to.equal(7));
test("d", () => expect(res.getBody().token).to.equal("t1"));)",
       1},
  };
  for (const Case &c : cases) {
    // Built anew for each row, so every count starts at 0.
    Counted counted;
    expect_passed(run_on(counted.res, c.syntax, c.code), c.code);
    EXPECT_EQ(*counted.made, c.made) << c.code;
  }
}

// Each of the first two scripts pushes onto the array it read. The scrivel script sees its own
// copy grow to 2, Bruno's second getBody() still gives 1 item, and the third script finds 1 again.
TEST(ResponseBody, OneParseServesEveryScriptOfTheChainAndNoneChangesItForTheNext) {
  Counted counted;
  expect_passed(run_on(counted.res, ScriptSyntax::scrivel,
                       R"(let b = res.body; b.items.push(1); test("own", b.items.len() == 2);)"),
                "first");
  expect_passed(run_on(counted.res, ScriptSyntax::bruno, R"(const b = res.getBody();
b.items.push(2);
test("own", () => expect(res.getBody().items.length).to.equal(1));)"),
                "second");
  expect_passed(run_on(counted.res, ScriptSyntax::scrivel,
                       R"(test("untouched", res.body.items.len() == 1);)"),
                "third");
  // Three scripts read the body; a count of 3 would mean that each run parsed it anew.
  EXPECT_EQ(*counted.made, 1);
}

TEST(ResponseBody, ABodyThatIsNotJsonReadsAsItsText) {
  ExchangeResponse r = json_response();
  r.body_text = "not json {";
  const Dynamic res = build_res_object(r);
  expect_passed(run_on(res, ScriptSyntax::scrivel,
                       R"(test("text", res.body == "not json {" && res.data == res.text);)"),
                "text body");
}

// A body nested past the JSON reader's bound is no JSON to a script: it stays its text, as
// JSON.parse refuses it, and cannot take the program down however deep it goes.
TEST(ResponseBody, ABodyNestedPastTheBoundReadsAsItsText) {
  // nested(2) gives "[[]]": the depth is the number of opening brackets and the text is twice as
  // long.
  auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  struct Case {
    std::size_t depth;
    bool parsed;
  };
  // 1000 is the last depth accepted and 1001 the first refused, which pins the bound from both
  // sides; 300000 is a text of 600,000 characters.
  for (const Case c : {Case{1000, true}, Case{1001, false}, Case{300000, false}}) {
    ExchangeResponse r = json_response();
    r.body_text = nested(c.depth);
    const Dynamic res = build_res_object(r);
    // JavaScript's typeof calls an array "object", so that is what a parsed body gives here;
    // scrivel's type_of below says "array" for the same value.
    const std::string want = c.parsed ? "object" : "string";
    expect_passed(
        run_on(res, ScriptSyntax::bruno,
               "test('res', () => expect(typeof res.getBody()).to.equal('" + want + "'));"),
        "bruno " + std::to_string(c.depth));
    // pm.response.json() does not fall back to the text as the body members do: past the bound it
    // throws, so the script expects the throw.
    expect_passed(run_on(res, ScriptSyntax::postman,
                         c.parsed ? "pm.test('json', () => pm.response.json());"
                                  : "pm.test('json', () => pm.expect(() => pm.response.json())"
                                    ".to.throw());"),
                  "postman " + std::to_string(c.depth));
    expect_passed(run_on(res, ScriptSyntax::scrivel,
                         std::string("test(\"body\", type_of(res.body) == \"") +
                             (c.parsed ? "array" : "string") + "\");"),
                  "scrivel " + std::to_string(c.depth));
    // The request's own body, read through req under a JSON content type.
    selvor::RequestState request;
    request.headers = {{"Content-Type", "application/json", "", true}};
    request.body = nested(c.depth);
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    // run_on always passes an empty request, so this run is spelled out to hand over one with a
    // body.
    expect_passed(run_post_response_script(
                      RuntimeScript{ScriptKind::tests,
                                    "test('req', () => expect(typeof req.getBody()).to.equal('" +
                                        want + "'));",
                                    ScriptSyntax::bruno},
                      res, request, chain.store->snapshot(), chain),
                  "request " + std::to_string(c.depth));
  }
}

// Two calls give two objects, as node does: changing one leaves the other and the next call.
TEST(ResponseBody, PostmanJsonGivesItsOwnObjectsEachCall) {
  // The script changes a nested array and a nested member, not just the top level, so copies that
  // shared their inner objects would fail: a's id becomes 8 while b's must stay 7.
  const Dynamic res = build_res_object(json_response());
  expect_passed(run_on(res, ScriptSyntax::postman, R"(const a = pm.response.json();
const b = pm.response.json();
a.items[0].id = 8;
a.items[0].tags.push("b");
b.token = "t2";
pm.test("apart", () => {
  pm.expect(a === b).to.equal(false);
  pm.expect(b.items[0].id).to.equal(7);
  pm.expect(b.items[0].tags).to.eql(["a"]);
  pm.expect(a.token).to.equal("t1");
  pm.expect(pm.response.json()).to.eql({ items: [{ id: 7, tags: ["a"] }], token: "t1" });
});)"),
                "json twice");
  ExchangeResponse bad = json_response();
  bad.body_text = "{\"a\": }";
  const ScriptRunResult r = run_on(build_res_object(bad), ScriptSyntax::postman,
                                   R"(pm.test("first", () => pm.response.json());
pm.test("again", () => pm.response.json());)");
  // Must stop the test on a mismatch, as the loop indexes the first result.
  ASSERT_EQ(r.test_results.size(), 2u);
  for (const auto &t : r.test_results) {
    EXPECT_FALSE(t.passed);
    // The two defaults differ on purpose of the comparison: if both errors were missing, ""
    // against "-" would still fail.
    EXPECT_EQ(t.error.value_or(""), r.test_results[0].error.value_or("-"));
    EXPECT_NE(t.error.value_or("").find("JSONError"), std::string::npos) << t.error.value_or("");
  }
}

// pm.response.json() reads past the byte-order marks, applies a reviver, and a bad body names
// the character where reading stopped and its place.
TEST(ResponseBody, PostmanJsonSkipsMarksRevivesAndSaysWhereItStopped) {
  struct Case {
    const char *body, *code, *want;
  };
  // Places count characters, not bytes. In `[1, "é" ?]` the é takes two bytes but one column,
  // which puts the ? at 1:9 and not 1:10. A text that ends early is placed one past its end:
  // `{"a":1` has six characters, hence 1:7.
  const Case cases[] = {
      {"\xEF\xBB\xBF{\"a\":1}", "JSON.stringify(pm.response.json())", R"({"a":1})"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF[2]", "JSON.stringify(pm.response.json())", "[2]"},
      // The response words of chai read the body as json() reads it.
      {"\xEF\xBB\xBF{\"a\":1}",
       "(() => { pm.response.to.be.json; pm.response.to.have.jsonBody('a'); "
       "pm.response.to.have.body({ a: 1 }); return 'ok'; })()",
       "ok"},
      {R"({"a":[1,2]})",
       R"(JSON.stringify(pm.response.json((k, v) => typeof v === "number" ? v * 10 : v)))",
       R"({"a":[10,20]})"},
      {R"(cb({"a":3}))", R"(JSON.stringify(pm.response.jsonp((k, v) => k === "a" ? v + 1 : v)))",
       R"({"a":4})"},
      {"{\"a\":\n x}", "pm.response.json()", "JSONError: Unexpected token 'x' at 2:2"},
      {"[1, \"\xC3\xA9\" ?]", "pm.response.json()", "JSONError: Unexpected token '?' at 1:9"},
      {"{\"a\":1", "pm.response.json()", "JSONError: Unexpected token at 1:7"},
  };
  for (const auto &c : cases) {
    ExchangeResponse res = json_response();
    res.body_text = c.body;
    res.size = res.body_text.size();
    // The expression is logged inside a try, so a value and a thrown error both come out as one
    // console line to compare with want.
    const ScriptRunResult r = run_on(build_res_object(res), ScriptSyntax::postman,
                                     std::string("try { console.log(") + c.code +
                                         "); } catch (e) { console.log(String(e)); }");
    ASSERT_EQ(r.error, std::nullopt) << c.body;
    EXPECT_EQ(r.console_lines, std::vector<std::string>{c.want}) << c.body;
  }
}

// The scripts of one chain share one kept parse, each call still its own objects: what one
// script changes, neither a later call nor a later scope sees.
TEST(ResponseBody, PostmanJsonGivesEveryScriptOfAChainItsOwnObjects) {
  // Every script of the chain runs this same text: it changes its own objects, then expects a new
  // call to give the original. A leak would show as a tag "x", the token "changed" or an empty
  // items array.
  const char *changes = R"(const a = pm.response.json(); const b = pm.response.json();
a.items[0].tags.push("x"); b.token = "changed"; pm.response.json().items.pop();
pm.test(pm.info.eventName + " apart", () => {
  pm.expect(pm.response.json()).to.eql({ items: [{ id: 7, tags: ["a"] }], token: "t1" });
});)";
  auto scope_of = [&](const std::vector<ScriptKind> &kinds) {
    ScriptScopeRecord scope;
    for (ScriptKind kind : kinds)
      scope.scripts.push_back(RuntimeScript{kind, changes, ScriptSyntax::postman});
    return scope;
  };
  // A single context serves all the scripts here, unlike run_on, which makes one per call.
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  const std::vector<ScriptScopeRecord> inherited = {scope_of({ScriptKind::tests}),
                                                    scope_of({ScriptKind::tests})};
  const ScriptRunResult result =
      run_post_response_chain(inherited, scope_of({ScriptKind::after_response, ScriptKind::tests}),
                              json_response(), selvor::RequestState{}, chain);
  // Two inherited scopes with one script each, then the two scripts of the last scope, each
  // registering one test.
  ASSERT_EQ(result.test_results.size(), 4u);
  for (const auto &t : result.test_results)
    EXPECT_TRUE(t.passed) << t.name << ": " << t.error.value_or("");
}

// The body and its alias `data` are one shared cell: a loop over the values once wrote each
// next value into that cell, which came to hold itself and overflowed the stack.
TEST(ResponseBody, ALoopOverTheResponseValuesLeavesThemAsTheyWere) {
  // n > 3 shows that the loop really went over the values; an empty loop would leave the body
  // intact too.
  expect_passed(run_on(build_res_object(json_response()), ScriptSyntax::scrivel,
                       R"(let n = 0;
for v in res.values() { n += 1; }
test("values", n > 3 && res.body.token == "t1" && res.data.token == "t1");)"),
                "values loop");
}

} // namespace

namespace {

// The run's text of the body is the response's own bytes: no script's reading or changing it
// copies or writes them, and nothing keeps them once the run's objects are gone.
TEST(ResponseBody, TheRunReadsTheResponsesOwnBytes) {
  const ExchangeResponse response = json_response();
  const auto block = response.body_text.share();
  // A copy in a string of its own: a view would follow any write to the bytes and compare equal to
  // itself.
  const std::string before(response.body_text.view());
  {
    // res lives in this inner block so that it is gone before the holders of the bytes are
    // counted.
    const Dynamic res = build_res_object(response);
    // Addresses are compared, not texts: equal text at another address would be a copy.
    EXPECT_EQ(res.as_map().find("text")->as_string().data(), response.body_text.data());
    struct Case {
      ScriptSyntax syntax;
      const char *code;
    };
    // Each script appends to or clears what it read, which must land in a value of its own.
    const Case cases[] = {
        {ScriptSyntax::scrivel, R"(let t = res.text; t += "!"; t.clear();
test("text", res.text.len() > 10 && res.body.token == "t1");)"},
        {ScriptSyntax::postman, R"(let t = pm.response.text(); t += "!";
let legacy = responseBody; legacy += "?";
pm.test("text", () => pm.expect(pm.response.text()).to.equal(responseBody));
pm.test("json", () => pm.expect(pm.response.json().token).to.equal("t1"));)"},
        {ScriptSyntax::bruno, R"(let t = res.getBody(); t.token += "!";
test("body", () => expect(res.getBody().token).to.equal("t1"));)"},
    };
    for (const Case &c : cases)
      expect_passed(run_on(res, c.syntax, c.code), c.code);
  }
  EXPECT_EQ(response.body_text.view(), before);
  // Counted after res is destroyed; one leftover holder would make it 3.
  EXPECT_EQ(block.use_count(), 2) << "the response and this test hold the bytes, nothing else";
}

} // namespace

namespace {

// Postman's jsonBody on the response: a path of the parsed body, then the value there.
TEST(ResponseBody, PostmanJsonBodyReadsAPathAndItsValue) {
  const auto run = run_script(R"(
pm.test("path", () => pm.response.to.have.jsonBody("items[0].id"));
pm.test("value", () => pm.response.to.have.jsonBody("token", "t1"));
pm.test("missing", () => pm.response.to.have.jsonBody("nope"));
pm.test("other value", () => pm.response.to.have.jsonBody("token", "t2"));
pm.test("no text", () => pm.response.to.have.jsonBody(5));
)",
                              ScriptKind::tests, nullptr, json_response(), ScriptSyntax::postman);
  // Each result becomes its name, plus the error if it failed, so one comparison covers order,
  // outcome and wording.
  std::vector<std::string> got;
  for (const auto &t : run.result.test_results)
    got.push_back(t.name + (t.passed ? "" : ": " + t.error.value_or("")));
  // "no text" stands without an error: jsonBody(5) passes. In the "missing" message each …(1)
  // stands for one member left out, the tags inside the item and the token outside it.
  const std::vector<std::string> want = {
      "path", "value",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
      "missing: AssertionError: expected { items: [ { id: 7, …(1) } ], …(1) } in response to "
      "contain property 'nope'",
      "other value: AssertionError: expected response body json at \"token\" to contain 't2' but "
      "got 't1'",
      "no text"};
  EXPECT_EQ(got, want);
}

} // namespace
