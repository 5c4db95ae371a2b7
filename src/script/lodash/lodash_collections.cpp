/*
 * Implements lodash's collection functions for scripts: a body takes a LodashCall, reads its
 * arguments by position and answers a JsResult. Many bodies run through each(), which lists the
 * entries of the first argument, calls the iteratee on them in order and hands entry and answer to
 * a small visitor that builds the result and may stop the walk. Reductions, sorts and several map
 * builders walk the entries themselves, because they need other callback arguments or a second
 * pass. An error from an iteratee ends the function and takes the place of the partial result. The
 * table at the end ties lodash names to the bodies and is handed out as a span.
 */
#include "base/try.h"
#include "domain/dynamic/random_source.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/lodash/lodash_support.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace selvor::script::lodash {

namespace {

using scrivel::Kind;
using scrivel::ScriptMap;

Dynamic collections_array(Array a) { return Dynamic::from_array(std::move(a)); }
Dynamic map(ScriptMap m) { return Dynamic::from_map(std::move(m)); }

// Runs the iteratee over every entry; `visit` answers whether to go on.
template <typename Visit>
JsDone each(const LodashCall &c, const Dynamic &spec, Visit visit, bool from_last = false) {
  Iteratee it(c.ctx, spec);
  // The entries are gathered into this call's own vector before the iteratee first runs, so a
  // visitor may move the key or value out of its Entry.
  std::vector<Entry> lodash_collections_entries = collection_entries(c.at(0));
  // Reversed entries keep their keys: an array of three is visited with keys 2, 1, 0, so
  // findLastIndex still answers with the position in the array as given.
  if (from_last)
    std::reverse(lodash_collections_entries.begin(), lodash_collections_entries.end());
  for (Entry &e : lodash_collections_entries) {
    // The iteratee has to run before visit, which may move e.value away.
    auto r = SELVOR_TRY(it(e.value, e.key, c.at(0)));
    // A false from visit ends the walk early but still counts as success; only a failing iteratee
    // makes each() return an error.
    if (!visit(e, std::move(r)))
      break;
  }
  return {};
}

// Each entry gives one element, so the result is as long as the collection even where an answer is
// undefined.
JsResult map_fn(const LodashCall &c) {
  Array out;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &, Dynamic r) {
    out.push_back(std::move(r));
    return true;
  }));
  return collections_array(std::move(out));
}

// Opens one level of array only: the answer [1, [2]] adds 1 and [2], an empty array adds nothing,
// and any other answer is added as it is.
JsResult flat_map(const LodashCall &c) {
  Array out;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &, Dynamic r) {
    if (const Array *a = array_of(r))
      for (const Dynamic &e : *a)
        out.push_back(e.clone());
    else
      out.push_back(std::move(r));
    return true;
  }));
  return collections_array(std::move(out));
}

// The truth of the answer is compared with keep, so one body serves both functions: an answer of 0
// is false, which drops the value when keep is true and retains it when keep is false.
JsResult filter_by(const LodashCall &c, bool keep) {
  Array out;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &e, Dynamic r) {
    if (js_truthy_value(r) == keep)
      out.push_back(std::move(e.value));
    return true;
  }));
  return collections_array(std::move(out));
}
JsResult filter(const LodashCall &c) { return filter_by(c, true); }
JsResult reject(const LodashCall &c) { return filter_by(c, false); }

// Stops at the first truthy answer in the direction of the walk. With no match, or an empty
// collection, found keeps its initial undefined.
JsResult find_from(const LodashCall &c, bool from_last) {
  Dynamic found;
  SELVOR_TRY(each(
      c, c.at(1),
      [&](Entry &e, Dynamic r) {
        if (!js_truthy_value(r))
          return true;
        found = std::move(e.value);
        return false;
      },
      from_last));
  return found;
}
JsResult find(const LodashCall &c) { return find_from(c, false); }
JsResult find_last(const LodashCall &c) { return find_from(c, true); }

