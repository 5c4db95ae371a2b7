// The JavaScript reading of script values, checked against what JavaScript gives.
#include "script/js/js_json.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/run/event_loop.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace selvor::script;
using scrivel::Array;
using scrivel::Dynamic;
using scrivel::ScriptMap;

Dynamic text(std::string_view s) { return Dynamic::from_text(s); }

// An object map built entry by entry: obj().with("a", v).done().
struct obj {
  // Moved out by done(), so a builder yields one value and is then spent.
  ScriptMap m;
  // The && lets the chain run only on a temporary or a moved builder. The returned reference
  // points to that same builder, so the chain has to end in done() within one expression.
  obj &&with(std::string_view key, Dynamic value) && {
    m.set(scrivel::ImmutableString(key), std::move(value));
    return std::move(*this);
  }
  Dynamic done() && { return Dynamic::from_map(std::move(m)); }
};

TEST(JsValues, ToNumberOfTexts) {
  // Blank text counts as 0, and the trimming reaches beyond ASCII: the last row has a no-break
  // space before the 12 and an em space after it.
  const struct {
    const char *text;
    double number;
  } rows[] = {{"", 0},
              {"   ", 0},
              {" 12 ", 12},
              {"0x1F", 31},
              {"1e3", 1000},
              {".5", 0.5},
              {"5.", 5},
              {"Infinity", INFINITY},
              {"-Infinity", -INFINITY},
              {"+Infinity", INFINITY},
              {"\u00a012\u2003", 12}};
  for (const auto &row : rows)
    EXPECT_EQ(js_number_of(text(row.text)), row.number) << row.text;
  // NaN differs from itself, so isnan is used here instead of EXPECT_EQ. Unlike a prefix parse,
  // the conversion needs the whole text to be a number: "12px" fails on its tail, "1e" lacks
  // exponent digits, and a hex number takes no sign.
  for (const char *nan : {"0x", "12px", "0x-1", "1e", "abc", "0xFFFFFFFFFFFFFFFFF"})
    EXPECT_TRUE(std::isnan(js_number_of(text(nan)))) << nan;
  // Null converts to 0, but undefined, the empty Dynamic, converts to NaN.
  EXPECT_EQ(js_number_of(js_null()), 0);
  EXPECT_TRUE(std::isnan(js_number_of(Dynamic())));
  // An array converts by way of its text: [] is "" and so 0, and ["7"] is "7" and so 7. A plain
  // object's text is no number, which gives NaN.
  EXPECT_EQ(js_number_of(Dynamic::from_array({})), 0);
  Array seven;
  seven.push_back(text("7"));
  EXPECT_EQ(js_number_of(Dynamic::from_array(std::move(seven))), 7);
  EXPECT_TRUE(std::isnan(js_number_of(obj().done())));
  // Here only the start has to be a number and the rest is ignored, where js_number_of would
  // answer NaN.
  EXPECT_EQ(parse_float_prefix("  3.14abc"), 3.14);
  EXPECT_EQ(parse_float_prefix("-Infinityx"), -INFINITY);
  EXPECT_TRUE(std::isnan(parse_float_prefix("abc")));
}

TEST(JsValues, ToFixedRoundsTheExactValue) {
  // Rounding looks at the stored double, not at the decimal as written: 1.45 is held slightly
  // below 1.45 and gives 1.4. A true tie such as 2.5 goes away from zero, on the negative side
  // too. A small negative keeps its sign as "-0.00", while -0.0 loses it, and from 1e21 up the
  // digits are ignored.
  const struct {
    double x;
    int digits;
    const char *text;
  } rows[] = {{1.005, 2, "1.00"}, {2.5, 0, "3"},      {-2.5, 0, "-3"},     {0.5, 0, "1"},
              {1.45, 1, "1.4"},   {9.995, 2, "9.99"}, {99.99, 1, "100.0"}, {-0.0001, 2, "-0.00"},
              {1e21, 2, "1e+21"}, {-0.0, 2, "0.00"}};
  for (const auto &row : rows)
    EXPECT_EQ(js_to_fixed(row.x, Dynamic::from_int(row.digits)).value(), row.text)
        << row.x << " " << row.digits;
  EXPECT_EQ(js_to_fixed(1.5, text("2")).value(), "2") << "a text digits argument counts as 0";
  // 100 is the largest count accepted; the loop below tries the nearest values outside the range,
  // 101 and -1.
  EXPECT_TRUE(js_to_fixed(1, Dynamic::from_int(100)).has_value());
  for (int bad : {101, -1})
    EXPECT_EQ(js_to_fixed(1, Dynamic::from_int(bad)).error(),
              "RangeError: toFixed() digits argument must be between 0 and 100");
  // The digits are checked before the number, so NaN with a bad count is an error and not the text
  // "NaN".
  EXPECT_FALSE(js_to_fixed(NAN, Dynamic::from_int(200)).has_value());
}

