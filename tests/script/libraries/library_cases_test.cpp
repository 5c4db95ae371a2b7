// The emulated libraries against the real ones: each cases/GROUP.js (written by generate.js
// from the JSON case tables) prints one line per case, and GROUP.out holds what Node prints
// with lodash 4.17.21, moment 2.30.1 and crypto-js 4.2.0. GROUP.postman.out, where present,
// holds the lines of the library versions Postman's sandbox bundles (crypto-js 3.3.0);
// GROUP.bruno.out, where present, the Bruno runner 4.3.0's, whose sandbox words errors its own
// way.
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

fs::path cases_folder() { return fs::path(SELVOR_FIXTURES_DIR) / "script" / "libraries" / "cases"; }

class LibraryCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LibraryCase, GivesWhatTheLibraryGives) {
  const std::string code = read_fixture(cases_folder() / (GetParam() + ".js"));
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
    fs::path expected =
        cases_folder() / (GetParam() + "." + std::string(enum_text(syntax)) + ".out");
    if (!fs::exists(expected))
      expected = cases_folder() / (GetParam() + ".out");
    const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
    EXPECT_EQ(first_error(run), "") << GetParam() << " as " << enum_text(syntax);
    std::string all;
    for (const auto &line : run.result.console_lines)
      all += line + "\n";
    const std::vector<std::string> want = lines_of(read_fixture(expected));
    const std::vector<std::string> got = lines_of(all);
    // Case by case, so that a failure names the line of the table.
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i)
      EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<none>")
          << GetParam() << " case " << i << " as " << enum_text(syntax);
  }
}

// GROUP.native.js calls the script functions of the same names (range, clone_deep, ...) where
// GROUP.js calls lodash; a Bruno script calls an undeclared function by its own name.
TEST_P(LibraryCase, NativeFunctionsGiveWhatLodashGives) {
  const fs::path natives = cases_folder() / (GetParam() + ".native.js");
  if (!fs::exists(natives))
    return;
  const ScriptRun run =
      run_script(read_fixture(natives), ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  EXPECT_EQ(first_error(run), "") << GetParam();
  std::string all;
  for (const auto &line : run.result.console_lines)
    all += line + "\n";
  const std::vector<std::string> want =
      lines_of(read_fixture(cases_folder() / (GetParam() + ".out")));
  const std::vector<std::string> got = lines_of(all);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<none>")
        << GetParam() << " native case " << i;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(cases_folder()))
    if (entry.path().extension() == ".js" && !entry.path().stem().string().ends_with(".native"))
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Oracle, LibraryCase, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

// Date's local getters and its texts without an offset read the machine's zone, as Node's do
// under it (DATES.ZONE.out); moment stays in its UTC mode whatever the zone, so its lines are
// those Node wrote under UTC.
TEST(LibraryTimeZone, DatesReadTheMachinesZoneAndMomentUtc) {
  const std::string code = read_fixture(cases_folder() / "dates_local.js");
  const char *saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  for (const char *zone : {"Asia/Kolkata", "America/New_York"}) {
    std::string file = zone;
    std::replace(file.begin(), file.end(), '/', '_');
    const std::vector<std::string> want =
        lines_of(read_fixture(cases_folder() / ("dates_local." + file + ".out")));
    setenv("TZ", zone, 1);
    tzset();
    const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
    std::string all;
    for (const auto &line : run.result.console_lines)
      all += line + "\n";
    EXPECT_EQ(lines_of(all), want) << zone;
  }
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// A time number past Date's range, or not a number, is the Invalid Date, as Node gives: not
// the epoch for NaN nor the nearest 64-bit bound for 1e300.
TEST(LibraryTimeZone, NumbersPastTheDateRangeAreTheInvalidDate) {
  const std::string code = R"(
console.log(String(new Date(NaN).getTime()), String(new Date(1e300).getTime()));
console.log(String(new Date(-1e300).getTime()), String(new Date(8.64e15 + 1).getTime()));
console.log(new Date(8.64e15).getTime(), new Date(-8.64e15).toISOString());
)";
  const std::vector<std::string> want = {"NaN NaN", "NaN NaN",
                                         "8640000000000000 -271821-04-20T00:00:00.000Z"};
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
    const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
    EXPECT_EQ(first_error(run), "") << enum_text(syntax);
    EXPECT_EQ(run.result.console_lines, want) << enum_text(syntax);
  }
}