// findIndex looks at arrays only, as lodash does.
JsResult find_index_from(const LodashCall &c, bool from_last) {
  if (!is_array(c.at(0)))
    return Dynamic::from_int(-1);
  // Stays -1 when the array is empty or no answer is truthy; otherwise the matching entry's key,
  // which is its index, replaces it.
  Dynamic found = Dynamic::from_int(-1);
  SELVOR_TRY(each(
      c, c.at(1),
      [&](Entry &e, Dynamic r) {
        if (!js_truthy_value(r))
          return true;
        found = std::move(e.key);
        return false;
      },
      from_last));
  return found;
}
JsResult find_index(const LodashCall &c) { return find_index_from(c, false); }
JsResult find_last_index(const LodashCall &c) { return find_index_from(c, true); }

// The walk ends at the first truthy answer, so later entries are not passed to the iteratee. An
// empty collection gives false.
JsResult some(const LodashCall &c) {
  bool any = false;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &, Dynamic r) {
    any = js_truthy_value(r);
    return !any;
  }));
  return Dynamic::from_bool(any);
}

// The walk ends at the first falsy answer. An empty collection gives true, as the visitor never
// runs.
JsResult every(const LodashCall &c) {
  bool all = true;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &, Dynamic r) {
    all = js_truthy_value(r);
    return all;
  }));
  return Dynamic::from_bool(all);
}

JsResult for_each(const LodashCall &c) {
  // Without a function there is nothing to run. Only the boolean false stops the walk; other falsy
  // answers such as 0 or undefined let it go on.
  if (c.at(1).is(Kind::fn_ptr))
    SELVOR_TRY(
        each(c, c.at(1), [&](Entry &, Dynamic r) { return !(r.is_bool() && !r.as_bool()); }));
  return c.copy(0);
}

JsResult reduce(const LodashCall &c) {
  std::vector<Entry> lodash_collections_entries = collection_entries(c.at(0));
  std::size_t start = 0;
  Dynamic acc;
  // The argument count, not the value, decides whether there is a starting accumulator, so an
  // undefined passed explicitly is used as one. Without it the first value starts the fold: for
  // [4, 5] acc is 4 and the loop begins at index 1. An empty collection with no starting value
  // gives undefined.
  if (c.count() >= 3) {
    acc = c.copy(2);
  } else if (!lodash_collections_entries.empty()) {
    acc = std::move(lodash_collections_entries[0].value);
    start = 1;
  }
  // A function needs four arguments (accumulator, value, key, collection), one more than Iteratee
  // passes, so it is called directly. Any other spec is applied to the accumulator alone.
  const bool callback = c.at(1).is(Kind::fn_ptr);
  Iteratee it(c.ctx, c.at(1));
  for (std::size_t i = start; i < lodash_collections_entries.size(); ++i) {
    JsResult r = callback ? [&] {
      std::vector<Dynamic> args;
      // acc is left moved-from here and is filled again from the answer after the call; on an
      // error the function returns without reading it.
      args.push_back(std::move(acc));
      args.push_back(std::move(lodash_collections_entries[i].value));
      args.push_back(std::move(lodash_collections_entries[i].key));
      args.push_back(c.copy(0));
      return call_function(c.ctx, c.at(1), std::move(args));
    }()
                          : it(acc);
    if (!r)
      return r;
    acc = std::move(*r);
  }
  return acc;
}

JsResult times(const LodashCall &c) {
  const double n = to_integer(c.at(0));
  // Counts below 1 or above 2^53 - 1, JavaScript's largest safe integer, give an empty array. This
  // test comes first, so the range error below is met only by counts within these bounds.
  if (n < 1 || n > 9007199254740991.0)
    return collections_array({});
  // Checked before the loop, so a count that is too large fails without running the callback at
  // all.
  if (n > static_cast<double>(max_result_items))
    return std::unexpected(range_error("Invalid array length"));
  const bool callback = c.at(1).is(Kind::fn_ptr);
  Array out;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(n); ++i) {
    // With no callback the index itself is the element: times(3) gives [0, 1, 2].
    if (!callback) {
      out.push_back(Dynamic::from_int(i));
      continue;
    }
    std::vector<Dynamic> args;
    args.push_back(Dynamic::from_int(i));
    auto r = SELVOR_TRY(call_function(c.ctx, c.at(1), std::move(args)));
    out.push_back(std::move(r));
  }
  return collections_array(std::move(out));
}

