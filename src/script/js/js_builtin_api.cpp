// JavaScript's string, number, Math and array built-ins as the translation calls them.
#include "base/try.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_runtime.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_object.h"
#include "script/run/engine_builder.h"
#include "script/run/error_text.h"
#include "script/run/event_loop.h"
#include "script/run/run_handles.h"
#include "script/run/run_setup.h"
#include "script/run/value_text.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <sodium.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::H;
using native_flags::M;
using native_flags::P;
using native_flags::V;

NativeResult text(std::string_view s) { return Dynamic::from_text(s); }
std::string text_of(const Dynamic &v) { return js_string_of(v); }

// Gives the array behind a value, through its reference cell if it has one, for changing in place.
// It does not test the kind: a caller must already know the value is an array, from its table row
// or from a check of its own.
Array &array_in_place(Dynamic &v) { return write_through(v).as_array(); }

// Clones item by item into a new array, so that replacing, moving or reordering items of the
// result leaves the source's own slots as they were. The methods that return a changed copy and
// the callback walks below rely on that.
Array copy_of(const Array &a) {
  Array out;
  out.reserve(a.size());
  for (const auto &v : a)
    out.push_back(v.clone());
  return out;
}

// A relative index: the fraction cut, NaN as 0, a negative one counted from `size`.
std::size_t relative(const Dynamic &v, std::size_t size, std::size_t if_unit) {
  // The result is always within 0 to `size`, so it can serve as a bound without another check.
  // With a size of 5, -2 gives 3, -9 gives 0 and 99 gives 5; infinities end at the nearer limit.
  // `if_unit` lets a missing start mean 0 and a missing end mean the size.
  if (read_through(v).is_unit())
    return if_unit;
  double x = js_number_of(v);
  if (std::isnan(x))
    x = 0;
  x = std::trunc(x);
  const auto n = static_cast<double>(size);
  if (x < 0)
    x = std::max(0.0, n + x);
  return static_cast<std::size_t>(std::min(x, n));
}

// Works on UTF-16 units because is_js_space judges one unit at a time. A text of nothing but
// spaces moves `b` up to `e`, so the second loop has nothing left to do and the result is empty.
std::u16string trim16(std::u16string s, bool start, bool end) {
  std::size_t b = 0, e = s.size();
  while (start && b < e && is_js_space(s[b]))
    ++b;
  while (end && e > b && is_js_space(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

NativeResult f_trim(const CallContext &, CallArgs a) {
  return text(utf8_of(trim16(utf16_of(a[0]->as_string().view()), true, true)));
}
NativeResult f_trim_start(const CallContext &, CallArgs a) {
  return text(utf8_of(trim16(utf16_of(a[0]->as_string().view()), true, false)));
}
NativeResult f_trim_end(const CallContext &, CallArgs a) {
  return text(utf8_of(trim16(utf16_of(a[0]->as_string().view()), false, true)));
}

NativeResult f_push(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  for (const auto &item : a[1]->as_array())
    list.push_back(item.clone());
  // One element more: the size check after the call measures only it, so a loop of pushes
  // stays linear.
  if (a[1]->as_array().size() == 1)
    scrivel::note_array_push(list);
  // JavaScript's push answers with the new length, not with the array.
  return Dynamic::from_int(static_cast<std::int64_t>(list.size()));
}

// push, pop, unshift or splice called on what is no array: the object's own method, else node's
// TypeError naming the receiver as the script wrote it (the last argument).
NativeResult not_array_method(const CallContext &ctx, CallArgs a, std::string_view method,
                              std::vector<Dynamic> passed) {
  // The order of the tests decides the error: null and undefined get their own message first, then
  // an object's own method is called with the object as `this`, and only then is the receiver
  // named, as in "cart.items.push is not a function". The last argument must therefore be the
  // receiver's source text, so each table row that leads here ends in a string.
  if (auto e = js_method_on_nothing(ctx, *a[0], method))
    return std::unexpected(std::move(e));
  if (const scrivel::ScriptMap *map = map_of(*a[0]))
    if (std::optional<scrivel::FnPtr> own = map_fn(*map, method))
      return call_with_this(ctx, *own, a[0], std::move(passed));
  return std::unexpected(
      js_engine_error(ctx,
                      "TypeError: " + std::string(a[a.size() - 1]->as_string().view()) + "." +
                          std::string(method) + " is not a function",
                      "TypeError: not a function"));
}

// Turns the packed argument array into the separate arguments that call_with_this takes. The value
// must be an array, which the table rows ensure for the argument list.
std::vector<Dynamic> items_of(const Dynamic &array) {
  std::vector<Dynamic> out;
  for (const Dynamic &v : read_through(array).as_array())
    out.push_back(v.clone());
  return out;
}

NativeResult f_push_other(const CallContext &ctx, CallArgs a) {
  return not_array_method(ctx, a, "push", items_of(*a[1]));
}
NativeResult f_unshift_other(const CallContext &ctx, CallArgs a) {
  return not_array_method(ctx, a, "unshift", items_of(*a[1]));
}

NativeResult f_pop(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  // Popping an empty array gives undefined and is no error, as in JavaScript.
  if (list.empty())
    return Dynamic();
  Dynamic last = std::move(list.back());
  list.pop_back();
  return last;
}
NativeResult f_pop_other(const CallContext &ctx, CallArgs a) {
  return not_array_method(ctx, a, "pop", {});
}

// xs.splice(start, count, ...items): the removed items; the array changes in place. On what
// is no array: the object's own method, else JavaScript's TypeError naming the receiver as
// the script wrote it.
NativeResult f_splice(const CallContext &ctx, CallArgs a) {
  if (!read_through(*a[0]).is(Kind::array))
    return not_array_method(ctx, a, "splice", items_of(*a[1]));
  const Array &args = read_through(*a[1]).as_array();
  Array &list = array_in_place(*a[0]);
  // relative() never goes past the size, so `list.size() - start` below cannot wrap around. For
  // [1,2,3,4,5].splice(1, 2, "x") the start is 1 and the count 2, which returns [2,3] and leaves
  // [1,"x",4,5].
  const std::size_t start = args.empty() ? 0 : relative(args[0], list.size(), 0);
  std::size_t count = 0;
  // The number of arguments matters, not just their values: no argument removes nothing, a start
  // alone removes everything from there on, and a count that is given but is no number removes
  // nothing.
  if (args.size() == 1) {
    count = list.size() - start;
  } else if (args.size() > 1) {
    double x = js_number_of(args[1]);
    x = std::isnan(x) ? 0 : std::trunc(x);
    count = static_cast<std::size_t>(std::clamp(x, 0.0, static_cast<double>(list.size() - start)));
  }
  Array removed;
  removed.reserve(count);
  // The removed items are moved out first, which leaves empty slots that the erase below then
  // closes. `removed` is the result, so this has to happen before the erase.
  for (std::size_t i = 0; i < count; ++i)
    removed.push_back(std::move(list[start + i]));
  const auto at = list.begin() + static_cast<std::ptrdiff_t>(start);
  list.erase(at, at + static_cast<std::ptrdiff_t>(count));
  Array items;
  // Arguments 0 and 1 are the start and the count, so the new items begin at 2. They are put in by
  // one insert, which keeps their order.
  for (std::size_t i = 2; i < args.size(); ++i)
    items.push_back(args[i].clone());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(start),
              std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  return Dynamic::from_array(std::move(removed));
}

// xs.with(i, v): a copy with item i (from the end when negative) replaced.
NativeResult f_array_with(const CallContext &ctx, CallArgs a) {
  // Tested in this order: null or undefined, then an object with a `with` method of its own, then
  // any other value that is no array. Only a real array reaches the index arithmetic.
  if (auto e = js_method_on_nothing(ctx, *a[0], "with"))
    return std::unexpected(std::move(e));
  if (!read_through(*a[0]).is(Kind::array)) {
    if (const scrivel::ScriptMap *map = map_of(*a[0]))
      if (std::optional<scrivel::FnPtr> own = map_fn(*map, "with")) {
        std::vector<Dynamic> passed;
        passed.push_back(a[1]->clone());
        passed.push_back(a[2]->clone());
        return call_with_this(ctx, *own, a[0], std::move(passed));
      }
    return std::unexpected(
        js_engine_error(ctx, "TypeError: with is not a function", "TypeError: not a function"));
  }
  const Array &list = read_through(*a[0]).as_array();
  double x = js_number_of(*a[1]);
  x = std::isnan(x) ? 0 : std::trunc(x);
  // Unlike relative(), an index outside the array is not pulled to the edge but refused. With
  // three items -1 means 2, while -4 becomes -1 and 3 stays 3, and both of those give the
  // RangeError.
  const double at = x < 0 ? x + static_cast<double>(list.size()) : x;
  if (at < 0 || at >= static_cast<double>(list.size()))
    return std::unexpected(
        js_engine_error(ctx, "RangeError: Invalid index : " + js_string_of(*a[1]),
                        "RangeError: invalid array index: " + js_string_of(*a[1])));
  Array out = copy_of(list);
  out[static_cast<std::size_t>(at)] = a[2]->clone();
  return Dynamic::from_array(std::move(out));
}

// A primitive's valueOf is the value itself (a Date's is its milliseconds, a plain number).
NativeResult f_value_of(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  // A Date is kept as a marked number, so a new plain float is made here in place of a clone;
  // valueOf has to give the bare milliseconds.
  if (v.is_float())
    return Dynamic::from_float(v.as_float());
  return v.clone();
}

// String.raw({raw: [...]}, ...values): the raw pieces with the values' texts between them.
NativeResult f_string_raw(const CallContext &ctx, CallArgs a) {
  const scrivel::ScriptMap *strings = map_of(*a[0]);
  // Two things must be there, the object and its `raw` member. JavaScript reports the absence of
  // either with the same TypeError, so the check is repeated for `raw` below.
  if (!strings || is_js_nullish(*a[0]))
    return std::unexpected(js_engine_error(ctx,
                                           "TypeError: Cannot convert undefined or null to object",
                                           "TypeError: cannot convert to object"));
  const Dynamic *raw = strings->find("raw");
  if (!raw || is_js_nullish(*raw))
    return std::unexpected(js_engine_error(ctx,
                                           "TypeError: Cannot convert undefined or null to object",
                                           "TypeError: cannot convert to object"));
  // A text stands for the list of its characters, as any array-like does.
  Array pieces;
  if (read_through(*raw).is(Kind::array)) {
    pieces = copy_of(read_through(*raw).as_array());
  } else if (read_through(*raw).is(Kind::string)) {
    const std::string_view t = read_through(*raw).as_string().view();
    for (std::size_t i = 0; i < t.size();) {
      // Collects one UTF-8 character: its first byte and every continuation byte (10xxxxxx) after
      // it. For "é", bytes C3 A9, `n` becomes 2, so the character is not split between pieces.
      std::size_t n = 1;
      while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80)
        ++n;
      pieces.push_back(Dynamic::from_text(t.substr(i, n)));
      i += n;
    }
  }
  const Array &values = read_through(*a[1]).as_array();
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    out += js_string_of(pieces[i]);
    // A value goes only between two pieces. Surplus values are dropped and missing ones add
    // nothing: pieces "a", "b", "c" with the single value 1 give "a1bc".
    if (i + 1 < pieces.size() && i < values.size())
      out += js_string_of(values[i]);
  }
  return Dynamic::from_text(out);
}

// An array length JavaScript accepts and a run can hold.
std::expected<std::size_t, scrivel::EvalErrorPtr> array_length(const CallContext &ctx,
                                                               const Dynamic &v) {
  // NaN fails `n >= 0`, so the negated test refuses it together with the negative numbers; a plain
  // `n < 0` would let it through to the cast. Fractions are refused too, and so is anything above
  // 2^32 - 1 or above the run's own item limit.
  const double n = js_number_of(v);
  if (!(n >= 0) || n != std::trunc(n) || n > 4294967295.0 ||
      n > static_cast<double>(script_array_items))
    return std::unexpected(js_engine_error(ctx, "RangeError: Invalid array length",
                                           "RangeError: invalid array length"));
  return static_cast<std::size_t>(n);
}

// `a.length = n`: fewer items drop the rest, more add holes (undefined).
NativeResult f_set_length(const CallContext &ctx, CallArgs a) {
  // The length is checked before resize runs, so a RangeError leaves the array as it was. Slots
  // that are added are default values, which scripts see as undefined.
  array_in_place(*a[0]).resize(SELVOR_TRY(array_length(ctx, *a[1])));
  return Dynamic();
}

// new Array(n) makes n holes (undefined); any other arguments are the items.
NativeResult f_array_new(const CallContext &ctx, CallArgs a) {
  const Array &args = read_through(*a[0]).as_array();
  // Only a single number is a length: new Array(3) has three undefined items, while new Array("3")
  // holds the text "3" and new Array(3, 4) holds two numbers.
  if (args.size() == 1 && is_numeric_value(args[0])) {
    Array out(SELVOR_TRY(array_length(ctx, args[0])));
    return Dynamic::from_array(std::move(out));
  }
  return Dynamic::from_array(copy_of(args));
}

// fill(value, start, end) changes the array in place and returns it.
NativeResult f_fill(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  const Dynamic none;
  // Bounds that were not passed are read as undefined, so relative() gives them their defaults, 0
  // and the size. A start at or past the end fills nothing.
  const std::size_t start = relative(a.size() > 2 ? *a[2] : none, list.size(), 0);
  const std::size_t end = relative(a.size() > 3 ? *a[3] : none, list.size(), list.size());
  // Each slot gets the value by the_object, not a clone, so an object passed to fill is shared by
  // the filled slots, as in JavaScript. Without a value they become undefined.
  for (std::size_t i = start; i < end; ++i)
    list[i] = a.size() > 1 ? the_object(*a[1]) : Dynamic();
  return the_object(*a[0]);
}

// copyWithin(target, start, end) copies a slice over the array's own items and returns it.
NativeResult f_copy_within(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  const Dynamic none;
  const std::size_t size = list.size();
  const std::size_t to = relative(a.size() > 1 ? *a[1] : none, size, 0);
  const std::size_t from = relative(a.size() > 2 ? *a[2] : none, size, 0);
  const std::size_t end = relative(a.size() > 3 ? *a[3] : none, size, size);
  // The count is limited by the room after `to`, so the array never grows.
  // [1,2,3,4,5].copyWithin(0, 3) has `to` 0, `from` 3 and a count of 2, which gives [4,5,3,4,5].
  const std::size_t count = end > from ? std::min(end - from, size - to) : 0;
  // Source and target may overlap, so the items are first set aside. Copying directly would read
  // slots already overwritten: copyWithin(1, 0) would spread the first item over the whole array.
  Array slice;
  for (std::size_t i = 0; i < count; ++i)
    slice.push_back(list[from + i].clone());
  for (std::size_t i = 0; i < count; ++i)
    list[to + i] = std::move(slice[i]);
  return the_object(*a[0]);
}

// The separator is placed by position, before the item is looked at, so null and undefined still
// take up their place as empty text: [1, null, 2] joins to "1,,2".
std::string join(const Array &list, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i)
      out += separator;
    if (!is_js_nullish(list[i]))
      out += text_of(list[i]);
  }
  return out;
}

