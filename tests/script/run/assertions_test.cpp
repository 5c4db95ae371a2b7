// Assertion operators, response operands and captures.
#include "script/run/assertions.h"

#include "domain/json/json.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;

// Checks how assertion rows are read against one fixed response: an expression such as
// res.body.text is resolved to a value, an operator is applied to it, and the outcome becomes a
// pass, a failure or an error text. The tests climb through these layers, first resolving and
// evaluating separately, then through assertion_test_result, which joins both and words the
// result. Captures and suggestions use the same paths for variable changes and for lists of
// operands. Most expected texts come from the response built here, so a change to its body or
// headers changes the tables below.
ResponseOperands response() {
  ResponseOperands r;
  r.status = 200;
  r.status_text = "OK";
  // The last two names differ only in case. Looking up res.headers.x-twice gives "1", so the first
  // row wins even though the second is spelled exactly as asked.
  r.headers = {{"content-type", "application/json"}, {"X-Twice", "1"}, {"x-twice", "2"}};
  // Holds one member of each JSON kind: a list with an object in it, a text, a null, a fraction,
  // an empty list and a boolean. The name "a.b" has a dot in its value, where it must not be taken
  // for a path.
  r.body =
      R"({"items":[{"id":7,"name":"a.b"}],"text":"hello","n":null,"f":1.5,"e":[],"flag":true})";
  r.duration_ms = 30;
  // Taken from the body once that is set, so an edited body needs no second change here.
  r.size = r.body.size();
  return r;
}

// A non-JSON list is split at commas only: its pieces are trimmed and may be empty.
TEST(AssertionRows, InListsSplitAtCommas) {
  // Splitting at blanks as well would make "York" a member of "New York, Paris". The list "a,,b"
  // gives the pieces "a", "" and "b", so the empty operand is found. "[a, b]" is not JSON because
  // its words are unquoted, yet its brackets are dropped and "b" matches.
  const struct {
    const char *operand, *list;
    bool in;
  } cases[] = {
      {"New York", "New York, Paris", true},
      {"York", "New York, Paris", false},
      {"", "a,,b", true},
      {"b", "[a, b]", true},
      {"a b", "a b", true},
  };
  for (const auto &c : cases) {
    // The operand is made by hand rather than resolved from the response, so a wrong outcome here
    // can only come from the operator or its list.
    auto got = evaluate_assertion_operator("in", selvor::JsonValue::string(c.operand), c.list);
    // Stops the test when the operator reports an error, since the next line reads the result's
    // value.
    ASSERT_TRUE(got.has_value()) << c.list;
    EXPECT_EQ(*got, c.in) << c.operand << " in " << c.list;
  }
}

