/*
 * Answers the lodash calls a translated script makes. lodash_call takes a function name and an
 * array of arguments; lodash_call_by_name looks the name up in a table merged once from six entry
 * lists and runs the handler with a LodashCall, or returns a TypeError. The handlers for type
 * tests, number parsing, random numbers and ranges stand here. negate, flip and once return a
 * function pointer that names a second native and carries the wrapped function as its first
 * curried argument, so later calls reach that native without going through the table. once also
 * carries a shared cell that keeps the result between calls.
 */
#include "script/lodash/lodash_api.h"

#include "base/try.h"
#include "domain/dynamic/random_source.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/lodash/lodash_support.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace selvor::script {

namespace {

using lodash::LodashCall;
using lodash::LodashEntry;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;

Dynamic boolean(bool b) { return Dynamic::from_bool(b); }

// A class is a function in JavaScript too, so class values are accepted beside function pointers.
JsResult is_function(const LodashCall &c) {
  return boolean(c.at(0).is(Kind::fn_ptr) || is_js_class_value(c.at(0)));
}
JsResult is_integer(const LodashCall &c) {
  // A float without a fraction counts as an integer: 3.0 passes, 3.5 does not. Infinity equals its
  // own trunc, so finiteness has to be tested as well.
  const Dynamic &v = c.at(0);
  return boolean(v.is_int() || (v.is_float() && std::isfinite(v.as_float()) &&
                                std::trunc(v.as_float()) == v.as_float()));
}
JsResult is_nan(const LodashCall &c) { return boolean(is_nan_value(c.at(0))); }
JsResult is_finite(const LodashCall &c) {
  // The left test comes first so that numeric_value only runs on values is_numeric_value has
  // accepted; everything else is false without being converted.
  return boolean(is_numeric_value(c.at(0)) && std::isfinite(numeric_value(c.at(0))));
}
JsResult always_false(const LodashCall &) { return boolean(false); }
JsResult is_array_like(const LodashCall &c) {
  return boolean(c.at(0).is_string() || c.at(0).is(Kind::array));
}
JsResult is_empty(const LodashCall &c) {
  const Dynamic &v = c.at(0);
  if (v.is_string())
    return boolean(v.as_string().view().empty());
  if (v.is(Kind::array))
    return boolean(v.as_array().empty());
  if (v.is(Kind::map)) {
    // A RegExp's source and flags are no own enumerable keys.
    if (const Dynamic *type = v.as_map().find("__js_type");
        type && type->is_string() && type->as_string().view() == "RegExp")
      return boolean(true);
    // Emptiness goes by the keys js_ordered_keys reports, not by the size of the map itself.
    return boolean(js_ordered_keys(v.as_map()).empty());
  }
  // Numbers, booleans, functions and undefined have no elements or keys to count, so _.isEmpty(5)
  // is true.
  return boolean(true);
}
JsResult to_string(const LodashCall &c) { return Dynamic::from_text(lodash::text_form(c.at(0))); }
JsResult to_number(const LodashCall &c) { return lodash::number(lodash::to_number(c.at(0))); }
JsResult to_integer(const LodashCall &c) { return lodash::number(lodash::to_integer(c.at(0))); }

// parseInt with JavaScript's rules: a radix of 0 (or none) reads "0x" as sixteen.
double parse_int(std::string_view text, double radix_value) {
  // White space is skipped first, then at most one sign, then the radix prefix. " -0x1F" without a
  // radix therefore gives -31.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // An infinite or NaN radix becomes 0, which below means that no radix was given.
  int radix = std::isfinite(radix_value) ? static_cast<int>(std::trunc(radix_value)) : 0;
  bool strip = true;
  // The "0x" prefix is skipped only for radix 16 or when none was given. With radix 10, "0x1F"
  // stops at the x and gives 0. Any other radix below 2 or above 36 gives NaN.
  if (radix != 0) {
    if (radix < 2 || radix > 36)
      return NAN;
    strip = radix == 16;
  } else {
    radix = 10;
  }
  if (strip && i + 1 < text.size() && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
    radix = 16;
  }
  double out = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    // 99 marks a character that is neither digit nor letter. It lies above the largest radix, 36,
    // so the test below ends the number there: "12px" gives 12, and "19" in radix 8 gives 1.
    int d = ch >= '0' && ch <= '9'   ? ch - '0'
            : ch >= 'a' && ch <= 'z' ? ch - 'a' + 10
            : ch >= 'A' && ch <= 'Z' ? ch - 'A' + 10
                                     : 99;
    if (d >= radix)
      break;
    out = out * radix + d;
    any = true;
  }
  // Without this flag, text with no digits could not be told from a real zero. "px" and a bare
  // "0x" give NaN, "0" gives 0.
  if (!any)
    return NAN;
  return negative ? -out : out;
}

