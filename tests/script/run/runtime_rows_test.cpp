// The runtime functions translated scripts reach by name: the old Postman sandbox's methods,
// Node's assert, the vault, pm.execution.skipRequest, Blob and File, the legacy request
// globals and JSON parsing, each run through a real engine as a send runs it.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// One row of the tables below: a script, how to run it, and what it must leave behind. Rows are
// filled by position, so a new field belongs at the end with a default value; put anywhere else,
// it would shift the values of the rows already written. A row that stops after its console lines
// gets the empty error, and with that it also states that the script ran through, not merely that
// it printed the right text.
struct Case {
  // A label for failure output, printed by the operator below. It is not part of the test's id:
  // the suites pass no name generator, so GoogleTest numbers the rows from 0, and a row inserted
  // in the middle renumbers those after it. A filter that picks a row by its number then picks
  // another one.
  const char *name;
  // The same code can rightly give different results under two syntaxes, so a row is meaningful
  // only together with this field. JSON.parse of a text that opens with a byte-order mark succeeds
  // under Postman and is a SyntaxError under Bruno; an undeclared name is reported with quotes
  // around it under Bruno and without them under Postman.
  ScriptSyntax syntax;
  // The stage the script is run at. SkipRequestEndsTheScript acts on a request about to be sent
  // and so runs before it. The kind can also change the expected error text, as told at `before`
  // below, so a row moved to another stage may need a new error string.
  ScriptKind kind;
  // Points at a string literal, which lives as long as the program, so copying a row copies no
  // text. In the raw literals a backslash reaches the script as written: `\n` in a script's string
  // is for the script's own parser to turn into a line break, not for C++.
  const char *code;
  // The entire console output in order, one entry per console.log or print call, with the
  // arguments joined by a space. A message of several lines stays one entry, as the JSON errors
  // with a caret do. Deprecation warnings are entries too. Promise callbacks print after the
  // script's synchronous lines. For a script that fails, the list holds what was printed before
  // the failure, such as the "1" ahead of the refusal of a deep flat.
  std::vector<std::string> lines;
  // The chain's error or the first failed row, "" when the script ran through.
  std::string error = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// With it, a failing row reports its name as the parameter; without it, GoogleTest would fall back
// to dumping the bytes of the object, which tells nothing about the script at fault.
std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.name; }

class RuntimeRows : public ::testing::TestWithParam<Case> {};

// The body is the same for each row: run the script, then judge its error and its console. Nothing
// in it depends on the group, so a new behaviour is covered by adding a row, not a test. A row has
// to set up within its own code whatever it reads, such as a global variable, as nothing is
// prepared for it here.
TEST_P(RuntimeRows, PrintWhatTheScriptAsksFor) {
  // A reference is enough, since GoogleTest keeps the parameter alive while the test runs.
  const Case &c = GetParam();
  // The empty braces are the response, so the scripts see one without a body, and no request is
  // given either: the legacy `request` row accordingly reads the method GET, an empty URL and an
  // empty data object. Rows that need a filled response do not fit this body, which has no field
  // to carry one.
  const ScriptRun run = run_script(c.code, c.kind, nullptr, {}, c.syntax);
  // An error the script catches itself does not count here; rows that test a message in this way
  // print it and expect "". Only the first failure is compared, so a second failing test in the
  // same script would go unseen, and each expected failure needs a row of its own. The check is an
  // EXPECT, so the console is still compared after a mismatch, and both differences show in one
  // run.
  EXPECT_EQ(first_error(run), c.error);
  // Whole lists are compared, so a line too many fails as a missing one does.
  // SkipRequestEndsTheScript depends on that: it expects just "before", and an "after" would show
  // that the script went on. An empty list demands silence, as in the rows where console.log is
  // given an undeclared name and must fail before it prints.
  EXPECT_EQ(run.result.console_lines, c.lines);
}