// Successes and failures share one column, so a row also fails when an expression resolves that
// should have been refused, or the reverse.
TEST(AssertionRows, OperandsResolveOrSayWhy) {
  struct Case {
    const char *expression;
    const char *value; // compact JSON, or "!" + failure
  };
  // Dots, an index in brackets and a quoted key with blanks around the index all reach the same 7.
  // The root is matched by case and as a whole word: RES.status is refused, and so is resource.x
  // although it starts with the same letters. With one item in the list, index 1 is out of range,
  // while -1 is not accepted as an index at all. Header names ignore case, and length works on
  // lists and texts.
  const Case cases[] = {
      {" res.status ", "200"},
      {"res.statusText", "\"OK\""},
      {"res.time", "30"},
      {"res.body.items.0.id", "7"},
      {"res.body.items[0].id", "7"},
      {"res.body['items'][ 0 ].id", "7"},
      {"res.body.items.length", "1"},
      {"res.body.text.length", "5"},
      {"res.headers.Content-Type", "\"application/json\""},
      {"res.headers.x-twice", "\"1\""},
      {"RES.status", "!unsupported expression root: RES.status"},
      {"resource.x", "!unknown path: resource.x"},
      {"res.", "!unknown path: res."},
      {"res", "!res alone is not a value"},
      {"res.status.code", "!unknown path: res.status.code"},
      {"res.body.items.1", "!index 1 out of range"},
      {"res.body.items.-1", "!array index expected, got: -1"},
      {"res.body.items.0.x", "!missing field: x"},
      {"res.body.items.0.id.x", "!cannot index into 7 with x"},
      {"res.body.items[0", "!malformed path: res.body.items[0"},
      {"res.body.items]", "!malformed path: res.body.items]"},
      {"res.body[ '' ]", "!malformed path: res.body[ '' ]"},
      {"res.headers.missing", "!missing header: missing"},
      {"res.cookies", "!unknown res field: cookies"},
  };
  for (const auto &c : cases) {
    auto v = resolve_response_operand(c.expression, response());
    // Writing the value as compact JSON keeps its type visible: the status reads 200, while a text
    // would read with its quotes. The lambda runs only when there is a value, and the leading
    // exclamation mark keeps an error message from passing for one.
    std::string got = v ? [&] {
      selvor::JsonWriter w(selvor::JsonLayout::compact);
      w.value(*v);
      return w.take();
    }()
                        : "!" + v.error().message;
    EXPECT_EQ(got, c.value) << c.expression;
  }
}