NativeResult f_join(const CallContext &, CallArgs a) { return text(join(a[0]->as_array(), ",")); }
NativeResult f_join_with(const CallContext &, CallArgs a) {
  // An undefined separator means a comma, as if none were given, while an empty text is kept as
  // given and joins the items without a gap.
  const Dynamic &sep = read_through(*a[1]);
  const Array none;
  return text(join(read_through(*a[0]).is(Kind::array) ? read_through(*a[0]).as_array() : none,
                   sep.is_unit() ? "," : script_value_to_text(sep)));
}

NativeResult f_reverse(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  std::reverse(list.begin(), list.end());
  return the_object(*a[0]);
}

// The default order: undefined last, the rest by their texts as UTF-16 code units.
void default_sort(Array &list) {
  // Each item's text is made once and paired with the item's place in `values`, so the sort
  // compares ready keys and moves no script values. UTF-16 keys matter for the order: U+1F600
  // begins with the unit D83D and comes before U+FF5E, whereas their UTF-8 bytes would sort the
  // other way round.
  std::vector<std::pair<std::u16string, std::size_t>> keyed;
  Array undefineds;
  Array values;
  for (auto &v : list) {
    // Undefined items are set aside so that no text of theirs takes part in the sort. [10, 9,
    // undefined, 1] becomes [1, 10, 9, undefined], since "10" comes before "9" as text.
    if (read_through(v).is_unit()) {
      undefineds.push_back(std::move(v));
      continue;
    }
    keyed.emplace_back(utf16_of(text_of(v)), values.size());
    values.push_back(std::move(v));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &x, const auto &y) { return x.first < y.first; });
  list.clear();
  for (auto &[key, i] : keyed)
    list.push_back(std::move(values[i]));
  for (auto &v : undefineds)
    list.push_back(std::move(v));
}

NativeResult f_sort(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  default_sort(list);
  return the_object(*a[0]);
}

NativeResult f_sort_with(const CallContext &ctx, CallArgs a) {
  const Dynamic &compare = read_through(*a[1]);
  Array &list = array_in_place(*a[0]);
  if (!compare.is(Kind::fn_ptr)) {
    default_sort(list);
    return the_object(*a[0]);
  }
  // A merge sort that stops at the comparator's first error, leaving the list as it was.
  Array work = copy_of(list);
  Array undefineds;
  // Undefined items never reach the comparator; as in JavaScript they go to the end, whatever it
  // would answer.
  Array keep;
  for (auto &v : work)
    (read_through(v).is_unit() ? undefineds : keep).push_back(std::move(v));
  scrivel::EvalErrorPtr failure;
  // Says whether x belongs before y by calling the comparator with the two swapped and looking for
  // a positive answer. For (a, b) => a - b with x = 1 and y = 2 the call gives 2 - 1 = 1, so x is
  // first. The swap also makes a comparator work that only returns a boolean, such as (a, b) => a
  // > b, as true counts as 1. NaN counts as equal.
  auto less = [&](const Dynamic &x, const Dynamic &y) {
    // std::stable_sort cannot be stopped halfway, so after an error each remaining comparison
    // answers false without calling the script again.
    if (failure)
      return false;
    std::vector<Dynamic> args;
    args.push_back(y.clone());
    args.push_back(x.clone());
    auto r = call_with_this(ctx, compare.as_fn_ptr(), nullptr, std::move(args));
    if (!r) {
      failure = std::move(r.error());
      return false;
    }
    const double d = js_number_of(*r);
    return d > 0;
  };
  // Indexes are sorted, not the items, so `keep` stays still while the comparator runs and each
  // call can clone from it.
  std::vector<std::size_t> order(keep.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t i, std::size_t j) { return less(keep[i], keep[j]); });
  // This comes before anything is written to `list`; the array changes only when the whole sort
  // has succeeded.
  if (failure)
    return std::unexpected(std::move(failure));
  Array sorted;
  for (std::size_t i : order)
    sorted.push_back(std::move(keep[i]));
  for (auto &v : undefineds)
    sorted.push_back(std::move(v));
  list = std::move(sorted);
  return the_object(*a[0]);
}

// Reads the text in steps that depend on their order: leading space, one sign, the radix, an
// optional 0x, then digits up to the first character that is none in this radix, so that "12px"
// gives 12. The digits are gathered in 128 bits, with three ways to go on when those overflow, and
// the sign is put on last.
double parse_int_text(std::string_view raw, const Dynamic &radix_value) {
  // U+FEFF counts as leading whitespace too, as JavaScript's parseInt skips it.
  std::u16string s = trim16(utf16_of(raw), true, false);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
    negative = s[i++] == u'-';
  // A radix that is missing, 0, NaN or infinite comes out as 0, which below means decimal with a
  // hexadecimal prefix still allowed. Other values outside 2 to 36 give NaN.
  double r = read_through(radix_value).is_unit() ? 0 : js_number_of(radix_value);
  int radix = std::isfinite(r) ? static_cast<int>(static_cast<std::int32_t>(std::trunc(r))) : 0;
  bool strip_prefix = true;
  if (radix != 0) {
    if (radix < 2 || radix > 36)
      return NAN;
    if (radix != 16)
      strip_prefix = false;
  } else {
    radix = 10;
  }
  // The prefix counts only for radix 16 or for none given: "0x1F" is 31 then, but 0 with radix 10,
  // where reading stops at the x. "0x" alone leaves no digits and ends as NaN.
  if (strip_prefix && i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    i += 2;
    radix = 16;
  }
  // The digits in an unsigned 128-bit integer, rounded to a float once. Past its range the
  // number is still finite up to the float's: decimal digits are read as a decimal text and a
  // radix that is a power of two keeps its top bits, both rounded to the nearest float as
  // JavaScript's parseInt must; any other radix goes on in floats, which it allows.
  unsigned __int128 value = 0;
  double wide = 0;
  bool beyond = false;
  // The number of bits one digit stands for when the radix is a power of two, such as 4 for 16 and
  // 1 for 2. For any other radix it is 0, which the loop takes as the sign to go on in floats.
  const int bits = std::has_single_bit(static_cast<unsigned>(radix))
                       ? std::countr_zero(static_cast<unsigned>(radix))
                       : 0;
  int dropped_bits = 0;
  constexpr auto most = ~static_cast<unsigned __int128>(0);
  const std::size_t first_digit = i;
  std::size_t digits = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'z' ? c - u'a' + 10
            : c >= u'A' && c <= u'Z' ? c - u'A' + 10
                                     : 99;
    if (d >= radix)
      break;
    ++digits;
    const auto r128 = static_cast<unsigned __int128>(radix);
    // Tests whether value * radix + d would pass the 128-bit limit, rearranged so that the test
    // itself cannot overflow.
    if (!beyond && value > (most - static_cast<unsigned __int128>(d)) / r128) {
      beyond = true;
      // `wide` starts from the digits before this one. The same pass then adds the current digit
      // in the branch below, so none is lost or counted twice.
      wide = static_cast<double>(value);
    }
    if (!beyond) {
      value = value * r128 + static_cast<unsigned __int128>(d);
    } else if (bits != 0) {
      // The lowest bit stands for every dropped one, so that a half rounds as it should.
      dropped_bits += bits;
      // The digit is not shifted in; its width is added to dropped_bits and ldexp scales the
      // result back up at the end. With radix 16 the value fills up after 32 significant digits,
      // so a 33rd makes dropped_bits 4.
      value |= static_cast<unsigned __int128>(d != 0);
    } else {
      wide = wide * radix + d;
    }
  }
  // No digit at all, as in "", "-" or "abc", is NaN. Testing the value would not do, because "0"
  // is also 0 and is valid.
  if (digits == 0)
    return NAN;
  double magnitude = static_cast<double>(value);
  if (beyond && radix == 10) {
    std::string decimal;
    // The digits are read a second time from the text, since `value` stopped taking them in at the
    // overflow. `i` stands just past the last digit, and only the characters 0 to 9 lie in this
    // range.
    for (std::size_t k = first_digit; k < i; ++k)
      decimal += static_cast<char>(s[k]);
    magnitude = std::strtod(decimal.c_str(), nullptr);
  } else if (beyond && bits != 0) {
    magnitude = std::ldexp(magnitude, dropped_bits);
  } else if (beyond) {
    magnitude = wide;
  }
  // The sign is applied to the float, so "-0" gives negative zero as JavaScript's parseInt does;
  // an integer could not carry it.
  return negative ? -magnitude : magnitude;
}