// groupBy, keyBy and countBy: one key per entry, the text of the iteratee's answer.
template <typename Add> JsResult aggregate(const LodashCall &c, Add add) {
  ScriptMap out;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &e, Dynamic r) {
    const std::string key = key_text(r);
    // A missing key gets a fresh slot, and add learns through its second argument whether the slot
    // was there before, since a fresh one must be given its first value. The slot pointer is used
    // only within this entry, before another key can be inserted.
    Dynamic *slot = out.find(key);
    add(slot ? slot : &out.get_or_insert(scrivel::ImmutableString(key)), slot != nullptr,
        std::move(e.value));
    return true;
  }));
  return map(std::move(out));
}

// The first value of a key turns its slot into an empty array, then values are appended in walk
// order: 1, 2, 3 with answers 1, 0, 1 give "1": [1, 3] and "0": [2].
JsResult group_by(const LodashCall &c) {
  return aggregate(c, [](Dynamic *slot, bool existed, Dynamic value) {
    if (!existed)
      *slot = collections_array({});
    slot->as_array().push_back(std::move(value));
  });
}
// The slot is overwritten each time, so the last entry with a given key stays.
JsResult key_by(const LodashCall &c) {
  return aggregate(c, [](Dynamic *slot, bool, Dynamic value) { *slot = std::move(value); });
}
// A new key starts at 1 and later entries add one; the value itself is not used.
JsResult count_by(const LodashCall &c) {
  return aggregate(c, [](Dynamic *slot, bool existed, Dynamic) {
    *slot = Dynamic::from_int(existed ? slot->as_int() + 1 : 1);
  });
}

// The result holds two arrays, truthy answers first, and both are there even when one or both are
// empty.
JsResult partition(const LodashCall &c) {
  Array yes, no;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &e, Dynamic r) {
    (js_truthy_value(r) ? yes : no).push_back(std::move(e.value));
    return true;
  }));
  Array out;
  out.push_back(collections_array(std::move(yes)));
  out.push_back(collections_array(std::move(no)));
  return collections_array(std::move(out));
}

JsResult uniq_by(const LodashCall &c) {
  if (!is_array(c.at(0)))
    return collections_array({});
  // seen holds the iteratee's answers and out the values they came from. Only answers are
  // compared, and the first value for each stays: 2.1, 2.3, 3 with answers 2, 2, 3 give [2.1, 3].
  // Each answer is checked against all earlier distinct ones, so the cost grows with their square.
  Array out, seen;
  SELVOR_TRY(each(c, c.at(1), [&](Entry &e, Dynamic r) {
    for (const Dynamic &s : seen)
      if (same_value_zero(s, r))
        return true;
    seen.push_back(std::move(r));
    out.push_back(std::move(e.value));
    return true;
  }));
  return collections_array(std::move(out));
}

