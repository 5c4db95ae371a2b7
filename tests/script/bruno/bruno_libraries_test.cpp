// The libraries Bruno scripts reach: chai's throw, satisfy and change, schema validation with
// its last errors, xml2js, csv-parse and querystring, as tests of Bruno scripts see them.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// Runs one script in Bruno syntax and flattens its outcome to text rows, so that a whole script is
// checked by one comparison of vectors. A missing, extra, renamed or reordered test then breaks
// the comparison just as a changed message does.
std::vector<std::string> rows(const std::string &code) {
  auto run = run_script(code, ScriptKind::tests, nullptr, std::nullopt, ScriptSyntax::bruno);
  std::vector<std::string> out;
  // The rows keep the order of test_results; nothing is sorted here. The expected lists in this
  // suite name failed tests ahead of passed ones, each group in script order, so a new failing
  // test belongs among the FAIL rows even when it is written last in the script. A failed test
  // without a message gives "FAIL name: " with nothing after the colon.
  for (const auto &t : run.result.test_results)
    out.push_back(t.passed ? "PASS " + t.name : "FAIL " + t.name + ": " + t.error.value_or(""));
  // An error outside the tests gets a row of its own at the end. No expected list holds an ERROR
  // row, so a script that breaks at top level, say in a require, cannot pass as one that merely
  // ran fewer tests.
  if (run.result.error)
    out.push_back("ERROR " + *run.result.error);
  return out;
}

TEST(BrunoLibraries, ChaiThrowSatisfyAndChange) {
  // Both directions of each assertion matter here. A plain Error is not a TypeError, so "wrong
  // type" fails, while the pattern \d+ finds 42 in the message. The satisfy callback returns true
  // for 1, so its negation fails, and o.n goes from 1 to 5, so "not change" fails. The messages
  // are compared to the letter, including "satisfy[Function]" without a space.
  EXPECT_EQ(rows(R"(
const o = { n: 1 };
test("type", function () { expect(function () { null.x; }).to.throw(TypeError); });
test("wrong type", function () { expect(function () { throw new Error("e"); }).to.throw(TypeError); });
test("regex", function () { expect(function () { throw new Error("code 42"); }).to.throw(/\d+/); });
test("not throw fails", function () { expect(function () { throw new Error("e"); }).to.not.throw(); });
test("not satisfy", function () { expect(1).to.not.satisfy(function (n) { return n === 1; }); });
test("not change", function () { expect(function () { o.n = 5; }).to.not.change(o, "n"); });
)"),
            (std::vector<std::string>{
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
                "FAIL wrong type: expected [Function] to throw 'TypeError' but 'Error: e' was "
                "thrown",
                "FAIL not throw fails: expected [Function] to not throw an error but 'Error: e' "
                "was thrown",
                "FAIL not satisfy: expected 1 to not satisfy[Function]",
                "FAIL not change: expected .n to not change", "PASS type", "PASS regex"}));
}

// Bruno's json words read any value; Postman's ask for a response (the chai cases hold those).
TEST(BrunoLibraries, JsonWordsReadAnyValue) {
  // The values are handed to expect directly, with no response involved. An object or an array
  // meets the json words and the bare text "x" fails both, each word with its own message. A
  // frozen object takes no new members, which is why it counts as not extensible.
  EXPECT_EQ(rows(R"(
test("body", function () { expect({ a: 1 }).to.have.jsonBody(); });
test("text body", function () { expect("x").to.have.jsonBody(); });
test("json", function () { expect([1]).to.be.json; });
test("text json", function () { expect("x").to.be.json; });
test("frozen", function () { expect(Object.freeze({})).to.not.be.extensible; });
)"),
            (std::vector<std::string>{"FAIL text body: expected body to be a JSON object or array",
                                      "FAIL text json: expected 'x' to be json", "PASS body",
                                      "PASS json", "PASS frozen"}));
}

// The counterpart of rows for scripts written straight in Scrivel syntax, where test takes a
// finished boolean instead of a function. It adds no ERROR row, so a script that stops early shows
// itself by the tests missing from the list.
std::vector<std::string> scrivel_rows(const std::string &code) {
  auto run = run_script(code, ScriptKind::tests, nullptr, std::nullopt, ScriptSyntax::scrivel);
  std::vector<std::string> out;
  for (const auto &t : run.result.test_results)
    out.push_back(t.passed ? "PASS " + t.name : "FAIL " + t.name + ": " + t.error.value_or(""));
  return out;
}

