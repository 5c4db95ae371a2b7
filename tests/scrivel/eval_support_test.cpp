// The evaluator's small routines: read borrows, the op-assignment test, name lists, string
// append, the global constants table and the environment of a module's function pointers.
#include "scrivel/ast/nodes.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/module_from_script.h"
#include "scrivel/parser/parser_impl.h"
#include "scrivel/types/read_lock.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

// Takes the value by value and moves it into a one-entry map, so a caller can hand over a freshly
// built array or blob without cloning it.
Dynamic map_of(std::string_view key, Dynamic value) {
  ScriptMap m;
  m.set(ImmutableString(key), std::move(value));
  return Dynamic::from_map(std::move(m));
}

// Sets the name alone; curried arguments and environment keep their defaults. A test that needs
// them writes through as_fn_ptr() on the result, as the environment test does.
Dynamic fn_ptr_named(std::string_view name) {
  FnPtr f;
  f.fn_name = ImmutableString(name);
  return Dynamic::from_fn_ptr(std::move(f));
}

TEST(ReadLock, APlainValueOfTheTypeIsReadInPlace) {
  Dynamic m = map_of("a", Dynamic::from_int(1));
  auto lock = read_lock_map(m);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(lock.holds_cell());
  // Comparing addresses rather than contents shows that the guard points at the value's own map
  // and not at a copy.
  EXPECT_EQ(&*lock, &m.as_map());

  Dynamic r = dynamic_from_exclusive_range(2, 5);
  auto range = read_lock_range(r);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->end, 5);
  // The two range kinds are distinct types: an exclusive range asked for as an inclusive one gives
  // an empty guard, with no conversion.
  EXPECT_FALSE(read_lock_range_inclusive(r));
  Dynamic ir = dynamic_from_inclusive_range(1, 3);
  ASSERT_TRUE(read_lock_range_inclusive(ir));
  EXPECT_EQ(read_lock_range_inclusive(ir)->end, 3);
  Dynamic f = fn_ptr_named("foo");
  ASSERT_TRUE(read_lock_fn_ptr(f));
  EXPECT_EQ(read_lock_fn_ptr(f)->fn_name, "foo");
}

// A type mismatch is an ordinary outcome, reported by a guard that tests false. Callers must test
// the guard before they dereference it.
TEST(ReadLock, AnotherTypeGivesNone) {
  Array items;
  items.push_back(Dynamic::from_int(1));
  Dynamic a = Dynamic::from_array(std::move(items));
  EXPECT_FALSE(read_lock_map(a));
  EXPECT_FALSE(read_lock_fn_ptr(a));
  EXPECT_FALSE(read_lock_range(Dynamic::from_int(3)));
}

TEST(ReadLock, ASharedCellIsHeldForReadingWhileTheGuardLives) {
  Dynamic cell = Dynamic::make_shared(map_of("a", Dynamic::from_int(1)));
  // Keeps the cell itself at hand, so that its count can be watched while guards come and go.
  SharedCell &c = cell.as_shared();
  {
    auto lock = read_lock_map(cell);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock.holds_cell());
    EXPECT_EQ(c.borrow, 1);
    auto second = read_lock_map(cell);
    EXPECT_EQ(c.borrow, 2);
    // Moving a guard hands over its claim on the cell, so the count stays at 2. Three guard
    // objects are destroyed at the end of the block but two claims are released; if the moved-from
    // guard released one as well, the count would end at -1 instead of 0.
    auto moved = std::move(second);
    EXPECT_EQ(c.borrow, 2);
  }
  EXPECT_EQ(c.borrow, 0);
}

TEST(ReadLock, ACellOfAnotherTypeIsLeftAsItWas) {
  Dynamic cell = Dynamic::make_shared(Dynamic::from_int(7));
  EXPECT_FALSE(read_lock_map(cell));
  EXPECT_FALSE(read_lock_range(cell));
  // The type is found out by looking into the cell, so a refused read has to leave no claim
  // behind. A leaked one would keep the count above 0 with no guard left to lower it.
  EXPECT_EQ(cell.as_shared().borrow, 0);
}