NativeResult f_parse_float(const CallContext &, CallArgs a) {
  return Dynamic::from_float(parse_float_prefix(text_of(*a[0])));
}
NativeResult f_parse_int(const CallContext &, CallArgs a) {
  return Dynamic::from_float(parse_int_text(text_of(*a[0]), *a[1]));
}

NativeResult f_number_static(const CallContext &, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  const Array &args = read_through(*a[1]).as_array();
  // A Date is an object, though it is kept as a marked number: Number.isNaN(date) is false.
  const bool numeric = !args.empty() && is_numeric_value(args[0]) && !is_js_date(args[0]);
  const double x = args.empty() ? NAN : js_number_of(args[0]);
  // The four tests do not convert their argument, unlike the global isNaN: Number.isInteger("5")
  // is false because a text is not `numeric`, even though `x` is 5.
  if (name == "isInteger")
    return Dynamic::from_bool(numeric && std::isfinite(x) && x == std::trunc(x));
  // The limit is 2^53 - 1, up to which each whole number has a double to itself.
  if (name == "isSafeInteger")
    return Dynamic::from_bool(numeric && std::isfinite(x) && x == std::trunc(x) &&
                              std::fabs(x) <= 9007199254740991.0);
  if (name == "isNaN")
    return Dynamic::from_bool(numeric && std::isnan(x));
  if (name == "isFinite")
    return Dynamic::from_bool(numeric && std::isfinite(x));
  if (name == "parseFloat")
    return Dynamic::from_float(args.empty() ? NAN : parse_float_prefix(text_of(args[0])));
  if (name == "parseInt")
    return Dynamic::from_float(
        args.empty()
            ? NAN
            : parse_int_text(text_of(args[0]), args.size() > 1 ? args[1].clone() : Dynamic()));
  // A name that is none of these gives undefined.
  return Dynamic();
}

// Gives whole results back as integers, so Math.floor(2.7) is the integer 2 and not a float. From
// 2^53 upwards the result stays a float, since doubles there no longer hold every whole number.
Dynamic math_result(double r) {
  if (std::isfinite(r) && std::fabs(r) < 9007199254740992.0 && r == std::trunc(r))
    return Dynamic::from_int(static_cast<std::int64_t>(r));
  return Dynamic::from_float(r);
}

// The C library's cube root may be a unit off in the last place (27 gives
// 3.0000000000000004): of it and its two neighbours, the one whose cube is nearest.
double js_cbrt(double x) {
  // Zero, infinities and NaN are returned as they are, as comparing neighbours would mean nothing
  // for them. The cubes are taken in long double so that a difference in the last place is not
  // rounded away, and on a tie the library's own result stays.
  const double r = std::cbrt(x);
  if (!std::isfinite(r) || r == 0)
    return r;
  auto miss = [x](double c) {
    const long double l = c;
    return std::fabs(static_cast<double>(l * l * l - static_cast<long double>(x)));
  };
  double best = r;
  for (double c : {std::nextafter(r, INFINITY), std::nextafter(r, -INFINITY)})
    if (miss(c) < miss(best))
      best = c;
  return best;
}

// reduce(fn) without a first value starts from the first element, as JavaScript's does;
// anything that is no array keeps its own reduce.
NativeResult f_js_reduce(const CallContext &ctx, CallArgs a) {
  const Dynamic &list = read_through(*a[0]);
  const Dynamic &f = read_through(*a[1]);
  // What is no array is passed on under the plain name "reduce", with the same arguments.
  if (!list.is(Kind::array))
    return ctx.call_by_name("reduce", a);
  if (!f.is(Kind::fn_ptr))
    return std::unexpected(js_error("TypeError: " + js_string_of(f) + " is not a function"));
  // The items are copied before the first call, so a callback that changes the array does not
  // alter which items are visited.
  std::vector<Dynamic> all;
  for (const Dynamic &e : list.as_array())
    all.push_back(e.clone());
  // Bruno's sandbox words it as its engine does.
  if (all.empty())
    return std::unexpected(
        js_error(run_handles(ctx).setup->syntax == ScriptSyntax::bruno
                     ? "TypeError: empty array"
                     : "TypeError: Reduce of empty array with no initial value"));
  // The first item is the starting value, so the callback first runs for index 1; for [1,2,3] and
  // a sum it gets (1, 2, 1). An array of one item returns that item without a call.
  Dynamic acc = all[0].clone();
  for (std::size_t at = 1; at < all.size(); ++at) {
    std::vector<Dynamic> args;
    args.push_back(std::move(acc));
    args.push_back(all[at].clone());
    args.push_back(Dynamic::from_int(static_cast<std::int64_t>(at)));
    args.push_back(list.clone());
    acc = SELVOR_TRY(call_with_this(ctx, f.as_fn_ptr(), nullptr, std::move(args)));
  }
  return acc;
}

NativeResult f_math(const CallContext &, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  const Array &args = read_through(*a[1]).as_array();
  std::vector<double> n;
  // All arguments are converted up front, because max, min and hypot take any number of them. The
  // functions of one or two arguments use `x` and `y`, where a missing one is NaN and so makes the
  // result NaN.
  for (const auto &v : args)
    n.push_back(js_number_of(v));
  const double x = n.empty() ? NAN : n[0];
  const double y = n.size() < 2 ? NAN : n[1];
  if (name == "random") {
    std::uint64_t bits = 0;
    randombytes_buf(&bits, sizeof bits);
    // Keeps the top 53 of 64 random bits and scales them by 2^-53. The largest result is (2^53 -
    // 1) / 2^53, so 1 is never reached and the range is from 0 up to but not including 1.
    return Dynamic::from_float(static_cast<double>(bits >> 11) * 0x1.0p-53);
  }
  double r = NAN;
  if (name == "abs")
    r = std::fabs(x);
  else if (name == "ceil")
    r = std::ceil(x);
  else if (name == "floor")
    r = std::floor(x);
  else if (name == "trunc")
    r = std::trunc(x);
  else if (name == "sqrt")
    r = std::sqrt(x);
  else if (name == "cbrt")
    r = js_cbrt(x);
  else if (name == "exp")
    r = std::exp(x);
  else if (name == "expm1")
    r = std::expm1(x);
  else if (name == "log")
    r = std::log(x);
  else if (name == "log2")
    r = std::log2(x);
  else if (name == "log10")
    r = std::log10(x);
  else if (name == "log1p")
    r = std::log1p(x);
  else if (name == "sin")
    r = std::sin(x);
  else if (name == "cos")
    r = std::cos(x);
  else if (name == "tan")
    r = std::tan(x);
  else if (name == "asin")
    r = std::asin(x);
  else if (name == "acos")
    r = std::acos(x);
  else if (name == "atan")
    r = std::atan(x);
  else if (name == "sinh")
    r = std::sinh(x);
  else if (name == "cosh")
    r = std::cosh(x);
  else if (name == "tanh")
    r = std::tanh(x);
  else if (name == "asinh") {
    // Computed on the absolute value, with the sign copied back afterwards. This keeps negative
    // input from cancelling digits, and the form holds at both ends: for 0 the inner quotient is 0
    // / infinity = 0, and for infinity it is infinity / 1.
    const double m = std::fabs(x);
    r = std::copysign(std::log1p(m + m / (1 / m + std::hypot(1.0, 1 / m))), x);
  } else if (name == "acosh")
    r = x < 1 ? NAN : std::log(x + std::sqrt(x + 1) * std::sqrt(x - 1));
  else if (name == "atanh")
    r = 0.5 * std::log1p(2 * x / (1 - x));
  else if (name == "pow")
    r = std::pow(x, y);
  else if (name == "atan2")
    r = std::atan2(x, y);
  else if (name == "round") {
    // Halves go up, towards positive infinity, as JavaScript rounds them: 2.5 gives 3 and -2.5
    // gives -2, where std::round would give -3.
    r = std::floor(x + 0.5);
    if (r == 0 && (x < 0 || std::signbit(x)))
      r = -0.0;
  } else if (name == "sign")
    r = std::isnan(x) || x == 0 ? x : (x > 0 ? 1 : -1);
  else if (name == "max" || name == "min") {
    const bool max = name == "max";
    // Starting from the opposite infinity makes any number replace it, and gives JavaScript's
    // answer for no arguments: Math.max() is -Infinity and Math.min() is Infinity.
    r = max ? -INFINITY : INFINITY;
    for (double v : n) {
      // NaN needs a test of its own because each comparison with it is false, so std::max and
      // std::min could pass over it. One NaN decides the whole result.
      if (std::isnan(v)) {
        r = NAN;
        break;
      }
      r = max ? std::max(r, v) : std::min(r, v);
    }
  } else if (name == "hypot") {
    r = 0;
    // Folded pair by pair: 3, 4, 12 goes from 3 to 5 to 13. No arguments give 0, and a single one
    // gives its absolute value.
    for (double v : n)
      r = std::hypot(r, v);
  } else if (name == "imul")
    r = static_cast<std::int32_t>(static_cast<std::uint32_t>(js_to_int32(x)) *
                                  static_cast<std::uint32_t>(js_to_int32(y)));
  else if (name == "clz32") {
    const double c = std::isnan(x) || x < 0 ? 0 : std::min(std::trunc(x), 4294967295.0);
    const auto u = static_cast<std::uint32_t>(c);
    // Zero is answered separately because __builtin_clz has no defined result for it. The value 1
    // gives 31.
    r = u == 0 ? 32 : __builtin_clz(u);
  } else if (name == "fround")
    r = static_cast<float>(x);
  if (r == 0 && std::signbit(r) && std::isfinite(r))
    return Dynamic::from_int(0);
  return math_result(r);
}

NativeResult f_math_constant(const CallContext &, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  const double x = name == "E"         ? 2.718281828459045
                   : name == "PI"      ? 3.141592653589793
                   : name == "LN2"     ? 0.6931471805599453
                   : name == "LN10"    ? 2.302585092994046
                   : name == "LOG2E"   ? 1.4426950408889634
                   : name == "LOG10E"  ? 0.4342944819032518
                   : name == "SQRT2"   ? 1.4142135623730951
                   : name == "SQRT1_2" ? 0.7071067811865476
                                       : NAN;
  return Dynamic::from_float(x);
}

constexpr double max_pad_units = 100000;