// sortBy(c, ...iteratees) and orderBy(c, iteratees, orders): a stable sort on the criteria.
JsResult order(const LodashCall &c, bool order_by) {
  std::vector<Dynamic> specs;
  std::vector<bool> descending;
  // Opens an array of criteria one level. A criterion given on its own is dropped when undefined
  // or null, while elements of an array are taken without that check.
  auto add_spec = [&](const Dynamic &s) {
    if (const Array *a = array_of(s))
      for (const Dynamic &e : *a)
        specs.push_back(read_through(e).clone());
    else if (!s.is_unit() && !is_js_null(s))
      specs.push_back(s.clone());
  };
  if (order_by) {
    add_spec(c.at(1));
    // Directions pair with criteria by position. Any text other than "desc" means ascending, and
    // so does a missing direction.
    if (const Array *o = array_of(c.at(2)))
      for (const Dynamic &e : *o)
        descending.push_back(js_string_of(e) == "desc");
    else if (!c.at(2).is_unit() && !is_js_null(c.at(2)))
      descending.push_back(js_string_of(c.at(2)) == "desc");
  } else {
    for (std::size_t i = 1; i < c.count(); ++i)
      add_spec(c.at(i));
  }
  // With no criteria left, one undefined spec is added, which sorts by the values themselves.
  if (specs.empty())
    specs.emplace_back();
  std::vector<Iteratee> its;
  its.reserve(specs.size());
  // In the criteria an array is a path, not a [path, value] pair.
  for (const Dynamic &s : specs)
    its.emplace_back(c.ctx, s, true);
  // The sort keys are worked out once per entry, before sorting, because the comparator has no way
  // to hand back an iteratee's error.
  struct Row {
    std::vector<Dynamic> keys;
    Dynamic value;
  };
  std::vector<Row> rows;
  for (Entry &e : collection_entries(c.at(0))) {
    Row row;
    for (const Iteratee &it : its) {
      auto r = SELVOR_TRY(it(e.value, e.key, c.at(0)));
      row.keys.push_back(std::move(r));
    }
    // Moved only after the keys are complete, since each iteratee reads e.value.
    row.value = std::move(e.value);
    rows.push_back(std::move(row));
  }
  // The first differing key decides. With directions asc, desc and rows keyed (1, 5) and (1, 9),
  // the first key ties and the second comparison is negated, so the row with 9 comes first. When
  // all keys tie the answer is false both ways and the stable sort keeps the input order. Every
  // row has one key per iteratee, so b can be indexed up to a's size.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
      int r = compare_ascending(a.keys[i], b.keys[i]);
      if (r != 0)
        return (i < descending.size() && descending[i] ? -r : r) < 0;
    }
    return false;
  });
  Array out;
  for (Row &r : rows)
    out.push_back(std::move(r.value));
  return collections_array(std::move(out));
}
JsResult sort_by(const LodashCall &c) { return order(c, false); }
JsResult order_by(const LodashCall &c) { return order(c, true); }

// JavaScript's a + b over the values lodash adds.
Dynamic js_add(const Dynamic &av, const Dynamic &bv) {
  const Dynamic &a = read_through(av);
  const Dynamic &b = read_through(bv);
  // One string or object on either side makes this a joining of texts: 1 and "2" give "12".
  // Otherwise both sides are turned into numbers.
  if (a.is_string() || b.is_string() || is_object_like(a) || is_object_like(b))
    return Dynamic::from_text(js_string_of(a) + js_string_of(b));
  return number(js_number_of(a) + js_number_of(b));
}

// baseSum: answers that are undefined are left out; none when nothing was added.
std::expected<std::pair<Dynamic, std::size_t>, scrivel::EvalErrorPtr> sum_of(const LodashCall &c,
                                                                             const Dynamic &spec) {
  Dynamic total;
  // Counts all elements, including those whose answer is undefined and not added. mean divides by
  // this, so [2, undefined, 4] gives 6 / 3 = 2.
  std::size_t n = 0;
  bool any = false;
  // A string is array-like: its UTF-16 units are added.
  if (c.at(0).is_string())
    n = collection_entries(c.at(0)).size();
  else if (is_array(c.at(0)))
    n = c.at(0).as_array().size();
  else
    return std::pair{Dynamic(), std::size_t{0}};
  SELVOR_TRY(each(c, spec, [&](Entry &, Dynamic r) {
    if (r.is_unit())
      return true;
    // The first answer becomes the total as it is, not added to 0, so "a" and "b" give "ab" and
    // not "0ab".
    total = any ? js_add(total, r) : std::move(r);
    any = true;
    return true;
  }));
  return std::pair{std::move(total), n};
}

JsResult sum_with(const LodashCall &c, const Dynamic &spec) {
  auto s = SELVOR_TRY(sum_of(c, spec));
  // The test is on the element count, not the total: an empty or unsupported collection gives 0,
  // while a filled one whose answers are all undefined gives undefined.
  if (s.second == 0)
    return Dynamic::from_int(0);
  return std::move(s.first);
}
JsResult sum(const LodashCall &c) { return sum_with(c, Dynamic()); }
JsResult sum_by(const LodashCall &c) { return sum_with(c, c.at(1)); }

