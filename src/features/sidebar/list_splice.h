#pragma once

#include "gui/element/list.h"

#include <algorithm>
#include <vector>

namespace selvor::sidebar {

// Replaces, in the list state, only the rows between the common prefix and suffix of the last
// frame's keys and this frame's, so unchanged rows keep their measured heights and the scroll
// position stays. The new keys become the cache.
template <class Key>
void splice_list_keys(gui::ListState &state, std::vector<Key> &cache, std::vector<Key> keys) {
  // A fresh list starts at its top; a splice into an empty list would start at its end.
  if (state.item_count() != cache.size() || cache.empty()) {
    state.reset(keys.size());
    cache = std::move(keys);
    return;
  }
  std::size_t prefix = 0;
  std::size_t limit = std::min(cache.size(), keys.size());
  while (prefix < limit && cache[prefix] == keys[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < limit - prefix &&
         cache[cache.size() - 1 - suffix] == keys[keys.size() - 1 - suffix])
    ++suffix;
  std::size_t old_end = cache.size() - suffix;
  std::size_t new_count = keys.size() - suffix - prefix;
  // A list shown from its top stays there: a row put first (the newest send) would otherwise
  // land above the view, the rows below it keeping their places.
  const bool at_top = state.top_item() == 0 && state.top_offset() <= 0;
  if (old_end > prefix || new_count > 0)
    state.splice(prefix, old_end, new_count);
  if (at_top)
    state.scroll_to(0);
  cache = std::move(keys);
}

} // namespace selvor::sidebar