// Under Postman a failed test's text keeps the error's name, as in "TypeError:
// String.prototype.bold is not supported in Selvor's scripts". A thrown value that is no error has
// neither name nor message to show: `throw "boom"` outside a test and `throw 5` inside one both
// give "undefined: undefined".
constexpr auto P = ScriptSyntax::postman;
// Under Bruno a failed test shows the message without the name, while an error outside a test
// keeps it: "'notHere' is not defined" inside, "TypeError: cannot read property 'x' of undefined"
// outside. A thrown text outside a test gains a prefix, so "boom" becomes "QuickJSUnwrapError:
// boom", but "RangeError: far", which already reads like an error, is left alone.
constexpr auto B = ScriptSyntax::bruno;
// The scripts' own language, with `#{}` maps and print instead of console.log. The pattern test at
// the end uses it to call chai_regex_test directly, without a translated assertion around it, so
// the rows see the plain true or false that the function returns.
constexpr auto S = ScriptSyntax::scrivel;
// An error that ends a Bruno script of this kind is reported with its stage in front: `throw {
// message: "m" }` gives "before-request script: Error: m". The Bruno rows of the tests kind expect
// no such prefix, so the two kinds cannot be swapped in a row that expects an error.
constexpr auto before = ScriptKind::before_request;
// Scripts of this kind can fail in two places: at the top level, which ends the script, or inside
// a test function, which fails that test's row. Both reach the same error field, so the expected
// text has to follow from where the script throws.
constexpr auto tests = ScriptKind::tests;

// The receiver and arguments choose the meaning: a number's format() groups digits, while with a
// pattern it reads the number as milliseconds since 1970. A negative number's hex is its 64-bit
// two's complement, so -1 gives sixteen f's. 11 to 13 and 111 take "th", but 21 takes "st".
// 8.64e15 is the last time a JavaScript date can hold, so one more is invalid. Two days before 0
// is 2 * 86,400,000 below it, and 1e300 is capped near 2^63. An unknown `{foo}` stays as written,
// and the average of no values is NaN.
INSTANTIATE_TEST_SUITE_P(
    LegacySandboxMethods, RuntimeRows,
    ::testing::Values(
        Case{"Numbers",
             P,
             tests,
             R"(const n = 4, m = -3, h = -1;
console.log(n.isEven(), m.isOdd(), h.hex(), (255).hex());
const ords = [1, 2, 3, 4, 11, 12, 13, 21, 111, 112, -1];
console.log(ords.map(x => x.ordinalize()).join(" "));
console.log((1234567.891).format(), (-1000.5).format(), (0.5).format());
const k = 5;
console.log((1000).format(), (-1000).format(), (k * 200).format(), moment(0).format());
const when = moment(1000);
console.log(when.format());)",
             {"true true ffffffffffffffff ff",
              "1st 2nd 3rd 4th 11th 12th 13th 21st 111th 112th -1st", "1,234,567.891 -1,000.5 0.5",
              "1,000 -1,000 1,000 1970-01-01T00:00:00+00:00", "1970-01-01T00:00:01+00:00"}},
        Case{"Dates",
             P,
             tests,
             R"(const t = 0;
console.log(t.format("{yyyy}-{MM}-{dd} {HH}:{mm}:{ss}.{ms}"), t.format("{Weekday} {Mon} {d}"));
console.log(t.format("{h} {tt}"), t.format("{foo}"), (8.64e15 + 1).format("{yyyy}"));
console.log((1).daysAfter(0), (2).daysBefore(0), (1).daysAfter("x"));
console.log((0).daysAfter(9.21e18), (0).daysBefore(-9.21e18), (0).daysAfter(1e300));)",
             {"1970-01-01 00:00:00.000 Thursday Jan 1", "12 am {foo} Invalid Date",
              "86400000 -172800000 0",
              "9210000000000000000 -9210000000000000000 9223372036854776000"}},
        Case{"Texts",
             P,
             tests,
             R"(console.log("abc".has("b"), "abc".has(""), "abc".shift(1), "abc".shift(-1));
console.log("hello_world-foo bar".camelize(), "hello_world-foo bar".camelize(false));
console.log("-hello".camelize(false), "hello__world".camelize(false));
console.log("XMLHttpRequest".underscore(), "foo-bar baz".underscore(), "helloWorld".spacify());)",
             {"true true bcd `ab", "HelloWorldFooBar helloWorldFooBar", "hello helloWorld",
              "xmlhttp_request foo_bar_baz hello world"}},
        Case{"Arrays",
             P,
             tests,
             R"(console.log([[1], 2].any([1]), [1, 2].none(3), [1, 2].any(3));
console.log([1, 2].average(), [2, 4].average(), [].average(), [1, "x"].average());)",
             {"true true false", "1.5 3 NaN NaN"}},
        Case{"OnceRunsTheFunctionOnce",
             P,
             tests,
             R"(let calls = 0;
const f = (function (a) { calls += 1; return a * 10; }).once();
console.log(f(1), f(2), f(3), calls);)",
             {"10 10 10 1"}}));