// Every operator, passing and failing, on status, body paths, headers and time.
TEST(AssertionRows, EveryOperatorPassesAndFails) {
  // An outcome of "fail" means the comparison ran and was false. An error text means that it could
  // not be made, for instance because the value is not a number.
  struct Case {
    const char *expression;
    const char *op;
    const char *value;   // null: no value
    const char *outcome; // "pass", "fail" or the failure text
  };
  // Quotes decide the type: 200 eq 200 passes, but '200' is a text and fails against the number.
  // For in, "201 200" is one piece and does not match, while "201,,\t200" gives 201, an empty
  // piece and 200 once the tab is trimmed. between is looser and takes "100 299" as well as
  // "300,399". A number must be read to its end, so 5x is an error and not 5. A null value counts
  // as defined.
  const Case cases[] = {
      {"res.status", "eq", "200", "pass"},
      {"res.status", "eq", "201", "fail"},
      {"res.status", "neq", "201", "pass"},
      {"res.status", "neq", "200", "fail"},
      {"res.status", "gt", "199", "pass"},
      {"res.status", "gt", "200", "fail"},
      {"res.status", "gte", "200", "pass"},
      {"res.time", "lt", "1000", "pass"},
      {"res.time", "lte", "29", "fail"},
      {"res.status", "gt", "5x", "expected a number, got Some(\"5x\")"},
      {"res.status", "gt", nullptr, "expected a number, got None"},
      {"res.body.text", "contains", "ell", "pass"},
      // A quoted value is the text inside its quotes, as eq reads it.
      {"res.body.text", "contains", "\"ell\"", "pass"},
      {"res.body.text", "notContains", "\"ell\"", "fail"},
      {"res.body.text", "notContains", "ell", "fail"},
      {"res.body", "contains", "'items'", "pass"},
      // Between apostrophes too, as the Bruno runner reads a value: a text, never a number.
      {"res.body.text", "eq", "'hello'", "pass"},
      {"res.body.text", "eq", " 'hello' ", "pass"},
      {"res.body.text", "neq", "'hello'", "fail"},
      {"res.status", "eq", "'200'", "fail"},
      {"res.body.text", "contains", "'ell'", "pass"},
      {"res.body.text", "in", "'x', 'hello'", "pass"},
      {"res.body.text", "startsWith", "'he'", "pass"},
      {"res.body.text", "endsWith", "\"llo\"", "pass"},
      {"res.body.text", "eq", "'hello", "fail"},
      {"res.body.text", "startsWith", "he", "pass"},
      {"res.body.text", "endsWith", "he", "fail"},
      {"res.headers.content-type", "matches", "/JSON$/i", "pass"},
      {"res.headers.content-type", "notMatches", "json", "fail"},
      {"res.body.text", "matches", "(", "invalid regex"},
      {"res.body.items", "length", "1", "pass"},
      {"res.body.items", "length", "2", "fail"},
      {"res.status", "length", "1", "length not defined for 200"},
      {"res.body.e", "isEmpty", nullptr, "pass"},
      {"res.body.items", "isNotEmpty", nullptr, "pass"},
      {"res.body.n", "isNull", nullptr, "pass"},
      {"res.body.f", "isNull", nullptr, "fail"},
      {"res.body.n", "isDefined", nullptr, "pass"},
      {"res.body.flag", "isTruthy", nullptr, "pass"},
      {"res.body.n", "isFalsy", nullptr, "pass"},
      {"res.body.f", "isNumber", nullptr, "pass"},
      {"res.body.text", "isString", nullptr, "pass"},
      {"res.body.flag", "isBoolean", nullptr, "pass"},
      {"res.body.items", "isArray", nullptr, "pass"},
      {"res.body", "isJson", nullptr, "pass"},
      {"res.body.text", "isJson", nullptr, "fail"},
      {"res.status", "in", "200, 201", "pass"},
      {"res.status", "in", "[201, 202]", "fail"},
      {"res.status", "in", "201 200", "fail"},
      {"res.status", "in", "201,,\t200", "pass"},
      {"res.status", "notIn", "201, 204 404", "pass"},
      {"res.status", "in", " , ,", "fail"},
      {"res.body.text", "notIn", "[\"hello\"]", "fail"},
      {"res.status", "between", "100 299", "pass"},
      {"res.status", "between", "300,399", "fail"},
      {"res.status", "between", "1", "between expects two numbers: min max"},
      {"res.status", "between", "a 3", "invalid min in between"},
      {"res.body.text", "gt", "1", "not a number: hello"},
      {"res.status", "below", "1", "unsupported operator: below"},
  };
  for (const auto &c : cases) {
    auto operand = resolve_response_operand(c.expression, response());
    // An operand that does not resolve ends the test here, which keeps resolver errors from being
    // mistaken for operator outcomes in this table.
    ASSERT_TRUE(operand) << c.expression;
    // Building a std::string from a null pointer is undefined behaviour, so a null column becomes
    // an empty optional first. Operators such as isNull need no value, while gt without one
    // reports "got None".
    std::optional<std::string> value = c.value ? std::optional<std::string>(c.value) : std::nullopt;
    auto r = evaluate_assertion_operator(c.op, *operand, value);
    // The outer test asks whether the operator could be evaluated, the inner one what it answered.
    // Length 2 on the one-item list gives "fail", but length on the status gives "length not
    // defined for 200".
    std::string got = r ? (*r ? "pass" : "fail") : r.error().message;
    // The wording after this prefix is left open, so only the prefix is compared. The string_view
    // makes this a comparison of characters, where two plain pointers would be compared by
    // address.
    if (std::string_view(c.outcome) == "invalid regex")
      EXPECT_TRUE(got.starts_with("invalid regex: ")) << c.op << " " << got;
    else
      EXPECT_EQ(got, c.outcome) << c.expression << " " << c.op << " " << (c.value ? c.value : "");
  }
}

