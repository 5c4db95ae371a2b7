#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace scrivel {

// A value a host makes only when a script first reads it, such as a large response body that
// most scripts never parse. It sits in a map entry, or in the shared cell an entry holds, of a
// map marked with mark_lazy, and gives way to what make() returns on the first find of its key
// or walk of the map's entries.
class LazyValue : public HostValue {
public:
  virtual Dynamic make() const = 0;
  TypeId host_type_id() const noexcept override { return 0x7f4a7c159e3779b9ull; }
  std::string_view host_type_name() const noexcept override { return "lazy value"; }
};

// An insertion-ordered map from text keys to values. Small maps are searched linearly; larger
// ones keep an open-addressing index of entry positions keyed by a per-process keyed hash.
class ScriptMap {
public:
  struct Entry {
    ImmutableString key;
    Dynamic value;
    std::uint64_t hash;
  };

  ScriptMap() = default;
  ScriptMap(ScriptMap &&) noexcept = default;
  ScriptMap &operator=(ScriptMap &&) noexcept = default;

  ScriptMap clone() const;

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  Dynamic *find(std::string_view key) noexcept {
    Dynamic *found = find_value(key);
    if (lazy_ && found) [[unlikely]]
      make_ready(*found);
    return found;
  }
  const Dynamic *find(std::string_view key) const noexcept {
    return const_cast<ScriptMap *>(this)->find(key);
  }
  // Inserts or replaces; an existing key keeps its place.
  Dynamic &set(ImmutableString key, Dynamic value);
  // The slot of key, inserting unit when missing.
  Dynamic &get_or_insert(const ImmutableString &key);
  bool remove(std::string_view key);
  void clear();

  std::vector<Entry> &entries() noexcept {
    if (lazy_) [[unlikely]]
      make_all_ready();
    return entries_;
  }
  const std::vector<Entry> &entries() const noexcept {
    return const_cast<ScriptMap *>(this)->entries();
  }

  // Some entry holds a LazyValue: reads make it first.
  void mark_lazy() noexcept { lazy_ = true; }
  // The entries as they are, a LazyValue not made yet, for walks that only
  // mark, count or free the values.
  std::vector<Entry> &entries_as_they_are() noexcept { return entries_; }
  const std::vector<Entry> &entries_as_they_are() const noexcept { return entries_; }

private:
  Dynamic *find_value(std::string_view key) noexcept;
  static void make_ready(Dynamic &slot) noexcept;
  void make_all_ready() noexcept;
  std::int64_t find_index(std::string_view key, std::uint64_t hash) const noexcept;
  void rebuild_index();

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> index_; // slot -> entry position + 1, 0 empty
  bool lazy_ = false;
};

std::uint64_t map_key_hash(std::string_view key) noexcept;

} // namespace scrivel