// PassingForms prints only after its last assertion, so one that threw would cost the line and set
// the error. equal(1, "1") and notStrictEqual(1, "1") both pass, which pins loose against strict
// comparison. FailingOk catches each failure and prints its message: a text passed by the script
// replaces the standard one, and throws gives the same message for no error at all and for an
// error of the wrong class. In the ajv row v({}) is false because the required "a" is absent, and
// 5 is false because it is no string.
INSTANTIATE_TEST_SUITE_P(
    NodeAssert, RuntimeRows,
    ::testing::Values(Case{"PassingForms",
                           B,
                           tests,
                           R"(const assert = require("assert");
assert.ok(1); assert(true); assert.equal(1, "1"); assert.notEqual(1, 2);
assert.deepEqual({a: [1, {b: 2}]}, {a: [1, {b: 2}]}); assert.notDeepEqual({a: 1}, {a: 2});
assert.deepStrictEqual([1, 2], [1, 2]); assert.notStrictEqual(1, "1");
assert.throws(() => { throw new TypeError("bad input"); }, TypeError);
assert.throws(() => { throw new Error("bad input"); }, /bad/);
assert.doesNotThrow(() => 1);
assert.match("abc-123", /\d+/); assert.doesNotMatch("abc", /\d/);
console.log("all passed");)",
                           {"all passed"}},
                      Case{"FailingOk",
                           B,
                           tests,
                           R"(const assert = require("assert");
try { assert.ok(0); } catch (e) { console.log(e.message); }
try { assert.equal(1, 2, "one is not two"); } catch (e) { console.log(e.message); }
try { assert.deepEqual({a: 1}, {a: 2}); } catch (e) { console.log(e.message); }
try { assert.throws(() => 1); } catch (e) { console.log(e.message); }
try { assert.throws(() => { throw new TypeError("x"); }, RangeError); } catch (e) { console.log(e.message); }
try { assert.match("abc", /\d/); } catch (e) { console.log(e.message); })",
                           {"The expression evaluated to a falsy value", "one is not two",
                            "Expected values to be loosely deep-equal",
                            "Missing expected exception.", "Missing expected exception.",
                            "The input did not match the regular expression"}},
                      // The validator compile gives, kept or called where it is made (ajv 8).
                      Case{"AjvValidators",
                           B,
                           tests,
                           R"(const Ajv = require("ajv");
const ajv = new Ajv();
const v = ajv.compile({type: "object", required: ["a"]});
console.log(v({a: 1}), v({}), ajv.compile({type: "string"})("y"), ajv.compile({type: "string"})(5));)",
                           {"true false true false"}}));

// The vault's get takes the value when called, but its callback prints later: the script unsets
// the token in between and "token abc" still follows "false". A missing entry arrives as null.
// skipRequest stops the script without an error, so that row keeps the empty one. The Blob's size
// is the sum of its parts, 2 + 1 = 3, and a File is a Blob but not the reverse. The legacy row
// reads `request` five times and expects one warning, ahead of the line itself because the
// arguments are evaluated before console.log prints.
INSTANTIATE_TEST_SUITE_P(
    VaultAndExecution, RuntimeRows,
    ::testing::Values(
        Case{"VaultKeepsGlobalVariables",
             P,
             before,
             R"(pm.vault.set("token", "abc");
pm.vault.get("token").then(v => console.log("token", v));
pm.vault.get("none").then(v => console.log("none", v));
console.log(pm.globals.get("vault:token"));
pm.vault.unset("token");
console.log(pm.globals.has("vault:token"));)",
             {"abc", "false", "token abc", "none null"}},
        Case{"SkipRequestEndsTheScript",
             P,
             before,
             R"(console.log("before"); pm.execution.skipRequest(); console.log("after");)",
             {"before"}},
        Case{"BlobAndFile",
             P,
             before,
             R"(const b = new Blob(["ab", "c"], {type: "text/plain"});
const f = new File(["x"], "a.txt");
console.log(b instanceof Blob, f instanceof Blob, f instanceof File, b instanceof File, b.size);
try { Blob(); } catch (e) { console.log(String(e)); })",
             {"true true true false 3",
              "TypeError: Class constructor Blob cannot be invoked without 'new'"}},
        // pm is an object of the class Postman, not a function; new of a member that holds
        // no constructor names its path; a method an object lacks names its class.
        Case{"PmAndMembersThatAreNoFunctions",
             P,
             before,
             R"(try { pm(); } catch (e) { console.log(String(e)); }
const buf = require("buffer");
try { new buf.Blob(["zz"]); } catch (e) { console.log(String(e)); }
try { new pm.request.url.foo(); } catch (e) { console.log(String(e)); }
try { Buffer.from("a").nope(1); } catch (e) { console.log(String(e)); }
try { Buffer.nope(); } catch (e) { console.log(String(e)); }
try { pm.request.url.foo(); } catch (e) { console.log(String(e)); })",
             {"TypeError: Postman is not a function", "TypeError: buf.Blob is not a constructor",
              "TypeError: pm.request.url.foo is not a constructor",
              "TypeError: buf.nope is not a function", "TypeError: Buffer.nope is not a function",
              "TypeError: Url.foo is not a function"}},
        Case{"LegacyRequestAndCookies",
             P,
             tests,
             R"(console.log(request.method, request.url === "", typeof request.headers,
  request.description === undefined, JSON.stringify(request.data));
