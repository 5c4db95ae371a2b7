/*
 * Gives script values the text, number, key and comparison behaviour that lodash functions rely
 * on. Arguments are looked at through read_through before their kind is tested, and results are
 * handed back as clones or newly built values. Paths flow from cast_path, which yields key texts,
 * into path_get, which reads them one by one with property. An Iteratee classifies its spec once
 * when built and then routes each call to call_function, is_match or path_get. is_match and
 * partial_equal call each other to descend into nested values, and failures travel as JsResult
 * errors.
 */
#include "script/lodash/lodash_support.h"

#include "base/try.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <cmath>
#include <limits>

namespace selvor::script::lodash {

using scrivel::Kind;
using scrivel::ScriptMap;

// The missing argument is a function-local static, so the returned reference outlives the call. A
// reference to a present argument lasts only as long as args is left unchanged.
const Dynamic &LodashCall::at(std::size_t i) const noexcept {
  static const Dynamic unit;
  return i < args.size() ? read_through(args[i]) : unit;
}

Dynamic LodashCall::copy(std::size_t i) const { return at(i).clone(); }

scrivel::EvalErrorPtr range_error(std::string_view text) {
  return js_error("RangeError: " + std::string(text));
}

// The empty text for unit and null applies to the value itself only. Elements of an array go
// through key_text, which leaves them to js_string_of.
std::string text_form(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_unit() || is_js_null(v))
    return "";
  return key_text(v);
}

std::string key_text(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // -0 == 0 holds, so only the sign bit tells them apart. This has to come before js_string_of,
  // because String(-0) in JavaScript is "0".
  if (v.is_float() && v.as_float() == 0 && std::signbit(v.as_float()))
    return "-0";
  if (const Array *a = array_of(v)) {
    // Inside an array only strings and arrays keep lodash's own rules; the rest is String().
    std::string out;
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i > 0)
        out += ',';
      const Dynamic &e = read_through((*a)[i]);
      // The condition groups as (array or float). Floats recurse to keep "-0" and arrays recurse
      // to flatten: [1, [2, -0.0]] gives "1,2,-0". An empty array gives "".
      out += array_of(e) || e.is_float() ? key_text(e) : js_string_of(e);
    }
    return out;
  }
  return js_string_of(v);
}

double to_number(const Dynamic &v) { return js_number_of(v); }

// The result is finite for any input: NaN becomes 0 and an infinity becomes the largest double of
// the same sign.
double to_finite(const Dynamic &v) {
  const double x = to_number(v);
  if (std::isnan(x))
    return 0;
  if (std::isinf(x))
    return std::copysign(std::numeric_limits<double>::max(), x);
  return x;
}

// Truncates toward zero, so -2.7 gives -2. The result can still be as large as the largest double,
// so a caller must bound it before casting to an integer type.
double to_integer(const Dynamic &v) { return std::trunc(to_finite(v)); }

Dynamic number(double x) { return js_number_value(x); }

bool is_array(const Dynamic &v) noexcept { return read_through(v).is(Kind::array); }

// The pointer is borrowed from the value and must not be kept past it; nullptr stands for any
// other kind.
const Array *array_of(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is(Kind::array) ? &v.as_array() : nullptr;
}

bool is_object_like(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is(Kind::map) || v.is(Kind::array) || v.is(Kind::fn_ptr) ||
         (v.is(Kind::host) && !is_js_null(v));
}

bool is_index_key(std::string_view key, std::uint64_t &index) noexcept {
  // Fifteen digits at most keep n below 10^15, so the sum cannot overflow. A leading zero is
  // refused because "01" is an ordinary property name in JavaScript, while "0" alone is an index.
  if (key.empty() || key.size() > 15 || (key.size() > 1 && key[0] == '0'))
    return false;
  std::uint64_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9')
      return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Written only on success; callers must test the return value before they use index.
  index = n;
  return true;
}