// Sizes no script needs end with JavaScript's own error instead of taking the memory.
TEST(LibraryLimits, HugeResultsEndWithARangeError) {
  const struct {
    const char *code;
    const char *error;
  } cases[] = {
      {"_.repeat('x', 1e9)", "RangeError: Invalid string length"},
      {"_.padStart('', 1e9, 'ab')", "RangeError: Invalid string length"},
      {"_.pad('a', 2e8)", "RangeError: Invalid string length"},
      {"_.range(1e9)", "RangeError: Invalid array length"},
      {"_.range(0, 1, 1e-9)", "RangeError: Invalid array length"},
      {"_.times(1e9)", "RangeError: Invalid array length"},
      {"_.set({}, 'a[999999999]', 1)", "RangeError: Invalid array length"},
  };
  for (const auto &c : cases) {
    const std::string code =
        std::string("const _ = require(\"lodash\");\nlet r = ") + c.code + ";\n";
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
      EXPECT_NE(first_error(run).find(c.error), std::string::npos)
          << c.code << " as " << enum_text(syntax) << ": " << first_error(run);
    }
  }
  // The script functions run lodash's bodies, limits included.
  for (const char *code :
       {"let r = range(0, 1000000000);", "let r = range_step(0, 2000000000, 2);"}) {
    const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
    EXPECT_NE(first_error(run).find("RangeError: Invalid array length"), std::string::npos)
        << code << ": " << first_error(run);
  }
}

} // namespace

