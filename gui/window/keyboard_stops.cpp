#include "gui/window/keyboard_stops.h"

#include <algorithm>

namespace gui {

bool is_keyboard_stop(const Accessibility &about) {
  return !about.disabled && !about.skipped_by_tab &&
         (pressable(about.role) || about.role == AccessRole::text_field);
}

std::optional<std::size_t> next_keyboard_stop(const std::vector<KeyboardStop> &stops,
                                              std::optional<std::size_t> from, bool backwards) {
  if (stops.empty())
    return std::nullopt;
  std::uint32_t top = 0;
  for (const auto &s : stops)
    top = std::max(top, s.layer);
  const std::size_t n = stops.size();
  // A stop of a lower layer (behind a modal) starts the walk as if from outside.
  if (from && (*from >= n || stops[*from].layer != top))
    from.reset();
  const std::uint32_t left = from ? stops[*from].group : 0;
  std::size_t at = from ? *from : (backwards ? 0 : n - 1);
  for (std::size_t step = 0; step < n; ++step) {
    at = backwards ? (at + n - 1) % n : (at + 1) % n;
    if (stops[at].layer != top)
      continue;
    const std::uint32_t group = stops[at].group;
    if (group == 0)
      return at;
    if (group == left)
      continue;
    std::optional<std::size_t> entry;
    for (std::size_t i = 0; i < n; ++i)
      if (stops[i].group == group && stops[i].layer == top && (!entry || stops[i].selected) &&
          !(entry && stops[*entry].selected))
        entry = i;
    // A member met past its entry (beyond a control inside the list, a tab's close button):
    // the list was passed already on this walk.
    if (backwards ? *entry > at : *entry < at)
      continue;
    return entry;
  }
  // Only the group left: it again.
  return from && left != 0 ? from : std::nullopt;
}

std::optional<std::size_t> next_tree_row(const std::vector<KeyboardStop> &stops, std::size_t from,
                                         bool up) {
  if (from >= stops.size() || stops[from].role != AccessRole::tree_item)
    return std::nullopt;
  const std::uint32_t layer = stops[from].layer;
  for (std::size_t at = from; up ? at-- > 0 : ++at < stops.size();)
    if (stops[at].role == AccessRole::tree_item && stops[at].layer == layer)
      return at;
  return std::nullopt;
}

} // namespace gui