// padStart and padEnd: the text padded to the asked length on one side; padding stops at
// 100000 units, however long the asked length.
NativeResult pad_text(const CallContext &ctx, CallArgs a, bool at_start) {
  if (auto e = js_method_on_nothing(ctx, *a[0], at_start ? "padStart" : "padEnd"))
    return std::unexpected(std::move(e));
  std::u16string s = utf16_of(text_of(*a[0]));
  const double want = js_number_of(*a[1]);
  std::u16string pad = read_through(*a[2]).is_unit() ? u" " : utf16_of(text_of(*a[2]));
  // The text comes back unchanged when there is nothing to add: the length is no number or is
  // already reached, the pad text is empty, or the text is itself at the limit. Past this test the
  // subtraction below cannot go under zero, and the loop is sure to end.
  if (std::isnan(want) || want <= static_cast<double>(s.size()) || pad.empty() ||
      static_cast<double>(s.size()) >= max_pad_units)
    return text(utf8_of(s));
  // For "7" padded to 5 with "abc" the fill is 4 units. The loop overshoots to "abcabc" and the
  // resize cuts it to "abca", so padStart gives "abca7" and padEnd "7abca".
  const auto fill = static_cast<std::size_t>(std::min(want, max_pad_units)) - s.size();
  std::u16string out;
  while (out.size() < fill)
    out += pad;
  out.resize(fill);
  return text(utf8_of(at_start ? out + s : s + out));
}

NativeResult f_pad_start(const CallContext &ctx, CallArgs a) { return pad_text(ctx, a, true); }

NativeResult f_char_at(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "charAt"))
    return std::unexpected(std::move(e));
  const std::u16string s = utf16_of(text_of(*a[0]));
  // A missing index counts as 0, and one outside the text gives "" and not undefined. The bounds
  // are compared as doubles, so a huge or infinite index never reaches the cast.
  double i = js_number_of(*a[1]);
  i = std::isnan(i) ? 0 : std::trunc(i);
  if (i < 0 || i >= static_cast<double>(s.size()))
    return text("");
  return text(utf8_of(s.substr(static_cast<std::size_t>(i), 1)));
}

// String.prototype.charCodeAt: the UTF-16 unit at the index, NaN past either end.
NativeResult f_char_code_at(const CallContext &, CallArgs a) {
  const std::u16string s = utf16_of(text_of(*a[0]));
  // There is a table row for a call without an index, which reads the first unit.
  double i = a.size() > 1 ? js_number_of(*a[1]) : 0;
  i = std::isnan(i) ? 0 : std::trunc(i);
  if (i < 0 || i >= static_cast<double>(s.size()))
    return Dynamic::from_float(std::numeric_limits<double>::quiet_NaN());
  return Dynamic::from_int(s[static_cast<std::size_t>(i)]);
}

NativeResult f_repeat(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "repeat"))
    return std::unexpected(std::move(e));
  // As in JavaScript, a count that is no number (undefined, "x") counts as 0.
  double n = js_number_of(*a[1]);
  if (std::isnan(n))
    n = 0;
  // Tested before the empty text below, so "".repeat(-1) is an error too and not just "".
  if (std::isinf(n) || n < 0)
    return std::unexpected(
        js_engine_error(ctx, "RangeError: Invalid count value: " + js_number_to_string(n),
                        "RangeError: invalid repeat count"));
  const double k = std::trunc(n);
  const std::string s = text_of(*a[0]);
  if (s.empty() || k == 0)
    return text("");
  // Bounded by what the text would hold, as one string value is; JavaScript's words.
  if (k * static_cast<double>(s.size()) > static_cast<double>(script_string_bytes))
    return std::unexpected(js_engine_error(ctx, "RangeError: Invalid string length",
                                           "RangeError: invalid string length"));
  // Doubling: a few long copies instead of one append per count (20 million for "x".repeat(2e7)).
  const std::size_t total = static_cast<std::size_t>(k) * s.size();
  std::string out;
  out.reserve(total);
  out += s;
  // Each pass appends what is already there, cut to what is still needed: "ab" five times grows
  // from 2 to 4 to 8 to 10 bytes.
  while (out.size() < total)
    out.append(out, 0, std::min(out.size(), total - out.size()));
  return text(out);
}