// Members of the emulated libraries as the peers' sandboxes give them, one test script each:
// the value the library gives, or, for a member the emulation does not carry, a failure that
// names it (never another function's answer or a wrong value).
namespace {

struct MemberCase {
  const char *body;    // the test's body; `out(v)` logs JSON.stringify(v)
  const char *postman; // "pass | log: ..." or "fail: ..."
  const char *bruno;   // the same in a Bruno script, where it differs (else nullptr)
};

std::string result_of(const std::string &body, ScriptSyntax syntax) {
  const std::string call = syntax == ScriptSyntax::postman ? "pm.test" : "test";
  const std::string code = call +
                           "(\"c\", function () { const out = (v) => "
                           "console.log(JSON.stringify(v)); " +
                           body + " });";
  const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
  if (run.result.test_results.size() != 1)
    return "rows: " + std::to_string(run.result.test_results.size()) + " " + first_error(run);
  const auto &row = run.result.test_results[0];
  std::string text = row.passed ? "pass" : "fail: " + row.error.value_or("");
  std::string lines;
  for (const auto &line : run.result.console_lines)
    lines += (lines.empty() ? "" : " / ") + line;
  if (!lines.empty())
    text += " | log: " + lines;
  return text;
}

void check(const std::vector<MemberCase> &cases) {
  for (const MemberCase &c : cases) {
    EXPECT_EQ(result_of(c.body, ScriptSyntax::postman), c.postman) << c.body;
    const std::string bruno = c.bruno ? c.bruno : c.postman;
    // Bruno's runner prints a thrown TypeError's message without its name.
    std::string want = bruno;
    if (!c.bruno && want.starts_with("fail: TypeError: "))
      want = "fail: " + want.substr(17);
    EXPECT_EQ(result_of(c.body, ScriptSyntax::bruno), want) << c.body << " (Bruno)";
  }
}

TEST(LibraryMembers, Moment) {
  check({
      {R"(const moment = require("moment"); out(moment.utc("2020-13-45").valueOf());)",
       "pass | log: null", nullptr},
      {R"(const moment = require("moment"); out(moment.utc(1e12).valueOf());)",
       "pass | log: 1000000000000", nullptr},
      {R"(const moment = require("moment"); out(moment.utc("2020-13-45").month());)",
       "pass | log: null", nullptr},
      {R"(const moment = require("moment"); out(moment.utc("2020-13-45").year());)",
       "pass | log: null", nullptr},
      {R"(const moment = require("moment"); out(moment.utc("2020-13-45").isLeapYear());)",
       "pass | log: false", nullptr},
      {R"(const moment = require("moment"); out(moment.utc(0).year(2024).isLeapYear());)",
       "pass | log: true", nullptr},
      {R"(const moment = require("moment"); out(moment.utc("2020-13-45").unix());)",
       "pass | log: null", nullptr},
      // Whole seconds rounded down, before 1970 too.
      {R"(const moment = require("moment"); out(moment.utc(-1500).unix()); out(moment.utc(1500).unix());)",
       "pass | log: -2 / 1", nullptr},
      {R"(const moment = require("moment"); out(moment.utc("2020-13-45").isBefore(moment.utc()));)",
       "pass | log: false", nullptr},
      {R"(const moment = require("moment"); out(moment.utc("2020-01-02").isAfter("2020-01-01", "year")); out(moment.utc(0).isBefore(moment.utc(5)));)",
       "pass | log: false / true", nullptr},
      {R"(const moment = require("moment"); out(moment.utc(0).format("YYYY").length);)",
       "pass | log: 4", nullptr},
      {R"(const moment = require("moment"); out(moment.utc(0).week());)",
       "fail: TypeError: moment().week() is not supported in Selvor's scripts", nullptr},
      {R"(const moment = require("moment"); out(moment.utc(0).get("hour"));)",
       "fail: TypeError: moment().get with these arguments is not supported in Selvor's scripts",
       nullptr},
      {R"(const moment = require("moment"); out(moment.utc(0).toString());)",
       "fail: TypeError: moment().toString() is not supported in Selvor's scripts", nullptr},
      {R"(const moment = require("moment"); out(moment.duration(90, "minutes").asHours());)",
       "fail: TypeError: moment.duration is not supported in Selvor's scripts", nullptr},
      {R"(const moment = require("moment"); out(moment.isMoment(moment.utc(0)));)",
       "fail: TypeError: moment.isMoment is not supported in Selvor's scripts", nullptr},
      {R"(const moment = require("moment"); out(moment.utc(0).fromNow === undefined);)",
       "fail: TypeError: moment().fromNow as a value is not supported in Selvor's scripts",
       nullptr},
  });
}

TEST(LibraryMembers, Lodash) {
  check({
      {R"(const _ = require("lodash"); out(_.toArray({ b: 1, a: 2 }));)", "pass | log: [1,2]",
       nullptr},
      {R"(const _ = require("lodash"); out(_.toArray("a😀b"));)", "pass | log: [\"a\",\"😀\",\"b\"]",
       nullptr},
      {R"(const _ = require("lodash"); out(_.toArray(new Map([["a", 1]]))); out(_.toArray(5));)",
       "pass | log: [[\"a\",1]] / []", nullptr},
      {R"(const _ = require("lodash"); out(_.isPlainObject(/ab+c/i)); out(_.isPlainObject({ a: 1 }));)",
       "pass | log: false / true", nullptr},
      {R"(const _ = require("lodash"); out(_.isPlainObject(new Date(0))); out(_.isObject(/a/));)",
       "pass | log: false / true", nullptr},
      {R"(const _ = require("lodash"); out(_.toArray({ 0: "a", 2: "c", length: 3 })); out(_.toArray({ length: "x" }));)",
       "pass | log: [\"a\",null,\"c\"] / [\"x\"]", nullptr},
      // Integer keys first, as JavaScript orders them; an array's and a text's indexes.
      {R"(const _ = require("lodash"); out(_.keys({ 2: "x", 1: "y", b: 0 })); out(_.keys([5, 6])); out(_.keys("ab"));)",
       "pass | log: [\"1\",\"2\",\"b\"] / [\"0\",\"1\"] / [\"0\",\"1\"]", nullptr},
      {R"(const _ = require("lodash"); out(_.isNumber(new Date(0))); out(_.isNumber(NaN));)",
       "pass | log: false / true", nullptr},
      // What every object inherits is found, not the default: a function the emulation lacks.
      {R"(const _ = require("lodash"); out(_.get({ a: null }, "toString", "dflt"));)",
       "fail: TypeError: _.get of the inherited toString is not supported in Selvor's scripts",
       nullptr},
      {R"(const _ = require("lodash"); out(_.get(null, "toString", "d")); out(_.get({ a: { toString: 5 } }, "a.toString"));)",
       "pass | log: \"d\" / 5", nullptr},
      {R"(const _ = require("lodash"); out(_.round(1.005, 2));)",
       "fail: TypeError: _.round is not supported in Selvor's scripts", nullptr},
      {R"(const _ = require("lodash"); out(_.values({ a: 1 }));)",
       "fail: TypeError: _.values is not supported in Selvor's scripts", nullptr},
  });
}

TEST(LibraryMembers, CryptoJs) {
  check({
      // The library reads a text as UTF-16 units: an astral character is two of them.
      {R"(const CryptoJS = require("crypto-js"); out(CryptoJS.enc.Latin1.parse("😀").toString());)",
       "pass | log: \"3d00\"", nullptr},
      {R"(const CryptoJS = require("crypto-js"); out(CryptoJS.enc.Latin1.parse("é\u0100").toString());)",
       "pass | log: \"e900\"", nullptr},
      {R"(const CryptoJS = require("crypto-js"); out(CryptoJS.SHA3("abc").toString());)",
       "fail: TypeError: CryptoJS.SHA3 is not supported in Selvor's scripts", nullptr},
      {R"(const C = require("crypto-js"); out(C.RIPEMD160("").toString());)",
       "pass | log: \"9c1185a5c5e9fc54612808977ee8f548b2258d31\"", nullptr},
      {R"(const CryptoJS = require("crypto-js"); out(CryptoJS.HmacRIPEMD160("a", "k").toString());)",
       "pass | log: \"f741494a3777f04a59e67fadb8f76036058b6f7c\"", nullptr},
  });
}

// A member called on require(...) itself, not on a name bound to it; the values are Node's
// with the same libraries.
TEST(LibraryMembers, CalledOnTheRequireItself) {
  check({
      {R"(out(require("querystring").parse("a=1&a=2&b=x+y")); out(require("querystring").stringify({ a: [1, 2], b: "x y" }));)",
       R"(pass | log: {"a":["1","2"],"b":"x y"} / "a=1&a=2&b=x%20y")", nullptr},
      {R"(out(require("url").parse("http://u@h:81/p?q=1", true).query); out(require("url").parse("http://h:81/p").port);)",
       R"(pass | log: {"q":"1"} / "81")", nullptr},
      {R"(out(require("lodash").isEmpty({})); out(require("lodash").pick({ a: 1, b: 2 }, ["a"]));)",
       R"(pass | log: true / {"a":1})", nullptr},
      {R"(out(require("moment").utc(0).year()); out(require("moment")(0).valueOf());)",
       "pass | log: 1970 / 0", nullptr},
      {R"(try { require("assert").strictEqual(1, 2); } catch (e) { out(e.message.split("\n")[0]); })",
       R"(pass | log: "Expected values to be strictly equal:")", nullptr},
  });
}

// A string method on a digest's text is the string's own method.
TEST(LibraryMembers, StringMethodsOnADigestText) {
  check({
      {R"(out(require("crypto-js").SHA256("a").toString().toUpperCase().slice(0, 8));)",
       R"(pass | log: "CA978112")", nullptr},
      {R"(const C = require("crypto-js"); out(C.MD5("a").toString().startsWith("0cc1")); out(C.HmacSHA256("a", "k").toString(C.enc.Base64).replace(/=+$/, "").length);)",
       "pass | log: true / 43", nullptr},
      {R"(const C = require("crypto-js"); out(C.SHA1("a").toString().toUpperCase().substring(0, 4).toLowerCase());)",
       R"(pass | log: "86f7")", nullptr},
  });
}

TEST(LibraryMembers, Buffer) {
  check({
      {R"(out(Buffer.from([1, 2, 3, 4]).readInt32LE(0));)",
       "fail: TypeError: buf.readInt32LE is not supported in Selvor's scripts", nullptr},
      {R"(const b = Buffer.from("abc"); out(b.indexOf("c"));)",
       "fail: TypeError: buf.indexOf is not supported in Selvor's scripts", nullptr},
      {R"(out(Buffer.from([255]).readUInt8(0)); out(Buffer.from("ab").toString("hex"));)",
       "pass | log: 255 / \"6162\"", nullptr},
      // A Bruno script's Buffer has Buffer.from only; a Postman script's the whole class.
      {R"(out(Buffer.byteLength("Äö"));)", "pass | log: 4",
       "fail: Buffer.byteLength is not supported in Selvor's scripts"},
      {R"(out(Buffer.isBuffer(Buffer.from("a")));)", "pass | log: true",
       "fail: Buffer.isBuffer is not supported in Selvor's scripts"},
  });
}

} // namespace
