#pragma once

#include "components/scrollbars/thumb_geometry.h"
#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/element/list.h"
#include "gui/geometry/color.h"

#include <functional>
#include <optional>
#include <vector>

namespace gui {
class Window;
}

namespace selvor::components {

// One scrollbar column over a scrolled area. The owner keeps the drag state (the grab offset
// from the thumb's top) and the fade; the column reaches them only through these closures.
struct ScrollbarProps {
  gui::ElementId id;
  gui::Hsla thumb;
  std::optional<gui::Hsla> track;
  // The fade's current value, or 1.
  float opacity = 1;
  // List columns take presses for themselves; text areas let them through to the text.
  bool consume_press = false;
  // The three numbers of the scroll source for a column `top`..`top + height`.
  std::function<std::optional<ThumbGeometry>(float top, float height)> geometry;
  // Scrolls the source to `offset` from the top.
  std::function<void(float offset)> scroll_to;
  std::function<std::optional<float>()> drag;
  std::function<void(std::optional<float>)> set_drag;
  // Called when a drag ends with the pointer outside the column; may be empty.
  std::function<void(gui::Window &)> hide;
};

// The 14 px column at the top-right corner of its container, 100 % high.
gui::AnyElement scrollbar(ScrollbarProps props);

// The edges of a row that scrolls sideways, laid over it (its parent positioned relative): at
// each edge with content beyond it, a fade into `background` with a chevron that scrolls the row
// by most of its width, so that a child (from `first_item` on) starts or ends beside the hint
// rather than under it. Nothing where the row shows all it holds.
std::vector<gui::AnyElement> scroll_edge_hints(const char *id, const gui::ScrollHandle &handle,
                                               gui::Hsla background, gui::Hsla chevron,
                                               std::size_t first_item = 0);

// The geometry and scroll-to closures of a plain scroll handle.
void use_scroll_handle(ScrollbarProps &props, const gui::ScrollHandle &handle);
// The same for a list of rows of differing heights: the thumb follows the measured ones.
void use_list_state(ScrollbarProps &props, gui::ListState state);

} // namespace selvor::components