JsResult parse_int_fn(const LodashCall &c) {
  // The value is parsed from its text form, so parsing ends at a decimal point rather than
  // rounding the number.
  const std::string text = lodash::text_form(c.at(0));
  // An undefined, null or NaN radix is passed on as 0, so parse_int picks 10 or 16 from the text.
  const double radix = c.at(1).is_unit() || is_js_null(c.at(1)) ? 0 : js_number_of(c.at(1));
  return lodash::number(parse_int(text, std::isnan(radix) ? 0 : radix));
}

double uniform() {
  std::array<std::uint8_t, 8> bytes{};
  system_random_fill(bytes);
  // The eight random bytes are joined into one 64-bit number. Its top 53 bits, as many as a double
  // holds exactly, are scaled by 2 to the power -53, so the result is at least 0 and always below
  // 1.
  std::uint64_t n = 0;
  for (std::uint8_t b : bytes)
    n = n << 8 | b;
  return static_cast<double>(n >> 11) * 0x1p-53;
}

JsResult random(const LodashCall &c) {
  Dynamic lower = c.copy(0), upper = c.copy(1);
  bool floating = js_truthy_value(c.at(2));
  // With no third argument, a boolean in the second or first place is the floating flag and not a
  // bound. _.random(5, true) thus becomes the bound 5 with floating on, and _.random(true) has no
  // bounds left.
  if (c.at(2).is_unit()) {
    if (upper.is_bool()) {
      floating = upper.as_bool();
      upper = Dynamic();
    } else if (lower.is_bool()) {
      floating = lower.as_bool();
      lower = Dynamic();
    }
  }
  double lo = 0, hi = 1;
  // No bounds at all leave 0 to 1. A single bound is the upper one, so _.random(5) draws from 0 to
  // 5.
  if (!lower.is_unit() || !upper.is_unit()) {
    lo = lodash::to_finite(lower);
    if (upper.is_unit()) {
      hi = lo;
      lo = 0;
    } else {
      hi = lodash::to_finite(upper);
    }
  }
  // Bounds given in falling order are accepted; the formulas below need lo to be the smaller.
  if (lo > hi)
    std::swap(lo, hi);
  const double u = uniform();
  // A bound with a fraction turns on floating results even without the flag. The min keeps
  // rounding in the sum from passing hi.
  if (floating || std::fmod(lo, 1) != 0 || std::fmod(hi, 1) != 0)
    return lodash::number(std::min(lo + u * (hi - lo), hi));
  // The 1 added to the width makes the upper bound reachable: for 0 to 5, u times 6 is floored to
  // one of 0 to 5.
  return lodash::number(lo + std::floor(u * (hi - lo + 1)));
}

JsResult in_range(const LodashCall &c) {
  double start = lodash::to_finite(c.at(1));
  double end = 0;
  // With one bound the range starts at 0, so _.inRange(3, 5) tests 3 against 0 to 5.
  if (c.at(2).is_unit()) {
    end = start;
    start = 0;
  } else {
    end = lodash::to_finite(c.at(2));
  }
  const double n = lodash::to_number(c.at(0));
  // The smaller bound is included and the larger one is not, whichever was given first:
  // _.inRange(-3, -2, -6) is true. A NaN value fails both comparisons and gives false.
  return boolean(n >= std::min(start, end) && n < std::max(start, end));
}

JsResult cast_array(const LodashCall &c) {
  // The argument count decides here, not the value: _.castArray() is an empty array, while
  // _.castArray(undefined) holds one undefined.
  if (c.count() == 0)
    return Dynamic::from_array({});
  if (c.at(0).is(Kind::array))
    return c.copy(0);
  scrivel::Array out;
  out.push_back(c.copy(0));
  return Dynamic::from_array(std::move(out));
}

// The wrappers call these by name with the wrapped function first.
Dynamic wrapper(std::string_view name, scrivel::Array curried) {
  // The name has to be one registered in lodash_api_table at the end of this namespace, since the
  // pointer refers to its native by name alone.
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString(name);
  f.curried = std::move(curried);
  return Dynamic::from_fn_ptr(std::move(f));
}