JsResult mean_with(const LodashCall &c, const Dynamic &spec) {
  auto s = SELVOR_TRY(sum_of(c, spec));
  // Keeps an empty or unsupported collection apart from the division, with NaN as its answer.
  if (s.second == 0)
    return Dynamic::from_float(NAN);
  return number(js_number_of(s.first) / static_cast<double>(s.second));
}
JsResult mean(const LodashCall &c) { return mean_with(c, Dynamic()); }
JsResult mean_by(const LodashCall &c) { return mean_with(c, c.at(1)); }

// baseExtremum over arrays: null and undefined answers are skipped.
JsResult extreme(const LodashCall &c, const Dynamic &spec, bool greatest) {
  if (!is_array(c.at(0)))
    return Dynamic();
  // computed is the winning answer and best the value that produced it; comparisons use the first,
  // the caller gets the second. best stays undefined when no answer qualifies.
  Dynamic best, computed;
  bool any = false;
  SELVOR_TRY(each(c, spec, [&](Entry &e, Dynamic r) {
    if (r.is_unit() || is_js_null(r))
      return true;
    // The first candidate has nothing to be compared with, so it only has to be other than NaN; a
    // NaN taken here would make every later comparison false. The comparisons are strict, so the
    // earlier of two equal answers stays.
    const bool better =
        !any ? !is_nan_value(r) : (greatest ? js_greater(r, computed) : js_less(r, computed));
    if (better) {
      computed = std::move(r);
      best = std::move(e.value);
      any = true;
    }
    return true;
  }));
  return best;
}
JsResult max(const LodashCall &c) { return extreme(c, Dynamic(), true); }
JsResult max_by(const LodashCall &c) { return extreme(c, c.at(1), true); }
JsResult min(const LodashCall &c) { return extreme(c, Dynamic(), false); }
JsResult min_by(const LodashCall &c) { return extreme(c, c.at(1), false); }

JsResult includes(const LodashCall &c) {
  const Dynamic &coll = c.at(0);
  if (coll.is_string())
    return Dynamic::from_bool(coll.as_string().view().find(js_string_of(c.at(1))) !=
                              std::string_view::npos);
  Array values = collection_values(coll);
  double from = c.at(2).is_unit() ? 0 : to_integer(c.at(2));
  // A negative start counts from the end and stops at 0: with five values, -2 starts at index 3
  // and -9 at index 0.
  if (from < 0)
    from = std::max(0.0, static_cast<double>(values.size()) + from);
  for (std::size_t i = static_cast<std::size_t>(from); i < values.size(); ++i)
    if (same_value_zero(values[i], c.at(1)))
      return Dynamic::from_bool(true);
  return Dynamic::from_bool(false);
}

// Packs eight bytes from the system's random source into one word, the first byte ending up
// highest.
std::uint64_t random_word() {
  std::array<std::uint8_t, 8> bytes{};
  system_random_fill(bytes);
  std::uint64_t n = 0;
  for (std::uint8_t b : bytes)
    n = n << 8 | b;
  return n;
}

JsResult sample(const LodashCall &c) {
  Array values = collection_values(c.at(0));
  // Must come before the remainder below, which would otherwise divide by zero.
  if (values.empty())
    return Dynamic();
  return std::move(values[random_word() % values.size()]);
}

JsResult shuffle(const LodashCall &c) {
  // A Fisher-Yates shuffle on a local array: working down from the end, position i - 1 swaps with
  // one of positions 0 to i - 1, itself included. Arrays of zero or one value skip the loop.
  Array values = collection_values(c.at(0));
  for (std::size_t i = values.size(); i > 1; --i)
    std::swap(values[i - 1], values[random_word() % i]);
  return collections_array(std::move(values));
}

// Values become keys as text. When two entries share a value the later one wins: {a: 1, b: 1}
// gives {"1": "b"}.
JsResult invert(const LodashCall &c) {
  ScriptMap out;
  for (Entry &e : collection_entries(c.at(0)))
    out.set(scrivel::ImmutableString(js_string_of(e.value)), Dynamic::from_text(key_text(e.key)));
  return map(std::move(out));
}

