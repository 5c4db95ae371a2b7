/*
 * Implements lodash's array functions for scripts: slicing, searching, set operations, zipping,
 * filling and ranges. A handler typically turns its input into an array of its own through view or
 * collection_values, moves the wanted elements into a result and returns that, so even fill and
 * reverse hand back a new array. view also accepts strings, while the set operations and zip take
 * arrays only. Equality is same_value_zero throughout. lodash_array_entries hands the name table
 * at the end to the dispatcher.
 */
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/lodash/lodash_support.h"
#include "script/run/value_text.h"

#include <algorithm>
#include <cmath>

namespace selvor::script::lodash {

namespace {

using scrivel::Kind;

Dynamic array(Array a) { return Dynamic::from_array(std::move(a)); }

// What lodash's slices see: an array's elements, a string's UTF-16 units, else nothing.
Array view(const Dynamic &v) {
  if (is_array(v) || read_through(v).is_string())
    return collection_values(v);
  return {};
}

// Returns the elements from start up to but not including end. Both are clamped to the length
// while still doubles, so negative or huge positions are harmless to the casts, and an end before
// the start gives an empty array. The callers rely on this and pass positions unchecked.
Array slice(Array a, double start, double end) {
  const double n = static_cast<double>(a.size());
  start = std::clamp(start, 0.0, n);
  end = std::clamp(end, 0.0, n);
  Array out;
  for (auto i = static_cast<std::size_t>(start); i < static_cast<std::size_t>(end); ++i)
    out.push_back(std::move(a[i]));
  return out;
}

// A missing count means one element, whereas an explicit 0 means none.
double count_arg(const LodashCall &c) { return c.at(1).is_unit() ? 1 : to_integer(c.at(1)); }

JsResult take(const LodashCall &c) {
  return array(slice(view(c.at(0)), 0, std::max(0.0, count_arg(c))));
}
JsResult take_right(const LodashCall &c) {
  Array a = view(c.at(0));
  // The length is taken before the array is moved into slice, because the order in which arguments
  // are evaluated is not fixed.
  const double n = static_cast<double>(a.size());
  // With four elements and a count of 3 the slice starts at 1. A negative count puts the start
  // past the end, which slice clamps to an empty result.
  return array(slice(std::move(a), std::max(0.0, n - count_arg(c)), n));
}
JsResult drop(const LodashCall &c) {
  Array a = view(c.at(0));
  const double n = static_cast<double>(a.size());
  return array(slice(std::move(a), std::max(0.0, count_arg(c)), n));
}
JsResult drop_right(const LodashCall &c) {
  Array a = view(c.at(0));
  const double n = static_cast<double>(a.size());
  // A negative count gives an end beyond the length, which slice clamps, so nothing is dropped.
  return array(slice(std::move(a), 0, std::max(0.0, n - count_arg(c))));
}
JsResult head(const LodashCall &c) {
  Array a = view(c.at(0));
  return a.empty() ? Dynamic() : std::move(a.front());
}
JsResult last(const LodashCall &c) {
  Array a = view(c.at(0));
  return a.empty() ? Dynamic() : std::move(a.back());
}
JsResult nth(const LodashCall &c) {
  Array a = view(c.at(0));
  double n = to_integer(c.at(1));
  // A negative position counts from the end: with four elements, -1 becomes 3. The range is
  // checked as a double, before the cast to an index.
  if (n < 0)
    n += static_cast<double>(a.size());
  if (n < 0 || n >= static_cast<double>(a.size()))
    return Dynamic();
  return std::move(a[static_cast<std::size_t>(n)]);
}
JsResult tail(const LodashCall &c) {
  Array a = view(c.at(0));
  const double n = static_cast<double>(a.size());
  // For an empty array, slice clamps the start of 1 to 0, so the result is empty too.
  return array(slice(std::move(a), 1, n));
}
JsResult initial(const LodashCall &c) {
  Array a = view(c.at(0));
  const double n = static_cast<double>(a.size());
  return array(slice(std::move(a), 0, n - 1));
}

// Under same_value_zero NaN equals NaN, and 0 equals -0. The search is linear, so callers that use
// it for each element take quadratic time.
bool contains(const Array &list, const Dynamic &v) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Dynamic &e) { return same_value_zero(e, v); });
}