TEST(AssertionRows, RowNamesAndFailureTexts) {
  // The blanks around the operator stay in the row's name, where they add to the joining blanks
  // and give two on each side. They do not hinder the comparison, which still treats equals like
  // eq.
  selvor::RuntimeAssertion row{"res.status", " equals ", "201", "", false};
  // The value is passed beside the row because the two may differ: the name is built from the
  // row's own text, while the comparison uses this argument, which may have had its variables
  // filled in.
  auto t = assertion_test_result(row, row.value, response());
  EXPECT_EQ(t.name, "res.status  equals  201");
  EXPECT_FALSE(t.passed);
  EXPECT_EQ(t.error, "expected 200 to equal 201");
  // A description that is not empty replaces the built name entirely.
  row.description = "created";
  EXPECT_EQ(assertion_test_result(row, row.value, response()).name, "created");
  // The path leads to no member, which for other operators may be a failure but is just what
  // isUndefined asks for.
  selvor::RuntimeAssertion undefined{"res.body.nothing", "isUndefined", std::nullopt, "", false};
  EXPECT_TRUE(assertion_test_result(undefined, std::nullopt, response()).passed);
  // Without a value the name ends at the operator, with no trailing blank.
  EXPECT_EQ(assertion_row_name(undefined), "res.body.nothing isUndefined");
}

