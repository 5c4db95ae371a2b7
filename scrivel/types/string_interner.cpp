#include "scrivel/types/string_interner.h"

#include "scrivel/types/keyed_hasher.h"

namespace scrivel {

template <class Make>
ImmutableString StringInterner::intern_with(std::string_view text, Make make) {
  if (maximum_ == 0 || text.empty() || text.size() > longest_text)
    return make();
  KeyedHasher hasher;
  hasher.write_text(text);
  std::uint64_t hash = hasher.finish();
  std::uint64_t &word = filter_[(hash >> 6) & 3];
  std::uint64_t bit = std::uint64_t{1} << (hash & 63);
  bool seen = (word & bit) != 0;
  word |= bit;
  if (!seen)
    return make();
  if (table_.empty() && table_.bucket_count() < 128)
    table_.reserve(128);
  if (auto found = table_.find(hash); found != table_.end()) {
    // Two texts can share a hash: the stored one is given only for its own text.
    if (found->second.view() == text)
      return found->second;
    return make();
  }
  ImmutableString s = make();
  table_.emplace(hash, s);
  trim(hash);
  return s;
}

ImmutableString StringInterner::intern(std::string_view text) {
  return intern_with(text, [&] { return ImmutableString(text); });
}

ImmutableString StringInterner::intern_immutable(ImmutableString s) {
  std::string_view text = s.view();
  return intern_with(text, [&] { return std::move(s); });
}

// Trimmed in batches of four down to three below the maximum: strings only the table holds go
// first, then the longest; the entry just inserted stays.
void StringInterner::trim(std::uint64_t kept) {
  if (table_.size() <= maximum_)
    return;
  std::uint64_t target = maximum_ > 3 ? maximum_ - 3 : 1;
  while (table_.size() > target) {
    auto victim = table_.end();
    for (auto it = table_.begin(); it != table_.end(); ++it) {
      if (it->first == kept)
        continue;
      if (victim == table_.end() || it->second.ref_count() < victim->second.ref_count() ||
          (it->second.ref_count() == victim->second.ref_count() &&
           it->second.size() > victim->second.size()))
        victim = it;
    }
    if (victim == table_.end())
      return;
    table_.erase(victim);
  }
}

} // namespace scrivel
