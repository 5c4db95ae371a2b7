// Postman test scripts judged as chai 4.4.1 judges them: each NAME.js in the folder has
// NAME.out, the "PASS name" and "FAIL name: message" lines generate.sh takes from chai;
// NAME.kept.out, where present, the lines of Selvor's own rule (see generate.sh).
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

fs::path cases_folder() { return fs::path(SELVOR_FIXTURES_DIR) / "script" / "chai"; }

class ChaiCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ChaiCase, JudgesAsChaiDoes) {
  const std::string code = read_fixture(cases_folder() / (GetParam() + ".js"));
  const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  std::vector<std::string> got;
  for (const auto &row : run.result.test_results)
    got.push_back(row.passed ? "PASS " + row.name
                             : "FAIL " + row.name + ": " + row.error.value_or(""));
  fs::path expected = cases_folder() / (GetParam() + ".kept.out");
  if (!fs::exists(expected))
    expected = cases_folder() / (GetParam() + ".out");
  const auto want = lines_of(read_fixture(expected));
  ASSERT_EQ(got.size(), want.size()) << run.result.error.value_or("");
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[i], want[i]);
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(cases_folder()))
    if (entry.path().extension() == ".js")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bruno's expect evaluates its subject before a matcher's argument too, as the Bruno runner
// does (bruno/NAME.out is what it logs).
TEST(BrunoChai, SubjectComesBeforeTheMatchersArgument) {
  const fs::path folder = cases_folder() / "bruno";
  const ScriptRun run = run_script(read_fixture(folder / "argument_order.js"), ScriptKind::tests,
                                   nullptr, {}, ScriptSyntax::bruno);
  EXPECT_EQ(run.result.error.value_or(""), "");
  EXPECT_EQ(run.result.console_lines, lines_of(read_fixture(folder / "argument_order.out")));
}