// pickBy and omitBy: the predicate sees (value, key).
JsResult pick_by(const LodashCall &c, bool keep) {
  // The result is a map even for an array, whose indexes become text keys.
  ScriptMap out;
  Iteratee it(c.ctx, c.at(1));
  for (Entry &e : collection_entries(c.at(0))) {
    const std::string key = key_text(e.key);
    // A function is called directly because Iteratee would also pass the collection. It gets a
    // clone of the value, as the entry's own is still to be stored if it passes.
    auto r = SELVOR_TRY(c.at(1).is(Kind::fn_ptr) ? [&] {
      std::vector<Dynamic> args;
      args.push_back(e.value.clone());
      args.push_back(Dynamic::from_text(key));
      return call_function(c.ctx, c.at(1), std::move(args));
    }()
                                      : it(e.value));
    if (js_truthy_value(r) == keep)
      out.set(scrivel::ImmutableString(key), std::move(e.value));
  }
  return map(std::move(out));
}
JsResult pick_by_fn(const LodashCall &c) { return pick_by(c, true); }
JsResult omit_by_fn(const LodashCall &c) { return pick_by(c, false); }

JsResult map_values(const LodashCall &c) {
  ScriptMap out;
  Iteratee it(c.ctx, c.at(1));
  for (Entry &e : collection_entries(c.at(0))) {
    // The iteratee sees the key as the same text under which its answer is stored, so an array
    // index arrives as "0" and not 0.
    const std::string key = key_text(e.key);
    auto r = SELVOR_TRY(it(e.value, Dynamic::from_text(key), c.at(0)));
    out.set(scrivel::ImmutableString(key), std::move(r));
  }
  return map(std::move(out));
}

// Values stay and keys come from the answers. When two answers have the same text the later entry
// replaces the earlier: {a: 1, b: 2} with "x" for both gives {x: 2}.
JsResult map_keys(const LodashCall &c) {
  ScriptMap out;
  Iteratee it(c.ctx, c.at(1));
  for (Entry &e : collection_entries(c.at(0))) {
    auto r = SELVOR_TRY(it(e.value, Dynamic::from_text(key_text(e.key)), c.at(0)));
    out.set(scrivel::ImmutableString(key_text(r)), std::move(e.value));
  }
  return map(std::move(out));
}

// Keys are written as text, so ["p"] gives [["0", "p"]].
JsResult to_pairs(const LodashCall &c) {
  Array out;
  for (Entry &e : collection_entries(c.at(0))) {
    Array pair;
    pair.push_back(Dynamic::from_text(key_text(e.key)));
    pair.push_back(std::move(e.value));
    out.push_back(collections_array(std::move(pair)));
  }
  return collections_array(std::move(out));
}

JsResult from_pairs(const LodashCall &c) {
  ScriptMap out;
  if (const Array *pairs = array_of(c.at(0)))
    for (const Dynamic &p : *pairs) {
      Array pair = collection_values(p);
      // Only an array or a string can serve as a pair: "ab" gives key "a" with value "b". Anything
      // else is treated as empty, which stores undefined under the text of an undefined key. A
      // missing second part likewise gives undefined.
      if (!is_array(p) && !read_through(p).is_string())
        pair.clear();
      Dynamic value = pair.size() > 1 ? std::move(pair[1]) : Dynamic();
      out.set(scrivel::ImmutableString(key_text(pair.empty() ? Dynamic() : std::move(pair[0]))),
              std::move(value));
    }
  return map(std::move(out));
}

JsResult zip_object(const LodashCall &c) {
  ScriptMap out;
  // The keys set the length of the result. Missing values become undefined and surplus ones are
  // ignored: ["a", "b"] with [1] gives a as 1 and b as undefined. If values is not an array, every
  // key gets undefined.
  const Array *values = array_of(c.at(1));
  if (const Array *keys = array_of(c.at(0)))
    for (std::size_t i = 0; i < keys->size(); ++i)
      out.set(scrivel::ImmutableString(key_text((*keys)[i])),
              values && i < values->size() ? read_through((*values)[i]).clone() : Dynamic());
  return map(std::move(out));
}

