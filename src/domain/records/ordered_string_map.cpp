/*
 * Keeps the entries in a vector for their order, and a hash index from name to vector position for
 * lookups.
 */
#include "domain/records/ordered_string_map.h"

namespace selvor {

void OrderedStringMap::set(std::string_view name, std::string value) {
  if (auto found = index_.find(name); found != index_.end()) {
    entries_[found->second].second = std::move(value);
    return;
  }
  // Must come before the append: the size is still the new entry's position, so a third name gets
  // 2.
  index_.emplace(std::string(name), entries_.size());
  entries_.emplace_back(std::string(name), std::move(value));
}

const std::string *OrderedStringMap::find(std::string_view name) const {
  auto found = index_.find(name);
  return found == index_.end() ? nullptr : &entries_[found->second].second;
}

} // namespace selvor