console.log(typeof responseCookies.get, responseCookies.has("none"));)",
             {"[WARN] Using \"request\" is deprecated. Use \"pm.request\" instead.",
              "GET true object true {}",
              "[WARN] Using \"responseCookies\" is deprecated. Use \"pm.cookies\" instead.",
              "function false"}}));

// The global isNaN converts its argument first and Number.isNaN does not, so "abc" gives true and
// then false. parseInt("  -0x1A") is -(16 + 10) = -26, "0x" has no digits and is NaN, and "z" in
// base 36 is 35. JSON.parse([2]) reads the array's text "2". An array 1001 deep gives a TypeError,
// not the JSONError of bad syntax. Columns start at 1: in `{"a": 1} x` the x is the tenth
// character. 1e999 becomes Infinity, which JSON.stringify writes as null, and 1e-400 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    NumbersAndJson, RuntimeRows,
    ::testing::Values(
        Case{"GlobalIsNaNConverts",
             P,
             tests,
             R"(console.log(isNaN("abc"), isNaN("12"), isNaN(undefined), Number.isNaN("abc"));
console.log(isFinite("12"), Number.isFinite("12"), Math.max(), Math.min());)",
             {"true false true false", "true false -Infinity Infinity"}},
        Case{
            "ParseIntReadsLongDigitRunsToTheNearestFloat",
            P,
            tests,
            R"(console.log(parseInt("42px"), parseInt("  -0x1A"), parseInt("0x"), parseInt("z", 36));
console.log(parseInt("9".repeat(38)), parseInt("9".repeat(40)));)",
            {"42 -26 NaN 35", "1e+38 1e+40"}},
        Case{
            "InverseHyperbolics",
            P,
            tests,
            R"(console.log(Math.acosh(1), Math.acosh(0.5), Math.asinh(0), Math.atanh(0), Math.atanh(1));)",
            {"0 NaN 0 0 Infinity"}},
        Case{"JsonParseDropsAByteOrderMarkUnderPostman",
             P,
             tests,
             R"(try { JSON.parse("{\"a\": 1} x"); } catch (e) { console.log(String(e)); }