// Serves slice, substring and substr alike; the method name in the second argument picks the rules
// for the bounds. Arrays use relative() for them. Texts are measured in UTF-16 units, as
// JavaScript counts, and only the piece cut out is turned back into UTF-8.
NativeResult f_slice(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  const std::string_view method = a[1]->as_string().view();
  if (auto e = js_method_on_nothing(ctx, v, method))
    return std::unexpected(std::move(e));
  // A Buffer cuts its own bytes.
  if (postman::PmHandle pm = postman::as_pm_object(v)) {
    std::vector<Dynamic> args;
    args.push_back(a[2]->clone());
    args.push_back(a[3]->clone());
    if (auto r = pm->call_method(ctx, pm, method, args))
      return std::move(*r);
  }
  if (v.is(Kind::array)) {
    const Array &list = v.as_array();
    // When the start is not before the end the loop does not run, and the result is an empty
    // array.
    const std::size_t start = relative(*a[2], list.size(), 0);
    const std::size_t end = relative(*a[3], list.size(), list.size());
    Array out;
    for (std::size_t i = start; i < end; ++i)
      out.push_back(list[i].clone());
    return Dynamic::from_array(std::move(out));
  }
  if (!v.is_string())
    return text("");
  const std::u16string s = utf16_of(v.as_string().view());
  const double n = static_cast<double>(s.size());
  // Bounds stay doubles until the last step, so an infinite one can be clamped like any other.
  // Undefined takes the default, and NaN counts as 0.
  auto number = [](const Dynamic &d, double if_unit) {
    if (read_through(d).is_unit())
      return if_unit;
    const double x = js_number_of(d);
    return std::isnan(x) ? 0 : std::trunc(x);
  };
  double from = 0, to = n;
  if (method == "substring") {
    // substring treats a negative bound as 0 and swaps bounds in the wrong order:
    // "hello".substring(3, 1) is "el".
    from = std::clamp(number(*a[2], 0), 0.0, n);
    to = std::clamp(number(*a[3], n), 0.0, n);
    if (from > to)
      std::swap(from, to);
  } else if (method == "substr") {
    // The second number of substr is a length, not an end: "hello".substr(-3, 2) starts at 2, ends
    // at 4 and gives "ll". Without a length, the limit `n` takes it to the end of the text.
    from = number(*a[2], 0);
    if (from < 0)
      from = std::max(0.0, n + from);
    from = std::min(from, n);
    to = std::min(n, from + std::max(0.0, number(*a[3], n)));
  } else {
    // slice counts negative bounds from the end and does not swap them: "hello".slice(-3, -1) is
    // "ll" and slice(3, 1) is "". Raising `to` to `from` keeps the length below from going
    // negative.
    from = number(*a[2], 0);
    to = number(*a[3], n);
    from = from < 0 ? std::max(0.0, n + from) : std::min(from, n);
    to = to < 0 ? std::max(0.0, n + to) : std::min(to, n);
    if (to < from)
      to = from;
  }
  return text(
      utf8_of(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
}

NativeResult f_search(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  const std::string_view method = a[1]->as_string().view();
  if (auto e = js_method_on_nothing(ctx, v, method))
    return std::unexpected(std::move(e));
  // Host objects with list methods of their own (header lists) answer themselves.
  if (postman::as_pm_object(v)) {
    std::vector<Dynamic> owned;
    owned.push_back(v.clone());
    owned.push_back(read_through(*a[2]).clone());
    return postman::call_native(ctx, method, std::move(owned));
  }
  const bool backward = method == "lastIndexOf";
  const Dynamic &from_v = read_through(*a[3]);
  // The branches below all look for a position, with -1 for none; this turns it into the true or
  // false that includes gives.
  auto answer = [&](std::int64_t at) -> NativeResult {
    if (method == "includes")
      return Dynamic::from_bool(at >= 0);
    return Dynamic::from_int(at);
  };
  if (v.is(Kind::array)) {
    const Array &list = v.as_array();
    const auto n = static_cast<std::int64_t>(list.size());
    // includes finds NaN; indexOf and lastIndexOf never do, as they compare with ===.
    auto matches = [&](const Dynamic &item) {
      if (is_nan_value(*a[2]))
        return method == "includes" && is_nan_value(item);
      return script_values_deep_equal(item, *a[2]);
    };
    if (!backward) {
      std::int64_t start = 0;
      // The clamp to 1e18 keeps the cast to 64 bits defined for infinities and huge numbers. A
      // negative start counts from the end, so -2 with three items begins at 1, and one before the
      // first item begins at 0.
      if (!from_v.is_unit()) {
        const double f = js_number_of(from_v);
        start =
            std::isnan(f) ? 0 : static_cast<std::int64_t>(std::trunc(std::clamp(f, -1e18, 1e18)));
        if (start < 0)
          start = std::max<std::int64_t>(0, start + n);
      }
      for (std::int64_t i = start; i < n; ++i)
        if (matches(list[static_cast<std::size_t>(i)]))
          return answer(i);
      return answer(-1);
    }
    // Searching backwards, a start still negative after adding the size is left so: the loop does
    // not run and the answer is -1. An empty array begins at -1 and ends the same way.
    std::int64_t start = n - 1;
    if (!from_v.is_unit()) {
      const double f = js_number_of(from_v);
      start = std::isnan(f) ? 0 : static_cast<std::int64_t>(std::trunc(std::clamp(f, -1e18, 1e18)));
      if (start < 0)
        start += n;
      start = std::min(start, n - 1);
    }
    for (std::int64_t i = start; i >= 0; --i)
      if (matches(list[static_cast<std::size_t>(i)]))
        return answer(i);
    return answer(-1);
  }
  const std::u16string s = utf16_of(text_of(v));
  const std::u16string needle = utf16_of(text_of(*a[2]));
  const auto len = static_cast<double>(s.size());
  double start = backward ? len : 0;
  if (!from_v.is_unit()) {
    const double f = js_number_of(from_v);
    start = std::isnan(f) ? 0 : std::clamp(std::trunc(f), 0.0, len);
  }
  // A needle longer than the text cannot occur. Leaving here also keeps `len` minus the needle's
  // size from going negative further down, where it is cast to an unsigned position.
  if (needle.size() > s.size())
    return answer(-1);
  if (!backward) {
    const auto at = s.find(needle, static_cast<std::size_t>(start));
    return answer(at == std::u16string::npos ? -1 : static_cast<std::int64_t>(at));
  }
  // The last place the needle still fits: for "bc" in "abcabc" without a start it is min(6, 4) =
  // 4, which is also where it is found.
  const double last = std::min(start, len - static_cast<double>(needle.size()));
  const auto at = s.rfind(needle, static_cast<std::size_t>(last));
  return answer(at == std::u16string::npos ? -1 : static_cast<std::int64_t>(at));
}

NativeResult f_concat(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (auto e = js_method_on_nothing(ctx, v, "concat"))
    return std::unexpected(std::move(e));
  const Array &items = read_through(*a[1]).as_array();
  // A CryptoJS word array's own concat: it changes the receiver, which is the result.
  if (const WordArray *w = as_word_array(v)) {
    // Only the first argument is used, and it must be a word array itself; otherwise the error is
    // the one JavaScript gives for reading `words` of undefined.
    const WordArray *other = items.empty() ? nullptr : as_word_array(items[0]);
    if (!other)
      return std::unexpected(
          js_error("TypeError: Cannot read properties of undefined (reading 'words')"));
    // as_word_array hands out a const pointer, though this method must change the receiver. The
    // clone returned is another handle to the same state, so a chained call goes on with the
    // joined bytes.
    const_cast<WordArray *>(w)->concat(*other);
    return v.clone();
  }
  if (v.is(Kind::array)) {
    // Array arguments are opened by one level, everything else is added whole: [1].concat([2,
    // [3]], 4) is [1, 2, [3], 4]. The receiver is not changed.
    Array out = copy_of(v.as_array());
    for (const auto &item : items) {
      const Dynamic &i = read_through(item);
      if (i.is(Kind::array))
        for (const auto &e : i.as_array())
          out.push_back(e.clone());
      else
        out.push_back(item.clone());
    }
    return Dynamic::from_array(std::move(out));
  }
  std::string out = text_of(v);
  for (const auto &item : items)
    out += text_of(item);
  return text(out);
}

NativeResult f_array_from(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  // A Postman list (request headers, cookies) gives its items.
  if (v.is(Kind::array) || v.is_string() || map_of(v) || postman::as_pm_object(v)) {
    // An object that is not iterable is read as array-like: its length, then each index.
    if (map_of(v) && !map_of(v)->find("__js_iterator") && !map_of(v)->find("__js_generator")) {
      // For {length: 2, 0: "a"} the result is ["a", undefined], as an index without a member keeps
      // its default slot. An object without a length gives an empty array.
      const Dynamic *length = map_of(v)->find("length");
      if (!length)
        return Dynamic::from_array({});
      const double n = js_number_of(*length);
      // A length that is no number or is negative counts as 0 and a fraction is cut, so
      // array_length can now refuse it only for being too large.
      Array out(SELVOR_TRY(array_length(
          ctx, std::isnan(n) || n < 0 ? Dynamic::from_int(0) : js_number_value(std::trunc(n)))));
      for (std::size_t i = 0; i < out.size(); ++i)
        if (const Dynamic *item = map_of(v)->find(std::to_string(i)))
          out[i] = item->clone();
      return Dynamic::from_array(std::move(out));
    }
    auto values = js_iterate_to_array(ctx, v);
    js_generator_finish(*a[0]);
    return Dynamic::from_array(values ? std::move(*values) : Array{});
  }
  return Dynamic::from_array({});
}

NativeResult f_from_char_code(const CallContext &, CallArgs a) {
  // All codes are gathered as UTF-16 before one conversion, so that two surrogate halves passed
  // side by side, such as D83D and DE00, become a single character.
  std::u16string out;
  for (const auto &code : read_through(*a[0]).as_array()) {
    const double x = js_number_of(code);
    // JavaScript's ToUint16: a negative code keeps its low 16 bits (-5 is U+FFFB), not 0;
    // taken modulo 2^16 as a double, as a code past the 64-bit range has low bits too.
    double unit = std::isfinite(x) ? std::fmod(std::trunc(x), 65536.0) : 0;
    if (unit < 0)
      unit += 65536.0;
    out.push_back(static_cast<char16_t>(unit));
  }
  return text(utf8_of(out));
}

NativeResult f_array_push(const CallContext &, CallArgs a) {
  // Unlike f_push, this leaves its input alone and returns a longer copy.
  Array out = copy_of(a[0]->as_array());
  out.push_back(a[1]->clone());
  return Dynamic::from_array(std::move(out));
}

NativeResult f_array_extend(const CallContext &ctx, CallArgs a) {
  Array out = copy_of(a[0]->as_array());
  const Dynamic &source = read_through(*a[1]);
  const scrivel::ScriptMap *m = map_of(source);
  if (source.is(Kind::array) || source.is_string() ||
      (m && (m->find("__js_iterator") || m->find("__js_generator")))) {
    // Items are added only after the whole source has been read; an error while iterating ends the
    // call, and nothing partial is returned.
    auto values = SELVOR_TRY(js_iterate_to_array(ctx, source));
    js_generator_finish(*a[1]);
    for (auto &v : values)
      out.push_back(std::move(v));
    return Dynamic::from_array(std::move(out));
  }
  // A Buffer spreads into its bytes.
  if (const auto bytes = postman::buffer_bytes_of(source)) {
    // The byte is widened as unsigned, so FF becomes 255; a plain char may be signed and would
    // give -1.
    for (const char byte : *bytes)
      out.push_back(Dynamic::from_int(static_cast<unsigned char>(byte)));
    return Dynamic::from_array(std::move(out));
  }
  // Anything else is no iterable (a function, an object, a number, pm's lists): it throws as
  // in JavaScript, rather than adding itself or nothing, so a translated script fails where its
  // peer fails. Node names the spread's source where it has one; Bruno's sandbox names none.
  if (run_handles(ctx).setup->syntax == ScriptSyntax::bruno)
    return std::unexpected(js_error(is_js_nullish(source)
                                        ? "TypeError: cannot read property 'Symbol.iterator' of " +
                                              js_string_of(source)
                                        : std::string("TypeError: value is not iterable")));
  // The row with three arguments carries the source text of what was spread, which then opens the
  // message. Without it a primitive is named by its value, as in "undefined is not iterable", and
  // an object only as "(intermediate value)".
  const bool named = a.size() > 2;
  const bool primitive = is_js_nullish(source) || source.is(Kind::integer) ||
                         source.is(Kind::floating) || source.is(Kind::boolean);
  return std::unexpected(js_error("TypeError: " +
                                  (named       ? std::string(a[2]->as_string().view())
                                   : primitive ? js_string_of(source)
                                               : std::string("(intermediate value)")) +
                                  " is not iterable"));
}

NativeResult f_array_slice(const CallContext &, CallArgs a) {
  const Array &list = a[0]->as_array();
  const std::size_t start = relative(*a[1], list.size(), 0);
  const std::size_t end = relative(*a[2], list.size(), list.size());
  Array out;
  for (std::size_t i = start; i < end; ++i)
    out.push_back(list[i].clone());
  return Dynamic::from_array(std::move(out));
}

// An array's callback method called on what is no array: the Bruno sandbox words it as any
// call of what is no function.
scrivel::EvalErrorPtr not_an_array(const CallContext &ctx) {
  return js_engine_error(ctx, "TypeError: not an array", "TypeError: not a function");
}

// Calls the callback with as many of (element, index, array) as it declares.
template <typename Done>
NativeResult each_element(const CallContext &ctx, CallArgs a, const Done &done) {
  // The items as they are when the call starts (a callback may change the array); the array
  // itself is the third argument, the same object the script holds.
  const Dynamic &array = read_through(*a[0]);
  if (!array.is(Kind::array))
    return std::unexpected(not_an_array(ctx));
  const Array list = copy_of(array.as_array());
  const bool set = is_js_set(array);
  const bool map = is_js_map(array);
  const scrivel::FnPtr &fn = read_through(*a[1]).as_fn_ptr();
  // Starts from the count the caller passed, kept within 0 to 3, and is lowered below to what a
  // script function still lacks: one with three parameters of which one is already bound takes at
  // most two. The value also indexes the fixed array of three used further down.
  auto arity = std::clamp<std::int64_t>(a[2]->as_int(), 0, 3);
  // A function passed by name declares how many it takes; one that gathers the rest takes all.
  if (fn.script_body && fn.script_body->params.size() >= fn.curried.size() &&
      (fn.script_body->params.empty() ||
       !fn.script_body->params.back().view().starts_with("__rest_")))
    arity = std::min<std::int64_t>(
        arity, static_cast<std::int64_t>(fn.script_body->params.size() - fn.curried.size()));
  // The result and position, and the items too for a caller that takes them.
  auto decide = [&](const Dynamic &r, std::size_t i) {
    // The shape of `done` is settled at compile time: with a third parameter it gets the copied
    // items, which filter, find and flatMap need, and otherwise only the result and the position.
    // An answer it gives ends the walk; nullopt goes on.
    if constexpr (std::is_invocable_v<const Done &, const Dynamic &, std::size_t, const Array &>)
      return done(r, i, list);
    else
      return done(r, i);
  };
  // A closure that declares just what it is given runs on the engine's repeated-call road,
  // its values on the stack.
  if (fn.script_body && fn.curried.empty() && !set && !map &&
      fn.script_body->params.size() == static_cast<std::size_t>(arity) &&
      (arity == 0 || !fn.script_body->params.back().view().starts_with("__rest_"))) {
    const auto count = static_cast<std::size_t>(arity);
    const scrivel::RepeatedCall call(ctx, fn, count);
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Made afresh for each element, so nothing a call did to its arguments reaches the next one.
      // Only the slots that `count` covers are filled and passed.
      Dynamic values[3];
      if (count > 0)
        values[0] = list[i].clone();
      if (count > 1)
        values[1] = Dynamic::from_int(static_cast<std::int64_t>(i));
      if (count > 2)
        values[2] = the_object(*a[0]);
      Dynamic r;
      scrivel::EvalErrorPtr err;
      if (!call.call(std::span<Dynamic>(values, count), r, err))
        return std::unexpected(std::move(err));
      if (auto answer = decide(r, i))
        return std::move(*answer);
    }
    // After the last element `done` is asked once more, with an undefined result and the position
    // one past the end. That is where a walk with no early answer gets its result, such as true
    // for every or -1 for findIndex; no answer here means undefined. Each `done` must test the
    // position before it reads the result.
    return decide(Dynamic(), list.size()).value_or(Dynamic());
  }
  // The general way, for sets, maps, bound functions and functions whose parameter count differs
  // from `arity`. The arguments are put together for every call, and the closing call to `decide`
  // works as in the branch above.
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::vector<Dynamic> args;
    // A Set's forEach passes each member as its own key, a Map's (value, key).
    if (arity > 0)
      args.push_back(map ? the_object(js_map_value(list[i])) : list[i].clone());
    if (arity > 1)
      args.push_back(map   ? the_object(js_map_key(list[i]))
                     : set ? list[i].clone()
                           : Dynamic::from_int(static_cast<std::int64_t>(i)));
    if (arity > 2)
      args.push_back(the_object(*a[0]));
    // By JavaScript's call rules: a function value that only names a function sheds the
    // surplus arguments until one of that name takes them.
    auto r = SELVOR_TRY(call_script_callback(ctx, fn, std::move(args)));
    if (auto answer = decide(r, i))
      return std::move(*answer);
  }
  return decide(Dynamic(), list.size()).value_or(Dynamic());
}

NativeResult f_array_for_each(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "forEach"))
    return std::unexpected(std::move(e));
  return each_element(
      ctx, a, [](const Dynamic &, std::size_t) -> std::optional<Dynamic> { return std::nullopt; });
}

NativeResult f_array_every(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "every"))
    return std::unexpected(std::move(e));
  if (!read_through(*a[0]).is(Kind::array))
    return std::unexpected(not_an_array(ctx));
  // The size is needed to recognise the closing call. No script code runs between this line and
  // the copy that each_element takes, so both see the same number of items.
  const std::size_t n = read_through(*a[0]).as_array().size();
  return each_element(ctx, a, [n](const Dynamic &r, std::size_t i) -> std::optional<Dynamic> {
    // An empty array gets only this closing call, so every is true for it without the callback
    // having run.
    if (i == n)
      return Dynamic::from_bool(true);
    if (!js_truthy_value(r))
      return Dynamic::from_bool(false);
    return std::nullopt;
  });
}

NativeResult f_array_find_index(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "findIndex"))
    return std::unexpected(std::move(e));
  if (!read_through(*a[0]).is(Kind::array))
    return std::unexpected(not_an_array(ctx));
  const std::size_t n = read_through(*a[0]).as_array().size();
  return each_element(ctx, a, [n](const Dynamic &r, std::size_t i) -> std::optional<Dynamic> {
    // Position n means that no element was accepted. The first accepted one ends the walk, so the
    // callback does not run for the items after it.
    if (i == n)
      return Dynamic::from_int(-1);
    if (js_truthy_value(r))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
    return std::nullopt;
  });
}