// A failed row in the words of the Bruno runner's chai, the operand as it shows values: a
// missing one is undefined, a quoted value its text.
TEST(AssertionRows, FailedRowsReadAsChaiWordsThem) {
  // A null error marks a row that must pass, a null value an operator called without one.
  struct Case {
    const char *expression, *op, *value, *error;
  };
  // The operand is shown as JavaScript would print it, with texts in apostrophes, except that
  // startsWith and endsWith show bare texts. A slash inside a pattern is escaped in the message,
  // but slashes that already enclose the pattern, as in /^z/, are not doubled. The list does not
  // include 7, because that number sits inside its object and not among its own elements. An
  // unquoted value is read by its look, so 404 is a number and x a text.
  const Case cases[] = {
      {"res.body.message", "eq", "\"Bad credentials\"",
       "expected undefined to equal 'Bad credentials'"},
      {"res.body.text", "eq", "\"bye\"", "expected 'hello' to equal 'bye'"},
      {"res.body.text", "neq", "hello", "expected 'hello' to not equal 'hello'"},
      {"res.body.items", "eq", "[]", "expected [ { id: 7, name: 'a.b' } ] to equal []"},
      {"res.body.flag", "eq", "false", "expected true to equal false"},
      {"res.body.n", "eq", "x", "expected null to equal 'x'"},
      // A pattern and an inclusion as chai words them: the value is the RegExp's source.
      {"res.body.text", "matches", "^b/y", "expected 'hello' to match /^b\\/y/"},
      {"res.body.text", "notMatches", "ell", "expected 'hello' not to match /ell/"},
      {"res.body.flag", "matches", "(?:Version) [0-9]\\.[0-9]",
       "expected true to match /(?:Version) [0-9]\\.[0-9]/"},
      {"res.body.text", "contains", "\"bye\"", "expected 'hello' to include 'bye'"},
      {"res.body.text", "notContains", "ell", "expected 'hello' to not include 'ell'"},
      {"res.body.items", "contains", "7", "expected [ { id: 7, name: 'a.b' } ] to include 7"},
      {"res.body", "contains", "No API token",
       "the given combination of arguments (object and string) is invalid for this assertion. "
       "You can use an array, a map, an object, a set, a string, or a weakset instead of a "
       "string"},
      {"res.status", "contains", "404",
       "the given combination of arguments (number and number) is invalid for this assertion. "
       "You can use an array, a map, an object, a set, a string, or a weakset instead of a "
       "number"},
      // Every operator in chai's words; a member the response lacks is undefined, a named
      // member of a list too, as JavaScript reads them.
      {"res.body.message", "contains", "x",
       "the given combination of arguments (undefined and string) is invalid for this "
       "assertion. You can use an array, a map, an object, a set, a string, or a weakset "
       "instead of a string"},
      {"res.body.message", "isDefined", nullptr, "expected undefined not to be undefined"},
      {"res.body.items.name", "isDefined", nullptr, "expected undefined not to be undefined"},
      {"res.body.items.name", "eq", "3", "expected undefined to equal 3"},
      {"res.body.items[4]", "isNull", nullptr, "expected undefined to be null"},
      {"res.headers.x-none", "eq", "a", "expected undefined to equal 'a'"},
      {"res.body.message", "gt", "3", "expected undefined to be a number or a date"},
      {"res.body.message", "length", "3", "Target cannot be null or undefined."},
      {"res.body.message", "isEmpty", nullptr, ".empty was passed non-string primitive undefined"},
      {"res.body.message", "startsWith", "ab", "expected undefined to start with ab"},
      {"res.body.message", "in", "1,2", "expected undefined to be one of [ 1, 2 ]"},
      {"res.body.message", "isJson", nullptr, "expected undefined to be JSON"},
      {"res.body.text", "startsWith", "x", "expected hello to start with x"},
      {"res.body.text", "endsWith", "x", "expected hello to end with x"},
      {"res.body.text", "isNumber", nullptr, "expected 'hello' to be a number"},
      {"res.body.text", "isEmpty", nullptr, "expected 'hello' to be empty"},
      {"res.body.text", "length", "9", "expected 'hello' to have a length of 9 but got 5"},
      {"res.body.text", "in", "x, 'y'", "expected 'hello' to be one of [ 'x', 'y' ]"},
      {"res.body.text", "gt", "3", "expected 'hello' to be a number or a date"},
      {"res.body.text", "eq", "'bye'", "expected 'hello' to equal 'bye'"},
      {"res.status", "eq", "'200'", "expected 200 to equal '200'"},
      {"res.body.text", "startsWith", "'x'", "expected hello to start with x"},
      {"res.body.text", "matches", "/^z/", "expected 'hello' to match /^z/"},
      {"res.body.e", "isNotEmpty", nullptr, "expected [] not to be empty"},
      {"res.body.e", "isArray", nullptr, nullptr},
      {"res.body.items", "length", "3",
       "expected [ { id: 7, name: 'a.b' } ] to have a length of 3 "
       "but got 1"},
      {"res.body.items[0]", "isArray", nullptr, "expected { id: 7, name: 'a.b' } to be an array"},
      {"res.body.flag", "isFalsy", nullptr, "expected true to be false"},
      {"res.body.flag", "isNull", nullptr, "expected true to be null"},
      {"res.body.n", "isNotEmpty", nullptr, ".empty was passed non-string primitive null"},
      {"res.body.f", "isString", nullptr, "expected 1.5 to be a string"},
      {"res.body.f", "length", "1", "expected 1.5 to have property 'length'"},
      {"res.body.f", "notIn", "1.5, 2", "expected 1.5 to not be one of [ 1.5, 2 ]"},
      {"res.body.f", "between", "2,5", "expected 1.5 to be within 2..5"},
      {"res.status", "gt", "300", "expected 200 to be above 300"},
      {"res.status", "lte", "100", "expected 200 to be at most 100"},
      {"res.status", "isUndefined", nullptr, "expected 200 to be undefined"},
      // A path that cannot be walked up to its last member keeps the resolver's words, and
      // a value the operator cannot read the evaluator's.
      {"res.body.message.x", "isString", nullptr, "missing field: message"},
      {"res.body.message.x", "eq", "1", "expected undefined to equal 1"},
      {"status", "eq", "200", "expected undefined to equal 200"},
      {"res.body.n.x", "isDefined", nullptr, "cannot index into null with x"},
      {"res.status", "gt", "x", "expected a number, got Some(\"x\")"},
  };
  for (const Case &c : cases) {
    const selvor::RuntimeAssertion row{c.expression, c.op,
                                       c.value ? std::optional<std::string>(c.value) : std::nullopt,
                                       "", false};
    // No variables are filled in here, so the row's own value serves as the value to compare.
    const auto t = assertion_test_result(row, row.value, response());
    EXPECT_EQ(t.passed, c.error == nullptr) << c.expression << " " << c.op;
    // A missing error reads as an empty text on both sides, so a row that passed but still carried
    // an error text would be caught too.
    EXPECT_EQ(t.error.value_or(""), c.error ? c.error : "") << c.expression << " " << c.op;
  }
}

