#pragma once

#include "domain/records/theme.h"
#include "shell/shell_state.h"

#include <optional>

namespace selvor::shell {

// What one frame's upkeep reads besides the shell state.
struct UpkeepInput {
  gui::Instant now;
  bool animations = true;
  WindowBackground theme_background = WindowBackground::opaque;
  std::size_t response_panel = 0;
};

struct UpkeepResult {
  // The window's background appearance changes to this.
  std::optional<WindowBackground> set_background;
  // Something still moves: the root asks for the next frame.
  bool another_frame = false;
  // A send runs: its elapsed time changes its text at this instant, not before.
  std::optional<gui::Instant> frame_at;
};

// The elapsed time of a send is shown in tenths of a second.
inline constexpr gui::Duration elapsed_text_step = std::chrono::milliseconds(100);

// The per-frame upkeep of the shell before the tree is built: background appearance, the
// panel tab indicators and the decision whether another frame follows.
UpkeepResult frame_upkeep(ShellState &s, const UpkeepInput &in);

} // namespace selvor::shell