TEST(BrunoLibraries, SchemaErrorsBelongToTheirRun) {
  // The order of the script's lines matters, because the error functions read what the last
  // validation left behind. With true as third argument both faults are gathered, the missing a
  // and the number 5 in b, joined by a comma; with false "abc" breaks minLength and pattern yet
  // leaves one error. In [1, 2, 1, 1] the equal items sit at 0, 2 and 3: ajv names 2 and 3, tv4
  // names 0 and 2 first. The js delimiter is needed since the script itself contains a parenthesis
  // followed by a quote.
  EXPECT_EQ(scrivel_rows(R"js(
let ok = ajv_validate(#{ "type": "object", "required": ["a"], "properties": #{ "b": #{ "type": "string" } } }, #{ "b": 5 }, true);
test("invalid", !ok);
test("text", ajv_errors_text() == "data must have required property 'a', data/b must be string");
test("first only", !ajv_validate(#{ "minLength": 5, "pattern": "^x" }, "abc", false) && ajv_errors().len() == 1);
// After the plain validation each library reads its own errors: ajv one duplicate, tv4 every pair.
test("plain", !json_schema_valid([1, 2, 1, 1], #{ "uniqueItems": true }));
test("ajv view", ajv_errors_text() == "data must NOT have duplicate items (items ## 2 and 3 are identical)");
test("tv4 view", tv4_error().message == "Array items are not unique (indices 0 and 2)");
)js"),
            (std::vector<std::string>{"PASS invalid", "PASS text", "PASS first only", "PASS plain",
                                      "PASS ajv view", "PASS tv4 view"}));
  // A later run on the same thread reads no errors of the run before.
  EXPECT_EQ(scrivel_rows(R"(test("none", ajv_errors_text() == "No errors");)"),
            (std::vector<std::string>{"PASS none"}));
}

// The system's own validation fails on what either library refuses; tv4's keeps tv4's answer.
TEST(BrunoLibraries, OwnSchemaCheckRefusesWhatEitherLibraryRefuses) {
  // json_schema_valid and tv4_validate take the data first, ajv_validate the schema first. The
  // limit 5 refuses 5 itself when exclusive, and the schema false refuses any value. In floating
  // point 0.3 / 0.1 gives 2.9999999999999996, which must still count as the multiple 3, whereas 7
  // / 2 = 3.5 must not pass. The last test shows why both libraries are needed: tv4 alone accepts
  // 7 against const 5.
  EXPECT_EQ(scrivel_rows(R"(
test("const", !json_schema_valid(7, #{ "const": 5 }));
test("false schema", !json_schema_valid(5, false));
test("exclusive limit", !json_schema_valid(5, #{ "exclusiveMaximum": 5 }));
test("required", !json_schema_valid(#{ "a": 1 }, #{ "required": ["a", "b"] }));
test("float quotient", json_schema_valid(0.3, #{ "multipleOf": 0.1 }));
test("not a multiple", !json_schema_valid(7, #{ "multipleOf": 2 }));
test("met", json_schema_valid(5, #{ "type": "integer", "exclusiveMaximum": 6, "const": 5 }));
test("tv4 knows no const", tv4_validate(7, #{ "const": 5 }));
)"),
            (std::vector<std::string>{"PASS const", "PASS false schema", "PASS exclusive limit",
                                      "PASS required", "PASS float quotient", "PASS not a multiple",
                                      "PASS met", "PASS tv4 knows no const"}));
}

// An instance is validated by the members JavaScript lists: no class markers, no methods.
TEST(BrunoLibraries, SchemaFunctionsSeeAnInstanceByItsOwnMembers) {
  // The constructor sets a, so the instance has one member of its own. The schema allows a and
  // nothing else, at most one property, so a class marker or the method m counted as a property
  // would make the validation fail. "nested" puts the instance inside an object inside an array,
  // so the filtering has to reach below the top level. A plain object gets no such filtering: a
  // and the function f make two properties, and maxProperties 1 refuses them.
  EXPECT_EQ(scrivel_rows(R"(
let P = js_class(#{ "__js_name": "P", "__js_parent": (), "__js_ctor": || { this.a = 1 },
  "__js_fields": (), "__js_proto": #{ "m": || 1 } });
let s = #{ "type": "object", "additionalProperties": false, "properties": #{ "a": #{} },
  "maxProperties": 1 };
test("own check", json_schema_valid(js_new(P, []), s));
test("tv4", tv4_validate(js_new(P, []), s));
test("ajv", ajv_validate(s, js_new(P, []), true));
test("nested", tv4_validate_result([#{ "p": js_new(P, []) }],
  #{ "items": #{ "properties": #{ "p": s } } }, false).valid);
test("function member of a plain object counts", !json_schema_valid(#{ "a": 1, "f": || 1 },
  #{ "maxProperties": 1 }));
)"),
            (std::vector<std::string>{"PASS own check", "PASS tv4", "PASS ajv", "PASS nested",
                                      "PASS function member of a plain object counts"}));
}

// jsonSchema's options: strict (on unless turned off) refuses unknown keywords whatever `not`
// says; coerceTypes validates the data as ajv turns it. Formats are checked.
TEST(BrunoLibraries, JsonSchemaStrictAndCoerceTypes) {
  // The unknown keyword foo is what strict mode trips over. It is an error of compiling, so
  // "strict" fails although the assertion is negated. Both 0 and null turn strict off, which lets
  // the other tests share the schema. The text "5" is no integer until coerceTypes turns it into
  // 5. A type named "text" is refused while compiling, before the data is looked at, and so yields
  // no list of validation errors.
  EXPECT_EQ(rows(R"(
const schema = { type: "object", properties: { n: { type: "integer" } }, foo: 1 };
test("strict", function () { expect({ n: 1 }).to.not.jsonSchema(schema); });
test("strict off", function () { expect({ n: 1 }).to.jsonSchema(schema, { strict: 0 }); });
test("text stays text", function () { expect({ n: "5" }).to.jsonSchema(schema, { strict: false }); });
test("coerced", function () { expect({ n: "5" }).to.jsonSchema(schema, { strict: null, coerceTypes: true }); });
test("bad type", function () { expect(1).to.jsonSchema({ type: "text" }); });
test("format", function () { expect({ e: "nope" }).to.jsonSchema({ properties: { e: { format: "email" } } }); });
test("format met", function () { expect({ e: "a@b.co" }).to.jsonSchema({ properties: { e: { format: "email" } } }); });
)"),
            (std::vector<std::string>{
                "FAIL strict: JSON schema compile error: strict mode: unknown keyword: \"foo\"",
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
                "FAIL text stays text: expected {\"n\":\"5\"} to match JSON schema, validation "
                "errors: [{\"instancePath\":\"/n\",\"schemaPath\":\"#/properties/n/type\","
                "\"keyword\":\"type\",\"params\":{\"type\":\"integer\"},\"message\":\"must be "
                "integer\"}]",
                "FAIL bad type: JSON schema compile error: schema is invalid: data/type must be "
                "equal to one of the allowed values",
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
                "FAIL format: expected {\"e\":\"nope\"} to match JSON schema, validation "
                "errors: [{\"instancePath\":\"/e\",\"schemaPath\":\"#/properties/e/format\","
                "\"keyword\":\"format\",\"params\":{\"format\":\"email\"},\"message\":\"must "
                "match format \\\"email\\\"\"}]",
                "PASS strict off", "PASS coerced", "PASS format met"}));
}

// The runner's ajv 8 is in strict mode: compiling a schema logs its strictTypes warnings, in
// ajv's order and words (as ajv 8.21 wrote them for these schemas), once for a schema.
TEST(BrunoLibraries, AjvStrictTypesWarnOnTheConsole) {
  // Each case holds one aspect of the warnings. A schema's own missing types come before those of
  // its subschemas, and a type given outside is inherited by allOf and anyOf. An integer fits
  // within number but not the reverse, and a union with null is accepted. A definition without
  // references of its own is inlined, so x used twice warns twice and the unused y stays silent;
  // once x holds a $ref it is compiled apart, warns once and calls itself "#".
  const struct {
    // JavaScript source, not JSON: it is pasted behind "const schema = ", so keys may stand
    // without quotes.
    const char *schema;
    // The warnings in the order they are logged, without the prefix and suffix common to them all.
    // An empty list means that the schema must compile in silence.
    std::vector<std::string> lines;
  } cases[] = {
      {R"({ type: "array", properties: { items: { type: "string" } } })",
       {R"(missing type "object" for keyword "properties" at "#")"}},
      {R"({ type: "object", required: ["a"], properties: { a: { type: "integer", minimum: 1 } } })",
       {}},
      {R"({ properties: { a: {} }, required: ["a"], minimum: 1, items: {}, maxLength: 3 })",
       {R"(missing type "number" for keyword "minimum" at "#")",
        R"(missing type "string" for keyword "maxLength" at "#")",
        R"(missing type "object" for keyword "required" at "#")",
        R"(missing type "object" for keyword "properties" at "#")",
        R"(missing type "array" for keyword "items" at "#")"}},
      {R"({ allOf: [{ minimum: 1 }], items: { minimum: 1 }, properties: { a: { minimum: 1 } },
            additionalProperties: { minimum: 1 }, anyOf: [{ minimum: 1 }], not: { minimum: 1 },
            propertyNames: { minimum: 1 }, contains: { minimum: 1 } })",
       {R"(missing type "object" for keyword "propertyNames" at "#")",
        R"(missing type "object" for keyword "additionalProperties" at "#")",
        R"(missing type "object" for keyword "properties" at "#")",
        R"(missing type "array" for keyword "items" at "#")",
        R"(missing type "array" for keyword "contains" at "#")",
        R"(missing type "number" for keyword "minimum" at "#/not")",
        R"(missing type "number" for keyword "minimum" at "#/anyOf/0")",
        R"(missing type "number" for keyword "minimum" at "#/allOf/0")",
        R"(missing type "number" for keyword "minimum" at "#/items")",
        R"(missing type "number" for keyword "minimum" at "#/contains")",
        R"(missing type "number" for keyword "minimum" at "#/propertyNames")",
        R"(missing type "number" for keyword "minimum" at "#/additionalProperties")",
        R"(missing type "number" for keyword "minimum" at "#/properties/a")"}},
      {R"({ type: ["string", "number"], minLength: 1 })",
       {R"(use allowUnionTypes to allow union type keyword at "#")"}},
      {R"({ type: ["object", "null"], properties: {} })", {}},
      {R"({ type: "object", allOf: [{ properties: {} }, { type: "string" }] })",
       {R"(type "string" not allowed by context "object" at "#/allOf/1")"}},
      {R"({ type: "number", allOf: [{ type: "integer", anyOf: [{ type: "number" }] }] })",
       {R"(type "number" not allowed by context "integer" at "#/allOf/0/anyOf/0")"}},
      {R"({ type: "object", definitions: { x: { properties: {} }, y: { properties: {} } },
            properties: { a: { $ref: "#/definitions/x" }, b: { $ref: "#/definitions/x" } } })",
       {R"(missing type "object" for keyword "properties" at "#/definitions/x")",
        R"(missing type "object" for keyword "properties" at "#/definitions/x")"}},
      {R"({ type: "object", definitions: { x: { properties: { c: { $ref: "#/definitions/y" } } },
            y: { minimum: 1 } }, properties: { a: { $ref: "#/definitions/x" },
            b: { $ref: "#/definitions/x" } } })",
       {R"(missing type "object" for keyword "properties" at "#")",
        R"(missing type "number" for keyword "minimum" at "#/definitions/y")"}},
      {R"({ $id: "http://e/x", properties: {} })",
       {R"(missing type "object" for keyword "properties" at "http://e/x#")"}},
      {R"({ if: { properties: {} }, then: { required: [] }, else: { minimum: 1 } })",
       {R"(missing type "object" for keyword "properties" at "#/if")",
        R"(missing type "object" for keyword "required" at "#/then")",
        R"(missing type "number" for keyword "minimum" at "#/else")"}},
  };
  // The schema is kept in one constant because ajv caches compiled schemas by the object itself; a
  // second literal with the same text would be compiled, and warned about, again. The data given
  // to the validators, {}, [] and 1, need not fit, since the results are not looked at.
  for (const auto &c : cases) {
    // Compiled, validated twice and validated again through ajv.validate: one compile.
    const auto run = run_script("const Ajv = require('ajv');\nconst ajv = new Ajv();\n"
                                "const schema = " +
                                    std::string(c.schema) +
                                    ";\nconst validate = ajv.compile(schema);\nvalidate({});\n"
                                    "validate([]);\najv.validate(schema, 1);\n",
                                ScriptKind::tests, nullptr, std::nullopt, ScriptSyntax::bruno);
    // Needed beside the console check: for the cases without warnings, a script that failed before
    // compiling would log nothing too and look right. The schema is printed because the loop goes
    // on after a failure.
    EXPECT_EQ(first_error(run), "") << c.schema;
    std::vector<std::string> expected;
    for (const std::string &line : c.lines)
      expected.push_back("[WARN] strict mode: " + line + " (strictTypes)");
    // Compares the whole console, so a repeated warning, a stray line or a changed order fails as
    // well as a missing one.
    EXPECT_EQ(run.result.console_lines, expected) << c.schema;
  }
  // newman's ajv 6 has no strict mode.
  const auto newman = run_script("const Ajv = require('ajv');\nnew Ajv().validate({ type: "
                                 "\"array\", properties: {} }, []);",
                                 ScriptKind::tests, nullptr, std::nullopt, ScriptSyntax::postman);
  // Without this an empty console could also mean that the script never got as far as validating.
  EXPECT_EQ(first_error(newman), "");
  // The same pairing, type "array" with properties, does warn in the first case of the table
  // above, so the silence here comes from the syntax the script runs under.
  EXPECT_EQ(newman.result.console_lines, std::vector<std::string>{});
}

// Each library is reached through require by the name scripts use, csv-parse by its lib/sync path.
// The script is a raw string, so the \n in the csv text arrives as a JavaScript escape and becomes
// a line break only there.
TEST(BrunoLibraries, XmlCsvAndQueryStrings) {
  // parseString has to call back before it returns, for "bad xml" reads failure on the very next
  // line. Attributes sit under $ and repeated elements become an array, so b is ["t", "u"]. With
  // columns on, the first csv line gives the keys and the values stay text: "1", not 1. In the
  // query string the repeated a is gathered into an array, the single b stays a string and %20 is
  // decoded to a space.
  EXPECT_EQ(rows(R"(
const xml2js = require("xml2js");
const parse = require("csv-parse/lib/sync");
const qs = require("querystring");
let doc;
xml2js.parseString("<a x='1'><b>t</b><b>u</b></a>", function (err, r) { doc = r; });
test("xml", function () { expect(doc.a.$.x).to.equal("1"); expect(doc.a.b).to.eql(["t", "u"]); });
test("bad xml", function () {
  let failure;
  xml2js.parseString("<a>", function (err) { failure = err; });
  expect(String(failure)).to.contain("Unclosed root tag");
});
test("csv", function () { expect(parse("a,b\n1,2", { columns: true })).to.eql([{ a: "1", b: "2" }]); });
test("qs", function () { expect(qs.parse("a=1&a=2&b=x%20y")).to.eql({ a: ["1", "2"], b: "x y" }); });
)"),
            (std::vector<std::string>{"PASS xml", "PASS bad xml", "PASS csv", "PASS qs"}));
}

// bru's require("atob") and require("btoa") are the functions of the same names.
TEST(BrunoLibraries, AtobAndBtoaModulesAreFunctions) {
  // btoa takes one byte for each character: "Äö" is C4 F6 and gives "xPY=", where UTF-8 would make
  // four bytes and a longer text. A number is turned into text first, so 12 is encoded as the
  // characters "12", giving "MTI=". "inline" sends ff, the highest value that fits one byte, there
  // and back, and calls the modules straight from require.
  EXPECT_EQ(rows(R"(
const decode = require("atob");
const encode = require("btoa");
test("decode", function () { expect(decode("aGk=")).to.equal("hi"); expect(typeof decode).to.equal("function"); });
test("encode", function () { expect(encode("Äö")).to.equal("xPY="); expect(encode(12)).to.equal("MTI="); });
test("inline", function () { expect(require("atob")(require("btoa")("\u00ff"))).to.equal("\u00ff"); });
)"),
            (std::vector<std::string>{"PASS decode", "PASS encode", "PASS inline"}));
}

TEST(BrunoLibraries, AxiosCallsAreHttpRequestDescriptions) {
  // The arguments are url, method, data and config. For the GET the whole map is compared, so an
  // absent body or config must leave no key behind, not even an empty one. For the POST the data
  // goes under data and the headers are taken over from the config, while timeout is dropped.
  EXPECT_EQ(scrivel_rows(R"(
let get = axios_spec("https://h/x", "GET", (), ());
test("get", get == #{ "url": "https://h/x", "method": "GET" });
let post = axios_spec("https://h/x", "POST", #{ "a": 1 }, #{ "headers": #{ "X-A": "1" }, "timeout": 5 });
test("post", post.data.a == 1 && post.headers["X-A"] == "1" && !("timeout" in post));
)"),
            (std::vector<std::string>{"PASS get", "PASS post"}));
}

} // namespace

// The Bruno runner's sandbox carries faker: the members collections use give values of faker's
// kinds within the bounds asked; one that is not carried fails naming itself. newman's
// sandbox has no faker.
TEST(BrunoLibraries, FakerGivesTheMembersCollectionsUse) {
  // The values are random, so the tests check bounds and shapes; min and max both 7 leave a single
  // possible answer. A bare number means an exact count for words but the upper bound for int,
  // which starts at 0. future lies at least 1000 ms after its reference date and at most years
  // times 365 days, so 0.001 years from 0 ends at 31536000 ms. The clock is read before and after
  // the call to bracket the moment faker uses. future(5) must not be read as five years.
  EXPECT_EQ(rows(R"(
const { faker } = require('@faker-js/faker');
test("words", function () {
  const n = faker.word.words({ count: { min: 1, max: 5 } }).split(" ").length;
  expect(n).to.be.within(1, 5);
  expect(faker.word.words(3).split(" ")).to.have.lengthOf(3);
});
test("int", function () {
  const n = faker.number.int({ min: -500, max: -1 });
  expect(Number.isInteger(n)).to.equal(true);
  expect(n).to.be.within(-500, -1);
  expect(faker.number.int(2)).to.be.within(0, 2);
});
test("texts", function () {
  expect(faker.internet.email()).to.include("@");
  expect(faker.person.fullName()).to.be.a("string").and.not.empty;
  expect(faker.string.uuid()).to.match(/^[0-9a-f-]{36}$/);
  expect(faker.string.numeric({ length: 4 })).to.match(/^\d{4}$/);
  expect(faker.helpers.arrayElement(["only"])).to.equal("only");
  expect(faker.location.latitude()).to.be.a("number");
});
test("as values", function () {
  const pick = faker.string.alpha;
  expect(pick(6)).to.have.lengthOf(6);
  expect(typeof faker.number.int).to.equal("function");
  expect(require('@faker-js/faker').faker.number.int({ min: 7, max: 7 })).to.equal(7);
});
test("future", function () {
  const year = 365 * 24 * 3600 * 1000;
  const before = Date.now();
  const d = faker.date.future();
  expect(d instanceof Date).to.equal(true);
  expect(d.getTime()).to.be.within(before + 1000, Date.now() + year);
  const ref = new Date("2020-01-01T00:00:00Z");
  expect(faker.date.future({ years: 2, refDate: ref }).getTime())
    .to.be.within(ref.getTime() + 1000, ref.getTime() + 2 * year);
  expect(faker.date.future({ years: 1, refDate: "2020-01-01T00:00:00Z" }).toISOString().split("T")[0])
    .to.match(/^20(20|21)-\d\d-\d\d$/);
  expect(faker.date.future({ years: 0.001, refDate: 0 }).getTime()).to.be.within(1000, year / 1000);
  expect(faker.date.future(5).getTime()).to.be.below(Date.now() + year + 1000);
});
test("future of no years", function () { faker.date.future({ years: 0 }); });
test("future of no date", function () { faker.date.future({ refDate: "nope" }); });
test("not carried", function () { faker.date.past(); });
)"),
            (std::vector<std::string>{
                "FAIL future of no years: Years must be greater than 0.",
                "FAIL future of no date: Invalid refDate date: nope",
                "FAIL not carried: faker.date.past is not supported in Selvor's scripts",
                "PASS words", "PASS int", "PASS texts", "PASS as values", "PASS future"}));
  // The require stands at top level, outside any test, so its failure is an error of the script
  // and not of a test.
  const auto newman = run_script("const { faker } = require('@faker-js/faker');", ScriptKind::tests,
                                 nullptr, std::nullopt, ScriptSyntax::postman);
  // Only the presence of an error is checked, which leaves its wording free to change.
  EXPECT_NE(first_error(newman), "");
}