// xs.filter(f) and its kin on something that is no array: its own method of that name, as
// `x.m(f)` calls it (a method of the object, else a function of the value's type).
NativeResult own_callback_method(const CallContext &ctx, CallArgs a, std::string_view name) {
  if (const scrivel::ScriptMap *map = map_of(*a[0]))
    if (std::optional<scrivel::FnPtr> own = map_fn(*map, name)) {
      std::vector<Dynamic> args;
      args.push_back(a[1]->clone());
      return call_with_this(ctx, *own, a[0], std::move(args));
    }
  // Only the receiver and the callback are passed on. The third argument, the callback's parameter
  // count, is meant for each_element and would be an extra argument to any other function.
  Dynamic *args[] = {a[0], a[1]};
  return ctx.call_by_name(name, CallArgs(args, 2), false, true, true);
}

// Array callbacks read their result as JavaScript reads a condition: 0, "", NaN, null and
// undefined are false, every object true (Scrivel's own filter keeps only `true`).
template <typename Done>
NativeResult truthy_callback(const CallContext &ctx, CallArgs a, std::string_view name,
                             const Done &done) {
  if (auto e = js_method_on_nothing(ctx, *a[0], name))
    return std::unexpected(std::move(e));
  // This comes before the test of the callback, so an object's own method gets whatever was
  // passed, even if that is no function.
  if (!read_through(*a[0]).is(Kind::array))
    return own_callback_method(ctx, a, name);
  if (!read_through(*a[1]).is(Kind::fn_ptr)) {
    const Dynamic &f = read_through(*a[1]);
    return std::unexpected(
        js_error("TypeError: " + (map_of(f) ? std::string("#<Object>") : js_string_of(f)) +
                 " is not a function"));
  }
  return each_element(ctx, a, done);
}

NativeResult f_array_filter(const CallContext &ctx, CallArgs a) {
  // Lives in this frame while the walk fills it through the lambda's reference, and is moved out
  // at the closing call. If the callback fails, it is dropped with the frame.
  Array kept;
  return truthy_callback(
      ctx, a, "filter",
      [&](const Dynamic &r, std::size_t i, const Array &items) -> std::optional<Dynamic> {
        if (i == items.size())
          return Dynamic::from_array(std::move(kept));
        if (js_truthy_value(r))
          kept.push_back(items[i].clone());
        return std::nullopt;
      });
}

NativeResult f_array_find(const CallContext &ctx, CallArgs a) {
  return truthy_callback(
      ctx, a, "find",
      [&](const Dynamic &r, std::size_t i, const Array &items) -> std::optional<Dynamic> {
        // Nothing found gives undefined. This has to be told apart by position, since an item that
        // was found may itself be undefined.
        if (i == items.size())
          return Dynamic();
        if (js_truthy_value(r))
          return items[i].clone();
        return std::nullopt;
      });
}

NativeResult f_array_some(const CallContext &ctx, CallArgs a) {
  // Stays 0 for what is no array; truthy_callback sends such a receiver elsewhere before the
  // lambda is used.
  std::size_t n = 0;
  if (read_through(*a[0]).is(Kind::array))
    n = read_through(*a[0]).as_array().size();
  return truthy_callback(ctx, a, "some",
                         [n](const Dynamic &r, std::size_t i) -> std::optional<Dynamic> {
                           if (i == n)
                             return Dynamic::from_bool(false);
                           if (js_truthy_value(r))
                             return Dynamic::from_bool(true);
                           return std::nullopt;
                         });
}

// findLast and findLastIndex: the callback from the last element back, its result read as
// a condition; the callback is handed as many of (element, index, array) as it declares.
template <typename Done>
NativeResult from_the_end(const CallContext &ctx, CallArgs a, std::string_view name,
                          const Done &done) {
  if (auto e = js_method_on_nothing(ctx, *a[0], name))
    return std::unexpected(std::move(e));
  const Dynamic &array = read_through(*a[0]);
  // Sets and maps are kept as marked arrays, so the kind alone does not rule them out. They have
  // no such method in JavaScript and are treated as any other object here.
  if (!array.is(Kind::array) || is_js_collection(array))
    return own_callback_method(ctx, a, name);
  if (!read_through(*a[1]).is(Kind::fn_ptr))
    return std::unexpected(
        js_error("TypeError: " + js_string_of(read_through(*a[1])) + " is not a function"));
  const Array list = copy_of(array.as_array());
  const scrivel::FnPtr &fn = read_through(*a[1]).as_fn_ptr();
  auto arity = std::clamp<std::int64_t>(a[2]->as_int(), 0, 3);
  if (fn.script_body && fn.script_body->params.size() >= fn.curried.size() &&
      (fn.script_body->params.empty() ||
       !fn.script_body->params.back().view().starts_with("__rest_")))
    arity = std::min<std::int64_t>(
        arity, static_cast<std::int64_t>(fn.script_body->params.size() - fn.curried.size()));
  // Counts `k` down to 1 and uses k - 1 as the index, because an unsigned index could never fall
  // below 0 to end the loop.
  for (std::size_t k = list.size(); k > 0; --k) {
    const std::size_t i = k - 1;
    std::vector<Dynamic> args;
    if (arity > 0)
      args.push_back(list[i].clone());
    if (arity > 1)
      args.push_back(Dynamic::from_int(static_cast<std::int64_t>(i)));
    if (arity > 2)
      args.push_back(the_object(*a[0]));
    auto r = SELVOR_TRY(call_script_callback(ctx, fn, std::move(args)));
    if (js_truthy_value(r))
      return done(list, i);
  }
  // Here `done` is called exactly once: with the index of the match, or with the size when nothing
  // matched. It always returns an answer, unlike the functions each_element takes.
  return done(list, list.size());
}

NativeResult f_array_find_last(const CallContext &ctx, CallArgs a) {
  return from_the_end(ctx, a, "findLast", [](const Array &list, std::size_t i) {
    return i == list.size() ? Dynamic() : list[i].clone();
  });
}

NativeResult f_array_find_last_index(const CallContext &ctx, CallArgs a) {
  return from_the_end(ctx, a, "findLastIndex", [](const Array &list, std::size_t i) {
    return Dynamic::from_int(i == list.size() ? -1 : static_cast<std::int64_t>(i));
  });
}

// The items of an array, and of the arrays in it down to `depth` levels, in order; a hole
// (undefined in a literal's gap) is kept, as the scripts' arrays hold no holes.
// Deeper nesting, or an array that holds itself, stops the walk rather than the native stack.
constexpr int most_flat_levels = 1000;

// Adds items to `out` in order and goes into nested arrays while `depth` is at least 1. At depth
// 1, [1, [2, [3]]] gives [1, 2, [3]]. The depth is a double so that flat(Infinity) works; as
// infinity minus 1 stays infinity, only `level` ends the walk of an array that holds itself. After
// false, `out` is incomplete and must be thrown away.
bool flatten_into(Array &out, const Array &list, double depth, int level = 0) {
  if (level > most_flat_levels)
    return false;
  for (const Dynamic &item : list) {
    const Dynamic &v = read_through(item);
    if (depth >= 1 && v.is(Kind::array) && !is_js_collection(v)) {
      if (!flatten_into(out, v.as_array(), depth - 1, level + 1))
        return false;
    } else {
      out.push_back(item.clone());
    }
  }
  return true;
}

NativeResult f_array_flat(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "flat"))
    return std::unexpected(std::move(e));
  const Dynamic &array = read_through(*a[0]);
  if (!array.is(Kind::array) || is_js_collection(array))
    return own_callback_method(ctx, a, "flat");
  // A missing depth is 1, but one that is given and is no number is 0, which copies the array
  // without opening anything.
  double depth = read_through(*a[1]).is_unit() ? 1 : js_number_of(*a[1]);
  if (std::isnan(depth))
    depth = 0;
  Array out;
  if (!flatten_into(out, array.as_array(), std::trunc(depth)))
    return std::unexpected(js_error("RangeError: flat of arrays nested deeper than 1000 levels "
                                    "is not supported in Selvor's scripts"));
  return Dynamic::from_array(std::move(out));
}

NativeResult f_array_flat_map(const CallContext &ctx, CallArgs a) {
  Array out;
  return truthy_callback(
      ctx, a, "flatMap",
      [&](const Dynamic &r, std::size_t i, const Array &items) -> std::optional<Dynamic> {
        if (i == items.size())
          return Dynamic::from_array(std::move(out));
        const Dynamic &v = read_through(r);
        // Opens what the callback returned by one level only: [1, [2]] adds 1 and [2]. A set or a
        // map is added whole, although it is kept as an array.
        if (v.is(Kind::array) && !is_js_collection(v))
          for (const Dynamic &item : v.as_array())
            out.push_back(item.clone());
        else
          out.push_back(r.clone());
        return std::nullopt;
      });
}

// reduceRight(fn[, first]): from the last element back, as reduce goes forward.
NativeResult f_js_reduce_right(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "reduceRight"))
    return std::unexpected(std::move(e));
  const Dynamic &list = read_through(*a[0]);
  const Dynamic &f = read_through(*a[1]);
  if (!list.is(Kind::array) || is_js_collection(list))
    return own_callback_method(ctx, a, "reduceRight");
  if (!f.is(Kind::fn_ptr))
    return std::unexpected(js_error("TypeError: " + js_string_of(f) + " is not a function"));
  const Array all = copy_of(list.as_array());
  // `at` is always one past the next item to visit, and the loop lowers it before use. With no
  // first value the last item is taken as one, so for [1,2,3] the first call gets (3, 2, 1).
  std::size_t at = all.size();
  Dynamic acc;
  // The number of arguments decides, not the value, so an explicit undefined is used as the first
  // value and an empty array then gives it back without an error.
  if (a.size() > 2) {
    acc = a[2]->clone();
  } else {
    if (all.empty())
      return std::unexpected(
          js_error(run_handles(ctx).setup->syntax == ScriptSyntax::bruno
                       ? "TypeError: empty array"
                       : "TypeError: Reduce of empty array with no initial value"));
    acc = all[--at].clone();
  }
  while (at > 0) {
    --at;
    std::vector<Dynamic> args;
    args.push_back(std::move(acc));
    args.push_back(all[at].clone());
    args.push_back(Dynamic::from_int(static_cast<std::int64_t>(at)));
    args.push_back(list.clone());
    acc = SELVOR_TRY(call_with_this(ctx, f.as_fn_ptr(), nullptr, std::move(args)));
  }
  return acc;
}

// unshift(...items): the items put first, in place; the new length.
NativeResult f_unshift(const CallContext &, CallArgs a) {
  Array &list = array_in_place(*a[0]);
  // The items are cloned as a group and put in by one insert, which keeps their order:
  // [3].unshift(1, 2) gives [1,2,3] and returns 3. One at a time at the front would reverse them.
  Array front = copy_of(read_through(*a[1]).as_array());
  list.insert(list.begin(), std::make_move_iterator(front.begin()),
              std::make_move_iterator(front.end()));
  return Dynamic::from_int(static_cast<std::int64_t>(list.size()));
}

// toReversed, toSorted and toSpliced: reverse, sort and splice of a copy; the array stays.
NativeResult f_to_reversed(const CallContext &, CallArgs a) {
  Array copy = copy_of(read_through(*a[0]).as_array());
  std::reverse(copy.begin(), copy.end());
  return Dynamic::from_array(std::move(copy));
}