// The elements of the arrays among the arguments from `from` on, one level deep.
Array flattened_arrays(const LodashCall &c, std::size_t from) {
  Array out;
  for (std::size_t i = from; i < c.count(); ++i)
    if (const Array *a = array_of(c.at(i)))
      for (const Dynamic &e : *a)
        out.push_back(read_through(e).clone());
  return out;
}

// The first of equal elements stays in its place: 2, 1, 2 becomes 2, 1.
Array unique(Array list) {
  Array out;
  for (Dynamic &e : list)
    if (!contains(out, e))
      out.push_back(std::move(e));
  return out;
}

JsResult without(const LodashCall &c) {
  if (!is_array(c.at(0)))
    return array({});
  // The values to leave out are taken as they are. An array among them is compared as one value,
  // unlike in difference, which compares with the elements of its array arguments.
  Array values;
  for (std::size_t i = 1; i < c.count(); ++i)
    values.push_back(c.copy(i));
  Array out;
  for (Dynamic &e : collection_values(c.at(0)))
    if (!contains(values, e))
      out.push_back(std::move(e));
  return array(std::move(out));
}

JsResult difference(const LodashCall &c) {
  if (!is_array(c.at(0)))
    return array({});
  // Later arguments that are not arrays add nothing here and so exclude nothing.
  const Array values = flattened_arrays(c, 1);
  Array out;
  for (Dynamic &e : collection_values(c.at(0)))
    if (!contains(values, e))
      out.push_back(std::move(e));
  return array(std::move(out));
}

JsResult index_of(const LodashCall &c) {
  const Array a = view(c.at(0));
  const double n = static_cast<double>(a.size());
  double from = c.at(2).is_unit() || is_js_null(c.at(2)) ? 0 : to_integer(c.at(2));
  // A negative start counts from the end and stops at 0: with five elements, -2 starts at 3. A
  // start beyond the length is cut to it, so the loop does not run and the result is -1.
  if (from < 0)
    from = std::max(n + from, 0.0);
  for (auto i = static_cast<std::size_t>(std::min(from, n)); i < a.size(); ++i)
    if (same_value_zero(a[i], c.at(1)))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
  return Dynamic::from_int(-1);
}

JsResult last_index_of(const LodashCall &c) {
  const Array a = view(c.at(0));
  const double n = static_cast<double>(a.size());
  double from = n - 1;
  if (!c.at(2).is_unit()) {
    from = to_integer(c.at(2));
    from = from < 0 ? std::max(n + from, 0.0) : std::min(from, n - 1);
  }
  // The index is a double so that it can fall below 0 and end the loop; an unsigned one would wrap
  // around.
  for (double i = from; i >= 0; --i)
    if (same_value_zero(a[static_cast<std::size_t>(i)], c.at(1)))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
  return Dynamic::from_int(-1);
}

// baseSortedIndex: a binary search, with lodash's places for undefined, null and NaN.
JsResult sorted_index(const LodashCall &c) {
  const Array a = view(c.at(0));
  const Dynamic &value = c.at(1);
  std::size_t low = 0, high = a.size();
  // Numbers take a shorter path. For 25 in 10, 20, 30 the search tests 20, then 30, and returns 2.
  // Equal elements are not less, so the position is the one before them.
  if (is_numeric_value(value) && !is_nan_value(value)) {
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      const Dynamic &computed = read_through(a[mid]);
      // null has its own test because JavaScript compares it as 0, while here it has to sort after
      // the numbers.
      if (!is_js_null(computed) && js_less(computed, value))
        low = mid + 1;
      else
        high = mid;
    }
    return Dynamic::from_int(static_cast<std::int64_t>(high));
  }
  if (high == 0)
    return Dynamic::from_int(0);
  const bool v_nan = is_nan_value(value), v_null = is_js_null(value), v_undefined = value.is_unit();
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const Dynamic &computed = read_through(a[mid]);
    const bool o_defined = !computed.is_unit(), o_null = is_js_null(computed),
               o_reflexive = !is_nan_value(computed);
    // The branches place special values after ordinary ones, in the order null, undefined, NaN.
    // For undefined in 1, null, undefined the search passes null, stops at the undefined and
    // returns 2.
    bool set_low = false;
    if (v_nan)
      set_low = o_reflexive;
    else if (v_undefined)
      set_low = o_reflexive && o_defined;
    else if (v_null)
      set_low = o_reflexive && o_defined && !o_null;
    else if (o_null)
      set_low = false;
    else
      set_low = js_less(computed, value);
    if (set_low)
      low = mid + 1;
    else
      high = mid;
  }
  return Dynamic::from_int(static_cast<std::int64_t>(high));
}

