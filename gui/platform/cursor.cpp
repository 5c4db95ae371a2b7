/*
 * Maps a window edge or corner to the resize cursor that points outwards from it.
 */
#include "gui/platform/cursor.h"

namespace gui {

CursorStyle cursor_for_edge(ResizeEdge edge) {
  switch (edge) {
  case ResizeEdge::top:
    return CursorStyle::resize_up;
  case ResizeEdge::bottom:
    return CursorStyle::resize_down;
  case ResizeEdge::left:
    return CursorStyle::resize_left;
  case ResizeEdge::right:
    return CursorStyle::resize_right;
  case ResizeEdge::top_left:
    return CursorStyle::resize_up_left;
  case ResizeEdge::top_right:
    return CursorStyle::resize_up_right;
  case ResizeEdge::bottom_left:
    return CursorStyle::resize_down_left;
  case ResizeEdge::bottom_right:
    return CursorStyle::resize_down_right;
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; every named
  // edge returns above.
  return CursorStyle::arrow;
}

} // namespace gui
