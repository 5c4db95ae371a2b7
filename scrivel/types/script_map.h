#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace scrivel {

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
  Dynamic *find(std::string_view key) noexcept;
  const Dynamic *find(std::string_view key) const noexcept {
    return const_cast<ScriptMap *>(this)->find(key);
  }
  // Inserts or replaces; an existing key keeps its place.
  Dynamic &set(ImmutableString key, Dynamic value);
  // The slot of key, inserting unit when missing.
  Dynamic &get_or_insert(const ImmutableString &key);
  bool remove(std::string_view key);
  void clear();

  std::vector<Entry> &entries() noexcept { return entries_; }
  const std::vector<Entry> &entries() const noexcept { return entries_; }

private:
  std::int64_t find_index(std::string_view key, std::uint64_t hash) const noexcept;
  void rebuild_index();

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> index_; // slot -> entry position + 1, 0 empty
};

std::uint64_t map_key_hash(std::string_view key) noexcept;

} // namespace scrivel