TEST(ReadLock, ACellBorrowedForWritingGivesNoneAndStaysBorrowed) {
  Dynamic cell = Dynamic::make_shared(fn_ptr_named("foo"));
  // A count of -1 stands for a writer. It is set by hand, so no guard exists that would take it
  // back.
  cell.as_shared().borrow = -1;
  EXPECT_FALSE(read_lock_fn_ptr(cell));
  EXPECT_FALSE(read_lock_map(cell));
  // A failed read that still counted itself in or out would leave 0 or -2 here, and the writer's
  // mark would be lost.
  EXPECT_EQ(cell.as_shared().borrow, -1);
  cell.as_shared().borrow = 0;
}

TEST(ReadLock, IndexValuesGiveTheirRange) {
  Dynamic r = dynamic_from_exclusive_range(-2, 9);
  EXPECT_EQ(index_value_as_range(r).start, -2);
  // The inclusive range 4..=4 holds one value and keeps its end as written, 4; it isn't turned
  // into the exclusive end 5.
  Dynamic ir = dynamic_from_inclusive_range(4, 4);
  EXPECT_EQ(index_value_as_range_inclusive(ir).end, 4);
}

// A closure that names a variable shares it, so g turns m, and later f, into shared cells. The
// first m.f() raises n from 1 to 2 and the second to 3, which the last element reads back. A read
// claim kept during the call would collide with that write to this.n.
TEST(ReadLock, MethodsReachAFunctionInASharedMap) {
  // The map's cell is read for the look-up only: the method may write to `this`.
  EXPECT_EQ(script_test::run("let m = #{n: 1, f: || { this.n += 1; this.n }}; let g = || m; "
                             "[m.f(), m.f(), m.n]"),
            "[2, 3, 3]");
  // The same for a shared function pointer: currying 1 and calling with 2 gives 3, and the direct
  // call gives 3 + 4 = 7.
  EXPECT_EQ(script_test::run("let f = |a, b| a + b; let g = || f; [f.curry(1).call(2), "
                             "f.call(3, 4)]"),
            "[3, 7]");
}

TEST(OpAssignmentSymbol, OnlyOperatorsWithACompoundForm) {
  for (const char *op : {"+", "-", "*", "/", "%", "**", "<<", ">>", "|", "^", "&"})
    EXPECT_TRUE(is_op_assignment_symbol(token_from_syntax(op))) << op;
  // The test takes the plain operator, not the compound token: "+" passes while "+=" itself does
  // not. Comparisons and the logical operators have no compound form here.
  for (const char *op : {"==", "&&", "||", "=", "<", "!", "+="})
    EXPECT_FALSE(is_op_assignment_symbol(token_from_syntax(op))) << op;
  EXPECT_FALSE(is_op_assignment_symbol(TokenKind::NoToken));
}

TEST(NameListContains, MatchesByteForByte) {
  const std::vector<ImmutableString> names{"alpha", "Beta", "é"};
  // A null list is a legal argument and contains nothing, so callers need no check of their own.
  EXPECT_FALSE(parser::name_list_contains(nullptr, "alpha"));
  EXPECT_TRUE(parser::name_list_contains(&names, "alpha"));
  EXPECT_TRUE(parser::name_list_contains(&names, "é"));
  // Case counts, and the next lines show that neither a prefix nor the empty name matches an
  // entry.
  EXPECT_FALSE(parser::name_list_contains(&names, "beta"));
  EXPECT_FALSE(parser::name_list_contains(&names, "alph"));
  EXPECT_FALSE(parser::name_list_contains(&names, ""));
}