// Six rows give four captures, because the disabled row and the one with a blank name are dropped.
// An expression that fails keeps its place with its error, and the rows before it keep their
// values.
TEST(AssertionRows, CapturesGiveTextsAndFailures) {
  std::vector<selvor::PostResponseVar> rows = {
      {" token ", "res.body.text", selvor::VarTarget::environment, true},
      {"status", "res.status", selvor::VarTarget::collection, true},
      {"item", "res.body.items.0", selvor::VarTarget::request, true},
      {"bad", "res", selvor::VarTarget::global, true},
      {"off", "res.status", selvor::VarTarget::global, false},
      {"  ", "res.status", selvor::VarTarget::global, true},
  };
  auto captures = evaluate_response_captures(rows, response());
  // The lines below index up to 3, so a shorter list has to end the test here.
  ASSERT_EQ(captures.size(), 4u);
  EXPECT_EQ(captures[0].name, "token");
  // A text is captured bare, without JSON quotes. Other values become compact JSON, so the status
  // is the text "200" and the item a whole object.
  EXPECT_EQ(captures[0].value, "hello");
  EXPECT_EQ(captures[1].value, "200");
  EXPECT_EQ(captures[2].value, R"({"id":7,"name":"a.b"})");
  EXPECT_EQ(captures[3].value.error(), "res alone is not a value");
  // The changes keep the order of the captures, so index 1 is still the status row, whose
  // collection target has scope number 3. The failed capture at index 3 gives a change with no
  // value.
  auto changes = capture_changes(captures);
  EXPECT_EQ(changes[1].scope, 3);
  EXPECT_FALSE(changes[3].value);
}

} // namespace

namespace {

// Ten items and a text of 80 characters exceed the two limits checked here, the number of list
// items shown and the length of a preview.
TEST(AssertionRows, SuggestionsListOperandsOfTheLastResponse) {
  ResponseOperands r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"X-A", "1"}};
  std::string items;
  // The comma goes before each item but the first, so the joined text is a valid JSON list.
  for (int i = 0; i < 10; ++i)
    items += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + "}";
  r.body = "{\"items\":[" + items + "],\"long\":\"" + std::string(80, 'x') + "\"}";
  auto s = response_operand_suggestions(r);
  std::vector<std::string> paths;
  for (const auto &e : s)
    paths.push_back(e.path);
  // The fixed fields come first, with time and size listed although this response sets neither.
  // The body is then walked depth first, each item directly followed by its members. Only items 0
  // to 4 of the ten appear, but res.body.long still follows, so the limit ends the list and not
  // the whole walk.
  std::vector<std::string> want = {"res.status",
                                   "res.statusText",
                                   "res.responseTime",
                                   "res.size",
                                   "res.body",
                                   "res.headers.X-A",
                                   "res.body.items",
                                   "res.body.items.0",
                                   "res.body.items.0.id",
                                   "res.body.items.1",
                                   "res.body.items.1.id",
                                   "res.body.items.2",
                                   "res.body.items.2.id",
                                   "res.body.items.3",
                                   "res.body.items.3.id",
                                   "res.body.items.4",
                                   "res.body.items.4.id",
                                   "res.body.long"};
  EXPECT_EQ(paths, want);
  // The last suggestion is the long text: 56 of its 80 characters are kept and one ellipsis
  // character marks the cut.
  EXPECT_EQ(s.back().preview, std::string(56, 'x') + "\u2026");
  // These counts are fixed, so adding or removing an operator or operand in the catalogs needs a
  // change here as well.
  EXPECT_EQ(selvor::assertion_operator_catalog().size(), 28u);
  EXPECT_EQ(selvor::assertion_operand_catalog().size(), 6u);
}

} // namespace