TEST(JsValues, NumberTexts) {
  // The rows sit on both sides of the switches to exponent form: 1e21 has an exponent while a
  // value near 1.2e20 is written out in full, and 0.000001 is plain while 1e-7 is not.
  const struct {
    double x;
    const char *text;
  } rows[] = {{1e21, "1e+21"},        {1.2345678901234568e20, "123456789012345680000"},
              {0.000001, "0.000001"}, {1e-7, "1e-7"},
              {-1.5e-7, "-1.5e-7"},   {-0.0, "0"},
              {NAN, "NaN"},           {-INFINITY, "-Infinity"},
              {123.456, "123.456"},   {100, "100"}};
  for (const auto &row : rows)
    EXPECT_EQ(js_number_to_string(row.x), row.text) << row.text;
  // The integer is 2^53 + 1, which no double can hold. It is read as a JavaScript number and so
  // becomes the even neighbour 2^53.
  EXPECT_EQ(js_string_of(Dynamic::from_int(9007199254740993)), "9007199254740992");
}

TEST(JsValues, StringAndTypeof) {
  // Null and undefined join as empty text inside an array, giving three commas in a row, though
  // alone they read "null" and "undefined".
  Array mixed;
  mixed.push_back(Dynamic::from_int(1));
  mixed.push_back(js_null());
  mixed.push_back(Dynamic());
  mixed.push_back(text("a"));
  EXPECT_EQ(js_string_of(Dynamic::from_array(std::move(mixed))), "1,,,a");
  EXPECT_EQ(js_string_of(Dynamic()), "undefined");
  EXPECT_EQ(js_string_of(js_null()), "null");
  EXPECT_EQ(js_string_of(Dynamic::from_float(1e21)), "1e+21");
  EXPECT_EQ(js_string_of(Dynamic::from_float(-0.0)), "0");
  // The "__js_type" member makes this map read as a pattern literal built from source and flags; a
  // map without it gives "[object Object]".
  EXPECT_EQ(js_string_of(obj()
                             .with("__js_type", text("RegExp"))
                             .with("source", text("a+"))
                             .with("flags", text("gi"))
                             .done()),
            "/a+/gi");
  EXPECT_EQ(js_string_of(obj().done()), "[object Object]");
  // A class is a map too. With "__js_name" and "__js_proto" present, typeof has to answer
  // "function" and not "object".
  Dynamic cls = obj().with("__js_name", text("C")).with("__js_proto", obj().done()).done();
  EXPECT_EQ(js_typeof(cls), "function");
  EXPECT_EQ(js_type_of_value(js_null()), "object");
  // JavaScript has no character type, so a single char counts as a string.
  EXPECT_EQ(js_typeof(Dynamic::from_char(U'x')), "string");
}

TEST(JsValues, Equality) {
  EXPECT_TRUE(js_is_loosely_equal(Dynamic(), js_null()));
  // Null is loosely equal to undefined only, even though js_number_of(js_null()) is 0; comparing
  // by number alone would get this wrong.
  EXPECT_FALSE(js_is_loosely_equal(js_null(), Dynamic::from_int(0)));
  EXPECT_TRUE(js_is_loosely_equal(Dynamic::from_int(1), text("1")));
  EXPECT_TRUE(js_is_loosely_equal(text(""), Dynamic::from_int(0)));
  EXPECT_TRUE(js_is_loosely_equal(Dynamic::from_bool(true), Dynamic::from_int(1)));
  EXPECT_FALSE(js_is_loosely_equal(Dynamic::from_float(NAN), Dynamic::from_float(NAN)));
  // Both sides become numbers: true is 1 and "1" is 1.
  EXPECT_TRUE(js_is_loosely_equal(Dynamic::from_bool(true), text("1")));
  auto array = [](std::initializer_list<int> items) {
    Array a;
    for (int i : items)
      a.push_back(Dynamic::from_int(i));
    return Dynamic::from_array(std::move(a));
  };
  // An array meets a primitive by way of its text: [1] becomes "1" and then 1, and [1, 2] becomes
  // "1,2".
  EXPECT_TRUE(js_is_loosely_equal(array({1}), Dynamic::from_int(1)));
  EXPECT_TRUE(js_is_loosely_equal(array({1, 2}), text("1,2")));
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString("f");
  // Functions are equal by identity in JavaScript, so two separate pointers with the same name
  // must not match.
  EXPECT_FALSE(
      js_is_loosely_equal(Dynamic::from_fn_ptr(f.clone()), Dynamic::from_fn_ptr(f.clone())));
  EXPECT_TRUE(js_is_loosely_equal(Dynamic::from_int(1), Dynamic::from_float(1.0)));
  // Integer and float are two types in Scrivel but one in JavaScript, so even strict equality has
  // to look past the difference.
  EXPECT_TRUE(js_strict_equal(Dynamic::from_int(1), Dynamic::from_float(1.0)));
  EXPECT_FALSE(js_strict_equal(Dynamic::from_int(1), text("1")));
  EXPECT_FALSE(js_strict_equal(js_null(), Dynamic()));
}