TEST(ImmutableStringAppend, SharesWhereItCanAndCopiesAShared) {
  ImmutableString shared("abc");
  ImmutableString other = shared;
  // Appending nothing must not touch the block: both strings still share it, and the count stays
  // at 2.
  immutable_string_append(shared, ImmutableString());
  EXPECT_TRUE(shared.same_block(other));
  EXPECT_EQ(shared.ref_count(), 2u);

  ImmutableString empty;
  // An empty target takes over the other string's block instead of copying its bytes. The holders
  // are now shared, other and empty, hence 3.
  immutable_string_append(empty, other);
  EXPECT_TRUE(empty.same_block(other));
  EXPECT_EQ(other.ref_count(), 3u);

  // The block has three holders at this point, so the append must write to a new one. Growing it
  // in place would change other and empty too.
  immutable_string_append(shared, ImmutableString("de"));
  EXPECT_EQ(shared, "abcde");
  EXPECT_EQ(other, "abc");
  EXPECT_FALSE(shared.same_block(other));
  EXPECT_TRUE(shared.unique());
}

TEST(ImmutableStringAppend, ScriptPlusAssign) {
  // Runs through all three paths from a script: an empty target, an empty addition, then a
  // character. The result is debug text, hence the quotes.
  EXPECT_EQ(script_test::run("let s = \"\"; s += \"ab\"; s += \"\"; s += 'c'; s"), "\"abc\"");
}

TEST(GlobalConstants, TheTableIsMadeOnceWhenFirstNeeded) {
  std::shared_ptr<ScriptMap> slot;
  ScriptMap &made = global_constants_get_or_create(slot);
  ASSERT_TRUE(slot);
  EXPECT_TRUE(made.empty());
  // The slot is the sole owner; the caller gets a plain reference, which is valid as long as the
  // slot keeps the table.
  EXPECT_EQ(slot.use_count(), 1);
  made.set("X", Dynamic::from_int(1));
  // A second call must find the same table with X still in it. A fresh one would drop constants
  // already defined.
  EXPECT_EQ(&global_constants_get_or_create(slot), &made);
  EXPECT_EQ(slot->size(), 1u);
  // A function body doesn't see the script's own variables, so X is reached through global:: and
  // gives 40 + 2.
  EXPECT_EQ(script_test::run("const X = 40; fn f() { global::X + 2 } f()"), "42");
}

TEST(FnPtrsSetEnvironDeep, ReachesEveryPointerInsideAValue) {
  // Two separate allocations, so comparing the pointers tells the old environment from the new one
  // although both are empty.
  auto old_env = std::make_shared<const CapturedEnvironment>();
  auto env = std::make_shared<const CapturedEnvironment>();
  Dynamic outer = fn_ptr_named("outer");
  outer.as_fn_ptr().environment = old_env;
  // A curried argument may itself be a function pointer, so the walk has to enter the curried list
  // as well as arrays and maps.
  outer.as_fn_ptr().curried.push_back(fn_ptr_named("curried"));
  Array items;
  items.push_back(std::move(outer));
  items.push_back(Dynamic::from_int(3));
  Dynamic value = map_of("list", Dynamic::from_array(std::move(items)));
  value.as_map().set("f", fn_ptr_named("f"));

  fn_ptrs_set_environ_deep(value, env);
  const FnPtr &o = value.as_map().find("list")->as_array()[0].as_fn_ptr();
  EXPECT_EQ(o.environment, env);
  EXPECT_EQ(o.curried[0].as_fn_ptr().environment, env);
  EXPECT_EQ(value.as_map().find("f")->as_fn_ptr().environment, env);
  EXPECT_EQ(old_env.use_count(), 1); // the previous one was released
  // Values that are not function pointers pass through the walk unchanged.
  EXPECT_EQ(value.as_map().find("list")->as_array()[1].as_int(), 3);
}

// Each call of a closure adds its environment's libraries to the running ones; a closure made
// in that call must not capture them twice, or recursion through closures doubles them at every
// level (26 levels took over a minute).
TEST(CapturedEnvironment, RecursionThroughClosuresStaysLinear) {
  // Each level maps a one-element array through a new closure and adds 1 to the result, so
  // down(15) gives 15. The second script does the same with a closure held in a variable.
  EXPECT_EQ(
      script_test::run("fn down(n) { if n == 0 { 0 } else { [n].map(|x| down(x - 1))[0] + 1 } } "
                       "down(15)"),
      "15");
  EXPECT_EQ(script_test::run("fn down(n) { if n == 0 { 0 } else { let f = |x| down(x - 1); "
                             "f.call(n) + 1 } } down(15)"),
            "15");
}

} // namespace
} // namespace scrivel

