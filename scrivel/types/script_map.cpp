#include "scrivel/types/script_map.h"

#include "scrivel/types/keyed_hasher.h"

namespace scrivel {

namespace {
constexpr std::size_t linear_limit = 8;
}

std::uint64_t map_key_hash(std::string_view key) noexcept {
  KeyedHasher h;
  h.write_text(key);
  return h.finish();
}

ScriptMap ScriptMap::clone() const {
  ScriptMap m;
  m.entries_.reserve(entries_.size());
  for (const Entry &e : entries_)
    m.entries_.push_back(Entry{e.key, e.value.clone(), e.hash});
  m.index_ = index_;
  m.lazy_ = lazy_;
  return m;
}

std::int64_t ScriptMap::find_index(std::string_view key, std::uint64_t hash) const noexcept {
  if (index_.empty()) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].hash == hash && entries_[i].key.view() == key)
        return static_cast<std::int64_t>(i);
    return -1;
  }
  std::size_t mask = index_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    std::uint32_t at = index_[slot];
    if (at == 0)
      return -1;
    const Entry &e = entries_[at - 1];
    if (e.hash == hash && e.key.view() == key)
      return at - 1;
  }
}

void ScriptMap::rebuild_index() {
  if (entries_.size() <= linear_limit) {
    index_.clear();
    return;
  }
  std::size_t cap = 16;
  while (cap < entries_.size() * 2)
    cap *= 2;
  index_.assign(cap, 0);
  std::size_t mask = cap - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (index_[slot] != 0)
      slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

void ScriptMap::make_ready(Dynamic &slot) noexcept {
  Dynamic *v = slot.is_shared() ? &slot.as_shared().value : &slot;
  if (!v->is(Kind::host))
    return;
  const auto *lazy = dynamic_cast<const LazyValue *>(&v->as_host());
  if (!lazy)
    return;
  try {
    *v = lazy->make();
  } catch (...) {
    // Out of memory while making it: the entry reads as unit rather than as the stand-in.
    *v = Dynamic();
  }
}

void ScriptMap::make_all_ready() noexcept {
  for (Entry &e : entries_)
    make_ready(e.value);
  lazy_ = false;
}

Dynamic *ScriptMap::find_value(std::string_view key) noexcept {
  std::int64_t i = find_index(key, map_key_hash(key));
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

Dynamic &ScriptMap::set(ImmutableString key, Dynamic value) {
  std::uint64_t hash = map_key_hash(key.view());
  std::int64_t i = find_index(key.view(), hash);
  if (i >= 0) {
    Dynamic &slot = entries_[static_cast<std::size_t>(i)].value;
    slot = std::move(value);
    return slot;
  }
  entries_.push_back(Entry{std::move(key), std::move(value), hash});
  if (entries_.size() > linear_limit && entries_.size() * 2 > index_.size())
    rebuild_index();
  else if (!index_.empty()) {
    std::size_t mask = index_.size() - 1;
    std::size_t slot = hash & mask;
    while (index_[slot] != 0)
      slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(entries_.size());
  }
  return entries_.back().value;
}

Dynamic &ScriptMap::get_or_insert(const ImmutableString &key) {
  if (Dynamic *found = find(key.view()))
    return *found;
  return set(key, Dynamic());
}

bool ScriptMap::remove(std::string_view key) {
  std::int64_t i = find_index(key, map_key_hash(key));
  if (i < 0)
    return false;
  entries_.erase(entries_.begin() + i);
  rebuild_index();
  return true;
}

void ScriptMap::clear() {
  entries_.clear();
  index_.clear();
}

} // namespace scrivel