JsResult is_match_fn(const LodashCall &c) { return Dynamic::from_bool(is_match(c.at(0), c.at(1))); }

// mergeWith's defaults customizer: only missing and undefined keys take the source's value,
// objects on both sides are merged the same way.
void defaults_into(Dynamic &target, const Dynamic &source) {
  const Dynamic &s = read_through(source);
  // A shared target is replaced by its own clone before anything is written, so the filled-in
  // defaults do not show up for others holding the shared value.
  if (target.is_shared())
    target = read_through(target).clone();
  // Fills by key and recurses where both sides hold objects: {a: {x: 1}} with {a: {x: 9, y: 2}}
  // gives {a: {x: 1, y: 2}}. A null in the target is not undefined and stays. When one side is a
  // map and the other an array, neither branch applies and the target is unchanged.
  if (target.is(Kind::map) && s.is(Kind::map)) {
    for (const auto &e : s.as_map().entries()) {
      if (is_marker_key(e.key.view()))
        continue;
      Dynamic *slot = target.as_map().find(e.key.view());
      if (!slot || read_through(*slot).is_unit())
        target.as_map().set(e.key, read_through(e.value).clone());
      else if (is_object_like(*slot) && is_object_like(e.value))
        defaults_into(*slot, e.value);
    }
  } else if (target.is(Kind::array) && s.is(Kind::array)) {
    Array &t = target.as_array();
    const Array &src = s.as_array();
    // Arrays are filled by position: [1, undefined] with [9, 8, 7] gives [1, 8, 7]. As i grows by
    // one, an append past the end lands exactly at index i.
    for (std::size_t i = 0; i < src.size(); ++i) {
      if (i >= t.size())
        t.push_back(read_through(src[i]).clone());
      else if (read_through(t[i]).is_unit())
        t[i] = read_through(src[i]).clone();
      else if (is_object_like(t[i]) && is_object_like(src[i]))
        defaults_into(t[i], src[i]);
    }
  }
}

JsResult defaults_deep(const LodashCall &c) {
  Dynamic out = c.copy(0);
  // Gives the sources something to fill when the target is undefined or null.
  if (out.is_unit() || is_js_null(out))
    out = map({});
  // Sources apply from left to right and each fills only what is still undefined, so an earlier
  // source wins over a later one.
  for (std::size_t i = 1; i < c.count(); ++i)
    defaults_into(out, c.at(i));
  return out;
}

#undef SELVOR_TRY_EACH

// Aliases share a body: each with forEach, and entries with toPairs.
const LodashEntry lodash_collections_entries[] = {
    {"map", map_fn},
    {"flatMap", flat_map},
    {"filter", filter},
    {"reject", reject},
    {"find", find},
    {"findLast", find_last},
    {"findIndex", find_index},
    {"findLastIndex", find_last_index},
    {"some", some},
    {"every", every},
    {"forEach", for_each},
    {"each", for_each},
    {"reduce", reduce},
    {"times", times},
    {"groupBy", group_by},
    {"keyBy", key_by},
    {"countBy", count_by},
    {"partition", partition},
    {"uniqBy", uniq_by},
    {"sortBy", sort_by},
    {"orderBy", order_by},
    {"sum", sum},
    {"sumBy", sum_by},
    {"mean", mean},
    {"meanBy", mean_by},
    {"max", max},
    {"maxBy", max_by},
    {"min", min},
    {"minBy", min_by},
    {"includes", includes},
    {"sample", sample},
    {"shuffle", shuffle},
    {"invert", invert},
    {"pickBy", pick_by_fn},
    {"omitBy", omit_by_fn},
    {"mapValues", map_values},
    {"mapKeys", map_keys},
    {"toPairs", to_pairs},
    {"entries", to_pairs},
    {"fromPairs", from_pairs},
    {"zipObject", zip_object},
    {"isMatch", is_match_fn},
    {"defaultsDeep", defaults_deep},
};

} // namespace

// The span points into a table that lives as long as the program, so callers may keep it.
std::span<const LodashEntry> lodash_collection_entries() { return lodash_collections_entries; }

} // namespace selvor::script::lodash