JsResult wrap(const LodashCall &c, std::string_view name) {
  // Only function pointers can be wrapped; any other value, a class value included, ends in the
  // TypeError.
  if (!c.at(0).is(Kind::fn_ptr))
    return std::unexpected(js_error("TypeError: Expected a function"));
  // The curried order is a contract with the natives below: the function is at index 0 and, for
  // once alone, the shared cell at index 1. The cell starts as unit, meaning the function has not
  // run yet.
  scrivel::Array curried;
  curried.push_back(c.copy(0));
  if (name == "lodash_once_call")
    curried.push_back(Dynamic::make_shared(Dynamic()));
  return wrapper(name, std::move(curried));
}
JsResult negate(const LodashCall &c) { return wrap(c, "lodash_negated_call"); }
JsResult flip(const LodashCall &c) { return wrap(c, "lodash_flipped_call"); }
JsResult once(const LodashCall &c) { return wrap(c, "lodash_once_call"); }

// Maps the names scripts use to the handlers above. A handler cannot be reached from a script
// until it has an entry in a list that dispatch_table merges.
const LodashEntry basic[] = {
    {"isFunction", is_function},
    {"isInteger", is_integer},
    {"isNaN", is_nan},
    {"isFinite", is_finite},
    {"isDate", always_false},
    {"isRegExp", always_false},
    {"isError", always_false},
    {"isSymbol", always_false},
    {"isArrayLike", is_array_like},
    {"isEmpty", is_empty},
    {"toString", to_string},
    {"toNumber", to_number},
    {"toInteger", to_integer},
    {"parseInt", parse_int_fn},
    {"random", random},
    {"inRange", in_range},
    {"castArray", cast_array},
    {"flip", flip},
    {"once", once},
    {"negate", negate},
};

// Built on the first call and reused from then on. The keys are views, so the entry names must
// live as long as the program.
const std::unordered_map<std::string_view, lodash::LodashFn> &dispatch_table() {
  static const auto lodash_api_table = [] {
    std::unordered_map<std::string_view, lodash::LodashFn> t;
    // emplace keeps an existing key, so if two lists hold the same name, the list named earlier
    // here wins.
    for (auto part : {lodash::lodash_basic_entries(), lodash::lodash_path_entries(),
                      lodash::lodash_collection_entries(), lodash::lodash_array_entries(),
                      lodash::lodash_string_entries(), lodash::lodash_object_entries()})
      for (const LodashEntry &e : part)
        t.emplace(e.name, e.fn);
    return t;
  }();
  return lodash_api_table;
}

// The arguments are moved out of a[1], so that array must not be read after this call. The name is
// only viewed, and a[0] keeps it alive meanwhile.
NativeResult lodash_call(const CallContext &ctx, CallArgs a) {
  return lodash::lodash_call_by_name(ctx, a[0]->as_string().view(), std::move(a[1]->as_array()));
}

// Copies the call's arguments from index `from` on, reading through shared values, so that the
// wrapped function gets plain values. `from` skips what wrap curried: 1 for negate and flip, 2 for
// once.
std::vector<Dynamic> rest_of(CallArgs a, std::size_t from) {
  std::vector<Dynamic> out;
  for (std::size_t i = from; i < a.size(); ++i)
    out.push_back(read_through(*a[i]).clone());
  return out;
}

NativeResult negated_call(const CallContext &ctx, CallArgs a) {
  auto r = SELVOR_TRY(lodash::call_function(ctx, *a[0], rest_of(a, 1)));
  // The result is judged by JavaScript truthiness and need not be a boolean; a function that
  // returns 0 gives true here.
  return boolean(!js_truthy_value(r));
}

NativeResult flipped_call(const CallContext &ctx, CallArgs a) {
  // Only the script's arguments are reversed, not the curried function: a call with 1, 2, 3
  // reaches the function as 3, 2, 1.
  std::vector<Dynamic> args = rest_of(a, 1);
  std::reverse(args.begin(), args.end());
  return lodash::call_function(ctx, *a[0], std::move(args));
}