JsResult property(const scrivel::CallContext &ctx, const Dynamic &object, std::string_view key) {
  const Dynamic &v = read_through(object);
  std::uint64_t i = 0;
  if (v.is(Kind::array)) {
    const Array &a = v.as_array();
    if (key == "length")
      return Dynamic::from_int(static_cast<std::int64_t>(a.size()));
    // An index past the end and any other name both read as unit, not as an error.
    if (is_index_key(key, i))
      return i < a.size() ? a[i].clone() : Dynamic();
    return Dynamic();
  }
  if (v.is_string()) {
    // Positions count UTF-16 units, not bytes, as in JavaScript. A character outside the basic
    // plane therefore adds 2 to length, and an index picks one half of it.
    const std::u16string s = utf16_of(v.as_string().view());
    if (key == "length")
      return Dynamic::from_int(static_cast<std::int64_t>(s.size()));
    if (is_index_key(key, i) && i < s.size())
      return Dynamic::from_text(utf8_of(s.substr(i, 1)));
    return Dynamic();
  }
  if (v.is(Kind::map)) {
    // The map's own entry wins over whatever js_get_property would supply. Marker keys skip this
    // lookup, and they and absent keys fall through to the call below.
    if (!is_marker_key(key))
      if (const Dynamic *found = v.as_map().find(key))
        return read_through(*found).clone();
    return js_get_property(ctx, v, key);
  }
  if (v.is(Kind::host) && !is_js_null(v))
    return js_get_property(ctx, v, key);
  return Dynamic();
}

bool has_own(const Dynamic &object, std::string_view key) {
  const Dynamic &v = read_through(object);
  std::uint64_t i = 0;
  // Marker keys are reported as absent even when the map stores them, which matches property's
  // refusal to read them directly.
  if (v.is(Kind::map))
    return !is_marker_key(key) && v.as_map().find(key) != nullptr;
  if (v.is(Kind::array))
    return key == "length" || (is_index_key(key, i) && i < v.as_array().size());
  if (v.is_string())
    return key == "length" || (is_index_key(key, i) && i < utf16_of(v.as_string().view()).size());
  // Host objects end here too, so has_own is false for members that property may be able to read.
  return false;
}

// Keys are integers for arrays and strings but texts for maps. Code that compares them with a key
// text must pass them through key_text first, as is_match does.
std::vector<Entry> collection_entries(const Dynamic &collection) {
  const Dynamic &v = read_through(collection);
  std::vector<Entry> out;
  if (v.is(Kind::array)) {
    const Array &a = v.as_array();
    out.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      out.push_back({Dynamic::from_int(static_cast<std::int64_t>(i)), read_through(a[i]).clone()});
  } else if (v.is(Kind::map)) {
    const ScriptMap &m = v.as_map();
    // The result of find is dereferenced untested, which relies on js_ordered_keys returning only
    // keys that this map holds.
    for (const std::string &key : js_ordered_keys(m))
      out.push_back({Dynamic::from_text(key), read_through(*m.find(key)).clone()});
  } else if (v.is_string()) {
    const std::u16string s = utf16_of(v.as_string().view());
    for (std::size_t i = 0; i < s.size(); ++i)
      out.push_back({Dynamic::from_int(static_cast<std::int64_t>(i)),
                     Dynamic::from_text(utf8_of(s.substr(i, 1)))});
  }
  return out;
}

Array collection_values(const Dynamic &collection) {
  Array out;
  // The temporary vector lives until the loop ends and nobody else sees it, so its values can be
  // moved out.
  for (Entry &e : collection_entries(collection))
    out.push_back(std::move(e.value));
  return out;
}

JsResult call_function(const scrivel::CallContext &ctx, const Dynamic &fn,
                       std::vector<Dynamic> args) {
  const Dynamic &f = read_through(fn);
  // The kind is tested first because as_fn_ptr is meant for function values only; anything else
  // becomes a TypeError result.
  if (!f.is(Kind::fn_ptr))
    return std::unexpected(js_error("TypeError: Expected a function"));
  return call_with_this(ctx, f.as_fn_ptr(), nullptr, std::move(args));
}

