// Map objects: arrays of [key, value] entries marked with js_map_tag. get and set are
// registered on arrays over the array package's own, which an array that is no Map keeps.
// Not a script map of texts: a Map's keys keep their type (get(1) after set(1) finds it and
// "1" is another key), and an item that is no entry throws as JavaScript's Map does.
#include "script/js/js_map.h"

#include "base/try.h"
#include "script/js/js_key_index.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/packages/array_fns.h"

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

Dynamic entry_of(const Dynamic &key, const Dynamic &value) {
  Array pair;
  pair.push_back(the_object(key));
  pair.push_back(the_object(value));
  return Dynamic::from_array(std::move(pair));
}

// An entry a script overwrote through an index (m[0] = x) is no [key, value] pair: it reads as
// undefined for both rather than as memory it does not have.
const Dynamic &entry_part(const Dynamic &entry, std::size_t i) noexcept {
  static const Dynamic none;
  const Dynamic &e = read_through(entry);
  return e.is(Kind::array) && e.as_array().size() == 2 ? e.as_array()[i] : none;
}

// Adds the entry, or gives an existing key its new value where it stands.
void put(Dynamic &map, const Dynamic &key, const Dynamic &value) {
  Array &entries = map.as_array();
  const std::size_t at = js_keyed_find(map, key);
  if (at < entries.size()) {
    Dynamic &entry = write_through(entries[at]);
    if (entry.is(Kind::array) && entry.as_array().size() == 2)
      entry.as_array()[1] = the_object(value);
    else
      entries[at] = entry_of(key, value);
    return;
  }
  entries.push_back(entry_of(key, value));
  js_keyed_pushed(map);
  scrivel::note_array_push(entries);
}

NativeResult f_map_from(const CallContext &ctx, CallArgs a) {
  Dynamic out = Dynamic::from_array({});
  out.set_tag(js_map_tag);
  if (!is_js_nullish(*a[0])) {
    const auto items = SELVOR_TRY(js_iterate_to_array(ctx, *a[0]));
    for (const Dynamic &item : items) {
      const Dynamic &pair = read_through(item);
      if (!pair.is(Kind::array) && !pair.is(Kind::map))
        return std::unexpected(js_error("TypeError: Iterator value " + script_value_to_text(pair) +
                                        " is not an entry object"));
      const Dynamic none;
      const Array *p = pair.is(Kind::array) ? &pair.as_array() : nullptr;
      put(out, p && !p->empty() ? (*p)[0] : none, p && p->size() > 1 ? (*p)[1] : none);
    }
  }
  return out;
}

// An array that is no Map answers get(index) as the array package does.
NativeResult f_get(const CallContext &ctx, CallArgs a) {
  const Dynamic &map = read_through(*a[0]);
  if (map.tag() != js_map_tag) {
    if (a[1]->is_int())
      return scrivel::array_fns::get(ctx, a);
    return std::unexpected(js_error("TypeError: get is not a function"));
  }
  const Array &entries = map.as_array();
  const std::size_t at = js_keyed_find(map, *a[1]);
  return at < entries.size() ? js_map_value(entries[at]).clone() : Dynamic();
}

// set returns the Map itself, so that calls chain on the same object.
NativeResult f_set(const CallContext &ctx, CallArgs a) {
  Dynamic &map = write_through(*a[0]);
  if (map.tag() != js_map_tag) {
    if (!a[1]->is_int())
      return std::unexpected(js_error("TypeError: set is not a function"));
    Dynamic *opened[] = {&map, a[1], a[2]};
    return scrivel::array_fns::set(ctx, opened);
  }
  put(map, *a[1], *a[2]);
  return the_object(*a[0]);
}

const scrivel::NativeFnDesc map_table[] = {
    {"js_map_from", f_map_from, V, 1, {T::any}, T::array},
    {"get", f_get, M | P, 2, {T::array, T::integer}},
    {"get", f_get, M | P, 2, {T::array, T::any}},
    {"set", f_set, M | H, 3, {T::array, T::integer, T::any}},
    {"set", f_set, M | H, 3, {T::array, T::any, T::any}},
};

} // namespace

bool is_js_map(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is(Kind::array) && v.tag() == js_map_tag;
}

bool is_js_collection(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is(Kind::array) && (v.tag() == js_map_tag || v.tag() == js_set_tag);
}

const Dynamic &js_map_key(const Dynamic &entry) noexcept { return entry_part(entry, 0); }

const Dynamic &js_map_value(const Dynamic &entry) noexcept { return entry_part(entry, 1); }

Dynamic js_map_entry_copy(const Dynamic &entry) {
  return entry_of(js_map_key(entry), js_map_value(entry));
}

std::span<const scrivel::NativeFnDesc> js_map_functions() { return map_table; }

} // namespace selvor::script
