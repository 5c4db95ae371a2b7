#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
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

// An insertion-ordered map from text keys to values. Small maps are searched linearly by their
// keys, with no hash; larger ones keep an open-addressing index of entry positions keyed by a
// per-process keyed hash, which the index keeps beside each position (a parsed document holds
// a small map per object: its entries hold only key and value).
class ScriptMap {
public:
  struct Entry {
    ImmutableString key;
    Dynamic value;
  };
  // Its slots count toward the thread's value meter.
  using Entries = std::vector<Entry, ItemAllocator<Entry>>;

  ScriptMap() = default;
  ScriptMap(ScriptMap &&other) noexcept
      : entries_(std::move(other.entries_)), index_(std::move(other.index_)),
        index_size_(std::exchange(other.index_size_, 0)), lazy_(std::exchange(other.lazy_, false)) {
    other.entries_.clear();
  }
  ScriptMap &operator=(ScriptMap &&other) noexcept {
    if (this == &other)
      return *this;
    entries_ = std::move(other.entries_);
    other.entries_.clear();
    index_ = std::move(other.index_);
    index_size_ = std::exchange(other.index_size_, 0);
    lazy_ = std::exchange(other.lazy_, false);
    return *this;
  }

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
  // Room for n entries in all, so that a map of a known size is made in one block.
  void reserve(std::size_t n) { entries_.reserve(n); }

  Entries &entries() noexcept {
    if (lazy_) [[unlikely]]
      make_all_ready();
    return entries_;
  }
  const Entries &entries() const noexcept { return const_cast<ScriptMap *>(this)->entries(); }

  // Some entry holds a LazyValue: reads make it first.
  void mark_lazy() noexcept { lazy_ = true; }
  // The entries as they are, a LazyValue not made yet, for walks that only
  // mark, count or free the values.
  Entries &entries_as_they_are() noexcept { return entries_; }
  const Entries &entries_as_they_are() const noexcept { return entries_; }

private:
  Dynamic *find_value(std::string_view key) noexcept;
  static void make_ready(Dynamic &slot) noexcept;
  void make_all_ready() noexcept;
  // The entry's position, or -1; `hash` is read only when the map has an index.
  std::int64_t find_index(std::string_view key, std::uint64_t hash) const noexcept;
  std::int64_t find_index(std::string_view key) const noexcept;
  // An index of `slots` for the entries, from their keys or, when there is one, from the old
  // index's hashes (only the entries it holds); positions after `removed` move down by one.
  void rebuild_index(std::size_t slots, std::size_t removed = SIZE_MAX);
  void index_entry(std::uint32_t hash, std::size_t position) noexcept;

  Entries entries_;
  // Per slot: the entry's position + 1 (0 empty) in the low half, its key's hash above. None
  // while the map is small. Two words, not a vector's three: a document holds a map per object.
  std::unique_ptr<std::uint64_t[]> index_;
  std::uint32_t index_size_ = 0;
  bool lazy_ = false;
};

std::uint64_t map_key_hash(std::string_view key) noexcept;

} // namespace scrivel