JsResult sorted_uniq(const LodashCall &c) {
  // Each element is compared with the last one kept only, so the input has to be sorted: 1, 1, 2,
  // 1 keeps its final 1.
  Array out;
  for (Dynamic &e : view(c.at(0)))
    if (out.empty() || !same_value_zero(out.back(), e))
      out.push_back(std::move(e));
  return array(std::move(out));
}

JsResult concat(const LodashCall &c) {
  if (c.count() == 0)
    return array({});
  Array out;
  // Arrays are opened one level and other values are added whole: [1], 2 and [3, [4]] give 1, 2,
  // 3, [4].
  if (const Array *first = array_of(c.at(0)))
    for (const Dynamic &e : *first)
      out.push_back(read_through(e).clone());
  else
    out.push_back(c.copy(0));
  for (std::size_t i = 1; i < c.count(); ++i) {
    if (const Array *a = array_of(c.at(i)))
      for (const Dynamic &e : *a)
        out.push_back(read_through(e).clone());
    else
      out.push_back(c.copy(i));
  }
  return array(std::move(out));
}

JsResult union_fn(const LodashCall &c) { return array(unique(flattened_arrays(c, 0))); }

JsResult intersection(const LodashCall &c) {
  if (c.count() == 0)
    return array({});
  std::vector<Array> lists;
  // An argument that is not an array counts as an empty list, which makes the whole intersection
  // empty; zip skips such arguments instead.
  for (std::size_t i = 0; i < c.count(); ++i)
    lists.push_back(is_array(c.at(i)) ? collection_values(c.at(i)) : Array{});
  Array out;
  for (Dynamic &e : lists[0]) {
    bool everywhere = true;
    // The comparison starts at the second list because elements are being moved out of the first.
    for (std::size_t i = 1; i < lists.size() && everywhere; ++i)
      everywhere = contains(lists[i], e);
    if (everywhere && !contains(out, e))
      out.push_back(std::move(e));
  }
  return array(std::move(out));
}

JsResult xor_fn(const LodashCall &c) {
  std::vector<Array> lists;
  for (std::size_t i = 0; i < c.count(); ++i)
    if (is_array(c.at(i)))
      lists.push_back(collection_values(c.at(i)));
  // A single array has nothing to be compared with, so only its duplicates are removed.
  if (lists.size() == 1)
    return array(unique(std::move(lists[0])));
  Array out;
  for (std::size_t i = 0; i < lists.size(); ++i)
    for (Dynamic &e : lists[i]) {
      bool elsewhere = false;
      for (std::size_t j = 0; j < lists.size() && !elsewhere; ++j)
        elsewhere = j != i && contains(lists[j], e);
      if (!elsewhere)
        out.push_back(std::move(e));
    }
  // A value repeated within one list passes the test above each time, so duplicates are removed at
  // the end.
  return array(unique(std::move(out)));
}

// Turns rows into columns, which serves zip and unzip alike. There are as many rows as the longest
// list has elements, and shorter lists are filled up with undefined: [1, 2] and [3] give [1, 3]
// and [2, undefined].
Array unzip_lists(std::vector<Array> lists) {
  std::size_t m = 0;
  for (const Array &l : lists)
    m = std::max(m, l.size());
  Array out;
  for (std::size_t i = 0; i < m; ++i) {
    Array row;
    for (Array &l : lists)
      row.push_back(i < l.size() ? std::move(l[i]) : Dynamic());
    out.push_back(array(std::move(row)));
  }
  return out;
}

JsResult zip(const LodashCall &c) {
  std::vector<Array> lists;
  for (std::size_t i = 0; i < c.count(); ++i)
    if (is_array(c.at(i)))
      lists.push_back(collection_values(c.at(i)));
  return array(unzip_lists(std::move(lists)));
}

JsResult unzip(const LodashCall &c) {
  std::vector<Array> lists;
  for (Dynamic &group : view(c.at(0)))
    if (is_array(group))
      lists.push_back(collection_values(group));
  return array(unzip_lists(std::move(lists)));
}

