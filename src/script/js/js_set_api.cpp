// Set objects: arrays marked with js_set_tag. The methods are registered on arrays; a plain
// array that is no Set answers as JavaScript's arrays do (keys, values, entries) or has no
// such method. has, delete, keys, values, entries and size serve Maps as well.
#include "script/js/js_set.h"

#include "base/try.h"
#include "script/js/js_key_index.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/lodash/lodash_support.h"
#include "script/native_flags.h"
#include "script/run/run_handles.h"
#include "scrivel/eval/data_sizes.h"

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
using native_flags::V;

scrivel::EvalErrorPtr not_a_function(std::string_view name) {
  return js_error("TypeError: " + std::string(name) + " is not a function");
}

Dynamic new_set(Array members) {
  Dynamic out = Dynamic::from_array(std::move(members));
  out.set_tag(js_set_tag);
  return out;
}

// Adds the member unless the Set holds it.
void add_member(Dynamic &set, const Dynamic &item) {
  Array &members = set.as_array();
  if (js_keyed_find(set, item) < members.size())
    return;
  members.push_back(the_object(item));
  js_keyed_pushed(set);
  scrivel::note_array_push(members);
}

NativeResult f_set_from(const CallContext &ctx, CallArgs a) {
  Dynamic out = new_set({});
  if (is_js_nullish(*a[0]))
    return out;
  const auto values = SELVOR_TRY(js_iterate_to_array(ctx, *a[0]));
  for (const auto &item : values)
    add_member(out, item);
  return out;
}

// add returns the Set itself, so that calls chain on the same object.
NativeResult f_add(const CallContext &, CallArgs a) {
  Dynamic &set = write_through(*a[0]);
  if (set.tag() != js_set_tag)
    return std::unexpected(not_a_function("add"));
  add_member(set, *a[1]);
  return the_object(*a[0]);
}

NativeResult f_has(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (!is_js_collection(v)) {
    // In a native script has(list, "[0]") is the path look-up of the script API, which this
    // registration's array kind would otherwise take; only JavaScript's array.has is none.
    if (!run_handles(ctx).js_reads() && read_through(*a[1]).is_string()) {
      Array args;
      args.push_back(v.clone());
      args.push_back(read_through(*a[1]).clone());
      return lodash::lodash_call_by_name(ctx, "has", std::move(args));
    }
    return std::unexpected(not_a_function("has"));
  }
  return Dynamic::from_bool(js_keyed_find(v, *a[1]) < v.as_array().size());
}

NativeResult f_delete(const CallContext &, CallArgs a) {
  Dynamic &v = write_through(*a[0]);
  if (!is_js_collection(v))
    return std::unexpected(not_a_function("delete"));
  const std::size_t at = js_keyed_find(v, *a[1]);
  Array &items = v.as_array();
  if (at == items.size())
    return Dynamic::from_bool(false);
  js_keyed_erasing(v, at);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
  return Dynamic::from_bool(true);
}

// keys and values of a Set are its members; of a Map, its keys or values; of an array, its
// indexes and its items.
Array members_or_indexes(const Dynamic &v, bool indexes) {
  const Array &items = v.as_array();
  Array out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (v.tag() == js_map_tag)
      out.push_back(the_object(indexes ? js_map_key(items[i]) : js_map_value(items[i])));
    else
      out.push_back(indexes && v.tag() != js_set_tag
                        ? Dynamic::from_int(static_cast<std::int64_t>(i))
                        : items[i].clone());
  return out;
}

// What the console calls the iterator of keys or values, and of entries.
std::string_view iterator_kind(const Dynamic &v, bool entries) {
  if (v.tag() == js_map_tag)
    return entries ? "Map Entries" : "Map Iterator";
  if (v.tag() == js_set_tag)
    return entries ? "Set Entries" : "Set Iterator";
  return "Array Iterator";
}

NativeResult f_values(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  return js_iterator_of(members_or_indexes(v, false), iterator_kind(v, false));
}

NativeResult f_keys(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  return js_iterator_of(members_or_indexes(v, true), iterator_kind(v, false));
}

// [member, member] for a Set, [key, value] for a Map, [index, item] for an array.
NativeResult f_entries(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  const Array &items = v.as_array();
  Array out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (v.tag() == js_map_tag) {
      out.push_back(js_map_entry_copy(items[i]));
      continue;
    }
    Array pair;
    pair.push_back(v.tag() == js_set_tag ? items[i].clone()
                                         : Dynamic::from_int(static_cast<std::int64_t>(i)));
    pair.push_back(items[i].clone());
    out.push_back(Dynamic::from_array(std::move(pair)));
  }
  return js_iterator_of(std::move(out), iterator_kind(v, true));
}

NativeResult f_size(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (!is_js_collection(v))
    return Dynamic();
  return Dynamic::from_int(static_cast<std::int64_t>(v.as_array().size()));
}

// size has only a getter: a script that assigns it is ignored, as sloppy-mode JavaScript
// does; a plain array keeps the engine's refusal.
NativeResult f_set_size(const CallContext &, CallArgs a) {
  if (is_js_collection(*a[0]))
    return Dynamic();
  return std::unexpected(scrivel::EvalError::with_text(
      scrivel::ErrorKind::ErrorDotExpr,
      "No writable property 'size' - a setter is not registered for type 'array' to handle '" +
          scrivel::friendly_type_name(read_through(*a[1]).type_name()) + "'"));
}

const scrivel::NativeFnDesc set_table[] = {
    {"js_set_from", f_set_from, V, 1, {T::any}, T::array},
    {"add", f_add, M | H, 2, {T::array, T::any}},
    {"has", f_has, 0, 2, {T::array, T::any}, T::boolean},
    {"delete", f_delete, M, 2, {T::array, T::any}, T::boolean},
    {"values", f_values, 0, 1, {T::array}, T::map},
    {"keys", f_keys, 0, 1, {T::array}, T::map},
    {"entries", f_entries, 0, 1, {T::array}, T::map},
    {"get$size", f_size, 0, 1, {T::array}},
    {"set$size", f_set_size, M, 2, {T::array, T::any}},
};

} // namespace

bool is_js_set(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is(Kind::array) && v.tag() == js_set_tag;
}

bool js_same_value_zero(const Dynamic &a, const Dynamic &b) {
  return js_strict_equal(a, b) || (is_nan_value(a) && is_nan_value(b));
}

std::span<const scrivel::NativeFnDesc> js_set_functions() { return set_table; }

} // namespace selvor::script
