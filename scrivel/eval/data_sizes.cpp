/*
 * Measures a value as three totals (array items and blob bytes, map entries, string lengths) and
 * compares them with the engine's limits. Containers are walked recursively. Two thread-local
 * records, the last measured array and the last push, let a check after a single push extend the
 * old totals: take_last_measure must come first, as it empties both records, and measure_changed
 * then uses what it returned and stores the new measure.
 */
#include "scrivel/eval/data_sizes.h"

#include "scrivel/types/script_map.h"

#include <utility>

namespace scrivel {

namespace {

// Adds what an element holds beyond the one slot its container has counted for it. For [1, "ab",
// [2]] the outer walk counts 3 items, the string adds 2 to strings and the inner array 1 item:
// arrays 4, strings 2.
void add_inner(DataSizes &s, const Dynamic &v) {
  const Dynamic *x = &v;
  // An object inside is a value of its own, measured when it grows (and it may hold its
  // container).
  if (x->is_reference())
    return;
  if (x->is_shared()) {
    x = x->peek_shared();
    if (!x)
      return;
  }
  switch (x->kind()) {
  case Kind::string:
    s.strings += x->as_string().size();
    break;
  case Kind::array: {
    DataSizes a = calc_array_sizes(x->as_array());
    s.arrays += a.arrays;
    s.maps += a.maps;
    s.strings += a.strings;
    break;
  }
  case Kind::map: {
    DataSizes m = calc_map_sizes(x->as_map());
    s.arrays += m.arrays;
    s.maps += m.maps;
    s.strings += m.strings;
    break;
  }
  case Kind::blob:
    // A nested blob adds one more than its length; a blob measured by itself gives just its
    // length.
    s.arrays += x->as_blob().size() + 1;
    break;
  default:
    break;
  }
}

thread_local LastMeasure last_measure;
// The array and its size after the latest push.
thread_local std::pair<const Array *, std::size_t> last_push;

} // namespace

void note_array_push(const Array &a) noexcept { last_push = {&a, a.size()}; }

void forget_array_measure(const Array *a) noexcept {
  if (last_measure.array == a)
    last_measure = {};
}

LastMeasure take_last_measure() noexcept {
  LastMeasure last = std::exchange(last_measure, {});
  // Another array's push does not count: pushed_size then stays 0 and the next measure is a full
  // walk.
  if (last_push.first == last.array)
    last.pushed_size = last_push.second;
  last_push = {};
  return last;
}

DataSizes measure_changed(const Dynamic &v, const LastMeasure &last) {
  // An array in a reference cell (an object of a language whose containers are references)
  // grows by pushes as a plain one does.
  const Dynamic *x = v.is_reference() ? v.peek_shared() : &v;
  if (!x || !x->is(Kind::array))
    return calc_data_sizes(v);
  const Array &a = x->as_array();
  DataSizes s;
  // Holds when the same array was measured, its latest noted push left it at the present size, and
  // it grew by exactly one. Measured at 3 items and pushed to 4, it adds the last element; after
  // two pushes, 3 + 1 is not 5 and the whole array is walked.
  if (last.array == &a && last.pushed_size == a.size() && last.size + 1 == a.size()) {
    s = last.sizes;
    s.arrays += 1;
    add_inner(s, a.back());
  } else {
    s = calc_array_sizes(a);
  }
  // Stored after the counting, since calc_array_sizes clears a record of the array it walks. The 0
  // is filled in by take_last_measure.
  last_measure = {&a, a.size(), 0, s};
  return s;
}

DataSizes calc_array_sizes(const Array &a) {
  if (&a == last_measure.array)
    last_measure = {};
  DataSizes s;
  for (const Dynamic &e : a) {
    s.arrays += 1;
    add_inner(s, e);
  }
  return s;
}

// Entries and their values count; the length of the keys does not.
DataSizes calc_map_sizes(const ScriptMap &m) {
  DataSizes s;
  for (const auto &e : m.entries()) {
    s.maps += 1;
    add_inner(s, e.value);
  }
  return s;
}

DataSizes calc_data_sizes(const Dynamic &v) {
  switch (v.kind()) {
  case Kind::string:
    return {0, 0, v.as_string().size()};
  case Kind::array:
    return calc_array_sizes(v.as_array());
  case Kind::blob:
    return {v.as_blob().size(), 0, 0};
  case Kind::map:
    return calc_map_sizes(v.as_map());
  case Kind::shared: {
    SharedCell &cell = v.as_shared();
    // A cell being written is not read and measures as zero.
    if (cell.writing())
      return {};
    ++cell.borrow;
    DataSizes s = calc_data_sizes(cell.value);
    --cell.borrow;
    return s;
  }
  default:
    return {};
  }
}

// A limit of 0 means none, and a total equal to its limit passes: with 10, 10 is accepted and 11
// fails. Strings are tested first, then arrays, then maps, and the first excess is the one
// reported.
EvalErrorPtr check_data_sizes(const EngineLimits &limits, const DataSizes &s) {
  if (limits.string_size_limit && s.strings > limits.string_size_limit)
    return err_data_too_large("Length of string");
  if (limits.array_size_limit && s.arrays > limits.array_size_limit)
    return err_data_too_large("Size of array/BLOB");
  if (limits.map_size_limit && s.maps > limits.map_size_limit)
    return err_data_too_large("Size of object map");
  return nullptr;
}

} // namespace scrivel
