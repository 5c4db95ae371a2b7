// Further lodash functions the translation sends through lodash_call (chunk, pick, merge...).
#include "base/try.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/lodash/lodash_support.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <cmath>

namespace selvor::script::lodash {

namespace {

using scrivel::Kind;
using scrivel::ScriptMap;

// Wraps a finished list as the value the functions below return; the list is moved in, not copied.
Dynamic objects_array(Array a) { return Dynamic::from_array(std::move(a)); }

// An omitted size means 1 and a negative one is raised to 0, which gives an empty list, as does a
// first argument that isn't an array. Five elements with size 2 start parts at 0, 2 and 4, so the
// last part holds one element.
JsResult chunk(const LodashCall &c) {
  const double size = c.at(1).is_unit() ? 1 : std::max(to_integer(c.at(1)), 0.0);
  Array out;
  const Array *a = array_of(c.at(0));
  if (!a || size < 1)
    return objects_array(std::move(out));
  // The cap keeps an infinite size convertible to an integer and i + n from wrapping round; with n
  // that large the first part takes the whole array.
  const auto n = static_cast<std::size_t>(std::min(size, 1e15));
  for (std::size_t i = 0; i < a->size(); i += n) {
    Array part;
    for (std::size_t j = i; j < a->size() && j < i + n; ++j)
      part.push_back(read_through((*a)[j]).clone());
    out.push_back(objects_array(std::move(part)));
  }
  return objects_array(std::move(out));
}

JsResult compact(const LodashCall &c) {
  Array out;
  if (const Array *a = array_of(c.at(0)))
    for (const Dynamic &e : *a)
      if (js_truthy_value(e))
        out.push_back(read_through(e).clone());
  return objects_array(std::move(out));
}

// Bounds the recursion of flattenDeep and merge. Past it flattening keeps a nested array as one
// element, and merging replaces the old value by a clone instead of descending.
constexpr int max_depth = 256;

// Depth counts the arrays that may still be opened. For [1, [2, [3]]] flatten starts each element
// at depth 1: 1 is pushed, [2, [3]] is opened at depth 0, and so 2 and [3] are pushed, the latter
// unopened.
void flatten_into(Array &out, const Dynamic &v, int depth) {
  if (const Array *a = array_of(v); a && depth > 0) {
    for (const Dynamic &e : *a)
      flatten_into(out, e, depth - 1);
    return;
  }
  out.push_back(read_through(v).clone());
}

JsResult flatten_to(const LodashCall &c, int depth) {
  Array out;
  if (const Array *a = array_of(c.at(0)))
    for (const Dynamic &e : *a)
      flatten_into(out, e, depth);
  return objects_array(std::move(out));
}
JsResult flatten(const LodashCall &c) { return flatten_to(c, 1); }
JsResult flatten_deep(const LodashCall &c) { return flatten_to(c, max_depth); }

// Keeps the first of equal elements, in their old order. Each element is compared with the results
// so far, so the time grows with the square of the length when few repeat.
JsResult uniq(const LodashCall &c) {
  Array out;
  if (const Array *a = array_of(c.at(0)))
    for (const Dynamic &e : *a) {
      bool seen = false;
      for (const Dynamic &k : out)
        seen = seen || same_value_zero(k, e);
      if (!seen)
        out.push_back(read_through(e).clone());
    }
  return objects_array(std::move(out));
}

// The paths of pick and omit: every argument after the object, arrays one level deep.
Array path_list(const LodashCall &c) {
  Array out;
  for (std::size_t i = 1; i < c.count(); ++i) {
    if (const Array *a = array_of(c.at(i)))
      for (const Dynamic &e : *a)
        out.push_back(read_through(e).clone());
    else
      out.push_back(c.copy(i));
  }
  return out;
}

// Builds a new object from the paths found in the source, so a nested path brings its containers
// along: picking "a.b" from {a: {b: 1, c: 2}} gives {a: {b: 1}}.
JsResult pick(const LodashCall &c) {
  ScriptMap out;
  Dynamic result = Dynamic::from_map(std::move(out));
  for (const Dynamic &p : path_list(c)) {
    const std::vector<std::string> path = cast_path(p, c.at(0));
    // hasIn: every step holds the next key.
    Dynamic current = c.copy(0);
    bool present = !path.empty();
    for (const std::string &key : path) {
      // The key is tested before it is read, because a missing path has to be skipped, while a key
      // that is present but undefined is still copied.
      if (current.is_unit() || is_js_null(current) || !has_own(current, key)) {
        present = false;
        break;
      }
      auto next = SELVOR_TRY(property(c.ctx, current, key));
      current = std::move(next);
    }
    if (!present)
      continue;
    // The partial result moves into the call and comes back as its answer, so it must be
    // reassigned before the next path. If the call fails, the error leaves pick at once and the
    // emptied result isn't used.
    Array args;
    args.push_back(std::move(result));
    args.push_back(p.clone());
    args.push_back(std::move(current));
    auto set = SELVOR_TRY(lodash_call_by_name(c.ctx, "set", std::move(args)));
    result = std::move(set);
  }
  return result;
}

// Works on a copy of the object; anything but a map or an array gives an empty object.
JsResult omit(const LodashCall &c) {
  Dynamic result = c.copy(0);
  if (!result.is(Kind::map) && !result.is(Kind::array))
    return Dynamic::from_map({});
  // An array turns into an object keyed by its indexes as text before anything is removed, so [7,
  // 8] without "0" gives {"1": 8}.
  if (result.is(Kind::array)) {
    ScriptMap m;
    for (Entry &e : collection_entries(result))
      m.set(scrivel::ImmutableString(key_text(e.key)), std::move(e.value));
    result = Dynamic::from_map(std::move(m));
  }
  // Each removal starts from the answer of the one before, so the paths add up.
  for (const Dynamic &p : path_list(c)) {
    Array args;
    args.push_back(std::move(result));
    args.push_back(p.clone());
    auto r = SELVOR_TRY(lodash_call_by_name(c.ctx, "unsetCopy", std::move(args)));
    result = std::move(r);
  }
  return result;
}

// baseMerge: objects and arrays merge key by key, a source's undefined never overwrites.
void merge_into(Dynamic &target, const Dynamic &source, int depth) {
  const Dynamic &s = read_through(source);
  // A shared target is swapped for a clone of its own before the writes below. Nested slots get
  // the same treatment, since each recursive call starts here.
  if (target.is_shared())
    target = read_through(target).clone();
  // Decides the fate of one key: slot is its current value in the target, or null when there is
  // none, and assign stores a new one. Two maps or two arrays merge in place; other containers
  // replace what was there. An undefined source value only fills a missing key: {a: 1} merged with
  // {a: undefined} keeps 1, while {} gains the key a.
  auto merge_value = [&](Dynamic *slot, const Dynamic &sv, auto &&assign) {
    const Dynamic &v = read_through(sv);
    if (v.is(Kind::map) || v.is(Kind::array)) {
      if (slot && depth > 0 &&
          ((v.is(Kind::map) && read_through(*slot).is(Kind::map)) ||
           (v.is(Kind::array) && read_through(*slot).is(Kind::array)))) {
        merge_into(*slot, v, depth - 1);
        return;
      }
      assign(v.clone());
    } else if (!v.is_unit() || !slot) {
      assign(v.clone());
    }
  };
  // A map also takes an array as source, with the indexes as its keys. An array target accepts
  // only an array, and other pairings leave the target as it is.
  if (target.is(Kind::map) && (s.is(Kind::map) || s.is(Kind::array))) {
    for (Entry &e : collection_entries(s)) {
      const std::string key = key_text(e.key);
      Dynamic *slot = target.as_map().find(key);
      merge_value(slot, e.value, [&](Dynamic v) {
        target.as_map().set(scrivel::ImmutableString(key), std::move(v));
      });
    }
  } else if (target.is(Kind::array) && s.is(Kind::array)) {
    Array &t = target.as_array();
    const Array &src = s.as_array();
    for (std::size_t i = 0; i < src.size(); ++i) {
      Dynamic *slot = i < t.size() ? &t[i] : nullptr;
      // The array grows only when slot is null, so a resize can't leave slot pointing at moved
      // elements. Elements beyond the source's end stay: [1, 2, 3] merged with [9] gives [9, 2,
      // 3].
      merge_value(slot, src[i], [&](Dynamic v) {
        if (i >= t.size())
          t.resize(i + 1);
        t[i] = std::move(v);
      });
    }
  }
}

// Sources are applied from left to right, so a later one wins over an earlier one. A first
// argument that is neither a map nor an array is returned unchanged.
JsResult merge(const LodashCall &c) {
  Dynamic out = c.copy(0);
  if (!out.is(Kind::map) && !out.is(Kind::array))
    return out;
  for (std::size_t i = 1; i < c.count(); ++i)
    merge_into(out, c.at(i), max_depth);
  return out;
}

JsResult is_equal_fn(const LodashCall &c) { return Dynamic::from_bool(is_equal(c.at(0), c.at(1))); }
JsResult clone_deep(const LodashCall &c) { return c.copy(0); }

// _.defaults: a key takes a source's value only while it is missing or undefined.
JsResult defaults(const LodashCall &c) {
  Dynamic out = c.copy(0);
  if (out.is_unit() || is_js_null(out))
    out = Dynamic::from_map({});
  if (!out.is(Kind::map))
    return out;
  for (std::size_t i = 1; i < c.count(); ++i)
    for (Entry &e : collection_entries(c.at(i))) {
      const std::string key = key_text(e.key);
      const Dynamic *slot = out.as_map().find(key);
      // A null value counts as set and stays. Once a source has filled a key with something
      // defined, later sources can't change it, so the leftmost wins.
      if (!slot || read_through(*slot).is_unit())
        out.as_map().set(scrivel::ImmutableString(key), std::move(e.value));
    }
  return out;
}

// An object literal's map: not a RegExp, a Date, a Map or Set, nor an instance of a class.
bool plain_object(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (!v.is(Kind::map) || is_js_date(v) || is_js_collection(v))
    return false;
  // These special objects are maps as well and are told apart by marker keys, so a literal holding
  // one of those keys doesn't count as plain.
  const ScriptMap &m = v.as_map();
  return !m.find("__js_type") && !m.find("__js_proto") && !m.find("__js_iterator") &&
         !m.find("__js_generator");
}

JsResult is_plain_object(const LodashCall &c) { return Dynamic::from_bool(plain_object(c.at(0))); }

// _.toArray: an array copied, a text's characters (whole code points), what a Map, a Set or an
// iterator yields, an object's values; nothing for anything else.
JsResult to_array(const LodashCall &c) {
  const Dynamic &v = read_through(c.at(0));
  if (const Array *a = array_of(v)) {
    Array out;
    for (const Dynamic &e : *a)
      out.push_back(read_through(e).clone());
    return objects_array(std::move(out));
  }
  if (v.is_string()) {
    Array out;
    const std::string_view text = v.as_string().view();
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      // The first byte of a UTF-8 sequence tells its length: 0x41 gives 1, 0xC3 gives 2, 0xE2
      // gives 3 and 0xF0 gives 4. A sequence cut short at the end is taken as far as it goes.
      const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      out.push_back(Dynamic::from_text(std::string(text.substr(i, n))));
      i += n;
    }
    return objects_array(std::move(out));
  }
  if (!v.is(Kind::map) || is_js_date(v) || is_js_null(v))
    return objects_array({});
  if (is_js_collection(v) || v.as_map().find("__js_iterator") ||
      v.as_map().find("__js_generator")) {
    Dynamic walked = v.clone();
    auto items = SELVOR_TRY(js_iterate_to_array(c.ctx, walked));
    return objects_array(std::move(items));
  }
  // An object with a length is array-like: its indexes up to the length.
  const Dynamic *length = v.as_map().find("length");
  const Dynamic *count = length ? &read_through(*length) : nullptr;
  // Only a whole length of 0 or more makes an object array-like; with -1 or 1.5 it falls through
  // to the list of its values. An infinite length passes this test, so the loop has its own cap.
  if (count && (count->is_int() || count->is_float()) &&
      std::trunc(js_number_of(*count)) == js_number_of(*count) && js_number_of(*count) >= 0) {
    const double n = js_number_of(*count);
    Array out;
    for (double i = 0; i < std::min(n, static_cast<double>(max_result_items)); ++i) {
      // An absent index yields undefined: {length: 3, "0": "a"} gives "a" and two undefined
      // elements.
      const Dynamic *item = v.as_map().find(std::to_string(static_cast<std::int64_t>(i)));
      out.push_back(item ? read_through(*item).clone() : Dynamic());
    }
    return objects_array(std::move(out));
  }
  return objects_array(collection_values(v));
}

// A number that is recognised as a date is left out.
JsResult is_number(const LodashCall &c) {
  const Dynamic &v = read_through(c.at(0));
  return Dynamic::from_bool((v.is_int() || v.is_float()) && !is_js_date(v));
}

// The keys come out as texts, array indexes included.
JsResult keys(const LodashCall &c) {
  Array out;
  for (const Entry &e : collection_entries(c.at(0)))
    out.push_back(Dynamic::from_text(key_text(e.key)));
  return objects_array(std::move(out));
}

const LodashEntry lodash_objects_entries[] = {
    {"isPlainObject", is_plain_object},
    {"toArray", to_array},
    {"keys", keys},
    {"isNumber", is_number},
    {"chunk", chunk},
    {"compact", compact},
    {"flatten", flatten},
    {"flattenDeep", flatten_deep},
    {"uniq", uniq},
    {"pick", pick},
    {"omit", omit},
    {"merge", merge},
    {"isEqual", is_equal_fn},
    {"cloneDeep", clone_deep},
    {"defaults", defaults},
};

} // namespace

std::span<const LodashEntry> lodash_object_entries() { return lodash_objects_entries; }

} // namespace selvor::script::lodash
