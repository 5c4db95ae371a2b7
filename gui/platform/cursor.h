#pragma once

#include <cstdint>

namespace gui {

enum class CursorStyle : std::uint8_t {
  arrow,
  pointing_hand,
  ibeam,
  row_resize,
  column_resize,
  resize_left,
  resize_right,
  resize_up,
  resize_down,
  resize_up_left,
  resize_up_right,
  resize_down_left,
  resize_down_right,
  not_allowed,
};

// An edge or corner of a window, for interactive resizing.
enum class ResizeEdge : std::uint8_t {
  top,
  bottom,
  left,
  right,
  top_left,
  top_right,
  bottom_left,
  bottom_right
};

CursorStyle cursor_for_edge(ResizeEdge edge);

} // namespace gui