namespace scrivel {
namespace {

// What each kind of value counts toward the data-size limits, nested ones included.
TEST(DataSizes, MeasureWhatAValueHolds) {
  auto blob10 = [] { return Dynamic::from_blob(Blob(10, 7)); };
  auto array_of = [](std::initializer_list<Dynamic> items) {
    Array a;
    // The elements of an initializer_list are const and can't be moved out, so each one is cloned.
    for (const Dynamic &d : items)
      a.push_back(d.clone());
    return Dynamic::from_array(std::move(a));
  };
  ScriptMap inner;
  inner.set(ImmutableString("c"), Dynamic::from_int(1));
  ScriptMap two;
  two.set(ImmutableString("a"), Dynamic::from_text("abc"));
  // Moves inner into the outer map: two entries outside and one inside make the 3 expected below.
  two.set(ImmutableString("b"), Dynamic::from_map(std::move(inner)));
  struct M {
    const char *what;
    Dynamic value;
    std::uint64_t arrays, maps, strings;
  };
  // The expected totals stand in the order arrays, maps, strings. Ten blob bytes count 10 alone,
  // 11 as a map value and 12 as an array element, while [1, [2, 3]] counts two outer and two inner
  // elements, 4 in all. Text is counted in UTF-8 bytes, so "é" is 2.
  M cases[] = {
      {"a blob", blob10(), 10, 0, 0},
      {"a blob in an array", array_of({blob10()}), 12, 0, 0},
      {"a blob as a map entry", map_of("b", blob10()), 11, 1, 0},
      {"a nested array",
       array_of({Dynamic::from_int(1), array_of({Dynamic::from_int(2), Dynamic::from_int(3)})}), 4,
       0, 0},
      {"a map holding a text and a map; keys count nothing", Dynamic::from_map(std::move(two)), 0,
       3, 3},
      {"the bytes of a text", Dynamic::from_text("é"), 0, 0, 2},
      {"scalars as elements", array_of({Dynamic::from_int(1), Dynamic::from_char('c'), Dynamic()}),
       3, 0, 0},
      {"an int", Dynamic::from_int(5), 0, 0, 0},
  };
  for (const M &c : cases) {
    DataSizes s = calc_data_sizes(c.value);
    EXPECT_EQ(s.arrays, c.arrays) << c.what;
    EXPECT_EQ(s.maps, c.maps) << c.what;
    EXPECT_EQ(s.strings, c.strings) << c.what;
  }

  // A shared value is measured inside its cell and leaves the borrow count as it was.
  Dynamic shared = Dynamic::make_shared(Dynamic::from_text("abcd"));
  EXPECT_EQ(calc_data_sizes(shared).strings, 4u);
  EXPECT_EQ(shared.as_shared().borrow, 0);

  // Strings are checked first; a count equal to its limit passes.
  EngineLimits limits;
  limits.string_size_limit = 3;
  limits.array_size_limit = 3;
  // The fields are arrays, maps, strings. Both 4s are over their limit of 3, and the string is the
  // one named; with the string at exactly 3, further down, the array is named instead.
  auto over = check_data_sizes(limits, DataSizes{4, 0, 4});
  ASSERT_TRUE(over);
  EXPECT_EQ(over->text, "Length of string");
  EXPECT_FALSE(check_data_sizes(limits, DataSizes{3, 0, 3}));
  over = check_data_sizes(limits, DataSizes{4, 0, 3});
  ASSERT_TRUE(over);
  EXPECT_EQ(over->text, "Size of array/BLOB");
}

} // namespace
} // namespace scrivel
