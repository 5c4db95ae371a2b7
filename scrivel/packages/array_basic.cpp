/*
 * Binds script-visible array functions to their C++ implementations. A constant table gives each
 * row a script name, the function to run, flags, and a signature; register_array_basic hands the
 * whole table to a module and then sets the iterator for the array type. Several rows may share
 * one name with different parameter types, and several may share one C++ function, which then
 * tells the forms apart itself from the argument count and kinds.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/array_fns.h"
#include "scrivel/packages/iterators.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"

namespace scrivel {

namespace {

using namespace type_ids;
using namespace array_fns;
using pkg::arr;
using pkg::fn;
using pkg::G;
using pkg::i64;
using pkg::ir;
using pkg::M;
using pkg::P;
using pkg::str;
using pkg::xr;

// The number after the flags must equal the count of types in the braces, and the last entry is
// the result type. The implementations index their arguments by position without checking, so a
// row's types are what makes those reads valid: a[2] of "set" exists because its row lists three.
// The three "splice" rows reach one function, which takes four arguments as start and length and
// three as a range. Rows with str in place of fn mostly reuse the same function, since a name is
// turned into a callback there; "index_of" has its own, because its string may also be a plain
// value to look for.
constexpr NativeFnDesc array_basic_natives[] = {
    {"len", len, M | P, 1, {arr}, i64},
    {"get$len", len, M | P | G, 1, {arr}, i64},
    {"is_empty", is_empty, M | P, 1, {arr}, boolean},
    {"get$is_empty", is_empty, M | P | G, 1, {arr}, boolean},
    {"get", get, M, 2, {arr, i64}, any},
    {"set", set, M, 3, {arr, i64, any}, unit},
    {"push", push, M, 2, {arr, any}, unit},
    {"append", append, M, 2, {arr, arr}, unit},
    {"+", plus, P, 2, {arr, arr}, arr},
    {"insert", insert, M, 3, {arr, i64, any}, unit},
    {"pad", pad, M, 3, {arr, i64, any}, unit},
    {"pop", pop, M, 1, {arr}, any},
    {"shift", shift, M, 1, {arr}, any},
    {"remove", remove, M, 2, {arr, i64}, any},
    {"clear", clear, M, 1, {arr}, unit},
    {"truncate", truncate, M, 2, {arr, i64}, unit},
    {"chop", chop, M, 2, {arr, i64}, unit},
    {"reverse", reverse, M, 1, {arr}, unit},
    {"splice", splice, M, 3, {arr, xr, arr}, unit},
    {"splice", splice, M, 3, {arr, ir, arr}, unit},
    {"splice", splice, M, 4, {arr, i64, i64, arr}, unit},
    {"extract", extract, M, 2, {arr, xr}, arr},
    {"extract", extract, M, 2, {arr, ir}, arr},
    {"extract", extract, M, 3, {arr, i64, i64}, arr},
    {"extract", extract, M, 2, {arr, i64}, arr},
    {"split", split, M, 2, {arr, i64}, arr},
    {"for_each", for_each, M, 2, {arr, fn}, unit},
    {"map", array_fns::map, M | P, 2, {arr, fn}, arr},
    {"filter", filter, M | P, 2, {arr, fn}, arr},
    {"contains", contains, M | P, 2, {arr, any}, boolean},
    {"index_of", index_of_value, M | P, 2, {arr, any}, i64},
    {"index_of", index_of_value, M | P, 3, {arr, any, i64}, i64},
    {"index_of", index_of_fn, M | P, 2, {arr, fn}, i64},
    {"index_of", index_of_fn, M | P, 3, {arr, fn, i64}, i64},
    {"find", find, M | P, 2, {arr, fn}, any},
    {"find", find, M | P, 3, {arr, fn, i64}, any},
    {"find_map", find_map, M | P, 2, {arr, fn}, any},
    {"find_map", find_map, M | P, 3, {arr, fn, i64}, any},
    {"some", some, M | P, 2, {arr, fn}, boolean},
    {"all", all, M | P, 2, {arr, fn}, boolean},
    {"dedup", dedup, M, 1, {arr}, unit},
    {"dedup", dedup_fn, M, 2, {arr, fn}, unit},
    {"reduce", reduce, M | P, 2, {arr, fn}, any},
    {"reduce", reduce, M | P, 3, {arr, fn, any}, any},
    {"reduce_rev", reduce_rev, M | P, 2, {arr, fn}, any},
    {"reduce_rev", reduce_rev, M | P, 3, {arr, fn, any}, any},
    {"zip", zip, M | P, 3, {arr, arr, fn}, arr},
    {"sort", sort_fn, M, 2, {arr, fn}, unit},
    {"sort_by", sort_fn, M, 2, {arr, fn}, unit},
    {"sort", sort, M, 1, {arr}, unit},
    {"sort_desc", sort_desc, M, 1, {arr}, unit},
    {"order", order_fn, M, 2, {arr, fn}, arr},
    {"order_by", order_fn, M, 2, {arr, fn}, arr},
    {"order", order, M, 1, {arr}, arr},
    {"order_desc", order_desc, M, 1, {arr}, arr},
    {"drain", drain_fn, M, 2, {arr, fn}, arr},
    {"drain", drain_range, M, 2, {arr, xr}, arr},
    {"drain", drain_range, M, 2, {arr, ir}, arr},
    {"drain", drain_range, M, 3, {arr, i64, i64}, arr},
    {"retain", retain_fn, M, 2, {arr, fn}, arr},
    {"retain", retain_range, M, 2, {arr, xr}, arr},
    {"retain", retain_range, M, 2, {arr, ir}, arr},
    {"retain", retain_range, M, 3, {arr, i64, i64}, arr},
    {"==", equals, M | P, 2, {arr, arr}, boolean},
    {"!=", not_equals, M | P, 2, {arr, arr}, boolean},
    {"map", array_fns::map, M, 2, {arr, str}, arr},
    {"filter", filter, M, 2, {arr, str}, arr},
    {"index_of", index_of_name, M | P, 2, {arr, str}, i64},
    {"index_of", index_of_name, M | P, 3, {arr, str, i64}, i64},
    {"some", some, M | P, 2, {arr, str}, boolean},
    {"all", all, M | P, 2, {arr, str}, boolean},
    {"dedup", dedup_fn, M, 2, {arr, str}, unit},
    {"reduce", reduce, M | P, 2, {arr, str}, any},
    {"reduce", reduce, M | P, 3, {arr, str, any}, any},
    {"reduce_rev", reduce_rev, M | P, 2, {arr, str}, any},
    {"reduce_rev", reduce_rev, M | P, 3, {arr, str, any}, any},
    {"sort", sort_fn, M, 2, {arr, str}, unit},
    {"drain", drain_fn, M, 2, {arr, str}, arr},
    {"retain", retain_fn, M, 2, {arr, str}, arr},
};

} // namespace

// Adding an array function takes a row in the table above and nothing here, since the table is
// passed as a whole. The table has static storage, so it outlives any module it is registered
// with.
void register_array_basic(ScriptModule &m) {
  m.register_natives(array_basic_natives);
  // The iterator is keyed by the array type id and is set apart from the table, as it is no
  // function with a name and signature.
  m.set_type_iterator(type_ids::array, iterate_array);
}

} // namespace scrivel
