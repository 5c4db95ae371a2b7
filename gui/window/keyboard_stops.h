#pragma once

#include "gui/geometry/geometry.h"
#include "gui/window/accessibility.h"
#include "gui/window/focus_handle.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace gui {

// A control the keyboard reaches, as the last frame drew it: described controls a person can
// press or type into, in the order they were laid out (reading order).
struct KeyboardStop {
  std::uint64_t key = 0; // the same control in every frame
  AccessRole role = AccessRole::none;
  Bounds visible;
  std::uint32_t hitbox = ~0u;
  std::optional<FocusId> focus; // a text field's input
  // The dialog or menu the control lies in (0: the window itself); the last one drawn is on
  // top and keeps the keyboard inside it.
  std::uint32_t layer = 0;
  std::optional<bool> expanded;
  bool selected = false; // the chosen item of a menu, the active tab
  // The tab list or tree the tab or row lies in (0: none): Tab enters it once, on its selected
  // item, and the arrows walk it.
  std::uint32_t group = 0;
};

// Whether a described element is a keyboard stop.
bool is_keyboard_stop(const Accessibility &about);

// The stop Tab (or Shift+Tab) goes to from `from` (none: from before the first), wrapping,
// among the stops of the topmost layer; none when that layer has no stop. A tab list or a tree
// is one stop: its selected item (else its first), passed whole when leaving it.
std::optional<std::size_t> next_keyboard_stop(const std::vector<KeyboardStop> &stops,
                                              std::optional<std::size_t> from, bool backwards);
// The tree row Up or Down goes to from the tree row `from`, without wrapping; none at an end.
std::optional<std::size_t> next_tree_row(const std::vector<KeyboardStop> &stops, std::size_t from,
                                         bool up);

} // namespace gui