NativeResult f_to_sorted(const CallContext &ctx, CallArgs a) {
  // The copy is handed to f_sort_with as if it were the script's array. What that returns is not
  // used; `copy` itself has been sorted in place. Without a comparator the second argument is
  // undefined, which selects the default order.
  Dynamic copy = Dynamic::from_array(copy_of(read_through(*a[0]).as_array()));
  Dynamic compare = a.size() > 1 ? a[1]->clone() : Dynamic();
  Dynamic *args[] = {&copy, &compare};
  SELVOR_TRY(f_sort_with(ctx, CallArgs(args, 2)));
  return copy;
}

NativeResult f_to_spliced(const CallContext &ctx, CallArgs a) {
  Dynamic copy = Dynamic::from_array(copy_of(read_through(*a[0]).as_array()));
  Dynamic *args[] = {&copy, a[1], a[2]};
  // f_splice returns the removed items, which are dropped here, since toSpliced gives what is
  // left. An error is passed on before `copy` is returned.
  SELVOR_TRY(f_splice(ctx, CallArgs(args, 3)));
  return copy;
}

NativeResult f_pad_end(const CallContext &ctx, CallArgs a) { return pad_text(ctx, a, false); }

// codePointAt(i): the code point that starts at UTF-16 unit i, undefined past either end.
NativeResult f_code_point_at(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "codePointAt"))
    return std::unexpected(std::move(e));
  const std::u16string s = utf16_of(text_of(*a[0]));
  double i = js_number_of(*a[1]);
  i = std::isnan(i) ? 0 : std::trunc(i);
  if (i < 0 || i >= static_cast<double>(s.size()))
    return Dynamic();
  const auto at = static_cast<std::size_t>(i);
  const char16_t hi = s[at];
  // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600. Half a pair on its own, or an index that points at the second half, gives
  // that unit's own value.
  if (hi >= 0xD800 && hi <= 0xDBFF && at + 1 < s.size() && s[at + 1] >= 0xDC00 &&
      s[at + 1] <= 0xDFFF)
    return Dynamic::from_int(0x10000 + ((hi - 0xD800) << 10) + (s[at + 1] - 0xDC00));
  return Dynamic::from_int(hi);
}

// normalize(form): the text in Unicode's form NFC (the default), NFD, NFKC or NFKD. An object
// with a normalize of its own is called as one.
NativeResult f_normalize(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "normalize"))
    return std::unexpected(std::move(e));
  if (const scrivel::ScriptMap *map = map_of(*a[0]))
    if (std::optional<scrivel::FnPtr> own = map_fn(*map, "normalize")) {
      std::vector<Dynamic> passed;
      passed.push_back(a[1]->clone());
      return call_with_this(ctx, *own, a[0], std::move(passed));
    }
  const std::string form = read_through(*a[1]).is_unit() ? "NFC" : text_of(*a[1]);
  UErrorCode status = U_ZERO_ERROR;
  // The instances belong to ICU and are shared, so they must not be deleted. The name has to match
  // exactly; "nfc" leaves the pointer null and ends in the RangeError.
  const icu::Normalizer2 *normalizer = form == "NFC"    ? icu::Normalizer2::getNFCInstance(status)
                                       : form == "NFD"  ? icu::Normalizer2::getNFDInstance(status)
                                       : form == "NFKC" ? icu::Normalizer2::getNFKCInstance(status)
                                       : form == "NFKD" ? icu::Normalizer2::getNFKDInstance(status)
                                                        : nullptr;
  if (!normalizer)
    return std::unexpected(js_engine_error(
        ctx, "RangeError: The normalization form should be one of NFC, NFD, NFKC, NFKD.",
        "RangeError: bad normalization form"));
  // ICU works on UTF-16, so the text is converted from UTF-8 and back. With NFC an "e" followed by
  // U+0301 becomes the single character U+00E9.
  const icu::UnicodeString normal =
      normalizer->normalize(icu::UnicodeString::fromUTF8(text_of(*a[0])), status);
  if (U_FAILURE(status))
    return std::unexpected(js_error("RangeError: " + std::string(u_errorName(status))));
  std::string out;
  normal.toUTF8String(out);
  return text(out);
}