TEST(JsValues, KeysComeInJavaScriptOrder) {
  // Array indexes come first in numeric order, 2 before 10, then the other names as they were
  // inserted. "01" is not how an index is written, and 4294967295 is one above the largest index,
  // 2^32 - 2, so both stay among the names. "__js_class" is left out.
  Dynamic o = obj()
                  .with("b", Dynamic())
                  .with("10", Dynamic())
                  .with("__js_class", Dynamic())
                  .with("2", Dynamic())
                  .with("01", Dynamic())
                  .with("4294967295", Dynamic())
                  .with("a", Dynamic())
                  .done();
  EXPECT_EQ(js_ordered_keys(o.as_map()),
            (std::vector<std::string>{"2", "10", "b", "01", "4294967295", "a"}));
}

// A result other than written comes back as its error text in angle brackets, so one EXPECT_EQ can
// check either outcome. The unit is the indent for one level; empty keeps everything on one line.
std::string json(const Dynamic &v, std::string_view unit = "") {
  std::string out;
  const JsonWrite r = json_stringify_value(v, unit, "", out);
  return r == JsonWrite::written ? out : "<" + json_write_error_text(r) + ">";
}

TEST(JsJson, StringifyAsJavaScriptDoes) {
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString("f");
  Array a;
  a.push_back(Dynamic::from_int(1));
  a.push_back(Dynamic());
  a.push_back(Dynamic::from_fn_ptr(f.clone()));
  Array names;
  names.push_back(text("X"));
  // An undefined member, "c", disappears, but an undefined or a function inside an array turns
  // into null so that the later elements keep their positions.
  Dynamic o = obj()
                  .with("b", Dynamic::from_int(1))
                  .with("a", Dynamic::from_array(std::move(a)))
                  .with("1", Dynamic::from_bool(true))
                  .with("c", Dynamic())
                  .with("__js_class", Dynamic::from_array(std::move(names)))
                  .done();
  EXPECT_EQ(json(o), R"({"1":true,"b":1,"a":[1,null,null]})");
  Array two;
  two.push_back(Dynamic::from_int(1));
  two.push_back(Dynamic::from_int(2));
  EXPECT_EQ(json(obj().with("a", Dynamic::from_array(std::move(two))).done(), "  "),
            "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
  EXPECT_EQ(json(obj().done(), "  "), "{}");
  EXPECT_EQ(json(obj().with("x", Dynamic()).done()), "{}");
  EXPECT_EQ(json(Dynamic::from_float(NAN)), "null");
  EXPECT_EQ(json(Dynamic::from_float(-0.0)), "0");
  // Only what JSON requires is escaped: the quote, the backslash and control characters. The é
  // passes through as it is.
  EXPECT_EQ(json(text("q\"\\\t\x01\u00e9")), R"("q\"\\\t\u0001é")");
  EXPECT_EQ(json(js_null()), "null");
  EXPECT_EQ(json(obj().with("p", Dynamic::from_host(std::make_unique<JsPromise>(0))).done()),
            R"({"p":{}})");
  // Filled beforehand to show that an undefined value writes nothing and leaves the caller's text
  // alone.
  std::string out = "kept";
  EXPECT_EQ(json_stringify_value(Dynamic(), "", "", out), JsonWrite::nothing);
  EXPECT_EQ(out, "kept");
}

TEST(JsJson, AValueHoldingItselfIsCircularNotEndless) {
  Dynamic cell = Dynamic::make_shared(obj().with("a", Dynamic::from_int(1)).done());
  // The cell's map holds the cell itself.
  const_cast<Dynamic *>(cell.peek_shared())->as_map().set("self", cell.clone());
  EXPECT_EQ(json(cell), "<TypeError: Converting circular structure to JSON>");
  // Break the cycle so that the cell is freed.
  const_cast<Dynamic *>(cell.peek_shared())->as_map().set("self", Dynamic());
  // The same value twice side by side is not a cycle.
  Array twice;
  // One shared cell is placed in the array twice. Only a value met again inside itself is
  // circular, so a check that remembered every cell seen so far would wrongly refuse this.
  Dynamic leaf = Dynamic::make_shared(Dynamic::from_int(5));
  twice.push_back(leaf.clone());
  twice.push_back(leaf.clone());
  EXPECT_EQ(json(Dynamic::from_array(std::move(twice))), "[5,5]");
  Dynamic deep = Dynamic::from_int(0);
  // Each pass moves the previous value into a new one-element array, giving 5000 levels without a
  // cycle. The writer must answer with the RangeError instead of exhausting the native stack.
  for (int i = 0; i < 5000; ++i) {
    Array wrap;
    wrap.push_back(std::move(deep));
    deep = Dynamic::from_array(std::move(wrap));
  }
  EXPECT_EQ(json(deep), "<RangeError: Maximum call stack size exceeded>");
}

} // namespace