console.log(JSON.stringify(JSON.parse("\ufeff{\"a\": 1}")));
try { JSON.parse("[".repeat(1001) + "]".repeat(1001)); } catch (e) { console.log(String(e).split(":")[0]); })",
             {"JSONError: Unexpected token 'x' at 1:10\n{\"a\": 1} x\n         ^", "{\"a\":1}",
              "TypeError"}},
        // JSON.parse reads what it is given as text: an unset variable is "undefined".
        Case{"JsonParseReadsAnyValueAsItsText",
             P,
             tests,
             R"(try { JSON.parse(pm.globals.get("unset")); } catch (e) { console.log(e.name); }
console.log(JSON.parse(5) + 1, JSON.parse(null) === null, JSON.parse(true), JSON.parse([2]));)",
             {"JSONError", "6 true true 2"}},
        // Sloppy JavaScript: a name assigned without a declaration is a global, read back.
        Case{"AnUndeclaredNameAssignedIsReadBack",
             P,
             tests,
             R"(total = 2;
function bump() { total = total + 3; }
bump();
console.log(total, typeof total, total * 2);)",
             {"5 number 10"}},
        Case{"ExpectOfAnUndeclaredNameIsAReferenceError",
             P,
             tests,
             R"(pm.test("reads", () => { pm.expect(notDeclared).to.equal(1); });)",
             {},
             "ReferenceError: notDeclared is not defined"},
        Case{
            "JsonParseKeepsItUnderBruno",
            B,
            tests,
            R"(try { JSON.parse("\ufeff{}"); } catch (e) { console.log(String(e).split(":")[0]); })",
            {"SyntaxError"}},
        // newman's JSONError, a SyntaxError: the reason at the line and column in characters,
        // then the line and a caret under it.
        Case{"JsonParseFailsInNewmansWords",
             P,
             tests,
             R"(for (const t of ["[1, 2", "{", "[1,]", "{\"a\": 1,\n\"ä\" 2}"]) {
  try { JSON.parse(t); } catch (e) { console.log(e.name, e instanceof SyntaxError, e.message); }
})",
             {"JSONError true Unexpected end of input at 1:6\n[1, 2\n     ^",
              "JSONError true Unexpected end of input at 1:2\n{\n ^",
              "JSONError true Trailing comma in array at 1:4\n[1,]\n   ^",
              "JSONError true Unexpected token '2' at 2:5\n\"ä\" 2}\n    ^"}},
        Case{
            "JsonParseReadsAnOverlargeNumberAsAnInfinity",
            B,
            tests,
            R"(console.log(JSON.parse("1e400"), JSON.parse("[-1e400, 2]")[0], JSON.stringify(JSON.parse("{\"a\": 1e999, \"b\": 1e-400}")));)",
            {"Infinity -Infinity {\"a\":null,\"b\":0}"}}));