// The cell holds [result] once the function has run.
NativeResult once_call(const CallContext &ctx, CallArgs a) {
  // Without a shared cell there is nowhere to keep a result, so the function runs on each call.
  // The script's arguments still start at index 2.
  if (!a[1]->is_shared())
    return lodash::call_function(ctx, *a[0], rest_of(a, 2));
  scrivel::SharedCell &cell = a[1]->as_shared();
  // A filled cell answers with a copy of the first result; the function does not run and the new
  // arguments are ignored.
  if (cell.value.is(Kind::array) && !cell.value.as_array().empty())
    return cell.value.as_array()[0].clone();
  auto r = SELVOR_TRY(lodash::call_function(ctx, *a[0], rest_of(a, 2)));
  // The result is kept inside an array so that a function returning undefined still counts as
  // having run. Stored bare, it would look the same as the cell's starting value. The cell is
  // written only after the call has produced a value.
  scrivel::Array kept;
  kept.push_back(r.clone());
  cell.value = Dynamic::from_array(std::move(kept));
  return r;
}

using native_flags::V;

// Registers one native for each argument count from 1 to 5. Curried values take up places too:
// negate and flip leave room for four script arguments, once for three.
#define SELVOR_LODASH_WRAPPER(name, fn)                                                            \
  {name, fn, V, 1, {T::any}}, {name, fn, V, 2, {T::any, T::any}},                                  \
      {name, fn, V, 3, {T::any, T::any, T::any}},                                                  \
      {name, fn, V, 4, {T::any, T::any, T::any, T::any}}, {                                        \
    name, fn, V, 5, { T::any, T::any, T::any, T::any, T::any }                                     \
  }

// These wrapper names must stay the same as those passed to wrap, or the function pointers it
// builds name no native.
const scrivel::NativeFnDesc lodash_api_table[] = {
    {"lodash_call", lodash_call, V, 2, {T::string, T::array}},
    SELVOR_LODASH_WRAPPER("lodash_negated_call", negated_call),
    SELVOR_LODASH_WRAPPER("lodash_flipped_call", flipped_call),
    SELVOR_LODASH_WRAPPER("lodash_once_call", once_call),
};

#undef SELVOR_LODASH_WRAPPER

} // namespace