JsResult fill(const LodashCall &c) {
  Array a = is_array(c.at(0)) ? collection_values(c.at(0)) : Array{};
  const double n = static_cast<double>(a.size());
  // Negative positions count from the end. With four elements, a start of -3 and an end of -1
  // become 1 and 3, so the two middle elements are replaced.
  double start = to_integer(c.at(2));
  if (start < 0)
    start = -start > n ? 0 : n + start;
  double end = c.at(3).is_unit() ? n : to_integer(c.at(3));
  if (end > n)
    end = n;
  if (end < 0)
    end += n;
  // A start past the end makes the loop below empty, so the array comes back with its elements
  // unchanged.
  if (start > end)
    end = 0;
  for (auto i = static_cast<std::size_t>(start); i < static_cast<std::size_t>(std::max(end, 0.0));
       ++i)
    a[i] = c.copy(1);
  return array(std::move(a));
}

JsResult reverse(const LodashCall &c) {
  if (!is_array(c.at(0)))
    return c.copy(0);
  Array a = collection_values(c.at(0));
  std::reverse(a.begin(), a.end());
  return array(std::move(a));
}

// _.range(start, end, step) with lodash's direction: _.range(-3) counts down.
JsResult range(const LodashCall &c) {
  double start = to_finite(c.at(0));
  double end = 0;
  // A single argument is the end: _.range(4) runs from 0 to 3.
  if (c.at(1).is_unit()) {
    end = start;
    start = 0;
  } else {
    end = to_finite(c.at(1));
  }
  // Without a step the direction follows the bounds. _.range(-3) becomes 0 to -3 with step -1 and
  // gives 0, -1, -2.
  const double step = c.at(2).is_unit() ? (start < end ? 1 : -1) : to_finite(c.at(2));
  // The end is excluded, so 0 to 10 by 3 has four elements, 0, 3, 6, 9. A step away from the end
  // gives a negative length, raised to 0. A step of 0 is divided as 1, so _.range(1, 4, 0) gives
  // three ones.
  const double length = std::max(std::ceil((end - start) / (step == 0 ? 1 : step)), 0.0);
  // The limit is tested before any memory is reserved, so a huge or infinite length ends in an
  // error.
  if (length > static_cast<double>(max_result_items))
    return std::unexpected(range_error("Invalid array length"));
  Array out;
  out.reserve(static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i) {
    out.push_back(number(start));
    start += step;
  }
  return array(std::move(out));
}

JsResult clamp(const LodashCall &c) {
  Dynamic lower = c.copy(1), upper = c.copy(2);
  // With one bound given, it is the upper one: _.clamp(10, 5) gives 5.
  if (upper.is_unit()) {
    upper = std::move(lower);
    lower = Dynamic();
  }
  double x = to_number(c.at(0));
  // A NaN value is returned as NaN, while a NaN bound counts as 0. The lower bound is applied last
  // and wins if the two cross: _.clamp(5, 8, 3) first drops to 3 and then rises to 8.
  if (!std::isnan(x)) {
    if (!upper.is_unit()) {
      double u = to_number(upper);
      u = std::isnan(u) ? 0 : u;
      x = x <= u ? x : u;
    }
    if (!lower.is_unit()) {
      double l = to_number(lower);
      l = std::isnan(l) ? 0 : l;
      x = x >= l ? x : l;
    }
  }
  return number(x);
}

// Script names and their handlers; "first" and "head" share one.
const LodashEntry lodash_arrays_entries[] = {
    {"take", take},
    {"takeRight", take_right},
    {"drop", drop},
    {"dropRight", drop_right},
    {"head", head},
    {"first", head},
    {"last", last},
    {"nth", nth},
    {"tail", tail},
    {"initial", initial},
    {"without", without},
    {"indexOf", index_of},
    {"lastIndexOf", last_index_of},
    {"sortedIndex", sorted_index},
    {"sortedUniq", sorted_uniq},
    {"union", union_fn},
    {"xor", xor_fn},
    {"intersection", intersection},
    {"difference", difference},
    {"concat", concat},
    {"zip", zip},
    {"unzip", unzip},
    {"fill", fill},
    {"reverse", reverse},
    {"range", range},
    {"clamp", clamp},
};

} // namespace

std::span<const LodashEntry> lodash_array_entries() { return lodash_arrays_entries; }

} // namespace selvor::script::lodash
