#pragma once

#include "gui/geometry/geometry.h"
#include "gui/keymap/keystroke.h"

#include <cstdint>
#include <variant>

namespace gui {

enum class MouseButton : std::uint8_t { left, right, middle, back, forward };

struct MouseDownEvent {
  MouseButton button = MouseButton::left;
  Point position;
  Modifiers modifiers;
  int click_count = 0; // 0: the window counts clicks itself
};

struct MouseUpEvent {
  MouseButton button = MouseButton::left;
  Point position;
  Modifiers modifiers;
  int click_count = 1;
};

struct MouseMoveEvent {
  Point position;
  std::optional<MouseButton> pressed_button;
  Modifiers modifiers;
};

// The pointer left the window.
struct MouseExitEvent {};

struct ScrollWheelEvent {
  Point position;
  Point delta; // px; positive y scrolls content down (towards its start)
  Modifiers modifiers;
};

struct KeyDownEvent {
  Keystroke keystroke;
  bool is_repeat = false;
};

using PlatformInput = std::variant<MouseDownEvent, MouseUpEvent, MouseMoveEvent, MouseExitEvent,
                                   ScrollWheelEvent, KeyDownEvent>;

// Capture runs from the window down to the target, bubble from the target back up.
enum class DispatchPhase : std::uint8_t { capture, bubble };

} // namespace gui