namespace lodash {

std::span<const LodashEntry> lodash_basic_entries() { return basic; }

// Every function lodash 4.17.21 has, sorted: one the emulation lacks is named as such, any
// other name is missing as in lodash.
constexpr std::array<std::string_view, 305> lodash_function_names = {
    "add",
    "after",
    "ary",
    "assign",
    "assignIn",
    "assignInWith",
    "assignWith",
    "at",
    "attempt",
    "before",
    "bind",
    "bindAll",
    "bindKey",
    "camelCase",
    "capitalize",
    "castArray",
    "ceil",
    "chain",
    "chunk",
    "clamp",
    "clone",
    "cloneDeep",
    "cloneDeepWith",
    "cloneWith",
    "compact",
    "concat",
    "cond",
    "conforms",
    "conformsTo",
    "constant",
    "countBy",
    "create",
    "curry",
    "curryRight",
    "debounce",
    "deburr",
    "defaultTo",
    "defaults",
    "defaultsDeep",
    "defer",
    "delay",
    "difference",
    "differenceBy",
    "differenceWith",
    "divide",
    "drop",
    "dropRight",
    "dropRightWhile",
    "dropWhile",
    "each",
    "eachRight",
    "endsWith",
    "entries",
    "entriesIn",
    "eq",
    "escape",
    "escapeRegExp",
    "every",
    "extend",
    "extendWith",
    "fill",
    "filter",
    "find",
    "findIndex",
    "findKey",
    "findLast",
    "findLastIndex",
    "findLastKey",
    "first",
    "flatMap",
    "flatMapDeep",
    "flatMapDepth",
    "flatten",
    "flattenDeep",
    "flattenDepth",
    "flip",
    "floor",
    "flow",
    "flowRight",
    "forEach",
    "forEachRight",
    "forIn",
    "forInRight",
    "forOwn",
    "forOwnRight",
    "fromPairs",
    "functions",
    "functionsIn",
    "get",
    "groupBy",
    "gt",
    "gte",
    "has",
    "hasIn",
    "head",
    "identity",
    "inRange",
    "includes",
    "indexOf",
    "initial",
    "intersection",
    "intersectionBy",
    "intersectionWith",
    "invert",
    "invertBy",
    "invoke",
    "invokeMap",
    "isArguments",
    "isArray",
    "isArrayBuffer",
    "isArrayLike",
    "isArrayLikeObject",
    "isBoolean",
    "isBuffer",
    "isDate",
    "isElement",
    "isEmpty",
    "isEqual",
    "isEqualWith",
    "isError",
    "isFinite",
    "isFunction",
    "isInteger",
    "isLength",
    "isMap",
    "isMatch",
    "isMatchWith",
    "isNaN",
    "isNative",
    "isNil",
    "isNull",
    "isNumber",
    "isObject",
    "isObjectLike",
    "isPlainObject",
    "isRegExp",
    "isSafeInteger",
    "isSet",
    "isString",
    "isSymbol",
    "isTypedArray",
    "isUndefined",
    "isWeakMap",
    "isWeakSet",
    "iteratee",
    "join",
    "kebabCase",
    "keyBy",
    "keys",
    "keysIn",
    "last",
    "lastIndexOf",
    "lowerCase",
    "lowerFirst",
    "lt",
    "lte",
    "map",
    "mapKeys",
    "mapValues",
    "matches",
    "matchesProperty",
    "max",
    "maxBy",
    "mean",
    "meanBy",
    "memoize",
    "merge",
    "mergeWith",
    "method",
    "methodOf",
    "min",
    "minBy",
    "mixin",
    "multiply",
    "negate",
    "noConflict",
    "noop",
    "now",
    "nth",
    "nthArg",
    "omit",
    "omitBy",
    "once",
    "orderBy",
    "over",
    "overArgs",
    "overEvery",
    "overSome",
    "pad",
    "padEnd",
    "padStart",
    "parseInt",
    "partial",
    "partialRight",
    "partition",
    "pick",
    "pickBy",
    "property",
    "propertyOf",
    "pull",
    "pullAll",
    "pullAllBy",
    "pullAllWith",
    "pullAt",
    "random",
    "range",
    "rangeRight",
    "rearg",
    "reduce",
    "reduceRight",
    "reject",
    "remove",
    "repeat",
    "replace",
    "rest",
    "result",
    "reverse",
    "round",
    "runInContext",
    "sample",
    "sampleSize",
    "set",
    "setWith",
    "shuffle",
    "size",
    "slice",
    "snakeCase",
    "some",
    "sortBy",
    "sortedIndex",
    "sortedIndexBy",
    "sortedIndexOf",
    "sortedLastIndex",
    "sortedLastIndexBy",
    "sortedLastIndexOf",
    "sortedUniq",
    "sortedUniqBy",
    "split",
    "spread",
    "startCase",
    "startsWith",
    "stubArray",
    "stubFalse",
    "stubObject",
    "stubString",
    "stubTrue",
    "subtract",
    "sum",
    "sumBy",
    "tail",
    "take",
    "takeRight",
    "takeRightWhile",
    "takeWhile",
    "tap",
    "template",
    "throttle",
    "thru",
    "times",
    "toArray",
    "toFinite",
    "toInteger",
    "toLength",
    "toLower",
    "toNumber",
    "toPairs",
    "toPairsIn",
    "toPath",
    "toPlainObject",
    "toSafeInteger",
    "toString",
    "toUpper",
    "transform",
    "trim",
    "trimEnd",
    "trimStart",
    "truncate",
    "unary",
    "unescape",
    "union",
    "unionBy",
    "unionWith",
    "uniq",
    "uniqBy",
    "uniqWith",
    "uniqueId",
    "unset",
    "unzip",
    "unzipWith",
    "update",
    "updateWith",
    "upperCase",
    "upperFirst",
    "values",
    "valuesIn",
    "without",
    "words",
    "wrap",
    "xor",
    "xorBy",
    "xorWith",
    "zip",
    "zipObject",
    "zipObjectDeep",
    "zipWith",
};

// Runs the named handler, or builds the error for an unknown name. The binary search needs
// lodash_function_names in byte order, where capitals precede small letters: "inRange" stands
// before "includes". A name added out of order may not be found, and the array's stated size has
// to match the number of names, as spare places would be empty entries at the end.
JsResult lodash_call_by_name(const CallContext &ctx, std::string_view name, scrivel::Array args) {
  const auto &lodash_api_table = dispatch_table();
  const auto it = lodash_api_table.find(name);
  // Worded as the script would fail on lodash itself: a name lodash lacks is "not a
  // function"; a lodash function the emulation lacks is named as not supported here.
  if (it == lodash_api_table.end())
    return std::unexpected(js_error(
        "TypeError: _." + std::string(name) +
        (std::binary_search(lodash_function_names.begin(), lodash_function_names.end(), name)
             ? " is not supported in Selvor's scripts"
             : " is not a function")));
  // The argument array belongs to this function, so it stays alive until the handler returns.
  return it->second(LodashCall{ctx, args});
}

} // namespace lodash

std::span<const scrivel::NativeFnDesc> lodash_functions() { return lodash_api_table; }

} // namespace selvor::script