// JavaScript's built-ins as the translation carries them, and what it does not carry.
INSTANTIATE_TEST_SUITE_P(
    BuiltIns, RuntimeRows,
    ::testing::Values(
        // A bundle's wrapper stores its library on the `this` it is given; node's top-level
        // `this` is module.exports, the sandbox's its global object: both keep it.
        Case{"TopLevelThisKeepsWhatIsStoredOnIt",
             P,
             before,
             R"((function (e) { e.W = 3; })(this);
eval('!function(e,t){e.Lib=t()}(this,()=>({f:1}))');
const w = this.W;
console.log(w, this.Lib.f, typeof this.Nothing);)",
             {"3 1 undefined"}},
        Case{"ConversionsAndParsersAsValues",
             P,
             tests,
             R"(const _ = require("lodash");
console.log(JSON.stringify(_.times(3, String)), JSON.stringify(_.map([null, undefined], String)));
console.log(JSON.stringify(["1", "2", "3"].map(parseInt)), JSON.stringify(_.filter(["a", "", 0], Boolean)));
console.log(JSON.stringify(["1.5", "x"].map(parseFloat)), JSON.stringify([1, "x"].filter(isNaN)));)",
             {"[\"0\",\"1\",\"2\"] [\"null\",\"undefined\"]", "[1,null,null] [\"a\"]",
              "[1.5,null] [\"x\"]"}},
        Case{"ABufferSpreadsIntoItsBytes",
             B,
             tests,
             R"(console.log(JSON.stringify([...Buffer.from("ab"), 1]));)",
             {"[97,98,1]"}},
        Case{"NewRegExpKeepsItsSourceAndFlags",
             P,
             tests,
             R"(const re = new RegExp("a", "g");
console.log("xaxa".replace(re, "b"), new RegExp("a+", "gi").source, new RegExp(/b/i).flags);
console.log(/x/y.test("ax"), /a/y.test("ax"), new RegExp("A", "i").test("xa"));)",
             {"xbxb a+ i", "false true true"}},
        // What newman prints and judges.
        Case{"ATestFunctionsArgumentsAndArrayAsAValue",
             P,
             tests,
             R"(pm.test("t", function () { console.log(arguments.length); });
pm.test("u", function (done) { console.log(arguments.length, typeof arguments[0]); done(); });
pm.test("v", () => { pm.expect(Array).to.respondTo("push"); pm.expect(Array).itself.to.respondTo("isArray"); });)",
             {"0", "1 function"}},
        Case{"ACaughtErrorNamesItsConstructor",
             B,
             tests,
             R"(try { null.x; } catch (e) { console.log(e.constructor.name); }
try { throw new RangeError("r"); } catch (e) { console.log(e.constructor.name); })",
             {"TypeError", "RangeError"}},
        Case{"AnArrayMethodTheScriptsDoNotCarry",
             P,
             tests,
             R"(pm.test("t", () => { [1, [2]].toLocaleString(); });)",
             {},
             "TypeError: Array.prototype.toLocaleString is not supported in Selvor's scripts"},
        Case{"AStringMethodTheScriptsDoNotCarry",
             B,
             tests,
             R"(test("t", function () { "a".localeCompare("b"); });)",
             {},
             "String.prototype.localeCompare is not supported in Selvor's scripts"},
        Case{"AStringHtmlWrapperTheScriptsDoNotCarry",
             P,
             tests,
             R"(pm.test("t", () => { "a".bold(); });)",
             {},
             "TypeError: String.prototype.bold is not supported in Selvor's scripts"},
        Case{"EscapeIsNotCarried",
             B,
             tests,
             R"(test("t", function () { escape("a b"); });)",
             {},
             "escape is not supported in Selvor's scripts"},
        Case{"ANumberMethodTheScriptsDoNotCarry",
             P,
             tests,
             R"(pm.test("t", () => { (1.5).toLocaleString(); });)",
             {},
             "TypeError: Number.prototype.toLocaleString is not supported in Selvor's scripts"},
        // Read as a value too, it fails rather than reading undefined; a name JavaScript does
        // not have stays undefined.
        Case{"AMethodTheScriptsDoNotCarryReadAsAValue",
             P,
             tests,
             R"(console.log((5).nope === undefined, [1].nope === undefined);
try { console.log((1e21).toLocaleString === undefined); } catch (e) { console.log(e.message); }
pm.test("t", () => { const f = [1].toLocaleString; });)",
             {"true true", "Number.prototype.toLocaleString is not supported in Selvor's scripts"},
             "TypeError: Array.prototype.toLocaleString is not supported in Selvor's scripts"},
        Case{"AnObjectsOwnMethodOfSuchANameIsCalled",
             P,
             tests,
             R"(const o = { flat: () => 1 }; console.log(o.flat());)",
             {"1"}},
        Case{"AFrozenObjectKeepsItsValues",
             P,
             tests,
             R"(const o = Object.freeze({ a: 1 }); o.a = 2;
const s = Object.seal({ a: 1 }); s.a = 2; s.b = 3;
const q = { x: 1 }; q.x = 9;
console.log(JSON.stringify([o, s, q]));)",
             {"[{\"a\":1},{\"a\":2},{\"x\":9}]"}},
        Case{"SplitAsJavaScriptSplits",
             B,
             tests,
             R"(const sep = "";
console.log(JSON.stringify("ab".split("")), JSON.stringify("a b".split()), JSON.stringify("".split(sep)));
console.log(JSON.stringify("a,b,c".split(",", 2)), JSON.stringify("a1b2c".split(/(\d)/, 3)), JSON.stringify("a,b".split(",", 0)));)",
             {"[\"a\",\"b\"] [\"a b\"] []", "[\"a\",\"b\"] [\"a\",\"1\",\"b\"] []"}},
        Case{"ARegExpIsWrittenAsAnEmptyObject",
             P,
             tests,
             R"(const r = /x/g; r.test("x");
console.log(JSON.stringify(/ab+c/i), JSON.stringify([r, { r: new RegExp("b") }]));)",
             {"{} [{},{\"r\":{}}]"}},
        Case{
            "LodashPadsBySymbols",
            P,
            tests,
            R"(const _ = require("lodash"); console.log(_.padStart("😀x", 6, "*"), _.padEnd("😀", 3, "-"));)",
            {"****😀x 😀--"}},
        Case{"SymbolIsNotCarried",
             B,
             tests,
             R"(test("t", function () { console.log(typeof Symbol.iterator); });)",
             {},
             "Symbol is not supported in Selvor's scripts"},
        Case{"AMatchsGroupsAreNotCarried",
             P,
             tests,
             R"(pm.test("t", () => { console.log(/(?<y>\d)/.exec("1").groups); });)",
             {},
             "TypeError: match.groups is not supported in Selvor's scripts"}));