// String.fromCodePoint(...points): RangeError for what is no code point.
NativeResult f_from_code_point(const CallContext &, CallArgs a) {
  std::u16string out;
  for (const Dynamic &v : read_through(*a[0]).as_array()) {
    const double cp = js_number_of(v);
    // The range test is negated so that NaN, which fails every comparison, is refused along with
    // numbers out of range. The second test refuses fractions.
    if (!(cp >= 0 && cp <= 0x10FFFF) || cp != std::trunc(cp))
      return std::unexpected(js_error("RangeError: Invalid code point " + js_string_of(v)));
    const auto c = static_cast<std::uint32_t>(cp);
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // Code points from 0x10000 up need two units, the upper and lower ten bits of what lies
      // above 0x10000: 0x1F600 leaves 0xF600, which gives D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return text(utf8_of(out));
}

// Object.is: === but for NaN, which is itself, and -0, which is not 0.
NativeResult f_object_is(const CallContext &ctx, CallArgs a) {
  const Dynamic &x = read_through(*a[0]);
  const Dynamic &y = read_through(*a[1]);
  // A Date is kept as a marked number but is an object to the script, so it must not be compared
  // by value here; it goes to js_strict_eq with everything else that is not a pair of numbers.
  const bool xn = (x.is_int() || x.is_float()) && !is_js_date(x);
  const bool yn = (y.is_int() || y.is_float()) && !is_js_date(y);
  if (xn && yn) {
    const double p = js_number_of(x);
    const double q = js_number_of(y);
    if (std::isnan(p) || std::isnan(q))
      return Dynamic::from_bool(std::isnan(p) && std::isnan(q));
    // 0 and -0 are equal by ==, so the sign bits are compared as well. An integer and a float of
    // the same value and sign count as the same.
    return Dynamic::from_bool(p == q && std::signbit(p) == std::signbit(q));
  }
  Dynamic *args[] = {a[0], a[1]};
  return ctx.call_by_name("js_strict_eq", CallArgs(args, 2));
}

// Object.getOwnPropertyNames: an object's keys, and an array's or a text's length beside
// its indexes.
NativeResult f_own_property_names(const CallContext &ctx, CallArgs a) {
  Dynamic *args[] = {a[0]};
  Dynamic keys = SELVOR_TRY(ctx.call_by_name("js_object_keys", CallArgs(args, 1)));
  const Dynamic &v = read_through(*a[0]);
  // Sets and maps are kept as arrays but have no length of their own in JavaScript, so they are
  // left out.
  if (((v.is(Kind::array) && !is_js_collection(v)) || v.is_string()) &&
      read_through(keys).is(Kind::array))
    array_in_place(keys).push_back(Dynamic::from_text("length"));
  return keys;
}

// new TypeError(message): an instance of the built-in class, as one of a class that extends it
// is: its message (String() of the argument, "" without one) and its name.
NativeResult f_error_object(const CallContext &, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  // Only an undefined message is empty; any other value is turned into its text.
  const std::string message = read_through(*a[1]).is_unit() ? std::string() : js_string_of(*a[1]);
  Dynamic error = js_new_error(name, message);
  // new Error(message, {cause}): the cause as given.
  if (const scrivel::ScriptMap *options = a.size() > 2 ? map_of(*a[2]) : nullptr)
    if (const Dynamic *cause = options->find("cause"))
      error.as_map().set(scrivel::ImmutableString("cause"), cause->clone());
  return error;
}

// Object.prototype.toString.call(value): "[object Date]", "[object Array]" and the rest.
NativeResult f_object_class_text(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  // The order of the tests below matters, as some values are kept in the form of others: a Date is
  // a marked number and must be tested before numbers, and maps and sets are marked arrays and
  // must be tested before arrays. "Object" stays if no test applies.
  std::string_view name = "Object";
  if (v.is_unit())
    name = "Undefined";
  else if (is_js_null(v))
    name = "Null";
  else if (is_js_date(v))
    name = "Date";
  else if (is_js_map(v))
    name = "Map";
  else if (is_js_set(v))
    name = "Set";
  else if (v.is(Kind::array))
    name = "Array";
  else if (v.is_string() || v.is(Kind::character))
    name = "String";
  else if (v.is_int() || v.is_float())
    name = "Number";
  else if (v.is_bool())
    name = "Boolean";
  else if (v.is(Kind::fn_ptr) || js_typeof(v) == "function")
    name = "Function";
  else if (const scrivel::ScriptMap *m = map_of(v)) {
    const Dynamic *type = m->find("__js_type");
    if (type && string_of(*type) && string_of(*type)->view() == "RegExp")
      name = "RegExp";
    else if (js_string_of(v) != "[object Object]" && m->find("__js_class") && m->find("message"))
      name = "Error";
  } else if (const auto text = js_string_of(v); text.starts_with("[object "))
    return Dynamic::from_text(text);
  // An error is its text here ("TypeError: bad").
  if (const std::string t = name == "String" ? js_string_of(v) : std::string();
      t.find(": ") != std::string::npos && is_error_class_name(t.substr(0, t.find(": "))))
    name = "Error";
  return Dynamic::from_text("[object " + std::string(name) + "]");
}

// A function that names a built-in's member (Math.max, Date.now) as a value: it answers typeof
// and chai's respondTo; called, it refuses.
Dynamic builtin_member(std::string_view owner, std::string_view name) {
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString("js_builtin_member");
  f.curried.push_back(Dynamic::from_text(std::string(owner) + "." + std::string(name)));
  f.label = scrivel::ImmutableString(name);
  return Dynamic::from_fn_ptr(std::move(f));
}

NativeResult f_builtin_member(const CallContext &, CallArgs a) {
  return std::unexpected(js_error("TypeError: " + std::string(a[0]->as_string().view()) +
                                  " as a value is not supported in Selvor's scripts"));
}
// Called as a method of the object that holds it (A.isArray(x) with A = Array): the object
// comes first.
NativeResult f_builtin_member_of(const CallContext &ctx, CallArgs a) {
  // Dropping the object puts the bound name first again, where f_builtin_member reads it.
  return f_builtin_member(ctx, a.subspan(1));
}

// Date, Math and JSON named as values (pm.expect(Date).itself.to.respondTo("now")): Date a
// class with its statics and prototype methods, Math and JSON objects of their functions.
NativeResult f_builtin_value(const CallContext &, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  // Builds an object whose members are the refusing functions of builtin_member. `owner` only goes
  // into the name shown in the error, which is why prototype methods pass "Date.prototype".
  auto members = [&](std::initializer_list<std::string_view> names, std::string_view owner) {
    scrivel::ScriptMap m;
    for (std::string_view n : names)
      m.set(scrivel::ImmutableString(n), builtin_member(owner, n));
    return m;
  };
  if (name == "Date") {
    scrivel::ScriptMap cls = members({"now", "parse", "UTC"}, "Date");
    cls.set(scrivel::ImmutableString("__js_name"), Dynamic::from_text("Date"));
    cls.set(scrivel::ImmutableString("__js_proto"),
            Dynamic::from_map(members({"getTime",
                                       "valueOf",
                                       "toISOString",
                                       "toJSON",
                                       "toString",
                                       "toDateString",
                                       "toTimeString",
                                       "toUTCString",
                                       "toLocaleString",
                                       "toLocaleDateString",
                                       "toLocaleTimeString",
                                       "getFullYear",
                                       "getMonth",
                                       "getDate",
                                       "getDay",
                                       "getHours",
                                       "getMinutes",
                                       "getSeconds",
                                       "getMilliseconds",
                                       "getUTCFullYear",
                                       "getUTCMonth",
                                       "getUTCDate",
                                       "getUTCDay",
                                       "getUTCHours",
                                       "getUTCMinutes",
                                       "getUTCSeconds",
                                       "getUTCMilliseconds",
                                       "getTimezoneOffset",
                                       "setTime",
                                       "setFullYear",
                                       "setMonth",
                                       "setDate",
                                       "setHours",
                                       "setMinutes",
                                       "setSeconds",
                                       "setMilliseconds",
                                       "setUTCFullYear",
                                       "setUTCMonth",
                                       "setUTCDate",
                                       "setUTCHours",
                                       "setUTCMinutes",
                                       "setUTCSeconds",
                                       "setUTCMilliseconds"},
                                      "Date.prototype")));
    return Dynamic::from_map(std::move(cls));
  }
  if (name == "Array") {
    // Built like Date above: the statics are direct members, `__js_name` holds the class name and
    // `__js_proto` the methods of its instances.
    scrivel::ScriptMap cls = members({"isArray", "from", "of"}, "Array");
    cls.set(scrivel::ImmutableString("__js_name"), Dynamic::from_text("Array"));
    cls.set(scrivel::ImmutableString("__js_proto"),
            Dynamic::from_map(members({"at",        "concat",    "copyWithin",     "entries",
                                       "every",     "fill",      "filter",         "find",
                                       "findIndex", "findLast",  "findLastIndex",  "flat",
                                       "flatMap",   "forEach",   "includes",       "indexOf",
                                       "join",      "keys",      "lastIndexOf",    "map",
                                       "pop",       "push",      "reduce",         "reduceRight",
                                       "reverse",   "shift",     "slice",          "some",
                                       "sort",      "splice",    "toLocaleString", "toReversed",
                                       "toSorted",  "toSpliced", "toString",       "unshift",
                                       "values",    "with"},
                                      "Array.prototype")));
    return Dynamic::from_map(std::move(cls));
  }
  if (name == "Math") {
    scrivel::ScriptMap m =
        members({"abs",   "acos",  "acosh", "asin", "asinh", "atan", "atanh", "atan2",  "ceil",
                 "cbrt",  "expm1", "clz32", "cos",  "cosh",  "exp",  "floor", "fround", "hypot",
                 "imul",  "log",   "log1p", "log2", "log10", "max",  "min",   "pow",    "random",
                 "round", "sign",  "sin",   "sinh", "sqrt",  "tan",  "tanh",  "trunc"},
                "Math");
    // The constants are set as real numbers and not as refusing functions, so they can be read
    // from Math when it is held as a value.
    for (auto [k, x] : {std::pair<std::string_view, double>{"E", M_E},
                        {"LN10", M_LN10},
                        {"LN2", M_LN2},
                        {"LOG10E", M_LOG10E},
                        {"LOG2E", M_LOG2E},
                        {"PI", M_PI},
                        {"SQRT1_2", M_SQRT1_2},
                        {"SQRT2", M_SQRT2}})
      m.set(scrivel::ImmutableString(k), Dynamic::from_float(x));
    return Dynamic::from_map(std::move(m));
  }
  // Reached for every name other than Date, Array and Math, so a further built-in needs its own
  // branch above this line.
  return Dynamic::from_map(members({"parse", "stringify"}, "JSON"));
}

// One name can have several rows that differ in the number and types of arguments. The types are
// also preconditions: functions under a row that asks for an array, such as f_push or f_reverse,
// read it without a check, while their counterparts under `any` do the checking. Loosening a type
// here therefore needs a check in the function. Where a row for an array method ends in an extra
// string, that is the receiver's source text for error messages.
const scrivel::NativeFnDesc builtin_table[] = {
    {"js_object_class_text", f_object_class_text, P, 1, {T::any}, T::string},
    {"js_error_object", f_error_object, P, 2, {T::string, T::any}, T::map},
    {"js_error_object", f_error_object, P, 3, {T::string, T::any, T::any}, T::map},
    {"js_builtin_value", f_builtin_value, P, 1, {T::string}},
    {"js_builtin_member", f_builtin_member, V, 1, {T::string}},
    {"js_builtin_member", f_builtin_member, V, 2, {T::string, T::any}},
    {"js_builtin_member", f_builtin_member, V, 3, {T::string, T::any, T::any}},
    {"js_builtin_member", f_builtin_member, V, 4, {T::string, T::any, T::any, T::any}},
    {"js_builtin_member", f_builtin_member_of, V, 2, {T::map, T::string}},
    {"js_builtin_member", f_builtin_member_of, V, 3, {T::map, T::string, T::any}},
    {"js_builtin_member", f_builtin_member_of, V, 4, {T::map, T::string, T::any, T::any}},
    {"js_builtin_member", f_builtin_member_of, V, 5, {T::map, T::string, T::any, T::any, T::any}},
    {"js_trim", f_trim, P, 1, {T::string}, T::string},
    {"js_trim_start", f_trim_start, P, 1, {T::string}, T::string},
    {"js_trim_end", f_trim_end, P, 1, {T::string}, T::string},
    {"js_push", f_push, M, 2, {T::array, T::array}, T::integer},
    {"js_push", f_push, M, 3, {T::array, T::array, T::string}, T::integer},
    {"js_push", f_push_other, M | V, 3, {T::any, T::array, T::string}},
    {"js_pop", f_pop, M, 2, {T::array, T::string}},
    {"js_pop", f_pop_other, M | V, 2, {T::any, T::string}},
    {"js_splice", f_splice, M, 3, {T::any, T::array, T::string}},
    {"js_string_raw", f_string_raw, P, 2, {T::any, T::array}, T::string},
    {"js_array_with", f_array_with, V, 3, {T::any, T::any, T::any}},
    {"valueOf", f_value_of, P, 1, {T::string}, T::string},
    {"valueOf", f_value_of, P, 1, {T::boolean}, T::boolean},
    {"valueOf", f_value_of, P, 1, {T::floating}, T::floating},
    {"set$length", f_set_length, M, 2, {T::array, T::integer}},
    {"set$length", f_set_length, M, 2, {T::array, T::floating}},
    {"js_join", f_join, P, 1, {T::array}, T::string},
    {"js_join", f_join_with, P, 2, {T::any, T::any}, T::string},
    // Like JavaScript, these sort in place and hand back the array itself.
    {"js_reverse", f_reverse, M | H, 1, {T::array}, T::array},
    {"js_sort", f_sort, M | H, 1, {T::array}, T::array},
    {"js_sort", f_sort_with, M | V | H, 2, {T::array, T::any}, T::array},
    {"js_parse_float", f_parse_float, P, 1, {T::any}, T::floating},
    {"js_parse_int", f_parse_int, P, 2, {T::any, T::any}, T::floating},
    {"js_number_static", f_number_static, P, 2, {T::string, T::array}},
    {"js_math", f_math, V, 2, {T::string, T::array}},
    {"js_reduce", f_js_reduce, V, 2, {T::any, T::any}},
    {"js_math_constant", f_math_constant, P, 1, {T::string}, T::floating},
    {"js_string_pad_start", f_pad_start, P, 3, {T::any, T::any, T::any}, T::string},
    {"js_string_char_at", f_char_at, P, 2, {T::any, T::any}, T::string},
    {"charCodeAt", f_char_code_at, P, 1, {T::string}},
    {"charCodeAt", f_char_code_at, P, 2, {T::string, T::any}},
    {"js_string_repeat", f_repeat, P, 2, {T::any, T::any}, T::string},
    {"js_array_from", f_array_from, V, 1, {T::any}, T::array},
    {"js_array_new", f_array_new, 0, 1, {T::array}, T::array},
    {"fill", f_fill, M | H, 1, {T::array}},
    {"fill", f_fill, M | H, 2, {T::array, T::any}},
    {"fill", f_fill, M | H, 3, {T::array, T::any, T::any}},
    {"fill", f_fill, M | H, 4, {T::array, T::any, T::any, T::any}},
    {"copyWithin", f_copy_within, M | H, 1, {T::array}},
    {"copyWithin", f_copy_within, M | H, 2, {T::array, T::any}},
    {"copyWithin", f_copy_within, M | H, 3, {T::array, T::any, T::any}},
    {"copyWithin", f_copy_within, M | H, 4, {T::array, T::any, T::any, T::any}},
    {"js_slice", f_slice, P, 4, {T::any, T::string, T::any, T::any}},
    {"js_search", f_search, P, 4, {T::any, T::string, T::any, T::any}},
    {"js_concat", f_concat, P, 2, {T::any, T::array}},
    {"js_array_push", f_array_push, P, 2, {T::array, T::any}, T::array},
    {"js_array_extend", f_array_extend, V, 2, {T::array, T::any}, T::array},
    {"js_array_extend", f_array_extend, V, 3, {T::array, T::any, T::string}, T::array},
    {"js_array_slice", f_array_slice, P, 3, {T::array, T::any, T::any}, T::array},
    {"js_string_from_char_code", f_from_char_code, P, 1, {T::array}, T::string},
    {"js_array_for_each", f_array_for_each, V, 3, {T::any, T::fn_ptr, T::integer}},
    {"js_array_every", f_array_every, V, 3, {T::any, T::fn_ptr, T::integer}, T::boolean},
    {"js_array_find_index", f_array_find_index, V, 3, {T::any, T::fn_ptr, T::integer}, T::integer},
    {"js_array_filter", f_array_filter, V, 3, {T::any, T::any, T::integer}},
    {"js_array_find", f_array_find, V, 3, {T::any, T::any, T::integer}},
    {"js_array_some", f_array_some, V, 3, {T::any, T::any, T::integer}},
    {"js_array_find_last", f_array_find_last, V, 3, {T::any, T::any, T::integer}},
    {"js_array_find_last_index", f_array_find_last_index, V, 3, {T::any, T::any, T::integer}},
    {"js_array_flat", f_array_flat, P, 2, {T::any, T::any}},
    {"js_array_flat_map", f_array_flat_map, V, 3, {T::any, T::any, T::integer}},
    {"js_reduce_right", f_js_reduce_right, V, 2, {T::any, T::any}},
    {"js_reduce_right", f_js_reduce_right, V, 3, {T::any, T::any, T::any}},
    {"js_unshift", f_unshift, M, 2, {T::array, T::array}, T::integer},
    {"js_unshift", f_unshift, M, 3, {T::array, T::array, T::string}, T::integer},
    {"js_unshift", f_unshift_other, M | V, 3, {T::any, T::array, T::string}},
    {"js_to_reversed", f_to_reversed, P, 1, {T::array}, T::array},
    {"js_to_sorted", f_to_sorted, V, 1, {T::array}, T::array},
    {"js_to_sorted", f_to_sorted, V, 2, {T::array, T::any}, T::array},
    {"js_to_spliced", f_to_spliced, V, 3, {T::array, T::array, T::string}, T::array},
    {"js_string_pad_end", f_pad_end, P, 3, {T::any, T::any, T::any}, T::string},
    {"js_code_point_at", f_code_point_at, P, 2, {T::any, T::any}},
    {"js_string_normalize", f_normalize, V, 2, {T::any, T::any}},
    {"js_string_from_code_point", f_from_code_point, P, 1, {T::array}, T::string},
    {"js_same_value", f_object_is, V, 2, {T::any, T::any}, T::boolean},
    {"js_own_property_names", f_own_property_names, V, 1, {T::any}, T::array},
};

} // namespace

// The span points into the static table above, so it stays valid for as long as the program runs.
std::span<const scrivel::NativeFnDesc> js_builtin_functions() { return builtin_table; }

} // namespace selvor::script
