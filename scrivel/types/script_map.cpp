/*
 * Keeps entries in insertion order in one vector and, once there are more than eight, finds them
 * through a table of positions instead of comparing every key. Lookup, replacement and removal
 * start at find_index, which chooses the method by whether index_size_ is zero. Whatever changes
 * the entries must bring the index into step before the next lookup: set fills a slot or grows the
 * table, remove rebuilds it and clear drops it. Values not made yet are replaced in place by
 * make_ready.
 */
#include "scrivel/types/script_map.h"

#include "scrivel/types/keyed_hasher.h"

#include <algorithm>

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
    m.entries_.push_back(Entry{e.key, e.value.clone()});
  if (index_size_ != 0) {
    m.index_ = std::make_unique_for_overwrite<std::uint64_t[]>(index_size_);
    std::copy_n(index_.get(), index_size_, m.index_.get());
    m.index_size_ = index_size_;
  }
  // A cloned entry may still hold a LazyValue, so the copy has to check on its own reads.
  m.lazy_ = lazy_;
  return m;
}

std::int64_t ScriptMap::find_index(std::string_view key, std::uint64_t hash) const noexcept {
  if (index_size_ == 0) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].key.view() == key)
        return static_cast<std::int64_t>(i);
    return -1;
  }
  const auto hash32 = static_cast<std::uint32_t>(hash);
  std::size_t mask = index_size_ - 1;
  // The probe ends for a missing key because set keeps at least half of the slots empty.
  for (std::size_t slot = hash32 & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t at = index_[slot];
    if (at == 0)
      return -1;
    const auto position = static_cast<std::uint32_t>(at) - 1;
    // Comparing the stored hash first means that key text is read only when all 32 bits agree.
    if ((at >> 32) == hash32 && entries_[position].key.view() == key)
      return position;
  }
}

std::int64_t ScriptMap::find_index(std::string_view key) const noexcept {
  return find_index(key, index_size_ == 0 ? 0 : map_key_hash(key));
}

// The caller makes sure that the position is not indexed yet and that a slot is free. Hash 0xAB
// with position 2 is stored as 0xAB00000003.
void ScriptMap::index_entry(std::uint32_t hash, std::size_t position) noexcept {
  std::size_t mask = index_size_ - 1;
  std::size_t slot = hash & mask;
  while (index_[slot] != 0)
    slot = (slot + 1) & mask;
  index_[slot] = (std::uint64_t{hash} << 32) | static_cast<std::uint32_t>(position + 1);
}

void ScriptMap::rebuild_index(std::size_t slots, std::size_t removed) {
  // The index is detached before the new one is allocated: if that throws, index_size_ is zero and
  // lookups search linearly, still finding every entry.
  std::unique_ptr<std::uint64_t[]> old = std::move(index_);
  const std::size_t old_size = std::exchange(index_size_, 0);
  if (entries_.size() <= linear_limit)
    return;
  index_ = std::make_unique<std::uint64_t[]>(slots);
  index_size_ = static_cast<std::uint32_t>(slots);
  if (old_size == 0) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      index_entry(static_cast<std::uint32_t>(map_key_hash(entries_[i].key.view())), i);
    return;
  }
  for (std::size_t s = 0; s < old_size; ++s) {
    const std::uint64_t at = old[s];
    if (at == 0)
      continue;
    std::size_t position = static_cast<std::uint32_t>(at) - 1;
    // With ten entries and position 3 removed, the slot for 3 is skipped and the one for 7 is
    // entered again as 6.
    if (position == removed)
      continue;
    if (position > removed)
      --position;
    index_entry(static_cast<std::uint32_t>(at >> 32), position);
  }
}

void ScriptMap::make_ready(Dynamic &slot) noexcept {
  // A value made inside a shared cell is seen by every holder of that cell.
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
  std::int64_t i = find_index(key);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

Dynamic &ScriptMap::set(ImmutableString key, Dynamic value) {
  const std::uint64_t hash = index_size_ == 0 ? 0 : map_key_hash(key.view());
  std::int64_t i = find_index(key.view(), hash);
  if (i >= 0) {
    Dynamic &slot = entries_[static_cast<std::size_t>(i)].value;
    slot = std::move(value);
    return slot;
  }
  entries_.push_back(Entry{std::move(key), std::move(value)});
  const std::size_t n = entries_.size();
  // Nine entries get 32 slots, as 16 is less than 18; the seventeenth raises that to 64.
  if (n > linear_limit && n * 2 > index_size_) {
    std::size_t slots = 16;
    while (slots < n * 2)
      slots *= 2;
    // From an old index, which has not the new entry, or from every key.
    const bool had_index = index_size_ != 0;
    rebuild_index(slots);
    if (had_index)
      index_entry(static_cast<std::uint32_t>(hash), n - 1);
  } else if (index_size_ != 0) {
    index_entry(static_cast<std::uint32_t>(hash), n - 1);
  }
  return entries_.back().value;
}

Dynamic &ScriptMap::get_or_insert(const ImmutableString &key) {
  if (Dynamic *found = find(key.view()))
    return *found;
  return set(key, Dynamic());
}

bool ScriptMap::remove(std::string_view key) {
  std::int64_t i = find_index(key);
  if (i < 0)
    return false;
  entries_.erase(entries_.begin() + i);
  if (index_size_ != 0)
    rebuild_index(index_size_, static_cast<std::size_t>(i));
  return true;
}

void ScriptMap::clear() {
  entries_.clear();
  index_.reset();
  index_size_ = 0;
}

} // namespace scrivel