namespace {

// lodash's isKey: a text with no path syntax, or one the object holds as a key, is one key.
bool is_plain_key(std::string_view text, const Dynamic &object) {
  bool deep = false;
  for (std::size_t i = 0; i < text.size() && !deep; ++i) {
    if (text[i] == '.')
      deep = true;
    else if (text[i] == '[') {
      // A '[' counts as path syntax only if the next bracket of either sort is ']'. So "a[0]" is
      // deep, while "a[" remains one key.
      const std::size_t close = text.find_first_of("[]", i + 1);
      deep = close != std::string_view::npos && text[close] == ']';
    }
  }
  // The object is consulted only for deep texts: with {"a.b": 1}, the text "a.b" is one key, not
  // two.
  return !deep || has_own(object, text);
}

// lodash's stringToPath.
std::vector<std::string> string_to_path(std::string_view s) {
  // A scan from left to right that emits one segment per name or bracket group: "a[0].b" gives
  // "a", "0", "b".
  std::vector<std::string> out;
  // A leading '.' stands for an empty first key, so ".a" gives "" and "a". The loop below would
  // not add it, since no second separator follows.
  if (!s.empty() && s[0] == '.')
    out.emplace_back();
  auto empty_here = [&](std::size_t i) {
    auto sep = [&](std::size_t j) -> std::size_t {
      if (j < s.size() && s[j] == '.')
        return 1;
      if (j + 1 < s.size() && s[j] == '[' && s[j + 1] == ']')
        return 2;
      return 0;
    };
    // An empty key lies where a separator is followed by another one or by the end: "a..b" gives
    // "a", "", "b" and "a." gives "a", "". The pair "[]" counts as one separator of length 2.
    const std::size_t n = sep(i);
    return n > 0 && (i + n == s.size() || sep(i + n) > 0);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c != '.' && c != '[' && c != ']') {
      std::size_t j = i;
      while (j < s.size() && s[j] != '.' && s[j] != '[' && s[j] != ']')
        ++j;
      out.emplace_back(s.substr(i, j - i));
      i = j;
      continue;
    }
    if (c == '[') {
      // [-1.5] or ["quoted \" key"]
      std::size_t j = i + 1;
      if (j < s.size() && s[j] == '-')
        ++j;
      std::size_t digits = j;
      while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9')
        ++digits;
      // The point belongs to the number only when a digit follows it: "[1.5]" is the single key
      // "1.5", while "[1.]" fails the bracket test below and is split at the point.
      if (digits > j && digits < s.size() && s[digits] == '.') {
        std::size_t frac = digits + 1;
        while (frac < s.size() && s[frac] >= '0' && s[frac] <= '9')
          ++frac;
        if (frac > digits + 1)
          digits = frac;
      }
      if (digits > j && digits < s.size() && s[digits] == ']') {
        // The copy starts right after '[' and not at j, so a minus sign stays in the key.
        out.emplace_back(s.substr(i + 1, digits - i - 1));
        i = digits + 1;
        continue;
      }
      if (i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\'')) {
        const char quote = s[i + 1];
        std::string key;
        std::size_t k = i + 2;
        bool closed = false;
        while (k < s.size()) {
          // The backslash is dropped and the next character kept as it is, so an escaped quote
          // does not end the key.
          if (s[k] == '\\' && k + 1 < s.size()) {
            key += s[k + 1];
            k += 2;
          } else if (s[k] == quote) {
            // The quote must be directly followed by ']'. Otherwise the collected key is
            // discarded, '[' is passed over as a plain separator, and the quote becomes part of an
            // ordinary name.
            closed = k + 1 < s.size() && s[k + 1] == ']';
            break;
          } else {
            key += s[k++];
          }
        }
        if (closed) {
          out.push_back(std::move(key));
          i = k + 2;
          continue;
        }
      }
    }
    if (empty_here(i))
      out.emplace_back();
    ++i;
  }
  return out;
}

} // namespace

std::vector<std::string> cast_path(const Dynamic &path, const Dynamic &object) {
  const Dynamic &p = read_through(path);
  std::vector<std::string> out;
  // Each element of an array path is one key and is never split: ["a.b", "c"] has two segments,
  // the first with its dot.
  if (const Array *a = array_of(p)) {
    for (const Dynamic &e : *a)
      out.push_back(key_text(e));
    return out;
  }
  if (!p.is_string()) {
    out.push_back(key_text(p));
    return out;
  }
  const std::string_view text = p.as_string().view();
  if (is_plain_key(text, object)) {
    out.emplace_back(text);
    return out;
  }
  return string_to_path(text);
}

JsResult path_get(const scrivel::CallContext &ctx, const Dynamic &object,
                  const std::vector<std::string> &path) {
  // An empty path reads as unit, not as the object itself.
  if (path.empty())
    return Dynamic();
  Dynamic current = read_through(object).clone();
  for (const std::string &key : path) {
    // Tested before each read, so a unit or null met midway ends in unit instead of an error. A
    // null found under the last key is returned as null.
    if (current.is_unit() || is_js_null(current))
      return Dynamic();
    auto next = SELVOR_TRY(property(ctx, current, key));
    current = std::move(next);
  }
  return current;
}