// What JavaScript has and the scripts refuse fails naming it, not "is not a function" nor
// a silent undefined: the methods every object inherits, the ones of one built-in alone, a
// function's length, and the constructors and their prototypes held as values.
INSTANTIATE_TEST_SUITE_P(
    RefusedByName, RuntimeRows,
    ::testing::Values(
        Case{"AnInheritedValueOf",
             P,
             tests,
             R"(pm.test("t", () => { ({ a: 1 }).valueOf(); });)",
             {},
             "TypeError: Object.prototype.valueOf is not supported in Selvor's scripts"},
        Case{"PropertyIsEnumerable",
             B,
             tests,
             R"(test("t", function () { [1].propertyIsEnumerable("length"); });)",
             {},
             "Object.prototype.propertyIsEnumerable is not supported in Selvor's scripts"},
        Case{"ALegacyGetter",
             P,
             tests,
             R"(pm.test("t", () => { ({}).__lookupGetter__("a"); });)",
             {},
             "TypeError: Object.prototype.__lookupGetter__ is not supported in Selvor's scripts"},
        Case{"ADatesYear",
             P,
             tests,
             R"(pm.test("t", () => { new Date(0).getYear(); });)",
             {},
             "TypeError: Date.prototype.getYear is not supported in Selvor's scripts"},
        Case{"ARegExpsCompile",
             B,
             tests,
             R"(test("t", function () { /a/.compile("b"); });)",
             {},
             "RegExp.prototype.compile is not supported in Selvor's scripts"},
        Case{"AnArraysLocaleText",
             P,
             tests,
             R"(pm.test("t", () => { [1].toLocaleString(); });)",
             {},
             "TypeError: Array.prototype.toLocaleString is not supported in Selvor's scripts"},
        Case{"AFunctionsLength",
             P,
             tests,
             R"(pm.test("t", () => { ((a, b) => a).length; });)",
             {},
             "TypeError: Function.prototype.length is not supported in Selvor's scripts"},
        Case{"AFunctionsCaller",
             B,
             tests,
             R"(test("t", function () { (function f() {}).caller; });)",
             {},
             "Function.prototype.caller is not supported in Selvor's scripts"},
        // flat walks 1,000 levels at most: an array nested deeper, or one that holds
        // itself, stops the call with a refusal rather than the run.
        Case{"AFlatPastItsDepth",
             P,
             tests,
             R"(let a = [1]; for (let i = 0; i < 5000; i++) a = [a];
console.log(a.flat(3).length);
pm.test("t", () => { a.flat(Infinity); });)",
             {"1"},
             "RangeError: flat of arrays nested deeper than 1000 levels is not supported in "
             "Selvor's scripts"},
        // A member of that name is read as any other.
        Case{"TheLegacyPrototypeAccessor",
             P,
             tests,
             R"(console.log(JSON.parse('{"__proto__": 7}').__proto__);
pm.test("t", () => { ({ a: 1 }).__proto__; });)",
             {"7"},
             "TypeError: Object.prototype.__proto__ is not supported in Selvor's scripts"},
        Case{"APrototypeAsAValue",
             P,
             tests,
             R"(pm.test("t", () => { console.log(typeof String.prototype); });)",
             {},
             "TypeError: String.prototype as a value is not supported in Selvor's scripts"},
        Case{"APrototypesConstructor",
             B,
             tests,
             R"(test("t", function () { console.log(Date.prototype.constructor === Date); });)",
             {},
             "Date.prototype as a value is not supported in Selvor's scripts"},
        Case{"AConstructorAsAValue",
             P,
             tests,
             R"(pm.test("t", () => { const M = Map; console.log(new M().size); });)",
             {},
             "TypeError: Map as a value is not supported in Selvor's scripts"},
        // Their methods are still called through the prototype, and a constructor's own
        // name and length are read.
        Case{
            "APrototypesMethodCalledThroughIt",
            P,
            tests,
            R"(console.log(Array.prototype.slice.call([1, 2, 3], 1).join(), Object.prototype.toString.call([]));
console.log(Map.name, Date.length, Array.name.length);)",
            {"2,3 [object Array]", "Map 7 5"}}));

