// js_inspect's budget: assertion messages cut at 40 units, Node's assert messages not at all.
#include "script/js/js_display.h"

#include "script/chai/chai_runtime.h"
#include "script/crypto_js/crypto_js_api.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_null.h"
#include "script/postman/pm_object.h"
#include "script/run/event_loop.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using scrivel::Dynamic;
using selvor::script::js_inspect;

// Gives the integers 0 to n - 1 as one array value; n of 0 gives an empty array.
Dynamic numbers(int n) {
  scrivel::Array a;
  for (int i = 0; i < n; ++i)
    a.push_back(Dynamic::from_int(i));
  return Dynamic::from_array(std::move(a));
}

TEST(JsDisplay, TheBudgetCutsOnlyWhereItIsSet) {
  const double whole = std::numeric_limits<double>::infinity();
  // The cut text fills the budget exactly: the brackets and their spaces take 4 units, "+0" 2, ",
  // 1" to ", 9" 27, and ", …(20)" 7, which makes 40. The number in brackets counts the elements
  // left out, 30 - 10.
  EXPECT_EQ(js_inspect(numbers(30), 40), "[ +0, 1, 2, 3, 4, 5, 6, 7, 8, 9, …(20) ]");
  const std::string all = js_inspect(numbers(30), whole);
  // An infinite budget leaves nothing out, so both ends of the list must be there and no "…(n)"
  // closes it.
  EXPECT_TRUE(all.starts_with("[ +0, 1, 2,")) << all;
  EXPECT_TRUE(all.ends_with(", 28, 29 ]")) << all;
  const std::string long_text(60, 'x');
  EXPECT_EQ(js_inspect(Dynamic::from_text(long_text), whole), "'" + long_text + "'");
  // size() counts bytes while the budget counts units: quote, 37 letters, "…" and quote are 40
  // units but 42 bytes.
  EXPECT_EQ(js_inspect(Dynamic::from_text(long_text), 40).size(),
            1 + 37 + 3 + 1u); // "…" is 3 bytes
}

TEST(JsDisplay, ValuesShowAsJavaScriptWritesThem) {
  // The elements of an initializer_list are const and can't be moved out, so each value is cloned
  // into the map.
  auto map = [](std::initializer_list<std::pair<const char *, Dynamic>> entries) {
    scrivel::ScriptMap m;
    for (const auto &[k, v] : entries)
      m.set(k, v.clone());
    return Dynamic::from_map(std::move(m));
  };
  scrivel::Array three;
  for (int i = 1; i <= 3; ++i)
    three.push_back(Dynamic::from_int(i));
  auto fn = [](const char *name) {
    scrivel::FnPtr f;
    f.fn_name = scrivel::ImmutableString(name);
    return Dynamic::from_fn_ptr(std::move(f));
  };
  // Each value stands beside its expected text. A quote and a line feed are escaped, but a
  // backslash stays single. Zero carries its sign, and an integer 0 reads as +0. An empty Dynamic
  // is undefined, apart from js_null(). The key "2" comes first though it is set last, and keys
  // that are not plain identifiers are quoted. A function named "anon$123" shows no name.
  const std::pair<Dynamic, const char *> rows[] = {
      {Dynamic::from_text("it's\n"), R"('it\'s\n')"},
      {Dynamic::from_text("a\\b"), R"('a\b')"},
      {Dynamic::from_int(0), "+0"},
      {Dynamic::from_float(-0.0), "-0"},
      {Dynamic::from_float(1.5), "1.5"},
      {Dynamic::from_float(1e21), "1e+21"},
      {selvor::script::js_null(), "null"},
      {Dynamic(), "undefined"},
      {Dynamic::from_array(std::move(three)), "[ 1, 2, 3 ]"},
      {Dynamic::from_array({}), "[]"},
      {map({{"a", Dynamic::from_int(1)},
            {"b c", Dynamic::from_int(2)},
            {"2", Dynamic::from_int(3)}}),
       "{ '2': 3, a: 1, 'b c': 2 }"},
      // A map holding a prototype is a class, which JavaScript shows as a function.
      {map({{"__js_proto", map({})}, {"__js_name", Dynamic::from_text("Foo")}}), "[Function Foo]"},
      {map({{"__js_type", Dynamic::from_text("RegExp")},
            {"source", Dynamic::from_text("a+")},
            {"flags", Dynamic::from_text("g")}}),
       "/a+/g"},
      {fn("anon$123"), "[Function]"},
      {fn("f"), "[Function f]"},
      {Dynamic::from_host(std::make_unique<selvor::script::JsPromise>(0)), "Promise{…}"},
  };
  // The longest expected text here has 26 units, so a budget of 40 cuts none of the rows.
  for (const auto &[value, text] : rows)
    EXPECT_EQ(js_inspect(value, 40), text) << text;
}

TEST(JsDisplay, ErrorsShowTheirNameAndMessageThenOtherMembers) {
  scrivel::ScriptMap error;
  error.set("__js_type", Dynamic::from_text("Error"));
  error.set("name", Dynamic::from_text("TypeError"));
  error.set("message", Dynamic::from_text("x"));
  // The heading comes from the "name" member, not from the "__js_type" mark, which says Error
  // here. The map is cloned because it gets more members below.
  EXPECT_EQ(js_inspect(Dynamic::from_map(error.clone()), 40), "TypeError: x");
  error.set("code", Dynamic::from_int(5));
  error.set("stack", Dynamic::from_text("at somewhere"));
  // Of the two members added, "code" is listed in braces and "stack" is left out.
  EXPECT_EQ(js_inspect(Dynamic::from_map(error.clone()), 40), "TypeError: x { code: 5 }");
}

// The names the engine knows the script objects' types by, under the domain namespace; messages
// show the short names the engine builder gives them.
TEST(ScriptObjectTypes, CarryTheirFullNames) {
  using namespace selvor::script;
  const std::pair<Dynamic, std::string_view> values[] = {
      {js_null(), "selvor::domain::script::js_display::JsNull"},
      {Dynamic::from_host(std::make_unique<JsPromise>(0)),
       "selvor::domain::script::event_loop::JsPromise"},
      {Dynamic::from_host(std::make_unique<WordArray>(WordArray::Bytes{1})),
       "selvor::domain::script::crypto_js::WordArray"},
      {Dynamic::from_host(std::make_unique<CipherParams>()),
       "selvor::domain::script::crypto_js::CipherParams"},
      {new_assertion(Dynamic()), "selvor::domain::script::chai_runtime::Assertion"},
  };
  for (const auto &[value, name] : values)
    EXPECT_EQ(value.type_name(), name);
  // No PmObject is built here, so its name is read from the class's static member.
  EXPECT_EQ(postman::PmObject::type_name, "selvor::domain::script::postman::PmObject");
}

} // namespace