bool same_value_zero(const Dynamic &av, const Dynamic &bv) {
  const Dynamic &a = read_through(av);
  const Dynamic &b = read_through(bv);
  // NaN equals itself here, unlike under ===, and so needs its own test before the general
  // comparison. It covers the two values themselves, not their contents.
  if (is_nan_value(a) && is_nan_value(b))
    return true;
  // Scripts copy objects, so an object's identity is its content.
  return script_values_deep_equal(a, b);
}

namespace {

bool strictly_comparable(const Dynamic &v) { return !is_object_like(v) && !is_nan_value(v); }

// baseIsEqual with the partial and unordered flags: every key and element of the source has
// its match in the object, which may hold more.
bool partial_equal(const Dynamic &object, const Dynamic &source) {
  const Dynamic &o = read_through(object);
  const Dynamic &s = read_through(source);
  if (strictly_comparable(s) || strictly_comparable(o))
    return same_value_zero(o, s) && (o.is_unit() == s.is_unit());
  if (s.is(Kind::array)) {
    if (!o.is(Kind::array))
      return false;
    const Array &src = s.as_array();
    const Array &obj = o.as_array();
    if (obj.size() < src.size())
      return false;
    // Marks object elements already paired off, so duplicates need their own partners: source [1,
    // 1] does not match [1, 2], because the second 1 finds index 0 taken. Order does not matter.
    std::vector<bool> used(obj.size(), false);
    for (const Dynamic &e : src) {
      bool found = false;
      for (std::size_t i = 0; i < obj.size() && !found; ++i)
        if (!used[i] && partial_equal(obj[i], e))
          used[i] = found = true;
      if (!found)
        return false;
    }
    return true;
  }
  if (s.is(Kind::map)) {
    if (!o.is(Kind::map))
      return false;
    return is_match(o, s);
  }
  return script_values_deep_equal(o, s);
}

} // namespace

bool is_match(const Dynamic &object, const Dynamic &source) {
  const Dynamic &s = read_through(source);
  const Dynamic &o = read_through(object);
  // Source kinds other than map, array and string leave this list empty, and an empty list matches
  // any object, unit and null included.
  std::vector<std::string> keys;
  if (s.is(Kind::map))
    keys = js_ordered_keys(s.as_map());
  else if (s.is(Kind::array) || s.is_string())
    for (Entry &e : collection_entries(s))
      keys.push_back(key_text(e.key));
  if (o.is_unit() || is_js_null(o))
    return keys.empty();
  for (const std::string &key : keys) {
    if (!has_own(o, key))
      return false;
    const Dynamic *sv = s.is(Kind::map) ? s.as_map().find(key) : nullptr;
    // sv may point at this local, so it has to live until partial_equal has run for the key.
    Dynamic element;
    if (!sv) {
      for (Entry &e : collection_entries(s))
        if (key_text(e.key) == key)
          element = std::move(e.value);
      sv = &element;
    }
    Dynamic ov;
    // has_own returned true above, so find cannot yield null here.
    if (o.is(Kind::map))
      ov = read_through(*o.as_map().find(key)).clone();
    else
      for (Entry &e : collection_entries(o))
        if (key_text(e.key) == key)
          ov = std::move(e.value);
    if (!partial_equal(ov, *sv))
      return false;
  }
  return true;
}

bool is_equal(const Dynamic &a, const Dynamic &b) { return same_value_zero(a, b); }

namespace {

// ToPrimitive for the relational operators: objects give their text.
Dynamic primitive(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (is_object_like(v) && !is_js_null(v))
    return Dynamic::from_text(js_string_of(v));
  return v.clone();
}

// a < b as JavaScript's abstract relational comparison; none when undefined (NaN).
std::optional<bool> less_than(const Dynamic &av, const Dynamic &bv) {
  // Two texts compare unit by unit, otherwise both become numbers: "10" is less than "9", but 10
  // is not less than "9". The UTF-16 conversion matters because UTF-8 byte order ranks surrogate
  // pairs differently.
  const Dynamic a = primitive(av);
  const Dynamic b = primitive(bv);
  if (a.is_string() && b.is_string())
    return utf16_of(a.as_string().view()) < utf16_of(b.as_string().view());
  const double x = js_number_of(a);
  const double y = js_number_of(b);
  if (std::isnan(x) || std::isnan(y))
    return std::nullopt;
  return x < y;
}

} // namespace