// What a failing script shows, in the style of the runtime its syntax was written for.
INSTANTIATE_TEST_SUITE_P(
    ErrorTexts, RuntimeRows,
    ::testing::Values(
        // A test row of Bruno shows the message without its error name.
        Case{"UndefinedNameBruno",
             B,
             tests,
             R"(test("reads", function () { expect(notHere).to.equal(1); });)",
             {},
             "'notHere' is not defined"},
        Case{"AnUndeclaredNameLoggedPostman",
             P,
             tests,
             "console.log(notHere);",
             {},
             "ReferenceError: notHere is not defined"},
        Case{"AnUndeclaredNameLoggedBruno",
             B,
             before,
             "console.log(notHere);",
             {},
             "before-request script: ReferenceError: 'notHere' is not defined"},
        // The read itself fails, inside a function as at the top, and a catch sees it; typeof
        // reads the name as undefined and a name declared later in the block is read as such.
        Case{"AnUndeclaredNameReadInAFunctionPostman",
             P,
             tests,
             R"(const f = () => notHere;
try { f(); console.log("none"); } catch (e) { console.log(e.name, e.message); }
console.log(typeof notHere, typeof alsoNot);
pm.test("t", () => { const v = alsoNot; });)",
             {"ReferenceError notHere is not defined", "undefined undefined"},
             "ReferenceError: alsoNot is not defined"},
        Case{"AnUndeclaredNameReadInAFunctionBruno",
             B,
             tests,
             R"(const f = () => notHere;
try { f(); console.log("none"); } catch (e) { console.log(e.name, e.message); }
const o = { notHere: 1 }; g = 2;
console.log(typeof notHere, o.notHere, g);
test("t", () => { const v = [alsoNot]; });)",
             {"ReferenceError 'notHere' is not defined", "undefined 1 2"},
             "'alsoNot' is not defined"},
        Case{"AnUndeclaredNameAsAStatementPostman",
             P,
             tests,
             "notHere;\nconsole.log(\"after\");",
             {},
             "ReferenceError: notHere is not defined"},
        Case{"PropertyOfUndefinedPostman",
             P,
             tests,
             "let u; console.log(u.x);",
             {},
             "TypeError: Cannot read properties of undefined (reading 'x')"},
        Case{"PropertyOfUndefinedBruno",
             B,
             tests,
             "let u; console.log(u.x);",
             {},
             "TypeError: cannot read property 'x' of undefined"},
        Case{"ThrownTextPostman", P, tests, R"(throw "boom";)", {}, "undefined: undefined"},
        // A test's row for a thrown value: its name and message, its message alone, or
        // neither for a value that is no error.
        Case{"ThrownNumberInATestPostman",
             P,
             tests,
             R"(pm.test("a", () => { throw 5; });)",
             {},
             "undefined: undefined"},
        Case{"ThrownObjectWithoutNameInATestPostman",
             P,
             tests,
             R"(pm.test("b", () => { throw { message: "m" }; });)",
             {},
             "m"},
        Case{"ThrownTextBruno", B, tests, R"(throw "boom";)", {}, "QuickJSUnwrapError: boom"},
        Case{"ThrownErrorTextKeptBruno",
             B,
             tests,
             R"(throw "RangeError: far";)",
             {},
             "RangeError: far"},
        Case{"ThrownObjectPostman",
             P,
             tests,
             R"(throw { name: "MyError", message: "m" };)",
             {},
             "MyError: m"},
        Case{"ThrownObjectWithoutNameBruno",
             B,
             before,
             R"(throw { message: "m" };)",
             {},
             "before-request script: Error: m"}));

// The pattern test that translated match assertions call: only i, m and s change it, and a
// pattern that does not compile fails the match instead of the script.
INSTANTIATE_TEST_SUITE_P(PatternTest, RuntimeRows,
                         ::testing::Values(Case{
                             "FlagsAndBadPatterns",
                             S,
                             tests,
                             R"(print(chai_regex_test("abc", #{pattern: "(", flags: ""}));
print(chai_regex_test("ab", #{pattern: "b", flags: "y"}));
print(chai_regex_test("x\nAB", #{pattern: "^ab$", flags: "gimu"}));
print(chai_regex_test("a\nb", #{pattern: "a.b", flags: "s"}));
print(chai_regex_test("a\nb", #{pattern: "a.b", flags: ""}));
print(chai_regex_test(js_null(), #{source: "^null$", flags: ""}));)",
                             {"false", "true", "true", "true", "false", "true"}}));

} // namespace
