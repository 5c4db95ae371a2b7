#include "script/js/js_key_index.h"

#include "script/js/js_map.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "scrivel/types/tagged_array_release.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::Dynamic;

// Below this a scan is as fast as a hash and keeps nothing beside the array.
constexpr std::size_t indexed_from = 16;

struct KeyIndex {
  const Dynamic *data = nullptr;
  std::size_t count = 0;
  std::unordered_multimap<std::uint64_t, std::size_t> at;
};

// Arrays of every thread: a Map may go on another thread than the one that filled it. Each
// index is used only by the run that holds its collection.
struct Registry {
  std::mutex lock;
  std::unordered_map<const Array *, std::unique_ptr<KeyIndex>> indexes;
};

Registry &registry() {
  static auto *r = new Registry; // outlives every value released at exit
  return *r;
}

void forget(const Array *items) noexcept {
  Registry &r = registry();
  const std::scoped_lock hold(r.lock);
  r.indexes.erase(items);
}

const Dynamic &key_of(const Dynamic &collection, const Dynamic &item) {
  return collection.tag() == js_map_tag ? js_map_key(item) : item;
}

KeyIndex &slot_of(const Array &items) {
  Registry &r = registry();
  const std::scoped_lock hold(r.lock);
  static const bool hooked = (scrivel::set_tagged_array_release(forget), true);
  (void)hooked;
  auto &slot = r.indexes[&items];
  if (!slot)
    slot = std::make_unique<KeyIndex>();
  return *slot;
}

void note(KeyIndex &index, const Array &items) {
  index.data = items.data();
  index.count = items.size();
}

KeyIndex &current_index(const Dynamic &collection) {
  const Array &items = collection.as_array();
  KeyIndex &index = slot_of(items);
  if (index.data != items.data() || index.count != items.size()) {
    index.at.clear();
    index.at.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      index.at.emplace(js_same_value_zero_hash(key_of(collection, items[i])), i);
    note(index, items);
  }
  return index;
}

} // namespace

std::size_t js_keyed_find(const Dynamic &collection, const Dynamic &key) {
  const Array &items = collection.as_array();
  if (items.size() < indexed_from) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const Dynamic &item) {
      return js_same_value_zero(key_of(collection, item), key);
    });
    return static_cast<std::size_t>(it - items.begin());
  }
  const KeyIndex &index = current_index(collection);
  const auto [from, to] = index.at.equal_range(js_same_value_zero_hash(key));
  for (auto it = from; it != to; ++it)
    if (js_same_value_zero(key_of(collection, items[it->second]), key))
      return it->second;
  return items.size();
}

void js_keyed_pushed(const Dynamic &collection) {
  const Array &items = collection.as_array();
  if (items.size() < indexed_from)
    return;
  KeyIndex &index = slot_of(items);
  // The find before the push left the index current, unless the array was short then.
  if (index.count + 1 != items.size()) {
    current_index(collection);
    return;
  }
  index.at.emplace(js_same_value_zero_hash(key_of(collection, items.back())), items.size() - 1);
  note(index, items);
}

void js_keyed_erasing(const Dynamic &collection, std::size_t at) {
  const Array &items = collection.as_array();
  if (items.size() <= indexed_from)
    return;
  KeyIndex &index = current_index(collection);
  for (auto it = index.at.begin(); it != index.at.end();) {
    if (it->second == at) {
      it = index.at.erase(it);
      continue;
    }
    if (it->second > at)
      --it->second;
    ++it;
  }
  // What the array will be once the item is out; an erase keeps its storage.
  index.count = items.size() - 1;
}

} // namespace selvor::script