// An undefined comparison counts as false, so with NaN both js_greater and js_less are false.
// Neither may be replaced by the negation of the other.
bool js_greater(const Dynamic &a, const Dynamic &b) { return less_than(b, a).value_or(false); }
bool js_less(const Dynamic &a, const Dynamic &b) { return less_than(a, b).value_or(false); }

int compare_ascending(const Dynamic &value, const Dynamic &other) {
  const Dynamic &v = read_through(value);
  const Dynamic &o = read_through(other);
  if (js_strict_equal(v, o))
    return 0;
  // These flags put the special values last: ordinary values, then null, then unit, then NaN.
  // Sorting NaN, null, 3, unit ascending gives 3, null, unit, NaN.
  const bool v_defined = !v.is_unit(), v_null = is_js_null(v), v_reflexive = !is_nan_value(v);
  const bool o_defined = !o.is_unit(), o_null = is_js_null(o), o_reflexive = !is_nan_value(o);
  // The null guard stops null from being compared as 0. For 5 against null, js_greater would hold
  // and give 1; with the guard, the second condition returns -1 and null stays behind.
  if ((!o_null && js_greater(v, o)) || (v_null && o_defined && o_reflexive) ||
      (!v_defined && o_reflexive) || !v_reflexive)
    return 1;
  if ((!v_null && js_less(v, o)) || (o_null && v_defined && v_reflexive) ||
      (!o_defined && v_reflexive) || !o_reflexive)
    return -1;
  return 0;
}

// The context is kept by reference, so an Iteratee must not outlive it. Inside this class Kind
// means its own enum, which is why script kinds are written scrivel::Kind.
Iteratee::Iteratee(const scrivel::CallContext &ctx, const Dynamic &spec, bool array_is_path)
    : ctx_(ctx) {
  const Dynamic &s = read_through(spec);
  if (s.is_unit() || is_js_null(s)) {
    kind_ = Kind::identity;
  } else if (s.is(scrivel::Kind::fn_ptr)) {
    kind_ = Kind::call;
    spec_ = s.clone();
  } else if (const Array *a = array_of(s); a && array_is_path) {
    kind_ = Kind::property;
    // A single element is unwrapped so that its text can be split: ["a.b"] reads "a" then "b".
    // Longer arrays keep each element as one key.
    path_ = cast_path(a->size() == 1 ? (*a)[0] : s, Dynamic());
  } else if (a) {
    kind_ = Kind::matches_property;
    const Dynamic unit;
    // No object is known yet, so cast_path gets unit and a text with path syntax is split here. An
    // empty pair takes unit as its path, and without a second element expected_ remains unit.
    path_ = cast_path(a->empty() ? unit : (*a)[0], unit);
    if (a->size() > 1)
      expected_ = read_through((*a)[1]).clone();
  } else if (s.is(scrivel::Kind::map)) {
    kind_ = Kind::matches;
    spec_ = s.clone();
  } else {
    kind_ = Kind::property;
    path_ = cast_path(s, Dynamic());
  }
}

JsResult Iteratee::operator()(const Dynamic &value) const {
  return (*this)(value, Dynamic(), Dynamic());
}

JsResult Iteratee::operator()(const Dynamic &value, const Dynamic &key,
                              const Dynamic &collection) const {
  switch (kind_) {
  case Kind::identity:
    return read_through(value).clone();
  case Kind::call: {
    std::vector<Dynamic> args;
    // A function receives value, key and collection in this order; the one-argument form above
    // supplies unit for the last two.
    args.push_back(read_through(value).clone());
    args.push_back(read_through(key).clone());
    args.push_back(read_through(collection).clone());
    return call_function(ctx_, spec_, std::move(args));
  }
  case Kind::matches:
    return Dynamic::from_bool(is_match(value, spec_));
  case Kind::matches_property: {
    auto found = SELVOR_TRY(path_get(ctx_, value, path_));
    // A missing key and a key holding unit both read as unit. For a one-key path, has_own tells
    // them apart.
    if (found.is_unit() && expected_.is_unit())
      return Dynamic::from_bool(path_.size() == 1 && has_own(value, path_[0]));
    return Dynamic::from_bool(partial_equal(found, expected_));
  }
  case Kind::property:
    return path_get(ctx_, value, path_);
  }
  return Dynamic();
}

} // namespace selvor::script::lodash
