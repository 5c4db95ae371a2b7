/*
 * Reads, tests, writes and removes values deep inside objects and arrays. The path argument is
 * first turned into a list of keys by cast_path, which is then walked from the outermost container
 * inwards. Changes are made to a copy of the object that is handed back as the answer, so they
 * take effect only where the caller stores that answer. Reading goes through the script's property
 * access, and its errors are passed on instead of being taken for a missing value.
 */
#include "base/try.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/lodash/lodash_support.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <iterator>

namespace selvor::script::lodash {

namespace {

using scrivel::Kind;
using scrivel::ScriptMap;

// A null or undefined object gives the default, the third argument, before the path is looked at.
JsResult get(const LodashCall &c) {
  const Dynamic &object = c.at(0);
  if (object.is_unit() || is_js_null(object))
    return c.copy(2);
  const std::vector<std::string> path = cast_path(c.at(1), object);
  auto found = path_get(c.ctx, object, path);
  // An error or a found value ends here, null included; only undefined leads on to the default.
  if (!found || !found->is_unit())
    return found;
  // lodash finds what every object inherits (toString, valueOf...): a function the emulation
  // has no value for, and not the default.
  static constexpr std::string_view inherited[] = {
      "constructor",    "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
      "toLocaleString", "toString",       "valueOf"};
  // Only the last key matters here, and its parent has to exist: with key a missing, "a.toString"
  // still gives the default, but with an object at a it is an error.
  if (!path.empty() &&
      std::find(std::begin(inherited), std::end(inherited), path.back()) != std::end(inherited)) {
    const std::vector<std::string> prefix(path.begin(), path.end() - 1);
    // A path of one key has the object itself as parent.
    const Dynamic parent =
        prefix.empty() ? read_through(object).clone() : SELVOR_TRY(path_get(c.ctx, object, prefix));
    if (!parent.is_unit() && !is_js_null(parent))
      return std::unexpected(js_error("TypeError: _.get of the inherited " + path.back() +
                                      " is not supported in Selvor's scripts"));
  }
  return c.copy(2);
}

JsResult has(const LodashCall &c) {
  const std::vector<std::string> path = cast_path(c.at(1), c.at(0));
  Dynamic current = c.copy(0);
  for (const std::string &key : path) {
    // Tested before each read, so a key that is present with the value undefined counts as there.
    // An empty path gives false at the end.
    if (current.is_unit() || is_js_null(current) || !has_own(current, key))
      return Dynamic::from_bool(false);
    auto next = SELVOR_TRY(property(c.ctx, current, key));
    current = std::move(next);
  }
  return Dynamic::from_bool(!path.empty());
}

// Writes value at path[i..] into node, making the containers on the way as lodash's baseSet.
JsDone set_into(Dynamic &node, const std::vector<std::string> &path, std::size_t i, Dynamic value) {
  const std::string &key = path[i];
  // A write through one of these keys is dropped without an error, but containers made earlier on
  // the way remain: "a.__proto__.b" on an empty object leaves {a: {}}.
  if (key == "__proto__" || key == "constructor" || key == "prototype")
    return {};
  Dynamic *slot = nullptr;
  std::uint64_t index = 0;
  if (node.is(Kind::array)) {
    if (!is_index_key(key, index))
      return {};
    // Refused before the resize, so a huge index can't allocate. Below the limit the gap fills
    // with undefined: index 5 in an array of two makes six elements.
    if (index >= max_result_items)
      return std::unexpected(range_error("Invalid array length"));
    scrivel::Array &a = node.as_array();
    if (index >= a.size())
      a.resize(index + 1);
    slot = &a[index];
  } else if (node.is(Kind::map)) {
    slot = &node.as_map().get_or_insert(scrivel::ImmutableString(key));
  } else {
    return {};
  }
  if (i + 1 == path.size()) {
    *slot = std::move(value);
    return {};
  }
  // The nested value must be unshared before the next step writes into it.
  if (slot->is_shared())
    *slot = read_through(*slot).clone();
  // A value that can't hold keys is overwritten, and the key after it picks the container: for
  // "a.0.b" on an empty object, a becomes an array and its element 0 an object.
  if (!slot->is(Kind::map) && !slot->is(Kind::array)) {
    std::uint64_t next = 0;
    *slot = is_index_key(path[i + 1], next) ? Dynamic::from_array({}) : Dynamic::from_map({});
  }
  return set_into(*slot, path, i + 1, std::move(value));
}

JsResult set(const LodashCall &c) {
  Dynamic object = c.copy(0);
  if (!object.is(Kind::map) && !object.is(Kind::array))
    return object;
  const std::vector<std::string> path = cast_path(c.at(1), object);
  if (path.empty())
    return object;
  SELVOR_TRY(set_into(object, path, 0, c.copy(2)));
  return object;
}

// The changed copy, which a statement `_.unset(o, path)` writes back to o.
JsResult unset_copy(const LodashCall &c) {
  Dynamic object = c.copy(0);
  const std::vector<std::string> path = cast_path(c.at(1), object);
  // Points into the copy and moves down one key at a time, turning null at the first missing step;
  // unlike set, this walk makes no containers.
  Dynamic *node = &object;
  for (std::size_t i = 0; i + 1 < path.size() && node; ++i) {
    // The clone is stored in the same place, so node stays valid and the copy above it holds the
    // new value.
    if (node->is_shared())
      *node = read_through(*node).clone();
    std::uint64_t index = 0;
    if (node->is(Kind::map))
      node = node->as_map().find(path[i]);
    else if (node->is(Kind::array) && is_index_key(path[i], index) &&
             index < node->as_array().size())
      node = &node->as_array()[index];
    else
      node = nullptr;
  }
  // For a path of one key the loop didn't run and node is still the object itself.
  if (node && !path.empty()) {
    if (node->is_shared())
      *node = read_through(*node).clone();
    // A map loses the key, but an array keeps its length: removing "1" from [1, 2, 3] leaves [1,
    // undefined, 3].
    std::uint64_t index = 0;
    if (node->is(Kind::map))
      node->as_map().remove(path.back());
    else if (node->is(Kind::array) && is_index_key(path.back(), index) &&
             index < node->as_array().size())
      node->as_array()[index] = Dynamic();
  }
  return object;
}

// lodash's own answer: true (the object is changed where the statement writes it back).
JsResult unset(const LodashCall &) { return Dynamic::from_bool(true); }

// pick and omit call set and unsetCopy by these names, so renaming an entry here breaks them.
const LodashEntry lodash_paths_entries[] = {
    {"get", get}, {"unsetCopy", unset_copy}, {"has", has}, {"set", set}, {"unset", unset},
};

} // namespace

std::span<const LodashEntry> lodash_path_entries() { return lodash_paths_entries; }

} // namespace selvor::script::lodash
