/*
 * Checks the value type of the language and what is built directly on it: cloning, sharing,
 * hashing, text forms, JSON, errors, built-in operators, scopes and strings. Most tests are tables
 * of inputs with the exact text expected, so a change in wording, float thresholds or escaping
 * shows up as a failed row. Values are made through the Dynamic factories and moved into
 * containers or shared cells. The tests that build a cell containing itself must break the cycle
 * again before they end. A few run a script through an Engine, where a value's behaviour depends
 * on the evaluator.
 */
#include "scrivel/api/engine.h"
#include "scrivel/api/json_text.h"
#include "scrivel/func/builtin_ops.h"
#include "scrivel/types/display.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"
#include "scrivel/types/float_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/scope.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"
#include "scrivel/types/value_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace scrivel {
namespace {

TEST(Dynamic, IsTwoWordsAndMovesLeaveUnit) {
  // Checked while compiling, so a member that enlarges the type stops the build.
  static_assert(sizeof(Dynamic) == 16);
  Dynamic a = Dynamic::from_text("a text longer than twenty-three bytes");
  Dynamic b = std::move(a);
  EXPECT_TRUE(a.is_unit()); // NOLINT(bugprone-use-after-move): what a move leaves is the case
  EXPECT_EQ(b.as_string().view(), "a text longer than twenty-three bytes");
}

TEST(Dynamic, CloneOfAConstantIsReadWriteWithTheSameTag) {
  Array items;
  items.push_back(Dynamic::from_int(1));
  Dynamic v = Dynamic::from_array(std::move(items));
  v.set_tag(7);
  // The mode reaches into the array: the element pushed earlier becomes read-only too.
  v.set_access_mode(ValueAccess::read_only);
  EXPECT_TRUE(v.as_array()[0].is_read_only());
  Dynamic c = v.clone();
  // A clone drops the read-only mode but keeps the tag, so a copy of a constant can be changed.
  EXPECT_FALSE(c.is_read_only());
  EXPECT_EQ(c.tag(), 7);
}

TEST(Dynamic, FlattenAndSharing) {
  Dynamic shared = Dynamic::make_shared(Dynamic::from_int(42));
  // The type name looks through the shared cell, while the display text marks it.
  EXPECT_EQ(shared.type_name(), "i64");
  EXPECT_EQ(display_text(shared), "42 (shared)");
  Dynamic second = shared.clone();
  // The cell is still held by second, so flattening has to produce a separate value; otherwise the
  // assignment below would change copy as well.
  Dynamic copy = std::move(shared).flatten();
  EXPECT_TRUE(copy.is_int());
  second.as_shared().value = Dynamic::from_int(1);
  EXPECT_EQ(copy.as_int(), 42); // independent of later changes
  Dynamic only = std::move(second).flatten();
  EXPECT_EQ(only.as_int(), 1);
}

TEST(Dynamic, Hashability) {
  Array with_ts;
  with_ts.push_back(Dynamic::from_timestamp({}));
  // The answer depends on the contents: one timestamp makes the whole array unhashable.
  EXPECT_FALSE(dynamic_can_hash(Dynamic::from_array(std::move(with_ts))));
  EXPECT_TRUE(dynamic_can_hash(dynamic_from_exclusive_range(1, 5)));
  Dynamic cell = Dynamic::make_shared(Dynamic::from_array({}));
  // The array now contains the cell that holds it, so a check that simply followed the elements
  // would never finish.
  cell.as_shared().value.as_array().push_back(cell.clone());
  EXPECT_FALSE(dynamic_can_hash(cell));
  // The cell counts its references and holds one to itself, so the count could never fall to zero
  // without this.
  break_self_cycle(cell);
  // One cell held in two places is no cycle.
  Dynamic one = Dynamic::make_shared(Dynamic::from_int(1));
  Array twice;
  twice.push_back(one.clone());
  twice.push_back(one.clone());
  EXPECT_TRUE(dynamic_can_hash(Dynamic::from_array(std::move(twice))));
}

// Every sized number that passes dynamic_can_hash is hashed, by its value: a switch on one
// takes its default instead of stopping the program.
TEST(Dynamic, SizedNumbersHashByValue) {
  // Each call starts a new hasher, so results can be compared with one another.
  auto hash = [](const Dynamic &v) {
    KeyedHasher h;
    dynamic_hash(v, h);
    return h.finish();
  };
  // The second value only has to differ from the first: signed rows use -6, f32 uses 5.5, and the
  // 128-bit rows use numbers that do not fit in 64 bits.
  struct SizedPair {
    const char *type;
    Dynamic five, six;
  };
  SizedPair pairs[] = {
      {"i8", dynamic_from_sized<std::int8_t>(5), dynamic_from_sized<std::int8_t>(-6)},
      {"u8", dynamic_from_sized<std::uint8_t>(5), dynamic_from_sized<std::uint8_t>(6)},
      {"i16", dynamic_from_sized<std::int16_t>(5), dynamic_from_sized<std::int16_t>(-6)},
      {"u16", dynamic_from_sized<std::uint16_t>(5), dynamic_from_sized<std::uint16_t>(6)},
      {"i32", dynamic_from_sized<std::int32_t>(5), dynamic_from_sized<std::int32_t>(-6)},
      {"u32", dynamic_from_sized<std::uint32_t>(5), dynamic_from_sized<std::uint32_t>(6)},
      {"u64", dynamic_from_sized<std::uint64_t>(5), dynamic_from_sized<std::uint64_t>(6)},
      {"i128", dynamic_from_sized<Int128>(5), dynamic_from_sized<Int128>(Int128{1} << 100)},
      {"u128", dynamic_from_sized<UInt128>(5), dynamic_from_sized<UInt128>(UInt128{6} << 64)},
      {"f32", dynamic_from_sized<float>(5.0f), dynamic_from_sized<float>(5.5f)},
  };
  for (auto &p : pairs) {
    ASSERT_TRUE(dynamic_can_hash(p.five)) << p.type;
    EXPECT_EQ(hash(p.five), hash(p.five.clone())) << p.type;
    EXPECT_NE(hash(p.five), hash(p.six)) << p.type;
    Engine engine;
    Scope scope;
    scope.push_constant("n", p.five.clone());
    // The literal 5 in the script is an i64. A sized 5 does not match it although the number is
    // the same, so the default arm is expected for each type.
    auto r = engine.eval("switch n { 5 => \"int\", _ => \"other\" }", &scope);
    ASSERT_TRUE(r.has_value()) << p.type;
    EXPECT_EQ(debug_text(*r), "\"other\"") << p.type;
  }
}

TEST(DynamicDeathTest, ACloneBeyondTheLargestReferenceCountStops) {
  Dynamic shared = Dynamic::make_shared(Dynamic::from_int(1));
  // Set by hand to the largest count, since reaching it through real clones is not practical; one
  // more clone would overflow it.
  shared.as_shared().rc = std::numeric_limits<decltype(SharedCell::rc)>::max();
  EXPECT_DEATH((void)shared.clone(), "too many references to a shared value");
  // The death check ran its clone in a child process, so here one holder remains. The true count
  // is restored so that the destructor can release the cell.
  shared.as_shared().rc = 1;
}

// The smallest host value these tests need: an id, a name and a clone. It supplies nothing for
// hashing, which is what the test below relies on.
class UnhashableHost final : public HostValue {
public:
  TypeId host_type_id() const noexcept override { return 0x3a9e51c70b2d84f6ull; }
  std::string_view host_type_name() const noexcept override { return "Gadget"; }
  // There are no fields to copy, so a new object is a full clone.
  std::unique_ptr<HostValue> clone_host() const override {
    return std::make_unique<UnhashableHost>();
  }
};

TEST(DynamicDeathTest, AHostTypeThatCannotBeHashedIsNamedWhenItStops) {
  Dynamic v = Dynamic::from_host(std::make_unique<UnhashableHost>());
  EXPECT_FALSE(dynamic_can_hash(v));
  KeyedHasher h;
  // Hashing has no error return for this case and ends the process, so callers must ask
  // dynamic_can_hash first.
  EXPECT_DEATH(dynamic_hash(v, h), "not implemented: Custom type Gadget cannot be hashed");
}

TEST(FriendlyTypeName, Table) {
  // Known names map to the short script name, even with type arguments, as StepRange<u8> does to
  // "range". Unknown names lose the leading "scrivel::" if they have it, and are otherwise kept
  // whole.
  struct C {
    const char *full, *short_name;
  };
  // The whole text is the name: one with spaces around it is no name of the table.
  for (C c : {C{"INT", "i64"}, C{"  INT ", "  INT "}, C{"scrivel::INT", "i64"},
              C{"scrivel::types::fn_ptr::FnPtr", "Fn"},
              C{"scrivel::packages::iter_basic::StepRange<u8>", "range"},
              C{"my::Thing", "my::Thing"}, C{"scrivel::Other", "Other"}})
    EXPECT_EQ(friendly_type_name(c.full), c.short_name) << c.full;
}

TEST(Display, FloatsInBothForms) {
  struct C {
    double x;
    const char *display, *debug;
  };
  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  // The two forms switch to exponents at different sizes. 1e15 is "1e15" for display but still
  // written out for debug, which changes over at 1e16; 0.00001 is written out for display but is
  // "1e-5" for debug. The sign of negative zero survives only in the debug form.
  for (C c :
       {C{1.0, "1.0", "1.0"}, C{0.5, "0.5", "0.5"}, C{123456.0, "123456.0", "123456.0"},
        C{-0.0, "0.0", "-0.0"}, C{1e15, "1e15", "1000000000000000.0"}, C{1e16, "1e16", "1e16"},
        C{1e20, "1e20", "1e20"}, C{1e-14, "1e-14", "1e-14"}, C{0.00001, "0.00001", "1e-5"},
        C{nan, "NaN", "NaN"}, C{inf, "inf", "inf"}, C{-3.25, "-3.25", "-3.25"},
        // The print form's thresholds are the single-precision values nearest 1e13 and 1e-13.
        C{9999999827968.0, "9999999827968.0", "9999999827968.0"},
        C{1e13, "1e13", "10000000000000.0"}, C{1e-13, "0.0000000000001", "1e-13"},
        C{9.9999998245167e-14, "0.000000000000099999998245167", "9.9999998245167e-14"},
        C{9.9999998245166e-14, "9.9999998245166e-14", "9.9999998245166e-14"}}) {
    EXPECT_EQ(float_display_text(c.x), c.display) << c.x;
    EXPECT_EQ(float_debug_text(c.x), c.debug) << c.x;
  }
  // An f32 at the threshold itself is not above it.
  EXPECT_EQ(f32_display_text(1e13f), "10000000000000.0");
  EXPECT_EQ(f32_display_text(1.1e13f), "1.1e13");
  // The digits are the shortest that identify the value as a float. Widened to double first, it
  // would show as 0.10000000149011612.
  EXPECT_EQ(f32_display_text(0.1f), "0.1");
  // The display text of an f32 value is the plain number; print gives the print form.
  EXPECT_EQ(display_text(dynamic_from_sized<float>(2.0f)), "2");
  EXPECT_EQ(display_text(Dynamic::make_shared(dynamic_from_sized<float>(2.5f))), "2.5 (shared)");
  EXPECT_EQ(debug_text(dynamic_from_sized<float>(2.0f)), "2.0");
  Engine engine;
  Scope scope;
  scope.push("f", dynamic_from_sized<float>(2.0f));
  // Both to_string and interpolation use the print form, so the script sees "2.0" where
  // display_text gives "2".
  auto printed = engine.eval("[to_string(f), `${f}`]", &scope);
  ASSERT_TRUE(printed);
  EXPECT_EQ(debug_text(*printed), "[\"2.0\", \"2.0\"]");
  // Positional forms show the shortest digits, not the float's exact binary value.
  EXPECT_EQ(f32_debug_text(1e15f), "1000000000000000.0");
  // The float nearest 1e20 is exactly 100000002004087734272; the digits after the shortest ones
  // are filled with zeros.
  EXPECT_EQ(f32_plain_text(1e20f), "100000000000000000000");
  EXPECT_EQ(float_text(1e23, FloatTextForm::plain), "100000000000000000000000");
  EXPECT_EQ(float_text(-1.5e-7, FloatTextForm::plain), "-0.00000015");
  EXPECT_EQ(float_text(123.25, FloatTextForm::plain), "123.25");
}

TEST(Display, ValuesAndTheirDebugText) {
  Array items;
  items.push_back(Dynamic::from_int(1));
  items.push_back(Dynamic::from_text("a"));
  Dynamic arr = Dynamic::from_array(std::move(items));
  EXPECT_EQ(display_text(arr), "[1, \"a\"]");
  // Inside a shared array the elements use their display form, so the string loses the quotes it
  // has in the unshared array above. The map below does the same with its keys.
  EXPECT_EQ(display_text(Dynamic::make_shared(arr.clone())), "[1, a] (shared)");
  ScriptMap m;
  m.set("a", Dynamic::from_int(1));
  Dynamic map = Dynamic::from_map(std::move(m));
  EXPECT_EQ(display_text(map), "#{\"a\": 1}");
  EXPECT_EQ(display_text(Dynamic::make_shared(std::move(map))), "#{a: 1} (shared)");
  Blob bytes;
  for (int i = 0; i < 10; ++i)
    bytes.push_back(static_cast<std::uint8_t>(i));
  // Bytes are two hex digits each, with a space after the first eight.
  EXPECT_EQ(debug_text(Dynamic::from_blob(std::move(bytes))), "[0001020304050607 0809]");
  FnPtr f;
  f.fn_name = "foo";
  f.curried.push_back(Dynamic::from_int(42));
  Dynamic fp = Dynamic::from_fn_ptr(std::move(f));
  EXPECT_EQ(display_text(fp), "Fn(foo)");
  // Curried arguments appear in the debug text only; the display text gives just the name.
  EXPECT_EQ(debug_text(fp), "Fn(\"foo\", 42)");
  // A char escapes the single quote and leaves the double quote alone; a string does the reverse,
  // as the third of these checks shows.
  EXPECT_EQ(debug_text(Dynamic::from_char('\'')), "'\\''");
  EXPECT_EQ(debug_text(Dynamic::from_char('"')), "'\"'");
  EXPECT_EQ(debug_text(Dynamic::from_text("a\"b'\x07")), "\"a\\\"b'\\u{7}\"");
  // An exclusive range that ends at the largest integer is written as open-ended.
  EXPECT_EQ(display_text(dynamic_from_exclusive_range(5, std::numeric_limits<std::int64_t>::max())),
            "5..");
  EXPECT_EQ(display_text(dynamic_from_inclusive_range(1, 5)), "1..=5");
  // Unit is visible when debugging but displays as nothing.
  EXPECT_EQ(debug_text(Dynamic()), "()");
  EXPECT_EQ(display_text(Dynamic()), "");
}

// Chars a reader cannot see or tell apart are escaped in a debug text; letters of any
// script, symbols and marks that do not extend a grapheme are kept.
TEST(Display, DebugTextsEscapeOnlyWhatCannotBeSeen) {
  struct Case {
    const char *text; // UTF-8
    const char *debug;
  };
  const Case cases[] = {
      {"\u00a0", "\\u{a0}"},                  // no-break space
      {"\u3000", "\\u{3000}"},                // ideographic space
      {"\u2028\u2029", "\\u{2028}\\u{2029}"}, // line and paragraph separators
      {"\u200b\u00ad", "\\u{200b}\\u{ad}"},   // format chars
      {"\ue000", "\\u{e000}"},                // private use
      {"\u0378", "\\u{378}"},                 // unassigned
      {"\u0085", "\\u{85}"},                  // control
      {"e\u0301", "e\\u{301}"},               // combining acute
      {"\u05b0", "\\u{5b0}"},                 // Hebrew point, a mark beyond the Latin blocks
      {"h\u00e9 \u03a3 \u4e2d \u20ac", "h\u00e9 \u03a3 \u4e2d \u20ac"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(debug_text(Dynamic::from_text(c.text)), std::string("\"") + c.debug + "\"")
        << c.debug;
}

TEST(Display, ASharedArrayHoldingItselfEnds) {
  Dynamic cell = Dynamic::make_shared(Dynamic::from_array({}));
  cell.as_shared().value.as_array().push_back(cell.clone());
  // The outer cell is written out once; meeting the same cell again inside gives "<shared>", which
  // ends the recursion. JSON has no such mark and uses null at that point.
  EXPECT_EQ(debug_text(cell), "[<shared>] (shared)");
  EXPECT_EQ(display_text(cell), "[<shared>] (shared)");
  std::string json;
  value_to_json_text(json, cell);
  EXPECT_EQ(json, "[null]");
  break_self_cycle(cell);
}

TEST(Json, IsValidForEveryValue) {
  ScriptMap m;
  m.set("a", Dynamic::from_array({}));
  m.set("b", Dynamic());
  m.set("c", Dynamic::from_int(1));
  m.set("d", Dynamic::from_text("q\"\n\x01"));
  // JSON has no notation for NaN, so null is written to keep the output valid.
  m.set("e", Dynamic::from_float(std::nan("")));
  m.set("f", Dynamic::from_char('x'));
  // A blob turns into an array of numbers and a char into a one-letter string, as JSON has neither
  // type.
  m.set("g", Dynamic::from_blob({1, 255}));
  m.set("h", Dynamic::from_float(2.5));
  std::string out;
  map_to_json_text(out, m);
  EXPECT_EQ(out, "{\"a\":[],\"b\":null,\"c\":1,\"d\":\"q\\\"\\n\\u0001\",\"e\":null,\"f\":\"x\","
                 "\"g\":[1,255],\"h\":2.5}");
}

TEST(Errors, DisplayTexts) {
  struct C {
    EvalErrorPtr e;
    const char *text;
  };
  std::vector<C> cases;
  // The size comes before the index: size 0 gives "array is empty", and size 1 gives the singular
  // "element".
  cases.push_back({err_bounds(ErrorKind::ErrorArrayBounds, 0, 7, {}),
                   "Array index 7 out of bounds: array is empty"});
  cases.push_back({err_bounds(ErrorKind::ErrorArrayBounds, 1, 7, {}),
                   "Array index 7 out of bounds: only 1 element in array"});
  cases.push_back({err_bounds(ErrorKind::ErrorBitFieldBounds, 64, 70, {}),
                   "Bit-field index 70 out of bounds: only 64 bits in bit-field"});
  // The expected type comes first and the actual one second; an empty text on either side drops
  // that part of the message.
  cases.push_back({err_mismatch("i64", "string"), "Data type incorrect: string (expecting i64)"});
  cases.push_back({err_mismatch("i64", ""), "Data type incorrect, expecting i64"});
  cases.push_back({err_mismatch("", "string"), "Data type incorrect: string"});
  // The name carries the kind of access as a prefix: "get$" and "set$" are followed by the
  // property, and "index$set$" stands for the indexer. Each gets its own wording.
  cases.push_back({EvalError::with_text(ErrorKind::ErrorNonPureMethodCallOnConstant, "get$len"),
                   "Non-pure property len cannot be accessed on constant"});
  cases.push_back({EvalError::with_text(ErrorKind::ErrorNonPureMethodCallOnConstant, "set$len"),
                   "Cannot modify property 'len' of constant"});
  cases.push_back({EvalError::with_text(ErrorKind::ErrorNonPureMethodCallOnConstant, "index$set$"),
                   "Cannot assign to indexer of constant"});
  cases.push_back({make_runtime_error(""), "Runtime error"});
  // A position of 0 is still printed along with its line, whereas the default position in the rows
  // above adds nothing to the message.
  cases.push_back({EvalError::make(ErrorKind::ErrorStackOverflow, {3, 0}),
                   "Stack overflow (line 3, position 0)"});
  // The inner error comes first with its own position, then the call with the position of the call
  // site. A name starting with "anon$" is reported as a closure, so the generated name is not
  // shown.
  cases.push_back({err_in_function_call("anon$0011223344556677", "",
                                        EvalError::make(ErrorKind::ErrorFor, {2, 9}), {5, 1}),
                   "For loop expects iterable type (line 2, position 9)\nin closure call (line "
                   "5, position 1)"});
  cases.push_back(
      {err_in_function_call("f", "lib", EvalError::make(ErrorKind::ErrorFor, {2, 9}), {5, 1}),
       "For loop expects iterable type @ 'lib' (line 2, position 9)\nin call to "
       "function 'f' (from 'lib') (line 5, position 1)"});
  for (const C &c : cases)
    EXPECT_EQ(fmt_eval_error(*c.e), c.text);
  // In the debug form a position is written as line:column, and a missing one as "none".
  EXPECT_EQ(fmt_debug_eval_error(*err_bounds(ErrorKind::ErrorArrayBounds, 3, 5, {1, 4})),
            "ErrorArrayBounds(3, 5, 1:4)");
  EXPECT_EQ(fmt_debug_eval_error(*EvalError::make(ErrorKind::ErrorStackOverflow)),
            "ErrorStackOverflow(none)");
}

TEST(Errors, KindSets) {
  EXPECT_TRUE(error_is_catchable(*arithmetic_error("x")));
  EXPECT_TRUE(error_is_catchable(*make_runtime_error("x")));
  // For these kinds the two predicates are opposites: a system error cannot be caught by a script.
  for (ErrorKind k :
       {ErrorKind::ErrorParsing, ErrorKind::ErrorTooManyOperations, ErrorKind::ErrorDataTooLarge,
        ErrorKind::ErrorTerminated, ErrorKind::ErrorCustomSyntax}) {
    EXPECT_FALSE(error_is_catchable(*EvalError::make(k)));
    EXPECT_TRUE(is_system_error(*EvalError::make(k)));
  }
  EXPECT_TRUE(is_control_flow_error(*EvalError::make(ErrorKind::Exit)));
  EXPECT_FALSE(is_control_flow_error(*EvalError::make(ErrorKind::ErrorRuntime)));
}

TEST(Errors, CatchValueOfAMissingVariable) {
  auto e = EvalError::with_text(ErrorKind::ErrorVariableNotFound, "x", {4, 5});
  Dynamic v = error_catch_value(*e, nullptr);
  ASSERT_TRUE(v.is(Kind::map));
  std::vector<std::string> keys;
  for (const auto &entry : v.as_map().entries())
    keys.push_back(entry.key.str());
  // Compared as a list, so the order of the entries counts too: the common fields first, then
  // "variable", which belongs to this kind of error.
  EXPECT_EQ(keys, (std::vector<std::string>{"message", "line", "position", "error", "variable"}));
  // The message has no position in it, as the line and position have entries of their own.
  EXPECT_EQ(v.as_map().find("message")->as_string().view(), "Variable not found: x");
}

struct OpCase {
  const char *op;
  Dynamic a, b;
  const char *expected; // debug text, or the error message
};

OpCase op(const char *o, Dynamic a, Dynamic b, const char *expected) {
  return OpCase{o, std::move(a), std::move(b), expected};
}

// Turns the three outcomes into one string, so that a table row can expect a value, an error
// message or "none". The error is read only for the error outcome and the result only for ok.
std::string apply(const OpCase &c) {
  Dynamic out;
  EvalErrorPtr err;
  SizeBounds bounds;
  switch (builtin_binary_op(binop_from_text(c.op), c.a, c.b, out, err, bounds)) {
  case OpOutcome::ok:
    return debug_text(out);
  case OpOutcome::error:
    return fmt_eval_error(*err);
  case OpOutcome::none:
    return "none";
  }
  return "";
}

TEST(BuiltinOps, Table) {
  using D = Dynamic;
  const auto i = [](std::int64_t v) { return D::from_int(v); };
  const auto f = [](double v) { return D::from_float(v); };
  const auto s = [](const char *v) { return D::from_text(v); };
  const auto ch = [](char32_t v) { return D::from_char(v); };
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  std::int64_t min = std::numeric_limits<std::int64_t>::min();
  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  std::vector<OpCase> cases;
  // Integer arithmetic that leaves the 64-bit range is an error and does not wrap.
  cases.push_back(op("+", i(max), i(1), "Addition overflow: 9223372036854775807 + 1"));
  cases.push_back(op("-", i(min), i(1), "Subtraction overflow: -9223372036854775808 - 1"));
  cases.push_back(op("/", i(7), i(0), "Division by zero: 7 / 0"));
  // The quotient would be 9223372036854775808, one more than the largest integer.
  cases.push_back(op("/", i(min), i(-1), "Division overflow: -9223372036854775808 / -1"));
  cases.push_back(
      op("%", i(min), i(-1), "Modulo division by zero or overflow: -9223372036854775808 % -1"));
  // 2 ** 63 is one too large, but -2 ** 63 is exactly the smallest integer and fits.
  cases.push_back(op("**", i(2), i(63), "Exponential overflow: 2 ** 63"));
  cases.push_back(op("**", i(-2), i(63), "-9223372036854775808"));
  cases.push_back(op("**", i(0), i(0), "1"));
  // The exponent is 2 to the power 32. It is refused for its size alone, since the result would be
  // just 1.
  cases.push_back(op("**", i(1), i(4294967296), "Exponential overflow: 1 ** 4294967296"));
  cases.push_back(op("<<", i(1), i(63), "-9223372036854775808"));
  // A negative count shifts the other way: -8 << -1 is -8 >> 1, which is -4.
  cases.push_back(op("<<", i(-8), i(-1), "-4"));
  cases.push_back(op(">>", i(1), i(-2), "4"));
  // The count is not reduced to its low bits, which are zero here and would leave the operand
  // unchanged. Every bit is shifted out instead, leaving 0, or -1 for a negative number because
  // the sign is filled in.
  cases.push_back(op(">>", i(1), i(4294967296), "0"));
  cases.push_back(op(">>", i(-5), i(4294967296), "-1"));
  cases.push_back(op("<<", i(5), i(-4294967296), "0"));
  cases.push_back(op("<<", i(-5), i(-4294967296), "-1"));
  // Floats are compared with a tolerance that depends on their size. A gap of about 4.4e-16 counts
  // as equal at 3.0, so ">" is false and ">=" true, but the same gap separates the two values near
  // 1.0 below.
  cases.push_back(op(">", f(3.0), f(2.9999999999999996), "false"));
  cases.push_back(op(">=", f(3.0), f(2.9999999999999996), "true"));
  cases.push_back(op("==", f(1.0), f(1.0000000000000004), "false"));
  cases.push_back(op("==", f(1e-300), f(2e-300), "true"));
  for (const char *o : {"==", "<", ">", "<=", ">="}) {
    cases.push_back(op(o, f(nan), f(5.0), "false"));
    cases.push_back(op(o, f(nan), f(0.0), "false"));
    // Infinity gives false against itself for all five operators, including "==", just as NaN
    // does.
    cases.push_back(op(o, f(inf), f(inf), "false"));
  }
  cases.push_back(op("!=", f(nan), f(0.0), "true"));
  // With a float on one side the remainder is computed in floating point, so a zero divisor gives
  // NaN and not the error that integers raise.
  cases.push_back(op("%", f(5.0), i(0), "NaN"));
  cases.push_back(op("+", ch('x'), s("yz"), "\"xyz\""));
  // Subtraction removes every occurrence of the right side, not just the first.
  cases.push_back(op("-", s("banana"), ch('a'), "\"bnn\""));
  cases.push_back(op("-", s(""), s("abc"), "\"\""));
  // A char is compared with a string as if it were a string of one character.
  cases.push_back(op("==", s("a"), ch('a'), "true"));
  cases.push_back(op("<", s("b"), ch('a'), "false"));
  cases.push_back(op("<", s("apple"), s("apples"), "true"));
  cases.push_back(op("<", s("Z"), s("a"), "true"));
  cases.push_back(op("<=", D(), D(), "false"));
  cases.push_back(op("+", D(), s("x"), "\"x\""));
  cases.push_back(op("!=", i(1), s("1"), "true"));
  // "none" means that no built-in operator covers this pair of types, which is different from a
  // comparison that is false.
  cases.push_back(op("==", D::from_array({}), D::from_array({}), "none"));
  cases.push_back(op("==", D::from_blob({}), ch('a'), "none"));
  cases.push_back(
      op("==", dynamic_from_exclusive_range(1, 5), dynamic_from_exclusive_range(1, 5), "true"));
  cases.push_back(
      op("==", dynamic_from_exclusive_range(1, 5), dynamic_from_inclusive_range(1, 5), "false"));
  // Ranges have a built-in equality but no ordering.
  cases.push_back(
      op("<", dynamic_from_exclusive_range(1, 5), dynamic_from_inclusive_range(1, 5), "none"));
  // A unit on the left of ".." counts as 0.
  cases.push_back(op("..", D(), i(5), "0..5"));
  cases.push_back(op("in", i(1), i(2), "none"));
  // A char is appended to a blob as its UTF-8 bytes, here c3 and a9.
  cases.push_back(op("+", D::from_blob({1, 2, 3}), ch(U'é'), "[010203c3a9]"));
  for (const OpCase &c : cases)
    EXPECT_EQ(apply(c), c.expected) << debug_text(c.a) << " " << c.op << " " << debug_text(c.b);
}

TEST(BuiltinOps, CompoundForms) {
  struct C {
    const char *op;
    Dynamic target, value;
    const char *expected;
    SizeBounds bounds;
  };
  std::vector<C> cases;
  cases.push_back({"&=", Dynamic::from_int(6), Dynamic::from_int(3), "2", {}});
  cases.push_back({"%=", Dynamic::from_int(-7), Dynamic::from_int(2), "-1", {}});
  cases.push_back({"+=", Dynamic::from_float(1.5), Dynamic::from_int(1), "2.5", {}});
  cases.push_back({"-=", Dynamic::from_text("abab"), Dynamic::from_text("ab"), "\"\"", {}});
  cases.push_back({"+=", Dynamic::from_char('a'), Dynamic::from_text("bc"), "\"abc\"", {}});
  // The joined text would have 4 characters against a limit of 3.
  cases.push_back({"+=", Dynamic::from_text("ab"), Dynamic::from_text("cd"),
                   "Length of string too large", SizeBounds{3, 0, 0}});
  // Only the low byte of the integer is stored: 300 - 256 is 44, or 2c in hex.
  cases.push_back({"+=", Dynamic::from_blob({}), Dynamic::from_int(300), "[2c]", {}});
  cases.push_back({"+=", Dynamic::from_blob({1, 2, 3, 4}), Dynamic::from_int(1),
                   "Size of array/BLOB too large", SizeBounds{0, 4, 0}});
  // An int target cannot take a float result in place, so this pair is not handled, while the
  // float target above accepts an int.
  cases.push_back({"+=", Dynamic::from_int(1), Dynamic::from_float(1.5), "none", {}});
  for (C &c : cases) {
    EvalErrorPtr err;
    // The operator changes the target in place, so its old value has to be kept for the comparison
    // and the failure message.
    Dynamic before = c.target.clone();
    OpOutcome r = builtin_op_assign(binop_from_text(c.op), c.target, c.value, err, c.bounds);
    std::string got = r == OpOutcome::none    ? "none"
                      : r == OpOutcome::error ? fmt_eval_error(*err)
                                              : debug_text(c.target);
    EXPECT_EQ(got, c.expected) << debug_text(before) << " " << c.op;
    // A string append that is refused for its length must leave the target as it was.
    if (r == OpOutcome::error && c.target.is_string()) {
      EXPECT_EQ(debug_text(c.target), debug_text(before));
    }
  }
}

TEST(Scope, ShadowingAndRewind) {
  Scope s;
  s.push("x", Dynamic::from_int(1));
  s.push("x", Dynamic::from_int(2));
  EXPECT_EQ(s.get("x")->as_int(), 2);
  // The argument is the number of entries to keep, so the newer x goes and the older one is
  // visible again.
  s.rewind(1);
  EXPECT_EQ(s.get("x")->as_int(), 1);
  s.add_alias(5, "y");
  s.add_alias(5, "y");
  ASSERT_NE(s.aliases(5), nullptr);
  // Adding the same alias twice keeps one.
  EXPECT_EQ(s.aliases(5)->size(), 1u);
}

TEST(Scope, ReferencesSurviveGrowth) {
  Scope s;
  s.push("first", Dynamic::from_int(1));
  // The pointer is held across 5000 pushes. Storage that moved its elements when growing would
  // leave it dangling, so entries must keep their address.
  Dynamic *first = &s.value(0);
  for (int i = 0; i < 5000; ++i)
    s.push("n", Dynamic::from_int(i));
  EXPECT_EQ(first, &s.value(0));
  EXPECT_EQ(first->as_int(), 1);
}

TEST(Strings, AppendInPlaceOnlyWhenUnshared) {
  ImmutableString a("abc");
  ImmutableString b = a;
  // The text is still shared with b here, so a has to take its own copy before it is changed.
  a.append("d");
  EXPECT_EQ(a.view(), "abcd");
  EXPECT_EQ(b.view(), "abc");
  for (int i = 0; i < 1000; ++i)
    a.append("x");
  // Four characters from before the loop plus the thousand added.
  EXPECT_EQ(a.size(), 1004u);
}

} // namespace
} // namespace scrivel

namespace scrivel {
namespace {

TEST(Display, DeepNestingIsCutInsteadOfExhaustingTheStack) {
  Dynamic v = Dynamic::from_int(1);
  // Each round moves the previous value into a new array, giving 100000 levels without copying
  // what is already built.
  for (int i = 0; i < 100000; ++i) {
    Array a;
    a.push_back(std::move(v));
    v = Dynamic::from_array(std::move(a));
  }
  std::string text = debug_text(v);
  // The text is cut off at some depth and marked with "...", where a recursion through every level
  // could overflow the stack.
  EXPECT_NE(text.find("..."), std::string::npos);
  std::string json;
  value_to_json_text(json, v);
  // The innermost value is the number 1, so a null can only come from the place where the nesting
  // was cut.
  EXPECT_NE(json.find("null"), std::string::npos);
  // Released here, without recursion.
}

} // namespace
} // namespace scrivel