// ajv 6 reports a missing required property whose `properties` schema has rules after the
// others, in the order of `properties` (a `false` one twice). The lines are newman 6.2.2's.
TEST(PostmanJsonSchema, MissingRequiredPropertiesComeInAjv6Order) {
  const ScriptRun run = run_script(R"(
pm.test("order", () => { pm.expect({}).to.have.jsonSchema({ type: "object", properties: { d: { description: "x" }, c: { $comment: "x" }, f: false, t: true, r: { $ref: "#/definitions/q" }, e: { additionalItems: false } }, definitions: { q: {} }, required: ["r", "c", "d", "f", "t", "e", "z"] }); });
pm.test("nested", () => { pm.expect({ b: {} }).to.have.jsonSchema({ properties: { b: { properties: { x: { type: "string" }, y: {} }, required: ["x", "y"] } } }); });
pm.test("additional", () => { pm.expect({ ok: true, "a-b": 1, id: "x" }).to.have.jsonSchema({ type: "object", properties: { id: { type: "integer" }, email: { type: "string" } }, required: ["id", "email"], additionalProperties: false }); });
pm.test("data keys", () => { pm.expect({ extra: { "1": 2 }, p1: "x" }).to.have.jsonSchema({ properties: { id: { type: "integer" } }, patternProperties: { "^p": { type: "number" } }, additionalProperties: { additionalProperties: { type: "string" } }, required: ["id"] }); });
pm.test("not an object", () => { pm.expect({ k: 1, j: 2 }).to.have.jsonSchema({ type: "array", properties: { id: { type: "string" }, n: {} }, required: ["n", "id"], additionalProperties: false }); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  ASSERT_EQ(run.result.test_results.size(), 5u);
  const std::string head =
      "AssertionError: expected data to satisfy schema but found following errors: \n";
  EXPECT_EQ(run.result.test_results[0].error.value_or(""),
            head + "data should have required property 'd', data should have required property "
                   "'f', data should have required property 't', data should have required "
                   "property 'e', data should have required property 'z', data should have "
                   "required property 'c', data should have required property 'f', data should "
                   "have required property 'r'");
  EXPECT_EQ(run.result.test_results[1].error.value_or(""),
            head + "data.b should have required property 'y', data.b should have required "
                   "property 'x'");
  // The properties pass checks the additional properties first; a key the schema does not
  // name is written as ajv 6's code reads it at run time.
  EXPECT_EQ(run.result.test_results[2].error.value_or(""),
            head + "data should NOT have additional properties, data should NOT have additional "
                   "properties, data.id should be integer, data should have required property "
                   "'email'");
  EXPECT_EQ(run.result.test_results[3].error.value_or(""),
            head + "data['extra']['1'] should be string, data should have required property "
                   "'id', data['p1'] should be number");
  // A value of another type: the type first, then the properties pass in order.
  EXPECT_EQ(run.result.test_results[4].error.value_or(""),
            head + "data should be array, data should have required property 'n', data should "
                   "NOT have additional properties, data should NOT have additional properties, "
                   "data should have required property 'id'");
}

// Postman's jsonSchema lists every error as ajv 6 names its path: a key that is no identifier
// stands in quotes between brackets. The lines are newman 6.2.2's.
TEST(PostmanJsonSchema, ErrorPathsReadAsNewmanPrintsThem) {
  const ScriptRun run = run_script(R"(
pm.test("paths", () => { pm.expect({ items: [{ "a-b": 1, "it's": 2, ok: 3 }] }).to.have.jsonSchema({
  type: "object", properties: { items: { type: "array", items: { type: "object", properties: {
    "a-b": { type: "string" }, "it's": { type: "string" }, ok: { type: "string" } } } } } }); });
pm.test("format", () => { pm.expect({ e: "nope" }).to.have.jsonSchema({ properties: { e: { format: "email" } } }); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  ASSERT_EQ(run.result.test_results.size(), 2u);
  EXPECT_EQ(run.result.test_results[0].error.value_or(""),
            "AssertionError: expected data to satisfy schema but found following errors: \n"
            "data.items[0]['a-b'] should be string, data.items[0]['it\\'s'] should be string, "
            "data.items[0].ok should be string");
  EXPECT_EQ(run.result.test_results[1].error.value_or(""),
            "AssertionError: expected data to satisfy schema but found following errors: \n"
            "data.e should match format \"email\"");
}

// The subject is validated as its JSON form: a Date is its ISO text and NaN is null.
TEST(PostmanJsonSchema, TheSubjectIsValidatedAsItsJson) {
  const ScriptRun run = run_script(R"(
pm.test("date", () => { pm.expect(new Date(0)).to.have.jsonSchema({ type: "number" }); });
pm.test("date text", () => { pm.expect(new Date(0)).to.have.jsonSchema({ type: "string" }); });
pm.test("NaN", () => { pm.expect([NaN]).to.have.jsonSchema({ items: { type: "number" } }); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  std::vector<std::string> got;
  for (const auto &row : run.result.test_results)
    got.push_back(row.passed ? "PASS " + row.name
                             : "FAIL " + row.name + ": " + row.error.value_or(""));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "FAIL date: AssertionError: expected data to satisfy schema but found "
                     "following errors: \ndata should be number",
                     "PASS date text",
                     "FAIL NaN: AssertionError: expected data to satisfy schema but found "
                     "following errors: \ndata[0] should be number"}));
}

// body(pattern) searches the body text, as newman's sandbox does; the texts are its.
TEST(PostmanResponseBody, APatternIsSearchedForInTheBodyText) {
  const ScriptRun run = run_script(R"(
pm.test("found", () => { pm.response.to.have.body(/"ok"/); });
pm.test("found ignoring case", () => { pm.response.to.have.body(/OK/i); });
pm.test("missing", () => { pm.response.to.have.body(/nomatch/); });
pm.test("not", () => { pm.response.to.not.have.body(/ok/); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  std::vector<std::string> got;
  for (const auto &row : run.result.test_results)
    got.push_back(row.passed ? "PASS " + row.name
                             : "FAIL " + row.name + ": " + row.error.value_or(""));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "PASS found", "PASS found ignoring case",
                     "FAIL missing: AssertionError: expected response body text to match "
                     "/nomatch/ but got '{\"ok\":true}'",
                     "FAIL not: AssertionError: expected response body text '{\"ok\":true}' to "
                     "not match /ok/"}));
}

// A Postman object has a property when it reads as a value: with no response, pm.response's
// code reads undefined and is missing, though it is one of its keys.
TEST(PostmanObjectProperties, APropertyThatReadsUndefinedIsMissing) {
  selvor::script::ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  const selvor::RuntimeScript script{ScriptKind::tests, R"(
console.log(Object.keys(pm.response).includes("code"));
pm.test("code", () => { pm.expect(pm.response).to.have.property("code"); });
pm.test("not code", () => { pm.expect(pm.response).to.not.have.property("code"); });
)",
                                     ScriptSyntax::postman};
  const auto outcome =
      selvor::script::run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  EXPECT_EQ(outcome.result.console_lines, std::vector<std::string>{"true"});
  ASSERT_EQ(outcome.result.test_results.size(), 2u);
  EXPECT_FALSE(outcome.result.test_results[0].passed);
  EXPECT_TRUE(outcome.result.test_results[1].passed)
      << outcome.result.test_results[1].error.value_or("");
}

std::vector<std::string> row_lines(const ScriptRun &run) {
  std::vector<std::string> got;
  for (const auto &row : run.result.test_results)
    got.push_back(row.passed ? "PASS " + row.name
                             : "FAIL " + row.name + ": " + row.error.value_or(""));
  return got;
}

// newman's JSON.parse throws its JSONError, a SyntaxError; a Date is an object, truthy even at
// the epoch. The lines are newman 6.2.2's.
TEST(PostmanChai, JsonErrorsAreSyntaxErrorsAndDatesAreObjects) {
  const ScriptRun run = run_script(R"(
pm.test("throw", () => { pm.expect(() => JSON.parse("{")).to.throw(SyntaxError); });
pm.test("not throw", () => { pm.expect(() => JSON.parse("{")).to.not.throw(SyntaxError); });
pm.test("other class", () => { pm.expect(() => JSON.parse("{")).to.throw(RangeError); });
pm.test("date", () => { pm.expect(new Date(0)).to.be.a("date"); });
pm.test("epoch ok", () => { pm.expect(new Date(0)).to.be.ok; });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  const std::string thrown = "AssertionError: expected [Function] to ";
  EXPECT_EQ(row_lines(run),
            (std::vector<std::string>{
                "PASS throw",
                "FAIL not throw: " + thrown +
                    "not throw 'SyntaxError' but 'JSONError: Unexpected end of input at…' was "
                    "thrown",
                "FAIL other class: " + thrown +
                    "throw 'RangeError' but 'JSONError: Unexpected end of input at…' was thrown",
                "PASS date", "PASS epoch ok"}));
}

// Bruno's global assert is chai's, whose isNull and isNotNull are equal(null); the errors chai
// meets read as the Bruno runner's engine words them. The lines are the Bruno runner's.
TEST(BrunoChai, AssertAndEngineTextsReadAsTheBrunoRunnerPrintsThem) {
  const ScriptRun run = run_script(R"(
test("isNull", function () { assert.isNull("a"); });
test("isNotNull", function () { assert.isNotNull(null, "m"); });
test("respondTo undefined", function () { expect(undefined).to.respondTo("x"); });
test("empty reduce", function () { expect(() => [].reduce((a, b) => a)).to.throw("boom"); });
test("undeclared name", function () { expect(() => undefinedName + 1).to.throw(TypeError); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  const std::vector<std::string> got = row_lines(run);
  const std::string thrown = "expected [Function] to throw ";
  EXPECT_EQ(got,
            (std::vector<std::string>{
                "FAIL isNull: expected 'a' to equal null",
                "FAIL isNotNull: m: expected null to not equal null",
                "FAIL respondTo undefined: cannot read property of undefined",
                "FAIL empty reduce: " + thrown + "error including 'boom' but got 'empty array'",
                "FAIL undeclared name: " + thrown +
                    R"('TypeError' but 'ReferenceError: \'undefinedName\' is …' was thrown)"}));
}

// A JSON text Bruno's JSON.parse cannot read fails in its sandbox's words, which a test's
// to.throw quotes: the token met, no position. The lines are the Bruno runner 4.3.0's.
TEST(BrunoChai, JsonReaderFailuresReadAsTheBrunoRunnerWordsThem) {
  const ScriptRun run = run_script(R"(
test("quoted", function () { expect(() => JSON.parse("{bad")).to.throw("out of range"); });
test("cut word", function () { expect(() => JSON.parse("tru")).to.throw("#"); });
test("cut null", function () { expect(() => JSON.parse("nul")).to.throw("#"); });
test("exponent", function () { expect(() => JSON.parse("1e")).to.throw("#"); });
test("after comma", function () { expect(() => JSON.parse("[1,")).to.throw("#"); });
test("no value", function () { expect(() => JSON.parse('{"a":}')).to.throw("#"); });
test("quote key", function () { expect(() => JSON.parse("{'a':1}")).to.throw("#"); });
test("open list", function () { expect(() => JSON.parse("[1, 2")).to.throw("#"); });
test("open object", function () { expect(() => JSON.parse("{")).to.throw("#"); });
test("open key", function () { expect(() => JSON.parse('{"a"')).to.throw("#"); });
test("open value", function () { expect(() => JSON.parse('{"a":"x"')).to.throw("#"); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  const std::string thrown = "expected [Function] to throw error including ";
  EXPECT_EQ(row_lines(run),
            (std::vector<std::string>{
                "FAIL quoted: " + thrown + "'out of range' but got 'expecting property name'",
                "FAIL cut word: " + thrown + R"('#' but got 'unexpected token: \'tru\'')",
                "FAIL cut null: " + thrown + R"('#' but got 'unexpected token: \'nul\'')",
                "FAIL exponent: " + thrown + "'#' but got 'Exponent part is missing a number'",
                "FAIL after comma: " + thrown + "'#' but got 'Unexpected end of JSON input'",
                "FAIL no value: " + thrown + R"('#' but got 'unexpected token: \'}\'')",
                "FAIL quote key: " + thrown + "'#' but got 'expecting property name'",
                "FAIL open list: " + thrown + R"('#' but got 'expecting \']\'')",
                "FAIL open object: " + thrown + "'#' but got 'expecting property name'",
                "FAIL open key: " + thrown + R"('#' but got 'expecting \':\'')",
                "FAIL open value: " + thrown + R"('#' but got 'expecting \'}\'')"}));
}

// Bruno's words as the Bruno runner 4.3.0 reports them: keys of null fail as its sandbox's
// Object.keys does, and jsonSchema shows the subject as JSON.stringify writes it and validates
// its JSON form (a subject with no JSON text is shown as the empty text).
TEST(BrunoChai, KeysAndJsonSchemaSubjects) {
  const ScriptRun run = run_script(R"(
test("null keys", function () { expect(null).to.include.deep.keys({ a: 1 }); });
test("undefined not keys", function () { expect(undefined).to.not.have.deep.keys("a", "b"); });
test("set", function () { expect(new Set([1, 2])).to.have.jsonSchema({ type: "string" }); });
test("NaN", function () { expect([NaN]).to.have.jsonSchema({ type: "array", items: { type: "number" } }); });
test("undefined", function () { expect(undefined).to.have.jsonSchema({ type: "string" }); });
test("unique", function () { expect([0, -0]).to.have.jsonSchema({ items: { type: "number" }, uniqueItems: true }); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  const std::string type_error = R"([{"instancePath":"","schemaPath":"#/type","keyword":"type",)"
                                 R"("params":{"type":"string"},"message":"must be string"}])";
  const std::string item_error = R"([{"instancePath":"/0","schemaPath":"#/items/type",)"
                                 R"("keyword":"type","params":{"type":"number"},)"
                                 R"("message":"must be number"}])";
  // Items of a scalar type: ajv pairs the earlier index with the nearest later one.
  const std::string unique_error = R"([{"instancePath":"","schemaPath":"#/uniqueItems",)"
                                   R"("keyword":"uniqueItems","params":{"i":0,"j":1},)"
                                   R"x("message":"must NOT have duplicate items (items ## 1 and )x"
                                   R"x(0 are identical)"}])x";
  EXPECT_EQ(
      row_lines(run),
      (std::vector<std::string>{
          "FAIL null keys: cannot convert to object",
          "FAIL undefined not keys: cannot convert to object",
          "FAIL set: expected {} to match JSON schema, validation errors: " + type_error,
          "FAIL NaN: expected [null] to match JSON schema, validation errors: " + item_error,
          "FAIL undefined: expected  to match JSON schema, validation errors: " + type_error,
          "FAIL unique: expected [0,0] to match JSON schema, validation errors: " + unique_error}));
}

// A function that is not a number is written as String() writes it, with the name the script
// gave it (its source text is not kept).
TEST(ChaiNumberWords, AFunctionSubjectIsWrittenWithItsName) {
  const ScriptRun run = run_script(R"(
pm.test("within", () => { pm.expect(function f() {}, "m").to.be.within(0, 2); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(run),
            std::vector<std::string>{"FAIL within: AssertionError: m: expected function f() { "
                                     "[native code] } to be a number or a date"});
}

// In chai's messages a response is a PostmanResponse of newman's ten members, cut as chai
// cuts a long value.
TEST(PostmanResponseDisplay, AResponseShowsAsPostmanResponse) {
  selvor::script::ExchangeResponse r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}};
  r.body_text = R"({"a":1})";
  r.size = r.body_text.size();
  const ScriptRun run = run_script(R"(
pm.test("code", () => { pm.expect(pm.response).to.have.property("code", 201); });
)",
                                   ScriptKind::tests, nullptr, r, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(run), std::vector<std::string>{
                                "FAIL code: AssertionError: expected PostmanResponse{ …(10) } to "
                                "have property 'code' of 201, but got 200"});
}

// Where Selvor's chai keeps its own rule rather than chai 4.4.1's: an array in a text names its
// undefined and null elements, a length is a number or none, a watched value without a
// property comes only from a function (any other target is refused first).
TEST(ChaiOwnRules, TextsLengthsAndWatchedValues) {
  const ScriptRun run = run_script(R"(
pm.test("array message", () => { pm.expect(0).to.equal(1, [1, undefined, [null, 2]]); });
pm.test("array subject", () => { pm.expect([1, null]).to.be.above(1); });
pm.test("text length", () => { pm.expect({ length: "3" }).to.have.lengthOf("3"); });
pm.test("no number length", () => { pm.expect({ length: "x" }).to.have.length.above(2); });
pm.test("number length", () => { pm.expect({ length: 3 }).to.have.lengthOf(3); });
pm.test("watched number", () => { pm.expect(() => {}).to.increase(5); });
pm.test("null arguments", () => { pm.expect(null).to.be.arguments; });
pm.test("buffer empty", () => { pm.expect(Buffer.from("")).to.be.empty; pm.expect(Buffer.from("abc")).to.not.be.empty; });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  const std::string text_length = "FAIL text length: AssertionError: expected { length: '3' } to "
                                  "have a length of '3' but got NaN";
  const std::string no_number_length = "FAIL no number length: AssertionError: expected { length: "
                                       "'x' } to have a length above 2 but got NaN";
  EXPECT_EQ(row_lines(run),
            (std::vector<std::string>{
                "FAIL array message: AssertionError: 1,undefined,null,2: expected +0 to equal 1",
                "FAIL array subject: AssertionError: expected 1,null to be a number or a date",
                text_length,
                no_number_length,
                "PASS number length",
                "FAIL watched number: AssertionError: expected 5 to be a function",
                "FAIL null arguments: AssertionError: expected null to be arguments but got null",
                "PASS buffer empty",
            }))
      << run.result.error.value_or("");
}

// assert.equal and assert.notEqual become assert_equal_loose: its own argument negates, a
// `not` before it does not, and the chain goes on unnegated.
TEST(ChaiOwnRules, LooseEqualityIgnoresNotAndLeavesTheChainAsItWas) {
  const ScriptRun run = run_script(R"(
pm_test("not before", || { chai_expect(1).not.to.assert_equal_loose(1.0, false); });
pm_test("chain after", || { chai_expect(1).to.assert_equal_loose(2, true).and.equal(1); });
pm_test("negated", || { chai_expect(1).not.to.assert_equal_loose("1", true); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(row_lines(run), (std::vector<std::string>{
                                "PASS not before",
                                "PASS chain after",
                                "FAIL negated: AssertionError: expected 1 to not equal '1'",
                            }))
      << run.result.error.value_or("");
}

// Bruno's json and jsonBody() ask chai's type word: a RegExp is no JSON object.
TEST(ChaiOwnRules, BrunoJsonWordsAskTheTypeWord) {
  const ScriptRun run = run_script(R"(
test("map", function() { expect({ a: 1 }).to.be.json; expect([1]).to.have.jsonBody(); });
test("regexp json", function() { expect(/a/).to.be.json; });
test("regexp body", function() { expect(/a/).to.have.jsonBody(); });
test("text", function() { expect("{}").to.not.have.jsonBody(); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  auto got = row_lines(run);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "FAIL regexp body: expected body to be a JSON object or array",
                     "FAIL regexp json: expected /a/ to be json",
                     "PASS map",
                     "PASS text",
                 }))
      << run.result.error.value_or("");
}

// A class as errorLike: an error of another class fails the type check, one of its own (or of
// a subclass) passes, and the messages name the class.
TEST(ChaiThrow, AClassAsErrorLikeIsCheckedAsInstanceof) {
  const ScriptRun run = run_script(R"(
class MyError extends Error {}
class Other extends Error {}
class Sub extends MyError {}
pm.test("other class", () => { pm.expect(() => { throw new Other("x"); }).to.throw(MyError); });
pm.test("own class", () => { pm.expect(() => { throw new MyError("x"); }).to.throw(MyError); });
pm.test("subclass", () => { pm.expect(() => { throw new Sub("x"); }).to.throw(MyError, "x"); });
pm.test("not own class", () => { pm.expect(() => { throw new MyError("x"); }).to.not.throw(MyError); });
pm.test("not other class", () => { pm.expect(() => { throw new Other("x"); }).to.not.throw(MyError); });
pm.test("nothing thrown", () => { pm.expect(() => 1).to.throw(MyError); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  const std::string thrown = "AssertionError: expected [Function] to ";
  EXPECT_EQ(row_lines(run),
            (std::vector<std::string>{
                "FAIL other class: " + thrown + "throw 'MyError' but 'Error: x' was thrown",
                "PASS own class",
                "PASS subclass",
                "FAIL not own class: " + thrown + "not throw 'MyError' but 'Error: x' was thrown",
                "PASS not other class",
                "FAIL nothing thrown: " + thrown + "throw MyError",
            }))
      << run.result.error.value_or("");
}

selvor::script::ExchangeResponse timed_response() {
  selvor::script::ExchangeResponse r;
  r.status = 200;
  r.status_text = "OK";
  r.body_text = R"({"a":1})";
  r.size = r.body_text.size();
  r.duration_ms = 42;
  return r;
}

// responseTime as a method: the time must be a number, then equal the expected one; not
// turns both around.
TEST(PostmanResponseWords, ResponseTimeAsAMethodChecksTheTime) {
  const ScriptRun run =
      run_script(R"(
pm.test("valid", () => { pm.response.to.have.responseTime(); });
pm.test("equal", () => { pm.response.to.have.responseTime(42).and.be.below(50); });
pm.test("differs", () => { pm.response.to.have.responseTime(41); });
pm.test("not valid", () => { pm.response.to.not.have.responseTime(); });
pm.test("not differs", () => { pm.expect(pm.response).not.to.have.responseTime(41); });
)",
                 ScriptKind::tests, nullptr, timed_response(), ScriptSyntax::postman);
  const std::string invalid = "AssertionError: expected response to ";
  EXPECT_EQ(row_lines(run),
            (std::vector<std::string>{
                "PASS valid",
                "PASS equal",
                "FAIL differs: " + invalid + "have a valid response time but got 42",
                "FAIL not valid: " + invalid + "not have a valid response time but got 42",
                "FAIL not differs: " + invalid + "not have a valid response time but got 42",
            }))
      << run.result.error.value_or("");
}

// The change words check the watched value before the function under test runs, whatever not
// says: the base must have the property, a target without one must be a function.
TEST(ChaiChange, TheWatchedValueIsCheckedFirst) {
  const ScriptRun run = run_script(R"(
var o = { n: 1 };
var calls = 0;
pm.test("missing property", () => { pm.expect(() => { o.n = 2; }).to.change(o, "zz"); });
pm.test("not missing property", () => { pm.expect(() => {}).to.not.change(o, "zz"); });
pm.test("number target", () => { pm.expect(() => {}).to.change(5); });
pm.test("not number target", () => { pm.expect(() => {}).to.not.increase(5); });
pm.test("getter base", () => { pm.expect(() => { o.n += 1; }).to.increase(() => { calls += 1; return o; }, "n"); });
pm.test("calls", () => { pm.expect(calls).to.equal(3); });
pm.test("ran", () => { pm.expect(o.n).to.equal(2); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  const std::string missing = "AssertionError: expected { n: 1 } to have property 'zz'";
  EXPECT_EQ(row_lines(run),
            (std::vector<std::string>{
                "FAIL missing property: " + missing,
                "FAIL not missing property: " + missing,
                "FAIL number target: AssertionError: expected 5 to be a function",
                "FAIL not number target: AssertionError: expected 5 to be a function",
                "PASS getter base",
                "PASS calls",
                "PASS ran",
            }))
      << run.result.error.value_or("");
}

// A nested path names its keys before and between brackets: text after a "]" that opens no
// bracket, and an unclosed "[", name nothing.
TEST(ChaiNestedPaths, TextAfterABracketNamesNothing) {
  const ScriptRun run = run_script(R"(
pm.test("after bracket", () => { pm.expect({ x: [5] }).to.have.nested.property("x[0]y", 5); });
pm.test("two brackets", () => { pm.expect({ x: [[1, 7]] }).to.have.nested.property("x[0][1]", 7); });
pm.test("then a dot", () => { pm.expect({ x: [{ z: 3 }] }).to.have.nested.property("x[0]y.z", 3); });
pm.test("unclosed", () => { pm.expect({ a: { b: 2 } }).to.have.nested.property("a[b.b", 2); });
pm.test("escaped dot", () => { pm.expect({ "a.b": { c: 1 } }).to.have.nested.property("a\\.b.c", 1); });
pm.test("presence only", () => { pm.expect({ x: [5] }).to.have.nested.property("x[0]q"); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(run), (std::vector<std::string>{
                                "PASS after bracket",
                                "PASS two brackets",
                                "PASS then a dot",
                                "PASS unclosed",
                                "PASS escaped dot",
                                "PASS presence only",
                            }))
      << run.result.error.value_or("");
}

// match with a text takes it as the pattern, with any other value that is no RegExp the
// empty pattern; a pattern that does not compile matches nothing and raises nothing.
TEST(ChaiMatch, PatternsFromTextsAndOtherValues) {
  const ScriptRun run = run_script(R"(
pm.test("text", () => { pm.expect("abc").to.match("b+"); });
pm.test("text fails", () => { pm.expect("abc").to.match("z"); });
pm.test("regexp fails", () => { pm.expect("abc").to.match(/z/i); });
pm.test("number", () => { pm.expect("abc").to.match(5); });
pm.test("not number", () => { pm.expect("abc").to.not.match(5); });
pm.test("bad pattern", () => { pm.expect("abc").to.match("("); });
pm.test("not bad pattern", () => { pm.expect("abc").to.not.match("("); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  const std::string expected = "AssertionError: expected 'abc' ";
  EXPECT_EQ(row_lines(run), (std::vector<std::string>{
                                "PASS text",
                                "FAIL text fails: " + expected + "to match /z/",
                                "FAIL regexp fails: " + expected + "to match /z/i",
                                "PASS number",
                                "FAIL not number: " + expected + "not to match //",
                                "FAIL bad pattern: " + expected + "to match /(/",
                                "PASS not bad pattern",
                            }))
      << run.result.error.value_or("");
}

// A literal pattern of plain text and escapes (/a\.b/) keeps its escapes when it is handed on as
// a RegExp: the dot is a dot, the parenthesis a parenthesis.
TEST(ChaiMatch, EscapedCharactersOfAPlainPatternStayLiteral) {
  const ScriptRun run = run_script(R"(
pm.test("dot", () => { pm.expect("axb").to.match(/a\.b/); });
pm.test("same dot", () => { pm.expect("a.b").to.match(/a\.b/); });
pm.test("backslash", () => { pm.expect("a\\b").to.match(/a\\b/); });
pm.test("parenthesis", () => { pm.expect("x(y").to.match(/x\(y/); });
function finds(re) { return re.test("axb"); }
pm.test("handed on", () => { pm.expect(finds(/a\.b/)).to.be.false; });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(run), (std::vector<std::string>{
                                "FAIL dot: AssertionError: expected 'axb' to match /a\\.b/",
                                "PASS same dot",
                                "PASS backslash",
                                "PASS parenthesis",
                                "PASS handed on",
                            }))
      << run.result.error.value_or("");
}

// statusReason compares the argument's text with the reason, letter case counting; the reason
// words compare both in capitals with full Unicode case mapping.
TEST(PostmanResponseWords, ReasonTexts) {
  selvor::script::ExchangeResponse ok = timed_response();
  const ScriptRun run = run_script(R"(
pm.test("number", () => { pm.response.to.have.statusReason(200); });
pm.test("case", () => { pm.response.to.have.statusReason("ok"); });
pm.test("text", () => { pm.response.to.have.statusReason("OK"); });
)",
                                   ScriptKind::tests, nullptr, ok, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(run), (std::vector<std::string>{
                                "FAIL number: AssertionError: expected response to have status "
                                "reason '200' but got 'OK'",
                                "FAIL case: AssertionError: expected response to have status "
                                "reason 'ok' but got 'OK'",
                                "PASS text",
                            }))
      << run.result.error.value_or("");
  selvor::script::ExchangeResponse forbidden = timed_response();
  forbidden.status = 403;
  forbidden.status_text = "Forb\u0131dden";
  const ScriptRun words = run_script(R"(
pm.test("dotless i", () => { pm.response.to.be.forbidden; });
pm.test("other word", () => { pm.response.to.be.notFound; });
)",
                                     ScriptKind::tests, nullptr, forbidden, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(words), (std::vector<std::string>{
                                  "PASS dotless i",
                                  "FAIL other word: AssertionError: expected response to have "
                                  "status reason 'NOT FOUND' but got 'FORBIDDEN'",
                              }))
      << words.result.error.value_or("");
}

// Scripts of every syntax but Bruno's reach Postman's jsonBody and jsonSchema: jsonBody asks
// for a response, jsonSchema lists its errors as Postman does.
TEST(PostmanJsonWords, ScrivelAndPostmanScriptsReachPostmansForms) {
  const ScriptRun scrivel = run_script(R"(
pm_test("schema", || { chai_expect(#{a: 1}).jsonSchema(#{"type": "string"}); });
pm_test("body", || { chai_expect(#{a: 1}).jsonBody("a"); });
)",
                                       ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(row_lines(scrivel),
            (std::vector<std::string>{
                "FAIL schema: AssertionError: expected data to satisfy schema but found "
                "following errors: \ndata should be string",
                "FAIL body: AssertionError: expecting a postman response object but got { a: 1 }",
            }))
      << scrivel.result.error.value_or("");
  const ScriptRun postman =
      run_script(R"(
pm.test("object", () => { pm.expect({ a: 1 }).to.have.jsonBody("a", 1); });
pm.test("not missing undefined", () => { pm.response.to.not.have.jsonBody("nope", undefined); });
pm.test("not missing value", () => { pm.response.to.not.have.jsonBody("nope", 1); });
)",
                 ScriptKind::tests, nullptr, timed_response(), ScriptSyntax::postman);
  EXPECT_EQ(row_lines(postman),
            (std::vector<std::string>{
                "FAIL object: AssertionError: expecting a postman response object but got { a: 1 }",
                "FAIL not missing undefined: AssertionError: expected response body json at "
                "\"nope\" to not contain undefined but got undefined",
                "PASS not missing value",
            }))
      << postman.result.error.value_or("");
}

// Postman's jsonSchema asks for an object schema first, whatever not says, with the user's
// message before its text.
TEST(PostmanJsonSchema, TheSchemaMustBeAnObject) {
  const ScriptRun run = run_script(R"(
pm.test("boolean", () => { pm.expect({ a: 1 }).to.have.jsonSchema(true); });
pm.test("array", () => { pm.expect({ a: 1 }).to.not.have.jsonSchema([]); });
pm.test("message", () => { pm.expect({ a: 1 }, "mine").to.have.jsonSchema("x"); });
pm.test("object", () => { pm.expect({ a: 1 }).to.have.jsonSchema({ type: "object" }); });
)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  EXPECT_EQ(row_lines(run), (std::vector<std::string>{
                                "FAIL boolean: AssertionError: expected true to be an object",
                                "FAIL array: AssertionError: expected [] to be an object",
                                "FAIL message: AssertionError: mine: expected 'x' to be an object",
                                "PASS object",
                            }))
      << run.result.error.value_or("");
}

// The status words read the response's code member: it must be there (a response made with a
// text code holds none) and be a number, or they fail with that check, whatever not says.
TEST(PostmanResponseWords, TheCodeMustBeThere) {
  const ScriptRun run =
      run_script(R"(
const sdk = require("postman-collection");
const text = new sdk.Response({ code: "200", status: "OK", body: "x" });
const none = new sdk.Response({ status: "OK", body: "x" });
pm.test("text code", () => { pm.expect(text).to.have.statusCode(200); });
pm.test("not text code", () => { pm.expect(text).to.not.have.statusCode(201); });
pm.test("text class", () => { pm.expect(text).to.not.be.clientError; });
pm.test("text error", () => { pm.expect(text).to.not.be.error; });
pm.test("text status", () => { pm.expect(text).to.not.have.status(201); });
pm.test("no code", () => { pm.expect(none).to.not.be.success; });
pm.test("number", () => { pm.response.to.have.statusCode(200).and.be.success.and.not.be.error; });
)",
                 ScriptKind::tests, nullptr, timed_response(), ScriptSyntax::postman);
  const auto rows = row_lines(run);
  ASSERT_EQ(rows.size(), 7u) << run.result.error.value_or("");
  const std::string names[] = {"text code",  "not text code", "text class",
                               "text error", "text status",   "no code"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(rows[i].starts_with("FAIL " + names[i] + ": AssertionError: expected Postman"))
        << rows[i];
    EXPECT_TRUE(rows[i].ends_with(" to have property 'code'")) << rows[i];
  }
  EXPECT_EQ(rows[6], "PASS number");
}

INSTANTIATE_TEST_SUITE_P(Chai, ChaiCase, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

// The plain chai checks a script calls directly: inclusion, key sets, throws and change.
TEST(ChaiChecks, AnswerEachCaseAsTheCheckReads) {
  const struct {
    const char *call;
    const char *answer;
  } rows[] = {
      {R"(chai_include("hello", "ell", false, false))", "true"},
      {R"(chai_include("hello", "", false, false))", "true"},
      {R"(chai_include([[1]], [1], false, false))", "false"},
      {R"(chai_include([[1]], [1], true, false))", "true"},
      {R"(chai_include(#{a: #{b: 1}}, #{"a.b": 1}, false, true))", "true"},
      {R"(chai_include(#{a: #{b: 1}}, #{"a.b": 1}, false, false))", "false"},
      // Any needle but an object is one key looked up as it is.
      {R"(chai_include(#{a: 1}, "a", false, false))", "true"},
      {R"(chai_include(#{"a.b": 1}, "a.b", false, true))", "true"},
      {R"(chai_include(#{a: #{b: 1}}, "a.b", false, true))", "false"},
      {R"(chai_include(#{a: 1}, "z", false, false))", "false"},
      {R"(chai_include(5, 5, false, false))", "false"},
      {R"(chai_keys(#{a: 1, b: 2}, ["a"], false, false))", "false"},
      {R"(chai_keys(#{a: 1, b: 2}, ["a"], true, false))", "true"},
      {R"(chai_keys(#{a: 1, b: 2}, ["a", "z"], false, true))", "true"},
      {R"(chai_keys(#{a: 1}, [#{a: 0}], false, false))", "true"},
      {R"(chai_keys(#{a: 1}, [], false, true))", "false"},
      {R"(chai_keys([1], ["0"], true, false))", "false"},
      // Names come only from a list or an object.
      {R"(chai_keys(#{a: 1, b: 2}, "a", true, false))", "false"},
      {R"(chai_keys(#{a: 1}, 5, true, true))", "false"},
      // A thrown text names a class only as "Class: message" or the bare class name.
      {R"(chai_throws(|| { throw "RangeError: out of range"; }, "RangeError", #{substring: "out"}))",
       "true"},
      {R"(chai_throws(|| { throw "TypeError"; }, "TypeError", ()))", "true"},
      {R"(chai_throws(|| { throw "plain text"; }, "Error", ()))", "false"},
      {R"(chai_throws(|| { throw "plain text"; }, (), #{substring: "plain"}))", "true"},
      {R"(chai_throws(|| { throw #{name: "TypeError", message: "bad input"}; }, "Error", ()))",
       "true"},
      {R"(chai_throws(|| { throw #{name: "TypeError", message: "bad input"}; }, "RangeError", ()))",
       "false"},
      {R"(chai_throws(|| 1, (), ()))", "false"},
      {R"(chai_delta(1, 3, "increase", ()))", "true"},
      {R"(chai_delta(1, 3, "increase", 2))", "true"},
      {R"(chai_delta(1, 3, "increase", 3))", "false"},
      {R"(chai_delta(3, 1, "decrease", 2))", "true"},
      {R"(chai_delta(3, 1, "change", 2.0))", "true"},
      {R"(chai_delta(1, 1, "change", ()))", "false"},
      // Only a number is an amount.
      {R"(chai_delta(1, 3, "increase", "3"))", "true"},
      {R"(chai_delta("a", "b", "change", ()))", "true"},
      {R"(chai_delta("a", "b", "change", "x"))", "true"},
      {R"(chai_delta("a", "b", "change", 1))", "false"},
      {R"(chai_delta("a", "b", "increase", ()))", "false"},
  };
  for (const auto &row : rows) {
    const ScriptRun run = run_script(std::string("print(") + row.call + ");", ScriptKind::tests,
                                     nullptr, {}, ScriptSyntax::scrivel);
    EXPECT_EQ(first_error(run), "") << row.call;
    EXPECT_EQ(run.result.console_lines, std::vector<std::string>{row.answer}) << row.call;
  }
}

} // namespace
